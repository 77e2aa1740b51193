// Costs of the companions' editors: the Transmitter's audio thread with its editor open (publish,
// delay, peaks, scope and the editor's feed with an analysis every 512 samples), the analyser's
// feed alone, and the editor's redraw of its display after a block.

#include "editor/EditorRegistration.h"
#include "editor/SpectrumAnalyserModel.h"
#include "editor/TransmitterDisplay.h"
#include "editor/TransmitterEditor.h"
#include "effect/YUF_Transmitter.h"
#include "framework/IdleList.h"
#include "framework/ProcessBlock.h"
#include "gui/HeadlessFrame.h"
#include "gui/PlatformFrame.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{

// A rising tone, so that the spectrum has something to follow.
std::vector<float> tone(int count)
{
    std::vector<float> out(static_cast<size_t>(count), 0.0f);
    double phase = 0.0;
    for (int i = 0; i < count; ++i)
    {
        phase += 0.01 + 0.5 * double(i) / double(count);
        out[size_t(i)] = 0.5f * float(std::sin(phase));
    }
    return out;
}

// A Transmitter with its editor open on the headless window and one stereo block.
struct OpenTransmitter
{
    explicit OpenTransmitter(int32_t n) : left(tone(n)), right(tone(n)), outLeft(size_t(n)), outRight(size_t(n))
    {
        registerPluginEditors();
        Vesk::setPlatformFrameFactory(&Vesk::CHeadlessFrame::create);
        transmitter = new CYUF_Transmitter(nullptr);
        transmitter->setSampleRate(44100.0f);
        transmitter->setBlockSize(n);
        editor = static_cast<CTransmitterEditor*>(transmitter->getEditor());
        editor->open(&parent);
        float* inputs[] = {left.data(), right.data()};
        float* outputs[] = {outLeft.data(), outRight.data()};
        Tarsel::buildProcessBlock(&block, inputs, 1, outputs, 1, n);
    }
    ~OpenTransmitter()
    {
        delete transmitter;
        Tarsel::IdleList::instance().stop();
        Vesk::setPlatformFrameFactory(nullptr);
    }

    int parent = 0;
    std::vector<float> left, right, outLeft, outRight;
    Tarsel::ProcessBlock block;
    CYUF_Transmitter* transmitter = nullptr;
    CTransmitterEditor* editor = nullptr;
};

void BM_TransmitterBlockWithOpenEditor(benchmark::State& state)
{
    OpenTransmitter rig(int32_t(state.range(0)));
    for (auto _ : state)
    {
        rig.transmitter->process(&rig.block);
        benchmark::DoNotOptimize(rig.outLeft.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TransmitterBlockWithOpenEditor)->Arg(64)->Arg(512)->Arg(4096);

void BM_AnalyserFeed(benchmark::State& state)
{
    SpectrumAnalyserModel analyser;
    const std::vector<float> samples = tone(int(state.range(0)));
    for (auto _ : state)
        analyser.feed(samples.data(), samples.data(), int(samples.size()), false);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnalyserFeed)->Arg(512)->Arg(2048);

void BM_TransmitterEditorRedrawAfterABlock(benchmark::State& state)
{
    OpenTransmitter rig(512);
    for (auto _ : state)
    {
        rig.transmitter->process(&rig.block);
        rig.editor->idle();
    }
}
BENCHMARK(BM_TransmitterEditorRedrawAfterABlock);

} // namespace
