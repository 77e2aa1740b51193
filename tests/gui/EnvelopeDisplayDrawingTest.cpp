#include "gui/controls/EnvelopeDisplay.h"

#include "EnvelopeTestSupport.h"
#include "gui/Bitmap.h"
#include "gui/HeadlessFrame.h"

#include <gtest/gtest.h>

#include <cmath>

using Vesk::EnvelopePointDesc;
using Vesk::Vesk_EnvelopeDisplay;

namespace
{
struct Rgb
{
    int red, green, blue;
};

// The envelope drawn into a black frame through the headless window.
class EnvelopeDrawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new HintFrame(rect(0, 0, 520, 300));
        window = static_cast<Vesk::CHeadlessFrame*>(frame->getPlatformFrame());
        display = makeEnvelopeDisplay();
        display->setAutoFit(0);
        frame->addView(display);
        addAttackHoldRelease(*display, p);
    }
    void TearDown() override
    {
        frame->removeAll(true);
        frame->forget();
    }
    void render()
    {
        display->setDirty(true);
        frame->idle();
        window->paint();
    }
    Rgb at(double x, double y) const
    {
        const uint32_t pixel = window->pixel(int(x), int(y));
        return Rgb{int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF)};
    }
    // Curve colour (162, 152, 43): strong red and green, little blue.
    bool isCurve(double x, double y) const
    {
        const Rgb c = at(x, y);
        return c.red > 90 && c.green > 80 && c.blue < c.green / 2;
    }
    CPoint2D viewPoint(int index)
    {
        const EnvelopePointDesc* point = display->getPoint(index);
        return CPoint2D{10.5 + point->x, 10.5 + point->y};
    }

    EnvelopeParameters p;
    HintFrame* frame = nullptr;
    Vesk::CHeadlessFrame* window = nullptr;
    Vesk_EnvelopeDisplay* display = nullptr;
};
} // namespace

TEST_F(EnvelopeDrawing, TheLinePassesThroughItsComputedPoints)
{
    render();
    // Straight from hold to release (curve 0): every sampled point lies on the line.
    const CPoint2D hold = viewPoint(3), release = viewPoint(5);
    for (double t : {0.25, 0.5, 0.75})
    {
        const double x = hold.x + (release.x - hold.x) * t;
        const double y = hold.y + (release.y - hold.y) * t;
        EXPECT_TRUE(isCurve(x, y)) << t;
        EXPECT_FALSE(isCurve(x, y - 12.0)) << t;
    }
    // A bent attack follows its curve, not the chord.
    p.attackCurve.setValue(1.0f);
    render();
    const CPoint2D start = viewPoint(0), attack = viewPoint(2);
    const double f = double(curveRational(0.5f, 1.0f));
    const double x = start.x + (attack.x - start.x) * 0.5;
    EXPECT_TRUE(isCurve(x, start.y + (attack.y - start.y) * f));
    EXPECT_FALSE(isCurve(x, start.y + (attack.y - start.y) * 0.5));
}

TEST_F(EnvelopeDrawing, HandlesAreDotsOnTheTimedPointsOnly)
{
    render();
    const CPoint2D attack = viewPoint(2);
    const Rgb dot = at(attack.x, attack.y);
    EXPECT_GT(dot.red, 200); // the text colour (250, 200, 60)
    EXPECT_GT(dot.green, 160);
    // The curve handle between hold and release has no dot of its own.
    const CPoint2D handle = viewPoint(4);
    EXPECT_LT(at(handle.x, handle.y - 6.0).red, 60);
}

TEST_F(EnvelopeDrawing, TheLevelBarRisesFromTheBottomOfTheInnerRectangle)
{
    display->setMeterLevel(0.5f);
    render();
    // Column 100, away from the time grid lines: the bar (161, 163, 193 at alpha 60) over black.
    EXPECT_GT(at(100, 180).blue, 30);
    EXPECT_LT(at(100, 100).blue, 10);
}

TEST_F(EnvelopeDrawing, ThePlayDotSitsOnItsSegmentAtTheFraction)
{
    render();
    EXPECT_EQ(display->getPlayDotPosition().x, 0.0);
    display->setPlayPosition(2, 0.5f); // hold to release
    render();
    const CPoint2D hold = viewPoint(3), release = viewPoint(5);
    const CPoint2D dot = display->getPlayDotPosition();
    EXPECT_NEAR(dot.x, (hold.x + release.x) * 0.5, 1e-6);
    EXPECT_NEAR(dot.y, (hold.y + release.y) * 0.5, 1e-3);
    const Rgb c = at(dot.x, dot.y);
    EXPECT_GT(c.red, 200);
    EXPECT_LT(c.green, 60);
    // An index that names no segment draws no dot and leaves the position at (0, 0).
    display->setPlayPosition(7, 0.5f);
    render();
    EXPECT_EQ(display->getPlayDotPosition().x, 0.0);
    EXPECT_EQ(display->getPlayDotPosition().y, 0.0);
}

TEST_F(EnvelopeDrawing, AFillUnderATopBaselineFadesFromTwentyFiveToFiftyFive)
{
    display->setFillMode(true, false, true, 0.5f);
    render();
    // Column 14: the start segment runs near the bottom, so the fill covers nearly the height.
    const Rgb top = at(14, 13);
    const Rgb low = at(14, 199);
    EXPECT_NEAR(top.green, 152 * 25 / 255, 3);
    EXPECT_NEAR(low.green, 152 * 53 / 255, 4);
}

TEST_F(EnvelopeDrawing, APopupNearTheRightEdgeStaysInsideTheView)
{
    p.release.setValue(395.0f); // the release point near the right edge of the inner rectangle
    display->updateFromParameters(0);
    const CPoint2D release = viewPoint(5);
    ASSERT_GT(release.x, 370.0);
    window->mouseMoved(release.x, release.y, 0);
    ASSERT_EQ(display->getFocusPoint(), display->getPoint(5));
    render();
    for (int x = 421; x < 520; x += 3)
        for (int y = 150; y < 240; y += 3)
            EXPECT_EQ(window->pixel(x, y) & 0xFFFFFF, 0u) << x << "," << y;
    // The pop-up itself is there, left of the edge: yellow text right of the point.
    bool framed = false;
    for (int x = 300; x < 420 && !framed; ++x)
        for (int y = 150; y < 220 && !framed; ++y)
        {
            const Rgb c = at(x, y);
            framed = c.red > 150 && c.green > 100 && c.blue < 90 && x > release.x + 6;
        }
    EXPECT_TRUE(framed);
}

TEST(EnvelopeHandleBitmap, HandleSizeComesFromTheBitmapsStates)
{
    auto* bitmap = new Vesk::CBitmap();
    bitmap->create(10, 30);
    for (bool threeStates : {false, true})
    {
        Vesk_EnvelopeDisplay::CInfo info;
        info.rect = CRectangle{0, 0, 200, 100};
        info.handleBitmap = bitmap;
        info.threeStateHandle = threeStates;
        auto* display = new Vesk_EnvelopeDisplay(info);
        EXPECT_EQ(display->getHandleWidth(), 10.0);
        EXPECT_EQ(display->getHandleHeight(), threeStates ? 10.0 : 15.0);
        display->forget();
    }
    bitmap->forget();
}

TEST_F(EnvelopeDrawing, AHandleBitmapIsBlendedDimmerWhenNotEditable)
{
    // A three-state handle: the first state solid green.
    auto* bitmap = new Vesk::CBitmap();
    bitmap->create(8, 24);
    const CColorRGBA green{0, 255, 0, 255};
    bitmap->getDrawContext()->setFillColor(&green);
    const CRectangle firstState{0, 0, 8, 8};
    bitmap->getDrawContext()->drawRect(&firstState, Vesk::kDrawFilled);
    frame->removeView(display, true);
    Vesk_EnvelopeDisplay::CInfo info;
    info.rect = CRectangle{0, 0, 420, 220};
    info.handleBitmap = bitmap;
    info.threeStateHandle = true;
    display = new Vesk_EnvelopeDisplay(info);
    display->setAutoFit(0);
    frame->addView(display);
    addAttackHoldRelease(*display, p);
    bitmap->forget(); // the display keeps it

    const CPoint2D hold = viewPoint(3);
    render();
    // Above the line, inside the 8 px box.
    const int editable = at(hold.x, hold.y - 3.0).green;
    display->setEditable(false);
    render();
    const int locked = at(hold.x, hold.y - 3.0).green;
    EXPECT_NEAR(editable, 200, 4);
    EXPECT_NEAR(locked, 50, 4);
}
