// Per-sample cost of the band ducking envelope and the transient detector, the two signal
// modules that run on every sample of the effect's audio thread.

#include "dsp/DuckEnvelope.h"
#include "dsp/TransientDetector.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// Arguments: block size, then 1 for curved attack and release segments or 0 for straight ones.
void DuckEnvelopeProcess(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    const bool curved = state.range(1) != 0;
    CDuckEnvelope env;
    env.setSampleRate(44100);
    env.setTempo(128);
    env.setLookAhead(205);
    env.setParameter(DuckAttackTime, 10);
    env.setParameter(DuckAttackCurve, curved ? 1.5f : 0.0f);
    env.setParameter(DuckHoldTime, 50);
    env.setParameter(DuckReleaseTime, 200);
    env.setParameter(DuckReleaseCurve, curved ? -1.0f : 0.0f);
    env.reset();
    std::vector<float> left(block, 0.5f), right(block, 0.5f), display(block);
    // A restart every beat or so keeps every stage and the crossfade in the mix.
    const int blocksPerBeat = 20480 / block;
    int blockIndex = 0;
    for (auto _ : state)
    {
        if (blockIndex++ % blocksPerBeat == 0)
            env.trigger(100 % block);
        env.process(left.data(), right.data(), display.data(), block);
        benchmark::DoNotOptimize(display.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(DuckEnvelopeProcess)->Args({128, 1})->Args({128, 0})->Args({512, 1});

// Arguments: sample rate, block size.
void TransientDetectorDetect(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(1));
    CTransientDetector d;
    d.setSampleRate(static_cast<float>(state.range(0)));
    d.setSensitivity(0.5f);
    d.reset();
    std::vector<float> x(static_cast<size_t>(block) * 64);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(std::sin(i * 0.05) * ((i / 4000) % 2 ? 0.8 : 0.05));
    size_t offset = 0;
    for (auto _ : state)
    {
        // The effect's scan: after each hit, go on with the rest of the block.
        const float* samples = x.data() + offset;
        int position = 0;
        while (position < block)
        {
            const int r = d.detect(samples + position, samples + position, block - position);
            if (r < 0)
                break;
            position += r + 1;
        }
        offset = (offset + block) % x.size();
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(TransientDetectorDetect)->Args({44100, 128})->Args({96000, 128})->Args({44100, 512});
} // namespace
