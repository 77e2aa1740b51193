/*
 * Checks the geometry, colour and animation-timing helpers: CRectangle's hit test, emptiness,
 * intersection, union, clamping and gliding; the colour table, premultiplication and HSV
 * conversion; and the tick-based animation progress and step. Each rectangle case is built from
 * its four edges with rect and compared exactly, edge by edge, with expectRect. The timing tests
 * drive a ManualTickClock, so getAnimationProgress and getAnimationStep see only the ticks the
 * test advanced, which makes their results exact.
 */
#include "framework/EditorRecords.h"
#include "gui/AnimationTiming.h"
#include "gui/Color.h"

#include "platform/ManualTickClock.h"

#include <gtest/gtest.h>

namespace
{
// Takes edges, not an origin and a size, so rect(5, 5, 5, 10) has zero width.
CRectangle rect(double l, double t, double r, double b)
{
    CRectangle out;
    out.left = l;
    out.top = t;
    out.right = r;
    out.bottom = b;
    return out;
}

// Each edge is checked on its own, so a failure names the edge that differs.
void expectRect(const CRectangle& actual, double l, double t, double r, double b)
{
    EXPECT_DOUBLE_EQ(actual.left, l);
    EXPECT_DOUBLE_EQ(actual.top, t);
    EXPECT_DOUBLE_EQ(actual.right, r);
    EXPECT_DOUBLE_EQ(actual.bottom, b);
}
} // namespace

// The rectangle is half-open: the left and top edges belong to it, the right and bottom ones do
// not, so (0, 0) is inside while (10, 5) and (5, 10) are not.
TEST(RectangleTest, PointInsideCountsLeftAndTopEdgesOnly)
{
    const CRectangle r = rect(0, 0, 10, 10);
    struct Case
    {
        CPoint2D p;
        bool inside;
    } cases[] = {
        {{10, 5}, false}, {{0, 0}, true}, {{9.999, 9.999}, true}, {{5, 10}, false}, {{-0.001, 5}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(r.pointInside(&c.p), c.inside) << c.p.x << ", " << c.p.y;
}

TEST(RectangleTest, EmptyWhenWidthOrHeightIsNotPositive)
{
    EXPECT_TRUE(rect(5, 5, 5, 10).isEmpty());
    EXPECT_TRUE(rect(0, 5, 10, 5).isEmpty());
    EXPECT_TRUE(rect(10, 0, 0, 10).isEmpty());
    EXPECT_FALSE(rect(0, 0, 1, 1).isEmpty());
}

TEST(RectangleTest, IntersectNeverLeavesANegativeSize)
{
    CRectangle apart = rect(0, 0, 10, 10);
    const CRectangle far = rect(20, 20, 30, 30);
    apart.intersect(&far);
    expectRect(apart, 20, 20, 20, 20);
    EXPECT_TRUE(apart.isEmpty());

    CRectangle overlap = rect(0, 0, 10, 10);
    const CRectangle other = rect(5, -5, 15, 5);
    overlap.intersect(&other);
    expectRect(overlap, 5, 0, 10, 5);
}

// Each case is also checked with the roles swapped, so overlaps must give the same answer both
// ways while contains need not.
TEST(RectangleTest, ContainsTakesSharedEdgesAndOverlapsNeedsAnArea)
{
    const CRectangle r = rect(0, 0, 10, 10);
    const struct
    {
        CRectangle other;
        bool contains;
        bool overlaps;
    } cases[] = {
        {rect(0, 0, 10, 10), true, true},     // the same edges
        {rect(2, 3, 4.5, 5), true, true},     // inside
        {rect(-0.5, 2, 5, 5), false, true},   // past the left edge
        {rect(5, 5, 10, 10.25), false, true}, // past the bottom edge
        {rect(10, 0, 20, 10), false, false},  // touching on the right
        {rect(0, -5, 10, 0), false, false},   // touching at the top
        {rect(-5, -5, 15, 15), false, true},  // around it
        {rect(20, 20, 30, 30), false, false}, // apart
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(r.contains(&c.other), c.contains) << c.other.left << ", " << c.other.top;
        EXPECT_EQ(r.overlaps(&c.other), c.overlaps) << c.other.left << ", " << c.other.top;
        EXPECT_EQ(c.other.overlaps(&r), c.overlaps) << c.other.left << ", " << c.other.top;
    }
}

// An empty rectangle still pulls the union out to its position: after the first union gives (0, 0,
// 6, 6), the zero-size one at (20, 20) stretches it to (0, 0, 20, 20).
TEST(RectangleTest, UniteTakesEmptyRectanglesIntoAccount)
{
    CRectangle r = rect(0, 0, 1, 1);
    const CRectangle other = rect(5, 5, 6, 6);
    r.unite(&other);
    expectRect(r, 0, 0, 6, 6);

    CRectangle empty = rect(20, 20, 20, 20);
    r.unite(&empty);
    expectRect(r, 0, 0, 20, 20);
}

// keepInside moves the rectangle back into the bounds, writes the shift it applied and returns
// that same pointer; the shift starts at 99, 99 to prove it is written even when no move is
// needed. In the third case the right edge 110 and bottom 105 overshoot 100, giving -10, -5.
TEST(RectangleTest, KeepInsideMovesByTheLeastShiftAndLeftAndTopWin)
{
    const CRectangle bounds = rect(0, 0, 100, 100);
    struct Case
    {
        CRectangle r;
        CPoint2D shift;
    } cases[] = {
        {rect(-5, 10, 15, 20), {5, 0}},
        {rect(-5, 0, 200, 10), {5, 0}}, // wider than the bounds: the left edge wins
        {rect(90, 95, 110, 105), {-10, -5}},
        {rect(0, -5, 10, 200), {0, 5}}, // taller: the top edge wins
        {rect(10, 10, 20, 20), {0, 0}},
    };
    // The case is taken by value so that moving c.r leaves the table untouched.
    for (Case c : cases)
    {
        const CRectangle before = c.r;
        CPoint2D shift{99, 99};
        EXPECT_EQ(c.r.keepInside(&shift, &bounds), &shift);
        EXPECT_DOUBLE_EQ(shift.x, c.shift.x);
        EXPECT_DOUBLE_EQ(shift.y, c.shift.y);
        expectRect(c.r, before.left + c.shift.x, before.top + c.shift.y, before.right + c.shift.x,
                   before.bottom + c.shift.y);
    }
}

// With 0.5 each edge covers half its gap per call: a bottom at 10 aiming for 12 lands on 11, while
// a small enough remaining gap is closed at once.
TEST(RectangleTest, ApproachGlidesAndEndsExactlyOnTheTarget)
{
    CRectangle r = rect(0, 0, 10, 10);
    const CRectangle near = rect(0, 0, 10, 10.5);
    r.approach(&near, 0.5f);
    EXPECT_DOUBLE_EQ(r.bottom, 10.5); // 0.25 <= 0.5: snaps

    r = rect(0, 0, 10, 10);
    const CRectangle far = rect(0, 0, 10, 12);
    r.approach(&far, 0.5f);
    EXPECT_DOUBLE_EQ(r.bottom, 11);

    // Forty steps of 0.3 would still leave a gap without snapping, since each step keeps seven
    // tenths of it; exact equality therefore shows the glide ends on the target.
    const CRectangle target = rect(-40, 30, 200, 77.25);
    r = rect(0, 0, 10, 10);
    for (int i = 0; i < 40; ++i)
        r.approach(&target, 0.3f);
    expectRect(r, -40, 30, 200, 77.25);
}

// setSize keeps the top-left and sets the far edges from it: 3 + 10 = 13 and 4 + 20 = 24; offset
// then moves all four edges and returns the rectangle itself.
TEST(RectangleTest, PositionSizeAndCorners)
{
    CRectangle r;
    const CPoint2D topLeft{3, 4};
    const CPoint2D size{10, 20};
    r.setTopLeft(&topLeft);
    r.setSize(&size);
    expectRect(r, 3, 4, 13, 24);

    const CPoint2D d{-3, 1};
    EXPECT_EQ(&r.offset(&d), &r);
    expectRect(r, 0, 5, 10, 25);

    CPoint2D p;
    EXPECT_EQ(r.getTopLeft(&p), &p);
    EXPECT_DOUBLE_EQ(p.x, 0);
    EXPECT_DOUBLE_EQ(p.y, 5);
    r.getTopRight(&p);
    EXPECT_DOUBLE_EQ(p.x, 10);
    EXPECT_DOUBLE_EQ(p.y, 5);
    r.getBottomLeft(&p);
    EXPECT_DOUBLE_EQ(p.x, 0);
    EXPECT_DOUBLE_EQ(p.y, 25);
    r.getCenter(&p);
    EXPECT_DOUBLE_EQ(p.x, 5);
    EXPECT_DOUBLE_EQ(p.y, 15);
}

TEST(ColorTest, TableHoldsTheLibraryColours)
{
    EXPECT_EQ(gColorBlack, (CColorRGBA{0, 0, 0, 255}));
    EXPECT_EQ(gColorWhite, (CColorRGBA{255, 255, 255, 255}));
    EXPECT_EQ(gColorGrey, (CColorRGBA{127, 127, 127, 255}));
    EXPECT_EQ(gColorPaleCyan, (CColorRGBA{200, 250, 240, 15}));
    EXPECT_EQ(gColorTransparentWhite, (CColorRGBA{255, 255, 255, 0}));
    EXPECT_EQ(gColorMagenta, (CColorRGBA{255, 0, 255, 255}));
}

// Premultiplying scales the colour by its alpha and makes the result opaque: 255 at alpha 128
// gives 128 and 128 gives 64; alpha 0 gives black, also when input and output are the same object.
TEST(ColorTest, PremultiplyGivesTheColourOverBlack)
{
    CColorRGBA out;
    const CColorRGBA in{255, 128, 0, 128};
    EXPECT_EQ(premultiplyColor(&out, &in), &out);
    EXPECT_EQ(out, (CColorRGBA{128, 64, 0, 255}));

    CColorRGBA inPlace{200, 100, 50, 0};
    premultiplyColor(&inPlace, &inPlace);
    EXPECT_EQ(inPlace, (CColorRGBA{0, 0, 0, 255}));

    CColorRGBA copy;
    EXPECT_EQ(copyColor(&copy, &in), &copy);
    EXPECT_EQ(copy, in);
}

// Only red, green and blue are written, so the 77 put in the output's alpha survives. Hue wraps by
// whole turns (-240 and 120 agree, as do 0, 360 and 720), saturation and value above 1 act as 1, a
// value of 0 or below gives black, and saturation 0 gives a grey from the value alone.
TEST(ColorTest, ColourFromHsvKeepsTheAlpha)
{
    struct Case
    {
        double hue, saturation, value;
        CColorRGBA expected;
    } cases[] = {
        {120, 1, 1, {0, 255, 0, 77}},   {-240, 1, 1, {0, 255, 0, 77}}, {500, 0, 0.5, {127, 127, 127, 77}},
        {0, 1, 1, {255, 0, 0, 77}},     {360, 1, 1, {255, 0, 0, 77}},  {720, 1, 1, {255, 0, 0, 77}},
        {60, 1, 1, {255, 255, 0, 77}},  {30, 1, 1, {255, 128, 0, 77}}, {240, 0.5, 1, {128, 128, 255, 77}},
        {300, 2, 3, {255, 0, 255, 77}}, {200, 1, 0, {0, 0, 0, 77}},    {200, 1, -1, {0, 0, 0, 77}},
    };
    for (const Case& c : cases)
    {
        CColorRGBA out{9, 9, 9, 77};
        colorFromHSV(&out, c.hue, c.saturation, c.value);
        EXPECT_EQ(out, c.expected) << c.hue << " " << c.saturation << " " << c.value;
    }
}

// Sixty ticks make one unit: 30 ticks at factor 1 give progress 0.5 and the stored tick moves to
// 1030; 90 more ticks would give 1.5 and are held at 1. The step counts the same units, 120 ticks
// giving 2, and is capped at 1000 however long the gap.
TEST(AnimationTimingTest, ProgressAndStepFollowTheTickCount)
{
    ManualTickClock clock(1000);
    unsigned last = 1000;
    clock.advance(30);
    EXPECT_FLOAT_EQ(getAnimationProgress(&last, 1.0f), 0.5f);
    EXPECT_EQ(last, 1030u);
    clock.advance(90);
    EXPECT_FLOAT_EQ(getAnimationProgress(&last, 1.0f), 1.0f);

    last = 2000; // a tick after now counts as no time
    EXPECT_FLOAT_EQ(getAnimationProgress(&last, 1.0f), 0.0f);

    last = clock.now();
    clock.advance(120);
    EXPECT_FLOAT_EQ(getAnimationStep(&last), 2.0f);
    clock.advance(70000);
    EXPECT_FLOAT_EQ(getAnimationStep(&last), 1000.0f);
    EXPECT_EQ(last, clock.now());
}

// The tick difference is taken in unsigned arithmetic, so 0xFFFFFFF0 to 0x10 counts as 32 ticks,
// not a huge negative gap.
TEST(AnimationTimingTest, StepsAcrossTheWrapOfTheTickCounter)
{
    ManualTickClock clock(0xFFFFFFF0u);
    unsigned last = clock.now();
    clock.advance(0x20); // wraps past zero
    EXPECT_FLOAT_EQ(getAnimationStep(&last), 32.0f / 60.0f);
}
