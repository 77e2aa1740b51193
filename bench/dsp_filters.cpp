// Cost per stereo frame of the band splitters and the EQ biquads at host block sizes.

#include "dsp/BiquadFilter.h"
#include "dsp/OnePoleSplitter.h"
#include "dsp/Splitter.h"
#include "framework/StereoBuffer.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

// One input and two output buffers of equal length; only the input is filled, with a different
// sine rate per channel so left and right differ.
struct StereoBlock
{
    Tarsel::StereoBuffer in, low, high;
    explicit StereoBlock(int frames)
    {
        in.allocate(frames);
        low.allocate(frames);
        high.allocate(frames);
        for (int i = 0; i < frames; ++i)
        {
            in.getLeft()[i] = static_cast<float>(std::sin(i * 0.031));
            in.getRight()[i] = static_cast<float>(std::sin(i * 0.017));
        }
    }
};

// Items count frames, and the kIsRate | kInvert counter turns frames per second into seconds per
// frame: 1000 iterations of 128 frames in 1 ms gives 1e-3 / 128000, about 7.8 ns per frame.
void reportPerFrame(benchmark::State& state, int frames)
{
    const auto total = static_cast<double>(state.iterations()) * frames;
    state.SetItemsProcessed(static_cast<int64_t>(total));
    state.counters["per_frame"] =
        benchmark::Counter(total, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CrossoverSteady(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    StereoBlock block(frames);
    CSplitter splitter;
    splitter.setSampleRate(48000.0f);
    splitter.setCutoff(3041.0f);
    splitter.reset();
    for (auto _ : state)
    {
        splitter.process(block.in, block.low, block.high, frames);
        // Passing the first output sample to DoNotOptimize keeps the process call from being
        // dropped.
        benchmark::DoNotOptimize(block.low.getLeft()[0]);
    }
    reportPerFrame(state, frames);
}
BENCHMARK(BM_CrossoverSteady)->Arg(32)->Arg(128)->Arg(1024);

// The cutoff keeps moving, so the crossover redesigns every glide period.
void BM_CrossoverGliding(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    StereoBlock block(frames);
    CSplitter splitter;
    splitter.setSampleRate(48000.0f);
    bool up = false;
    for (auto _ : state)
    {
        // A glide within 1 Hz of its target counts as finished, and the target flips between 12000
        // and 40 Hz, so nearly every block runs during a glide; the first flip sets 12000.
        if (std::fabs(splitter.currentCutoff() - splitter.targetCutoff()) <= 1.0f)
        {
            up = !up;
            splitter.setCutoff(up ? 12000.0f : 40.0f);
        }
        splitter.process(block.in, block.low, block.high, frames);
        benchmark::DoNotOptimize(block.low.getLeft()[0]);
    }
    reportPerFrame(state, frames);
}
BENCHMARK(BM_CrossoverGliding)->Arg(32)->Arg(128)->Arg(1024);

// The effect's two peaking EQ bands, in place.
void BM_BiquadPeakingPair(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    StereoBlock block(frames);
    CBiquadFilter eq1, eq2;
    eq1.design(BiquadType::Peaking, 440.0f, 0.5f, 4.0f, true);
    eq2.design(BiquadType::Peaking, 3500.0f, 0.5f, -4.0f, true);
    for (auto _ : state)
    {
        // Filtering in place feeds each iteration's output back in as the next input, so the sines
        // are filtered again and again rather than repeated.
        eq1.process(block.in, block.in, frames);
        eq2.process(block.in, block.in, frames);
        benchmark::DoNotOptimize(block.in.getLeft()[0]);
    }
    reportPerFrame(state, frames);
}
BENCHMARK(BM_BiquadPeakingPair)->Arg(32)->Arg(128)->Arg(1024);

// The "Notch" split: a low-pass and a high-pass biquad at the split frequency.
void BM_BiquadSplit(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    StereoBlock block(frames);
    CBiquadFilter lowPass, highPass;
    lowPass.design(BiquadType::LowPass, 3041.0f, 0.98f, 0.0f, false);
    highPass.design(BiquadType::HighPass, 3041.0f, 0.98f, 0.0f, false);
    for (auto _ : state)
    {
        // Both filters read the same untouched input, so unlike the peaking pair, every iteration
        // filters the original sines.
        lowPass.process(block.in, block.low, frames);
        highPass.process(block.in, block.high, frames);
        benchmark::DoNotOptimize(block.high.getLeft()[0]);
    }
    reportPerFrame(state, frames);
}
BENCHMARK(BM_BiquadSplit)->Arg(32)->Arg(128)->Arg(1024);

// The "Digital" split, for comparison.
void BM_OnePoleSplit(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    StereoBlock block(frames);
    COnePoleSplitter splitter;
    splitter.setCutoff(3041.0f);
    for (auto _ : state)
    {
        // This splitter takes separate channel pointers instead of stereo buffers, so each of the
        // six channels is passed on its own.
        splitter.process(block.in.getLeft(), block.in.getRight(), block.low.getLeft(), block.low.getRight(),
                         block.high.getLeft(), block.high.getRight(), frames);
        benchmark::DoNotOptimize(block.low.getLeft()[0]);
    }
    reportPerFrame(state, frames);
}
BENCHMARK(BM_OnePoleSplit)->Arg(32)->Arg(128)->Arg(1024);

} // namespace
