#pragma once
// Drives the ducking effect as a host does: a process block over main input, side chain and
// output channels, a running transport, block after block.

#include "effect/YUF_GQO.h"
#include "framework/ProcessBlock.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

struct StereoSignal
{
    std::vector<float> left;
    std::vector<float> right;

    StereoSignal() = default;
    explicit StereoSignal(size_t n, float value = 0.0f) : left(n, value), right(n, value) {}
    size_t size() const { return left.size(); }
};

inline StereoSignal sine(size_t n, float hz, float amplitude, float rate)
{
    StereoSignal s(n);
    for (size_t i = 0; i < n; ++i)
    {
        s.left[i] = amplitude * float(std::sin(2.0 * std::numbers::pi * hz * double(i) / rate));
        s.right[i] = s.left[i];
    }
    return s;
}

inline float rms(const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += double(x[i]) * x[i];
    return float(std::sqrt(sum / double(to - from)));
}

class EffectRig
{
public:
    // resetAfterSetUp false: as a host that never resets (AAX) starts an instance.
    explicit EffectRig(int32_t blockSize = 512, float rate = 44100.0f, Tarsel::TarselCallback* host = nullptr,
                       bool resetAfterSetUp = true)
        : effect(host), blockSize(blockSize), rate(rate)
    {
        effect.setSampleRate(rate);
        effect.setBlockSize(blockSize);
        if (resetAfterSetUp)
            effect.reset();
    }

    void set(int32_t id, float value) { effect.getPropertyById(id)->setValue(value); }

    // Host Sync needs a running transport; tempo in BPM; the song position follows the samples
    // processed, starting at startSample.
    float tempo = 120.0f;
    bool playing = true;
    int64_t position = 0; // song position of the next block, in samples
    // Called after every block with the block's first sample index within this run and length.
    std::function<void(size_t start, int32_t n)> afterBlock;
    // Called before every block (e.g. to hand MIDI or channel data over).
    std::function<void(size_t start, int32_t n)> beforeBlock;

    // Runs the main input (and the side chain, when given) through the effect; the output.
    StereoSignal run(const StereoSignal& main, const StereoSignal* side = nullptr, int32_t hostBlock = 0)
    {
        const int32_t step = hostBlock > 0 ? hostBlock : blockSize;
        StereoSignal in = main;
        StereoSignal sc = side != nullptr ? *side : StereoSignal(main.size());
        StereoSignal out(main.size());
        for (size_t at = 0; at < main.size(); at += size_t(step))
        {
            const int32_t n = int32_t(std::min(main.size() - at, size_t(step)));
            if (beforeBlock)
                beforeBlock(at, n);
            float* inputs[4] = {in.left.data() + at, in.right.data() + at, sc.left.data() + at,
                                sc.right.data() + at};
            float* outputs[2] = {out.left.data() + at, out.right.data() + at};
            Tarsel::ProcessBlock block;
            Tarsel::buildProcessBlock(&block, inputs, side != nullptr ? 2 : 1, outputs, 1, n);
            block.transport.tempo = tempo;
            block.transport.playing = playing ? 1 : 0;
            block.transport.samplePosition = double(position);
            block.transport.ppqPosition = double(position) * double(tempo) / 60.0 / double(rate);
            effect.process(&block);
            position += n;
            if (afterBlock)
                afterBlock(at, n);
        }
        return out;
    }

    CYUF_GQO effect;
    int32_t blockSize;
    float rate;
};
