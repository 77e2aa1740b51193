/*
 * Checks that the retained drawers give exactly the pixels of drawing afresh: CKeptPath against
 * CPathBuilder, and CKeptLines against one drawLine per line. Each test walks a list of named
 * Steps that change one input at a time and keeps one kept object across all of them, while both
 * drawings go into fresh 120 by 90 BufferTargets on every step. A kept object that reused stale
 * geometry, width, colour, offset or style would show a pixel difference, reported under the
 * step's name.
 */
#include "gui/KeptLines.h"
#include "gui/KeptPath.h"

#include "DisplayTestSupport.h"

#include "gui/DrawContext.h"
#include "gui/PathBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
// A curve like an envelope segment, bent by k, in view coordinates.
CPoint2D along(double k, double t)
{
    // At t = 0 the curve starts at (10.37, 80.5) and at t = 1 it ends at (100.37, 10.5); k below 1
    // makes it rise quickly and then flatten.
    return CPoint2D{10.37 + 90.0 * t, 80.5 - 70.0 * std::pow(t, k)};
}

struct Look
{
    double k = 0.6;
    double lineWidth = 2.0;
    CPoint2D offset{0, 0};
    int style = Vesk::kDrawFilledAndStroked;
};

// Both targets get this same state, so any difference in pixels comes from the drawer alone.
void setUp(Vesk::CDrawContext* context, const Look& look)
{
    context->setOffset(look.offset);
    context->setLineWidth(look.lineWidth);
    const CColorRGBA line{162, 152, 43, 225}, fill{90, 200, 140, 110};
    context->setFrameColor(&line);
    context->setFillColor(&fill);
}

// A change made before a drawing, by name.
struct Step
{
    const char* name;
    std::function<void()> change;
};

// A template, because both drawers take the same moveTo, lineTo and closePath calls. The loop runs
// i from 0 to 60, so its first point repeats the start; the shape is then closed through a point
// below the curve's end, making an area to fill.
template <class Path> void build(Path& path, const Look& look)
{
    path.moveTo(along(look.k, 0.0));
    for (int i = 0; i <= 60; ++i)
        path.lineTo(along(look.k, i / 60.0));
    path.lineTo(100.37f, 85.0f);
    path.closePath();
}
} // namespace

TEST(KeptPathTest, AKeptPathDrawsAsThePathBuilderAndFollowsEveryChange)
{
    Vesk::CKeptPath kept;
    Look look;
    const Step steps[] = {
        {"first drawing", [] {}},
        {"the same again", [] {}},
        {"bent otherwise", [&] { look.k = 1.7; }},
        {"a thinner line", [&] { look.lineWidth = 0.7; }},
        {"moved with the origin", [&] { look.offset = CPoint2D{3, -2}; }},
        {"outline alone", [&] { look.style = Vesk::kDrawStroked; }},
        {"fill alone", [&] { look.style = Vesk::kDrawFilled; }},
        {"both again", [&] { look.style = Vesk::kDrawFilledAndStroked; }},
    };
    // The second step repeats the first unchanged, which checks that drawing again from kept data
    // gives the same pixels.
    for (const auto& step : steps)
    {
        step.change();
        BufferTarget viaKept(120, 90), viaBuilder(120, 90);
        setUp(viaKept.context, look);
        kept.begin(viaKept.context);
        build(kept, look);
        kept.draw(look.style);
        setUp(viaBuilder.context, look);
        Vesk::CPathBuilder builder;
        builder.init(viaBuilder.context);
        build(builder, look);
        builder.draw(look.style);
        EXPECT_EQ(viaKept.pixels(), viaBuilder.pixels()) << step.name;
    }
}

TEST(KeptLinesTest, KeptLinesDrawAsLineAfterLineDoesAndFollowEveryChange)
{
    struct Line
    {
        double x1, y1, x2, y2;
    };
    // A grid like a display's, a line over another, one twice, and slanted ones that cross.
    std::vector<Line> lines;
    // Nine vertical lines, 11 apart from x = 12.5; the short line at 34.5 lies on the third of
    // them.
    for (int i = 0; i < 9; ++i)
        lines.push_back({12.5 + 11.0 * i, 6.0, 12.5 + 11.0 * i, 80.0});
    lines.push_back({5.5, 40.5, 110.5, 40.5});
    lines.push_back({34.5, 10.0, 34.5, 30.0});
    lines.push_back({8.2, 70.7, 100.9, 15.3});
    lines.push_back({8.2, 15.3, 100.9, 70.7});
    double width = 0.3;
    CPoint2D offset{0, 0};
    CColorRGBA colour{161, 163, 193, 60};
    bool gradient = false;
    const Step steps[] = {
        {"first drawing", [] {}},
        {"the same again", [] {}},
        {"another colour", [&] { colour = CColorRGBA{250, 200, 40, 255}; }},
        {"wider", [&] { width = 2.5; }},
        {"a line moved", [&] { lines[3].x1 = lines[3].x2 = 47.5; }},
        {"a line less", [&] { lines.pop_back(); }},
        {"moved with the origin", [&] { offset = CPoint2D{3, -2}; }},
        {"a gradient", [&] { gradient = true; }},
    };
    Vesk::CKeptLines kept;
    for (const auto& step : steps)
    {
        step.change();
        BufferTarget viaKept(120, 90), lineByLine(120, 90);
        // Both targets get the same state, including the gradient set on the canvas, so only the
        // drawing path differs.
        for (BufferTarget* target : {&viaKept, &lineByLine})
        {
            Vesk::CDrawContext* context = target->context;
            context->setOffset(offset);
            context->setLineWidth(width);
            context->setFrameColor(&colour);
            if (gradient)
                context->getCanvas()->lineLinearGradient(0, 0, 120, 90, colour, CColorRGBA{20, 90, 250, 200}, 1.0);
        }
        // begin starts each step's collection, so the lines added are the current list after that
        // step's change.
        kept.begin(viaKept.context);
        for (const Line& line : lines)
            kept.add(line.x1, line.y1, line.x2, line.y2);
        kept.draw();
        for (const Line& line : lines)
            lineByLine.context->drawLine(line.x1, line.y1, line.x2, line.y2);
        EXPECT_EQ(viaKept.pixels(), lineByLine.pixels()) << step.name;
    }
}
