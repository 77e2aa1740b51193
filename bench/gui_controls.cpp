// Drawing a panel of the controls on the user-interface thread: the whole panel (the first draw
// after open, or a full invalidation) and the idle redraw after the host moved every knob's
// parameter (each knob renders its film strip into its own buffer and blends it, displays
// reformat their text), plus one knob's glide step.

#include "gui/Bitmap.h"
#include "gui/Frame.h"
#include "gui/controls/ButtonBar.h"
#include "gui/controls/OptionMenu.h"
#include "gui/controls/RadioGroup.h"
#include "gui/controls/VeskAnimKnob.h"
#include "gui/controls/VeskParamDisplay.h"
#include "gui/controls/VeskTextEdit.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <deque>

namespace
{

// A strip of frames, each a flat shade (the knobs' pictures are 64 x 64, 128 frames).
Vesk::CBitmap* makeStrip(int width, int frameHeight, int frames)
{
    // Makes one bitmap of width × frameHeight * frames rows, where each row is a grey of y * 255 /
    // rows with full alpha. For the 64 × 64 × 128 strip (8192 rows), row 4096 gets 127.
    auto* strip = new Vesk::CBitmap();
    strip->create(uint32_t(width), uint32_t(frameHeight * frames));
    const PixelBufferDesc* desc = strip->getPixelBuffer();
    for (int y = 0; y < frameHeight * frames; ++y)
    {
        // The colour is written as a host-order 32-bit word through memcpy, four bytes per pixel.
        const uint32_t colour = 0xFF000000u | uint32_t(y * 255 / (frameHeight * frames)) * 0x010101u;
        for (int x = 0; x < width; ++x)
            std::memcpy(desc->firstRow + y * desc->stride + x * 4, &colour, 4);
    }
    return strip;
}

// An editor-sized panel: 16 knobs with a value display under each, four option menus, two
// text edits, a button bar and a radio group.
struct Panel
{
    Panel()
    {
        const CRectangle size{0, 0, 840, 600};
        // The frame is 840 × 600.
        frame = new Vesk::CFrame(&size, nullptr, nullptr);
        Vesk::CBitmap* knobStrip = makeStrip(64, 64, 128);
        for (int i = 0; i < 16; ++i)
        {
            // emplace_back on a deque leaves references to existing elements valid. This matters
            // because the knobs and displays keep pointers into parameters.
            Tarsel::ParameterProperty& parameter = parameters.emplace_back();
            parameter.setUnitKind(Tarsel::kUnitMilliseconds);
            parameter.setMax(1000.0f);
            // An 8-column grid, 100 px apart, with two rows 120 px apart: i = 9 sits at x = 120, y
            // = 140.
            const double x = 20 + (i % 8) * 100.0, y = 20 + (i / 8) * 120.0;
            const CRectangle knobArea{x, y, x + 64, y + 64};
            frame->addView(
                new Vesk::Vesk_AnimKnob(&knobArea, nullptr, 0, 128, 64, knobStrip, nullptr, &parameter));
            Vesk::CTextLabelInfo info;
            // The display sits under its knob, from 66 to 80 px below the knob's top.
            info.rect = CRectangle{x, y + 66, x + 64, y + 80};
            info.parameter = &parameter;
            frame->addView(new Vesk::Vesk_ParamDisplay(&info));
        }
        // forget is called only after all 16 knobs have been created with the strip.
        knobStrip->forget();
        for (int i = 0; i < 4; ++i)
        {
            // Four menus, 120 px apart, each with the five entries below and given value i (0 to
            // 3).
            const CRectangle area{20 + i * 120.0, 300, 130 + i * 120.0, 318};
            auto* menu = new Vesk::COptionMenu(&area, nullptr, 0);
            for (const char* title : {"1/16", "1/8", "1/4", "1/2", "1 Bar"})
                menu->addEntry(title);
            menu->setValue(float(i));
            frame->addView(menu);
        }
        for (int i = 0; i < 2; ++i)
        {
            Vesk::Vesk_TextEdit::CInfo info;
            info.rect = CRectangle{20 + i * 220.0, 340, 220 + i * 220.0, 358};
            // The two text edits share parameters 0 and 1 with the first two knobs and displays.
            info.parameter = &parameters[size_t(i)];
            info.mouseEnabled = 1;
            info.create();
            frame->addView(info.view);
        }
        // A 590-wide strip of ten 38-pixel frames, used with a stepCount of 9.
        Vesk::CBitmap* barStrip = makeStrip(590, 38, 10);
        Vesk::Vesk_ButtonBar::CInfo bar;
        bar.rect = CRectangle{20, 380, 610, 418};
        bar.bitmap = barStrip;
        bar.frameHeight = 38;
        bar.stepCount = 9;
        bar.animate = 0;
        bar.create();
        frame->addView(bar.view);
        barStrip->forget();
        Vesk::CBitmap* on = makeStrip(12, 12, 1);
        Vesk::CBitmap* off = makeStrip(12, 12, 1);
        Vesk::Vesk_RadioGroupControlInfo radio;
        radio.rect = CRectangle{20, 440, 180, 455};
        radio.onBitmap = on;
        radio.offBitmap = off;
        radio.entryCount = 3;
        radio.entryWidth = 52;
        radio.entryHeight = 21;
        radio.drawOffBitmap = 1;
        radio.create();
        frame->addView(radio.view);
        on->forget();
        off->forget();
        // The first idle runs here, so the constructor's first drawing lies outside every timed
        // loop.
        frame->idle();
    }
    // Views are removed before the frame is forgotten. Because the destructor body runs before
    // members are destroyed, the parameters outlive the views that point at them.
    ~Panel()
    {
        frame->removeAll(true);
        frame->forget();
    }

    std::deque<Tarsel::ParameterProperty> parameters;
    Vesk::CFrame* frame = nullptr;
};

void drawWholePanel(benchmark::State& state)
{
    Panel panel;
    for (auto _ : state)
    {
        // Marking the frame dirty each iteration makes idle redraw the whole panel.
        panel.frame->setDirty(true);
        panel.frame->idle();
    }
}
BENCHMARK(drawWholePanel)->Unit(benchmark::kMicrosecond);

void idleAfterEveryKnobMoved(benchmark::State& state)
{
    Panel panel;
    float value = 0;
    for (auto _ : state)
    {
        // The value rises by 0.05 and returns to 0 once above 0.9. All 16 parameters get it before
        // one idle.
        value = value > 0.9f ? 0.0f : value + 0.05f;
        for (Tarsel::ParameterProperty& parameter : panel.parameters)
            parameter.setNormalizedValue(value);
        panel.frame->idle();
    }
}
BENCHMARK(idleAfterEveryKnobMoved)->Unit(benchmark::kMicrosecond);

void oneKnobGlideStep(benchmark::State& state)
{
    Panel panel;
    // View 0 is the first knob, because each knob is added before its display. The static_cast
    // relies on that order.
    auto* knob = static_cast<Vesk::Vesk_AnimKnob*>(panel.frame->getView(0));
    knob->setAnimate(true);
    float target = 1.0f;
    for (auto _ : state)
    {
        // Once the shown value has caught up, the target flips between 1 and 0 on parameter 0.
        // Every iteration is then an idle during a glide, apart from the flip itself.
        if (knob->getShownValue() == knob->getValue())
        {
            target = 1.0f - target;
            panel.parameters[0].setNormalizedValue(target);
        }
        panel.frame->idle();
    }
}
BENCHMARK(oneKnobGlideStep)->Unit(benchmark::kMicrosecond);

} // namespace
