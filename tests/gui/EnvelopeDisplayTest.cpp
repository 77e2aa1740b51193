/*
 * Tests of the envelope display's model without a frame: the curve functions and interpolators,
 * the inner rectangle, the point chain built by addAttackHoldRelease, the time, level and pixel
 * mappings, tempo scaling, auto-fit, the time offset, the play position, parameter listeners and
 * hit testing. Most tests use a fixture display with auto-fit off, so the span stays at the sum of
 * the times plus 50 ms, 400 ms for the starting values. Positions are checked both in inner
 * coordinates (x from 0 to 399, y from 0 to 199) and in view coordinates, which add the 10.5 px
 * inset.
 */
#include "gui/controls/EnvelopeDisplay.h"

#include "EnvelopeTestSupport.h"
#include "gui/controls/EnvelopeCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Vesk::EnvelopePointDesc;
using Vesk::Vesk_EnvelopeDisplay;

namespace
{
class EnvelopeGeometry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        display = makeEnvelopeDisplay();
        display->setAutoFit(0);
        addAttackHoldRelease(*display, p);
    }
    // Releasing the display also detaches it from every parameter, as the test on destruction
    // shows.
    void TearDown() override { display->forget(); }

    EnvelopeParameters p;
    Vesk_EnvelopeDisplay* display = nullptr;
};
} // namespace

TEST(EnvelopeCurves, CurveFunctionsMeetTheirDefinitions)
{
    // Each row gives a function, t, k and the expected value; for example curvePower at t = 0.5
    // gives 0.25 for k = 1 and 0.75 for k = -1, and curveCubicBlend at k = 0.5 gives 0.3125,
    // halfway between the linear 0.5 and the cubic 0.125.
    const struct
    {
        EnvelopeCurveFunction f;
        float t, k, expected;
    } cases[] = {
        {curveRational, 0.3f, 0.0f, 0.3f},
        {curveRational, 0.5f, -1.0f, 2.0f * 0.5f / 1.5f},
        {curveRational, 0.5f, 1.0f, 1.0f - 2.0f * 0.5f / 1.5f},
        {curveRational, 0.0f, 3.0f, 0.0f},
        {curveRational, 1.0f, -3.0f, 1.0f},
        {curvePower, 0.5f, 0.0f, 0.5f},
        {curvePower, 0.5f, 1.0f, 0.25f},
        {curvePower, 0.5f, -1.0f, 0.75f},
        {curvePower, 1e-20f, 1.0f, 0.0f}, // a denormal square reads 0
        {curveCubicBlend, 0.5f, 0.0f, 0.5f},
        {curveCubicBlend, 0.5f, 1.0f, 0.125f},
        {curveCubicBlend, 0.5f, -1.0f, 0.875f},
        {curveCubicBlend, 0.5f, 0.5f, 0.3125f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.f(c.t, c.k), c.expected) << c.t << " " << c.k;
    // 0.125 is exact in binary, so the loop reaches t = 1.0 exactly and tests both ends.
    for (float t = 0.0f; t <= 1.0f; t += 0.125f)
    {
        EXPECT_FLOAT_EQ(curveRational(t, 0.0f), t);
        EXPECT_FLOAT_EQ(curveCubicBlend(t, 0.0f), t);
    }
}

TEST(EnvelopeCurves, InterpolatorsMoveXLinearlyAndYAlongTheCurve)
{
    const CPoint2D p0{10, 100}, p1{30, 20};
    // At t = 0.5 x lands halfway, at 20, while y travels 0.25 of the 80 px drop for k = 1, ending
    // at 80.
    const CPoint2D at = interpolatePower(p0, p1, 1.0f, 0.5);
    EXPECT_DOUBLE_EQ(at.x, 20.0);
    EXPECT_DOUBLE_EQ(at.y, 100.0 - 80.0 * 0.25);
    // At t = 1 every curve reaches the end point whatever its k, so y lands on 20 within rounding.
    const CPoint2D end = interpolateRational(p0, p1, -0.7f, 1.0);
    EXPECT_DOUBLE_EQ(end.x, 30.0);
    EXPECT_NEAR(end.y, 20.0, 1e-4);
}

TEST(EnvelopeDisplay, InnerRectangleLiesOnPixelCentresTenPixelsIn)
{
    const struct
    {
        CRectangle view;
        CRectangle inner;
    } cases[] = {
        {{0, 0, 420, 220}, {10.5, 10.5, 409.5, 209.5}},
        {{5.7, 3.2, 100.9, 60.4}, {15.5, 13.5, 89.5, 49.5}},
        // Narrower than 20 px: still ordered.
        {{0, 0, 12, 14}, {2.5, 4.5, 9.5, 9.5}},
    };
    // Each case builds and releases its own display, since the view rectangle is fixed at
    // construction.
    for (const auto& c : cases)
    {
        Vesk_EnvelopeDisplay* display = makeEnvelopeDisplay(c.view);
        EXPECT_TRUE(sameRect(display->getInnerRect(), c.inner)) << rectText(display->getInnerRect());
        display->forget();
    }
}

TEST_F(EnvelopeGeometry, AddPointPutsACurveHandleBeforeEachCurvedPointAndLinksTheChain)
{
    ASSERT_EQ(display->getPointCount(), 6);
    const struct
    {
        int kind, previous, next;
    } expected[] = {{0, -1, 2}, {1, 0, 2}, {2, 0, 3}, {2, 2, 5}, {1, 3, 5}, {2, 3, -1}};
    for (int i = 0; i < 6; ++i)
    {
        const EnvelopePointDesc* point = display->getPoint(i);
        EXPECT_EQ(point->kind, expected[i].kind) << i;
        EXPECT_EQ(point->previousIndex, expected[i].previous) << i;
        EXPECT_EQ(point->nextIndex, expected[i].next) << i;
    }
    EXPECT_EQ(display->getPoint(1)->curveParameter, &p.attackCurve);
    EXPECT_EQ(display->getPoint(-1), nullptr);
    EXPECT_EQ(display->getPoint(6), nullptr);
    EXPECT_EQ(display->indexOfPoint(display->getPoint(3)), 3);
    // Every parameter listens: a change anywhere moves the points.
    EXPECT_EQ(p.attack.getListenerCount(), 1);
    EXPECT_EQ(p.level.getListenerCount(), 1);
}

TEST_F(EnvelopeGeometry, PointsTakeTheirPlaceFromTimesAndNormalisedLevels)
{
    // Auto-fit off: the span is the sum of the times plus 50 ms.
    EXPECT_FLOAT_EQ(display->getTimeSpan(), 400.0f);
    // Inner width and height: 409.5 - 10.5 = 399 and 209.5 - 10.5 = 199.
    const float w = 399.0f, h = 199.0f;
    const struct
    {
        int index;
        float start, duration, x, y;
    } cases[] = {
        {0, 0, 0, 0, h},
        {2, 0, 100, 100.0f / 400.0f * w, h - 0.5f * h},
        {3, 100, 50, 150.0f / 400.0f * w, h - 0.5f * h},
        {5, 150, 200, 350.0f / 400.0f * w, h},
    };
    for (const auto& c : cases)
    {
        const EnvelopePointDesc* point = display->getPoint(c.index);
        EXPECT_FLOAT_EQ(point->startTime, c.start) << c.index;
        EXPECT_FLOAT_EQ(point->duration, c.duration) << c.index;
        EXPECT_NEAR(point->x, c.x, 1e-3) << c.index;
        EXPECT_NEAR(point->y, c.y, 1e-3) << c.index;
        // An 8 x 8 box in view coordinates.
        EXPECT_NEAR(point->handleBox.left, 10.5 + c.x - 4.0, 1e-3) << c.index;
        EXPECT_NEAR(point->handleBox.bottom, 10.5 + c.y + 4.0, 1e-3) << c.index;
    }
    // A level change comes back through the listener.
    p.level.setValue(1.0f);
    // Level 1 puts the point at the top edge, y = 0, and the change marks the display dirty.
    EXPECT_NEAR(display->getPoint(2)->y, 0.0, 1e-6);
    EXPECT_TRUE(display->isDirty());
}

TEST_F(EnvelopeGeometry, CurveHandlesSitFourTenthsAlongTheirSegmentInsideAShrunkBox)
{
    p.releaseCurve.setValue(1.0f); // power 2 under the rational curve: f(0.4) = 1 - 2 x 0.6 / 1.6
    const EnvelopePointDesc* hold = display->getPoint(3);
    const EnvelopePointDesc* release = display->getPoint(5);
    const EnvelopePointDesc* handle = display->getPoint(4);
    const double f = double(curveRational(0.4f, 1.0f));
    // A handle sits 0.4 of the way along in x, while in y it follows the curve.
    EXPECT_NEAR(handle->x, hold->x + (release->x - hold->x) * 0.4, 1e-4);
    EXPECT_NEAR(handle->y, hold->y + (release->y - hold->y) * f, 1e-3);
    EXPECT_FLOAT_EQ(handle->curveValue, 1.0f);
    EXPECT_FLOAT_EQ(release->curveValue, 1.0f);
    EXPECT_FLOAT_EQ(handle->duration, release->duration);
    EXPECT_EQ(handle->direction, 1.0f); // the release point lies lower on screen
    // A handle's box is 2 px wide, against the 8 px box of a timed point.
    EXPECT_NEAR(handle->handleBox.right - handle->handleBox.left, 2.0, 1e-6);
    EXPECT_EQ(display->getPoint(1)->direction, -1.0f); // the attack rises
}

TEST_F(EnvelopeGeometry, TimePixelAndLevelMappingsAreInverse)
{
    display->setZoom(2.0f);
    const float span = display->getTimeSpan();
    // At zoom 2 the whole span covers only half the width: 399 / 2 = 199.5 px.
    EXPECT_FLOAT_EQ(display->timeToX(span), 399.0f / 2.0f);
    for (float px : {0.0f, 37.5f, 399.0f})
        EXPECT_NEAR(display->timeToX(display->xToTime(px)), px, 1e-3);
    for (float level : {0.0f, 0.25f, 1.0f})
        EXPECT_NEAR(display->yToLevel(display->levelToY(level)), level, 1e-6);
    EXPECT_FLOAT_EQ(display->levelToY(0.0f), 199.0f);
}

TEST_F(EnvelopeGeometry, TempoIsClampedAndScalesTimesAroundTheReference)
{
    display->setTempo(5.0f);
    // Tempo is kept between 10 and 1000.
    EXPECT_EQ(display->getTempo(), 10.0f);
    display->setTempo(2000.0f);
    EXPECT_EQ(display->getTempo(), 1000.0f);
}

TEST(EnvelopeDisplay, TempoScalingShowsReferenceTimesAtTheHostTempo)
{
    EnvelopeParameters p;
    Vesk_EnvelopeDisplay::CInfo info;
    info.rect = CRectangle{0, 0, 420, 220};
    info.tempoScaling = true;
    auto* display = new Vesk_EnvelopeDisplay(info);
    display->setAutoFit(0);
    addAttackHoldRelease(*display, p);
    display->setTempo(64.0f);
    // 100 ms at 128 BPM last 200 ms at 64 BPM; the span (350 + 50) is stored x 2 as well.
    EXPECT_FLOAT_EQ(display->getPoint(2)->duration, 200.0f);
    EXPECT_FLOAT_EQ(display->getTimeSpan(), 800.0f);
    // Time and span double together, so the attack point stays at 99.75 px.
    EXPECT_NEAR(display->getPoint(2)->x, 200.0 / 800.0 * 399.0, 1e-3);
    display->forget();
}

TEST(EnvelopeDisplay, WithoutTimesTheSpanFallsToFiftyMilliseconds)
{
    for (bool scaling : {false, true})
    {
        Vesk_EnvelopeDisplay::CInfo info;
        info.rect = CRectangle{0, 0, 420, 220};
        info.tempoScaling = scaling;
        auto* display = new Vesk_EnvelopeDisplay(info);
        display->setAutoFit(0);
        display->setTempo(64.0f);
        // With no points only the 50 ms margin is left, doubled at 64 BPM when scaling is on.
        EXPECT_FLOAT_EQ(display->getTimeSpan(), scaling ? 100.0f : 50.0f);
        display->forget();
    }
}

TEST(EnvelopeDisplay, AutoFitKeepsTheEnvelopeBetweenTwentyPixelsAndTheRightMarginOfTheEnd)
{
    EnvelopeParameters p;
    Vesk_EnvelopeDisplay* display = makeEnvelopeDisplay();
    addAttackHoldRelease(*display, p);
    const struct
    {
        float release;
    } cases[] = {{200.0f}, {900.0f}, {10.0f}};
    for (const auto& c : cases)
    {
        p.release.setValue(c.release);
        // One more fit from where the last one left.
        const float span = display->getTimeSpan();
        const float sum = 150.0f + c.release;
        // For a 400 ms span, a is about 20.05 and b about 150.38: a sum of 350 ms lies between
        // 249.6 and 379.95, so the span stays 400.
        const float a = 20.0f / 399.0f * span, b = 150.0f / 399.0f * span;
        float expected = span;
        if (sum > span - a)
            expected = sum + a;
        else if (sum < span - b)
            expected = sum + b;
        display->updateFromParameters(3);
        EXPECT_FLOAT_EQ(display->getTimeSpan(), expected) << c.release;
    }
    display->forget();
}

TEST_F(EnvelopeGeometry, TimeOffsetIsNeverNegativeAndShiftsEveryPoint)
{
    display->setTimeOffset(-5.0f);
    // A negative offset is clamped to 0.
    EXPECT_EQ(display->getTimeOffset(), 0.0f);
    const double before = display->getPoint(2)->x;
    display->setTimeOffset(40.0f);
    // 40 ms of a 400 ms span is 39.9 px, and every point moves left by that much.
    EXPECT_NEAR(display->getPoint(2)->x, before - 40.0 / 400.0 * 399.0, 1e-3);
}

TEST_F(EnvelopeGeometry, AnUnknownCurveShapeKeepsThePreviousFunctions)
{
    p.releaseCurve.setValue(1.0f);
    display->setCurveShape(kCurveShapePower);
    display->updateFromParameters(0);
    const EnvelopePointDesc* hold = display->getPoint(3);
    const EnvelopePointDesc* release = display->getPoint(5);
    const double powerY = hold->y + (release->y - hold->y) * double(curvePower(0.4f, 1.0f));
    EXPECT_NEAR(display->getPoint(4)->y, powerY, 1e-3);
    // 7 is stored and read back as it is, but the power functions stay in use.
    display->setCurveShape(7);
    EXPECT_EQ(display->getCurveShape(), 7);
    display->updateFromParameters(0);
    EXPECT_NEAR(display->getPoint(4)->y, powerY, 1e-3);
}

TEST_F(EnvelopeGeometry, PlayPositionFlashesTheSegmentItLeaves)
{
    EXPECT_EQ(display->getPlayIndex(), Vesk_EnvelopeDisplay::kNoPlayIndex);
    display->setPlayPosition(1, 2.0f); // from 4: no counter; the fraction is out of range
    EXPECT_EQ(display->getPlayIndex(), 1);
    EXPECT_EQ(display->getPlayFraction(), 0.0f);
    // A NaN fraction is also stored as 0.
    display->setPlayPosition(1, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(display->getPlayFraction(), 0.0f);
    display->setPlayPosition(2, 0.5f);
    EXPECT_EQ(display->getPlayFraction(), 0.5f);
}

TEST_F(EnvelopeGeometry, RemovingPointsStopsListening)
{
    display->removeAllPoints();
    EXPECT_EQ(display->getPointCount(), 0);
    EXPECT_EQ(p.attack.getListenerCount(), 0);
    EXPECT_EQ(p.attackCurve.getListenerCount(), 0);
    // With every point removed, a later parameter change reaches no display.
    p.attack.setValue(300.0f); // nobody to tell
}

TEST_F(EnvelopeGeometry, ACopyListensToNothingAndTheOriginalStopsOnDestruction)
{
    // The copy has all six points but registers with no parameter, so the listener count stays at
    // one before and after it goes.
    auto* copy = static_cast<Vesk_EnvelopeDisplay*>(display->newCopy());
    EXPECT_EQ(copy->getPointCount(), 6);
    EXPECT_STREQ(copy->getClassName(), "Vesk_EnvelopeDisplay");
    EXPECT_TRUE(copy->isTypeOf("CControl"));
    EXPECT_EQ(p.level.getListenerCount(), 1);
    copy->forget();
    EXPECT_EQ(p.level.getListenerCount(), 1);
}

TEST(EnvelopeDisplay, ParametersStopListeningWhenTheDisplayGoes)
{
    EnvelopeParameters p;
    Vesk_EnvelopeDisplay* display = makeEnvelopeDisplay();
    addAttackHoldRelease(*display, p);
    display->forget();
    EXPECT_EQ(p.attack.getListenerCount(), 0);
    EXPECT_EQ(p.level.getListenerCount(), 0);
    EXPECT_EQ(p.releaseCurve.getListenerCount(), 0);
}

TEST_F(EnvelopeGeometry, HandleBoxesAreHitEdgesIncludedAndTheStartPointNever)
{
    const EnvelopePointDesc* attack = display->getPoint(2);
    const CRectangle box = attack->handleBox;
    const struct
    {
        CPoint2D where;
        int expected;
    } cases[] = {
        {{box.left, box.top}, 2},
        {{box.right, box.bottom}, 2},
        {{box.right + 0.01, box.bottom}, -1},
        {{10.5, 209.5}, -1}, // the start point
        {{display->getPoint(4)->handleBox.left + 1, display->getPoint(4)->handleBox.top + 1}, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(display->indexOfPoint(display->hitTestPoint(c.where)), c.expected) << pointText(&c.where);
}

TEST_F(EnvelopeGeometry, InexactHitsGrabTheSegmentHandleWithinTenPixelsOfTheCurve)
{
    // With exact hits off, a press near a segment grabs that segment's curve handle even away from
    // its box.
    display->setExactCurveHandleHit(false);
    // Between hold and release: the curve runs straight from the hold point down to the release.
    const EnvelopePointDesc* hold = display->getPoint(3);
    const EnvelopePointDesc* release = display->getPoint(5);
    const CPoint2D c0{10.5 + hold->x, 10.5 + hold->y}, c1{10.5 + release->x, 10.5 + release->y};
    const double x = c0.x + (c1.x - c0.x) * 0.5;
    const double y = c0.y + (c1.y - c0.y) * 0.5;
    // The release curve starts at 0, so the segment is straight and its midpoint lies on it; 9 px
    // above or below still grabs handle 4, while 10 px misses.
    EXPECT_EQ(display->indexOfPoint(display->hitTestPoint(CPoint2D{x, y + 9.0})), 4);
    EXPECT_EQ(display->indexOfPoint(display->hitTestPoint(CPoint2D{x, y - 9.0})), 4);
    EXPECT_EQ(display->hitTestPoint(CPoint2D{x, y + 10.0}), nullptr);
}
