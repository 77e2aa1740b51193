#pragma once
// What the stress tests of the built module share: plug-in codes as VST 2 ids, the block of
// signals a track plays and whether what it rendered stayed finite, and tracks that process on
// audio threads of their own, waited for by progress.

#include "common/TrackProgress.h"
#include "host/Vst3Bundle.h"

#include "HostedPlugin.h"
#include "Vst2Instance.h"
#include "platform/vst2/Vst2Effect.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

inline int32_t vst2Id(const char* code)
{
    return Vst2::fourCharCode(code[0], code[1], code[2], code[3]);
}

inline bool allFinite(const std::vector<float>& samples)
{
    for (float sample : samples)
    {
        if (!std::isfinite(sample))
            return false;
    }
    return true;
}

// One block of a track: tones on the main input, a click on the side chain at clickAt, and the
// output, played with the transport at the block's place.
class StressBlock
{
public:
    StressBlock(int32_t frames, double rate, size_t clickAt) : frames(frames), rate(rate)
    {
        const std::vector<float> tone = vst3bundle::tones(size_t(frames), rate);
        channels[0] = channels[1] = tone;
        for (int c = 2; c < 6; ++c)
            channels[c].assign(size_t(frames), 0.0f);
        channels[2][clickAt] = channels[3][clickAt] = 0.9f;
    }

    // Block `index` through a VST 2 instance, the transport at its place at that tempo; false
    // when the output is not finite.
    bool play(host::Vst2Instance& instance, int64_t index, double tempo = 120.0,
              const std::vector<host::BlockMidiMessage>& midi = {})
    {
        float* inputs[] = {channels[0].data(), channels[1].data(), channels[2].data(), channels[3].data()};
        float* outputs[] = {channels[4].data(), channels[5].data()};
        host::Transport transport;
        transport.tempo = tempo;
        transport.samplePosition = double(index * frames);
        transport.ppqPosition = transport.samplePosition / (rate * 60.0 / transport.tempo);
        transport.sampleRate = rate;
        instance.process(inputs, 2, outputs, frames, transport, midi);
        return outputFinite();
    }

    // The next block through a VST 3 component, whose context keeps the transport; false when the
    // output is not finite.
    bool play(vst3bundle::Plugin& plugin)
    {
        plugin.process(channels[0].data(), channels[1].data(), channels[4].data(), channels[5].data(), frames,
                       channels[2].data(), channels[3].data());
        return outputFinite();
    }

private:
    bool outputFinite() const { return allFinite(channels[4]) && allFinite(channels[5]); }

    int32_t frames;
    double rate;
    // The main input, the side chain, the output.
    std::vector<float> channels[6];
};

// An instance processing block after block on an audio thread of its own, from start until stop.
class TrackThread
{
public:
    virtual ~TrackThread() { stop(); }

    void start()
    {
        thread = std::thread(
            [this]
            {
                for (int64_t index = 0; !stopped.load(); ++index)
                {
                    if (!processOnce(index))
                        nonFinite.store(true);
                    done.store(index + 1);
                }
            });
    }
    // Stops the thread and waits for it; start runs it again.
    void stop()
    {
        stopped.store(true);
        if (thread.joinable())
            thread.join();
        stopped.store(false);
    }
    int64_t blocks() const { return done.load(); }
    bool renderedNonFinite() const { return nonFinite.load(); }

protected:
    // Block `index`; false when the output is not finite.
    virtual bool processOnce(int64_t index) = 0;

private:
    std::thread thread;
    std::atomic<bool> stopped{false};
    std::atomic<int64_t> done{0};
    std::atomic<bool> nonFinite{false};
};

// Only a thread that is stuck (a deadlock) goes this long without finishing a block.
constexpr std::chrono::seconds kTrackStuckAfter{120};
