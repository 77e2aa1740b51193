// Costs of the view tree on the user-interface thread: one idle tick of an editor-sized frame
// redrawing a number of recorded areas (and the full redraw after more than 64), a pointer move
// through nested panels, and recording dirty areas (which displays fed by the audio thread do).

#include "gui/DrawContext.h"
#include "gui/Frame.h"
#include "gui/ViewContainer.h"

#include <benchmark/benchmark.h>

namespace
{

// A filled box: stands in for a widget's drawing.
class Box : public Vesk::CView
{
public:
    explicit Box(const CRectangle& size) : CView(&size) {}
    void draw(Vesk::CDrawContext* context) override
    {
        const CRectangle area = size_;
        context->setFillColor(&gColorGrey);
        context->drawRect(&area, Vesk::kDrawFilled);
        setDirty(false);
    }
    MouseEventResult onMouseMoved(CPoint2D*, int*) override { return kMouseEventNotHandled; }
};

// 800 x 600 with four panels of 5 x 5 boxes each.
Vesk::CFrame* makeEditorFrame()
{
    const CRectangle size{0, 0, 800, 600};
    auto* frame = new Vesk::CFrame(&size, nullptr, nullptr);
    for (int panel = 0; panel < 4; ++panel)
    {
        const CRectangle area{double(panel % 2) * 400, double(panel / 2) * 300, double(panel % 2) * 400 + 400,
                              double(panel / 2) * 300 + 300};
        auto* container = new Vesk::CViewContainer(&area, nullptr, nullptr);
        for (int i = 0; i < 25; ++i)
        {
            const double x = (i % 5) * 80.0, y = (i / 5) * 60.0;
            container->addView(new Box(CRectangle{x + 2, y + 2, x + 78, y + 58}));
        }
        frame->addView(container);
    }
    frame->idle();
    return frame;
}

void idleWithRecordedAreas(benchmark::State& state)
{
    Vesk::CFrame* frame = makeEditorFrame();
    const int areas = int(state.range(0));
    for (auto _ : state)
    {
        for (int i = 0; i < areas; ++i)
        {
            const double x = (i % 10) * 80.0, y = (i / 10 % 10) * 60.0;
            const CRectangle area{x, y, x + 40, y + 30};
            frame->addDirtyRect(&area);
        }
        frame->idle();
    }
    state.SetItemsProcessed(state.iterations() * areas);
    frame->removeAll(true);
    frame->forget();
}
BENCHMARK(idleWithRecordedAreas)->Arg(1)->Arg(16)->Arg(64)->Arg(65);

void pointerMoveThroughPanels(benchmark::State& state)
{
    Vesk::CFrame* frame = makeEditorFrame();
    int buttons = 0;
    int step = 0;
    for (auto _ : state)
    {
        CPoint2D where{double(step % 800), double(step * 7 % 600)};
        benchmark::DoNotOptimize(frame->onMouseMoved(&where, &buttons));
        ++step;
    }
    frame->removeAll(true);
    frame->forget();
}
BENCHMARK(pointerMoveThroughPanels);

void recordSixtyFourAreas(benchmark::State& state)
{
    Vesk::CFrame* frame = makeEditorFrame();
    for (auto _ : state)
    {
        for (int i = 0; i < 64; ++i)
        {
            const CRectangle area{double(i), 0, double(i) + 10, 10};
            frame->addDirtyRect(&area);
        }
        // Only the recording is measured; the draw empties the list again.
        state.PauseTiming();
        frame->idle();
        state.ResumeTiming();
    }
    frame->removeAll(true);
    frame->forget();
}
BENCHMARK(recordSixtyFourAreas);

} // namespace
