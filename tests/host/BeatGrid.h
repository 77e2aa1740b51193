#pragma once
// What a host's timeline is block by block (playing or stopped, looping back), where its beats
// fall in the rendered stream, and where a rendered stream actually ducks.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace beatgrid
{

constexpr double kRate = 44100.0;
constexpr double kTempo = 120.0;
constexpr int64_t kSamplesPerBeat = 22050; // 120 BPM at 44.1 kHz
// The input: a steady level that the effect passes unducked.
constexpr float kLevel = 0.5f;

// How the host's position runs: stopped at 0 until startsAt (rounded up to a block start), then
// playing from 0; at the first block that would start at or past loopEnd it jumps back to
// loopStart.
struct Timeline
{
    int64_t startsAt = 0;
    int64_t loopEnd = -1;
    int64_t loopStart = 0;
};

struct HostBlock
{
    int64_t streamStart; // index of the block's first sample in the rendered stream
    int32_t n;
    int64_t position; // the host's position of that sample
    bool playing;
};

inline std::vector<HostBlock> hostBlocks(const Timeline& timeline, const std::vector<int32_t>& sizes)
{
    std::vector<HostBlock> blocks;
    int64_t stream = 0;
    int64_t position = 0;
    for (int32_t n : sizes)
    {
        const bool playing = stream >= timeline.startsAt;
        if (playing && timeline.loopEnd >= 0 && position >= timeline.loopEnd)
            position = timeline.loopStart;
        blocks.push_back({stream, n, position, playing});
        if (playing)
            position += n;
        stream += n;
    }
    return blocks;
}

// Blocks of one size covering total samples (the last one shorter).
inline std::vector<int32_t> blocksOf(int32_t size, int64_t total)
{
    std::vector<int32_t> sizes;
    for (int64_t at = 0; at < total; at += size)
        sizes.push_back(int32_t(std::min<int64_t>(size, total - at)));
    return sizes;
}

// The stream's samples that lie on a beat while the host plays; a beat at position 0 fires one
// sample late.
inline std::vector<int64_t> expectedBeats(const std::vector<HostBlock>& blocks)
{
    std::vector<int64_t> ducks;
    for (const HostBlock& block : blocks)
    {
        if (!block.playing)
            continue;
        for (int64_t p = block.position; p < block.position + block.n; ++p)
            if (p >= 0 && p % kSamplesPerBeat == 0)
                ducks.push_back(block.streamStart + (p - block.position) + (p == 0 ? 1 : 0));
    }
    return ducks;
}

// Where the output of a steady kLevel input starts to fall, each time it falls from above 90 %
// of that level to below half of it.
inline std::vector<int64_t> duckStarts(const std::vector<float>& output)
{
    std::vector<int64_t> starts;
    int64_t lastHigh = -1; // the last sample above 90 %, while no duck has followed it
    for (size_t i = 0; i < output.size(); ++i)
    {
        if (output[i] > 0.9f * kLevel)
            lastHigh = int64_t(i);
        else if (output[i] < 0.5f * kLevel && lastHigh >= 0)
        {
            starts.push_back(lastHigh + 1);
            lastHigh = -1;
        }
    }
    return starts;
}

} // namespace beatgrid
