// Costs of the displays: drawing an editor-sized envelope display (with its scope-like fill), a
// three-layer scope, the spectrum with its analysis of a new block, and a pair of meters; and the
// audio thread's side of the spectrum (collecting a host block) and of the meters.

#include "framework/ParameterProperty.h"
#include "gui/DrawContext.h"
#include "gui/Frame.h"
#include "gui/controls/EnvelopeDisplay.h"
#include "gui/controls/FFTRenderer.h"
#include "gui/controls/ScopeRenderer.h"
#include "gui/controls/VUBitmap.h"
#include "editor/EffectScopeStyles.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{

std::vector<float> noise(int count)
{
    std::vector<float> out(static_cast<size_t>(count), 0.0f);
    uint32_t state = 12345;
    for (float& v : out)
    {
        state = state * 1664525u + 1013904223u;
        v = float(int32_t(state >> 8) - (1 << 23)) / float(1 << 23) * 0.5f;
    }
    return out;
}

struct Drawing
{
    Drawing()
    {
        const CRectangle size{0, 0, 800, 400};
        frame = new Vesk::CFrame(&size, nullptr, nullptr);
        context = frame->createDrawContext();
    }
    ~Drawing()
    {
        context->forget();
        frame->forget();
    }
    Vesk::CFrame* frame;
    Vesk::CDrawContext* context;
};

void drawEnvelopeDisplay(benchmark::State& state)
{
    Tarsel::ParameterProperty attack, hold, release, level, attackCurve, releaseCurve;
    for (auto* time : {&attack, &hold, &release})
    {
        time->setUnitKind(Tarsel::kUnitMilliseconds);
        time->setMax(1000.0f);
        time->setValue(120.0f);
    }
    level.setValue(0.7f);
    attackCurve.setMin(-1.0f);
    attackCurve.setValue(0.5f);
    releaseCurve.setMin(-1.0f);
    releaseCurve.setValue(-0.4f);
    Drawing drawing;
    Vesk::Vesk_EnvelopeDisplay::CInfo info;
    info.rect = CRectangle{0, 0, 570, 250};
    auto* display = new Vesk::Vesk_EnvelopeDisplay(info);
    Vesk::EnvelopePointDesc start;
    start.kind = Vesk::kEnvelopeStartPoint;
    display->addPoint(start);
    Vesk::EnvelopePointDesc point;
    point.timeParameter = &attack;
    point.levelParameter = &level;
    point.curveParameter = &attackCurve;
    display->addPoint(point);
    point = Vesk::EnvelopePointDesc{};
    point.timeParameter = &hold;
    point.levelParameter = &level;
    display->addPoint(point);
    point = Vesk::EnvelopePointDesc{};
    point.timeParameter = &release;
    point.curveParameter = &releaseCurve;
    display->addPoint(point);
    display->setFillMode(true, false, true, 0.5f);
    display->setTempo(128.0f);
    for (auto _ : state)
        display->draw(drawing.context);
    display->forget();
}
BENCHMARK(drawEnvelopeDisplay)->Unit(benchmark::kMicrosecond);

void drawScope(benchmark::State& state)
{
    Drawing drawing;
    Vesk::CMultiLayerScopeDataProvider provider;
    provider.setNumLayers(3);
    provider.setLengthMs(1000.0f);
    Vesk::CNewScopeRenderer renderer;
    renderer.setProvider(&provider, 570, nullptr);
    const std::vector<float> samples = noise(44100);
    ScopeLayerInput input;
    input.kind = kScopeInputStereo;
    input.first = samples.data();
    input.second = samples.data();
    ScopeLayerInput* inputs[] = {&input, &input, &input};
    provider.pushSamples(inputs, int32_t(samples.size()));
    for (auto _ : state)
        renderer.draw(drawing.context, CRectangle{10, 10, 580, 240});
}
BENCHMARK(drawScope)->Unit(benchmark::kMicrosecond);

// Hands the three layers of a scope count samples each, one channel a layer.
void pushMono(Vesk::CMultiLayerScopeDataProvider& provider, std::array<const float*, 3> buffers, int32_t count)
{
    ScopeLayerInput layers[3];
    ScopeLayerInput* inputs[3];
    for (int i = 0; i < 3; ++i)
    {
        layers[i].kind = kScopeInputMono;
        layers[i].first = buffers[size_t(i)];
        inputs[i] = &layers[i];
    }
    provider.pushSamples(inputs, count);
}

// The effect editor's three-layer scope, 550 points over one second.
struct EditorScope
{
    EditorScope()
    {
        provider.setNumLayers(3);
        provider.setLengthMs(1000.0f);
        provider.setSampleRate(44100.0f);
        renderer.setProvider(&provider, 550, styles.data());
    }
    Vesk::CMultiLayerScopeDataProvider provider;
    const std::array<ScopeLayerStyle, 3> styles = effectScopeStyles();
    Vesk::CNewScopeRenderer renderer;
};

// The effect editor's scope: a faint band of the input, the ducked band with a thin outline and an
// empty layer drawn as its 2-pixel line, 550 points over an envelope display's inner rectangle.
// No new points come after the first drawing: this times painting the kept picture again.
void drawEditorScope(benchmark::State& state)
{
    Drawing drawing;
    EditorScope scope;
    // A noisy input and a tone whose ducking releases across the window.
    std::vector<float> input = noise(44100);
    std::vector<float> ducked(input.size());
    std::vector<float> silent(input.size(), 0.0f);
    for (size_t i = 0; i < input.size(); ++i)
    {
        input[i] *= 1.6f;
        ducked[i] = 0.5f * float(i) / float(input.size()) * float(std::sin(0.06 * double(i)));
    }
    pushMono(scope.provider, {input.data(), ducked.data(), silent.data()}, int32_t(input.size()));
    for (auto _ : state)
        scope.renderer.draw(drawing.context, CRectangle{140.5, 88.5, 694.5, 317.5});
}
BENCHMARK(drawEditorScope)->Unit(benchmark::kMicrosecond);

// The effect editor's scope as it runs: before each drawing a frame's worth of new samples (a
// 25th of a second) arrives, so the points scroll by about 22 places and the new columns are
// rasterized again.
void scrollEditorScope(benchmark::State& state)
{
    Drawing drawing;
    EditorScope scope;
    std::vector<float> input = noise(44100);
    std::vector<float> ducked(input.size()), gain(input.size());
    for (size_t i = 0; i < input.size(); ++i)
    {
        input[i] *= 1.6f;
        ducked[i] = 0.5f * float(i % 11025) / 11025.0f * float(std::sin(0.06 * double(i)));
        gain[i] = -0.3f - 0.2f * float(i % 11025) / 11025.0f;
    }
    constexpr int kFrame = 44100 / 25;
    size_t at = 0;
    auto push = [&](int count)
    {
        pushMono(scope.provider, {input.data() + at, ducked.data() + at, gain.data() + at}, count);
        at = (at + size_t(count)) % (input.size() - size_t(kFrame));
    };
    push(44100 - kFrame);
    for (auto _ : state)
    {
        // The new samples are the audio thread's work, not timed here.
        state.PauseTiming();
        push(kFrame);
        state.ResumeTiming();
        scope.renderer.draw(drawing.context, CRectangle{140.5, 88.5, 694.5, 317.5});
    }
}
BENCHMARK(scrollEditorScope)->Unit(benchmark::kMicrosecond);

// One drawing of the spectrum, with (1) or without (0) a new block to analyse.
void drawSpectrum(benchmark::State& state)
{
    Drawing drawing;
    Vesk::CFFTRenderer renderer(22, 22050);
    const std::vector<float> block = noise(2048);
    const bool analyse = state.range(0) != 0;
    for (auto _ : state)
    {
        if (analyse)
            renderer.feed(block.data(), block.data(), 2048, 0, nullptr);
        renderer.draw(drawing.context, CRectangle{0, 0, 570, 250});
    }
}
BENCHMARK(drawSpectrum)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The audio thread's part: one host block of 512 frames.
void feedSpectrum(benchmark::State& state)
{
    Vesk::CFFTRenderer renderer(22, 22050);
    const std::vector<float> block = noise(512);
    for (auto _ : state)
    {
        renderer.feed(block.data(), block.data(), 512, 0, nullptr);
        benchmark::DoNotOptimize(renderer.isPending());
    }
}
BENCHMARK(feedSpectrum);

void drawMeters(benchmark::State& state)
{
    Drawing drawing;
    Vesk::Vesk_VUBitmap::CInfo info;
    info.rect = CRectangle{715, 62, 815, 262};
    info.generatedMeterWidth = 40.0f;
    info.secondChannelOffset = 49.0;
    auto* meter = new Vesk::Vesk_VUBitmap(info);
    float level = 0.1f;
    for (auto _ : state)
    {
        level = level > 1.0f ? 0.1f : level * 1.1f;
        meter->setLevels(level, level * 0.5f);
        meter->draw(drawing.context);
    }
    meter->forget();
}
BENCHMARK(drawMeters)->Unit(benchmark::kMicrosecond);

} // namespace
