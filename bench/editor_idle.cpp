// The effect editor's idle on the user-interface thread, on the headless window: an idle after
// 25 ms of audio (meters, the spectrum over the EQ curve and the envelope displays redrawn), at
// once and paced as a host paces it, an idle with nothing new, and the audio feed's own cost per
// host block on the audio thread.

#include "editor/YUF_GQO_Editor.h"
#include "effect/YUF_GQO.h"
#include "effect/YUF_GQO_Parameters.h"
#include "framework/ProcessBlock.h"
#include "tests/common/TemporarySettings.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include <time.h>

namespace
{

const TemporarySettings isolated;

// An effect with its window open on a parent that is no X window, and a block of audio.
struct OpenEditor
{
    explicit OpenEditor(int32_t layout, int32_t blockSize = 1103) : block(blockSize)
    {
        installYUF_GQO_Editor();
        effect = std::make_unique<CYUF_GQO>(nullptr);
        effect->setSampleRate(44100.0f);
        effect->setBlockSize(blockSize);
        effect->reset();
        effect->getPropertyManager().getPropertyByIndex(kParamDisplaySwitch)->setValue(float(layout));
        editor = static_cast<YUF_GQO_Editor*>(effect->getEditor());
        effect->openEditor(&parent);
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = right[i] = 0.5f * float(std::sin(0.06 * double(i)));
        editor->idle();
    }
    ~OpenEditor() { effect->closeEditor(); }

    // One host block (longer than the 25 ms feed period, so the meters and displays update).
    void processBlock()
    {
        float* inputs[2] = {left.data(), right.data()};
        float* outputs[2] = {outLeft.data(), outRight.data()};
        Tarsel::ProcessBlock processBlock;
        Tarsel::buildProcessBlock(&processBlock, inputs, 1, outputs, 1, block);
        processBlock.transport.tempo = 120.0;
        processBlock.transport.playing = 1;
        processBlock.transport.samplePosition = double(position);
        processBlock.transport.ppqPosition = double(position) * 2.0 / 44100.0;
        effect->process(&processBlock);
        position += block;
    }

    int parent = 0;
    int32_t block;
    int64_t position = 0;
    std::vector<float> left = std::vector<float>(size_t(block));
    std::vector<float> right = std::vector<float>(size_t(block));
    std::vector<float> outLeft = std::vector<float>(size_t(block));
    std::vector<float> outRight = std::vector<float>(size_t(block));
    std::unique_ptr<CYUF_GQO> effect;
    YUF_GQO_Editor* editor = nullptr;
};

// Layout 6 shows the spectrum and both envelopes; layout 1 one envelope alone.
void BM_IdleAfterAudio(benchmark::State& state)
{
    OpenEditor open(int32_t(state.range(0)));
    for (auto _ : state)
    {
        state.PauseTiming();
        open.processBlock();
        state.ResumeTiming();
        open.editor->idle();
    }
}
BENCHMARK(BM_IdleAfterAudio)->Arg(6)->Arg(1)->Unit(benchmark::kMicrosecond);

// As in a host, where a frame comes 40 ms after the one before: the thread sleeps between two
// idles, and each idle's own thread time is what counts. On a shared machine whatever the frame
// touches has left the caches by then, so this costs a multiple of an idle drawn at once.
void BM_IdleAfterAudioPaced(benchmark::State& state)
{
    OpenEditor open(int32_t(state.range(0)));
    auto threadSeconds = []
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
    };
    for (auto _ : state)
    {
        open.processBlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        const double before = threadSeconds();
        open.editor->idle();
        state.SetIterationTime(threadSeconds() - before);
    }
}
BENCHMARK(BM_IdleAfterAudioPaced)->Arg(1)->UseManualTime()->Iterations(250)->Unit(benchmark::kMicrosecond);

void BM_IdleWithNothingNew(benchmark::State& state)
{
    OpenEditor open(6);
    open.processBlock();
    open.editor->idle();
    for (auto _ : state)
        open.editor->idle();
}
BENCHMARK(BM_IdleWithNothingNew)->Unit(benchmark::kMicrosecond);

// The feed alone, as the effect calls it after each 256-sample block.
void BM_AudioFeed(benchmark::State& state)
{
    OpenEditor open(6, 256);
    open.processBlock();
    for (auto _ : state)
        open.editor->onAudioBlock(256);
}
BENCHMARK(BM_AudioFeed);

} // namespace
