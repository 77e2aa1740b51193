// Per-sample cost of the band ducking envelope and the transient detector, the two signal
// modules that run on every sample of the effect's audio thread.

#include "dsp/DuckEnvelope.h"
#include "dsp/TransientDetector.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int kBlock = 512;

void DuckEnvelopeProcess(benchmark::State& state)
{
    CDuckEnvelope env;
    env.setSampleRate(44100);
    env.setTempo(128);
    env.setLookAhead(205);
    env.setParameter(DuckAttackTime, 10);
    env.setParameter(DuckAttackCurve, 1.5f);
    env.setParameter(DuckHoldTime, 50);
    env.setParameter(DuckReleaseTime, 200);
    env.setParameter(DuckReleaseCurve, -1.0f);
    env.reset();
    std::vector<float> left(kBlock, 0.5f), right(kBlock, 0.5f), display(kBlock);
    int block = 0;
    for (auto _ : state)
    {
        // A restart every beat or so keeps every stage and the crossfade in the mix.
        if (block++ % 40 == 0)
            env.trigger(100);
        env.process(left.data(), right.data(), display.data(), kBlock);
        benchmark::DoNotOptimize(display.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(DuckEnvelopeProcess);

void TransientDetectorDetect(benchmark::State& state)
{
    CTransientDetector d;
    d.setSampleRate(static_cast<float>(state.range(0)));
    d.setSensitivity(0.5f);
    d.reset();
    std::vector<float> x(kBlock * 64);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(std::sin(i * 0.05) * ((i / 4000) % 2 ? 0.8 : 0.05));
    size_t offset = 0;
    for (auto _ : state)
    {
        // The effect's scan: after each hit, go on with the rest of the block.
        const float* block = x.data() + offset;
        int position = 0;
        while (position < kBlock)
        {
            const int r = d.detect(block + position, block + position, kBlock - position);
            if (r < 0)
                break;
            position += r + 1;
        }
        offset = (offset + kBlock) % x.size();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(TransientDetectorDetect)->Arg(44100)->Arg(96000);
} // namespace
