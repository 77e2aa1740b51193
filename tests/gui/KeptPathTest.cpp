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
    return CPoint2D{10.37 + 90.0 * t, 80.5 - 70.0 * std::pow(t, k)};
}

struct Look
{
    double k = 0.6;
    double lineWidth = 2.0;
    CPoint2D offset{0, 0};
    int style = Vesk::kDrawFilledAndStroked;
};

void setUp(Vesk::CDrawContext* context, const Look& look)
{
    context->setOffset(look.offset);
    context->setLineWidth(look.lineWidth);
    const CColorRGBA line{162, 152, 43, 225}, fill{90, 200, 140, 110};
    context->setFrameColor(&line);
    context->setFillColor(&fill);
}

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
    const struct
    {
        const char* name;
        std::function<void()> change;
    } steps[] = {
        {"first drawing", [] {}},
        {"the same again", [] {}},
        {"bent otherwise", [&] { look.k = 1.7; }},
        {"a thinner line", [&] { look.lineWidth = 0.7; }},
        {"moved with the origin", [&] { look.offset = CPoint2D{3, -2}; }},
        {"outline alone", [&] { look.style = Vesk::kDrawStroked; }},
        {"fill alone", [&] { look.style = Vesk::kDrawFilled; }},
        {"both again", [&] { look.style = Vesk::kDrawFilledAndStroked; }},
    };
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
