/*
 * Tests that drive the envelope display with mouse presses, moves and releases through a headless
 * window, then check the parameter values, the gesture and automation events the host records, the
 * hint texts and the cursor. The fixture chains a recording host, a plugin and an editor, and puts
 * a 420 x 220 display into a frame bound to that editor. It adds the attack, hold and release
 * points and then clears the log, so each test sees only the events its own mouse calls cause. The
 * hint listener collects every text the display publishes through the hint parameter.
 */
#include "gui/controls/EnvelopeDisplay.h"

#include "EnvelopeTestSupport.h"
#include "gui/HeadlessFrame.h"
#include "gui/VeskaneEditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Vesk::EnvelopePointDesc;
using Vesk::Vesk_EnvelopeDisplay;

namespace
{
// Listens to the hint parameter as a product's hint line does.
class HintListener : public Tarsel::ParameterChangeListener
{
public:
    void parameterChanged(Tarsel::ParameterProperty* parameter) override
    {
        // The text travels as the parameter's user data; a null pointer is stored as an empty
        // string, which is how a cleared hint shows up at the end of the hover test.
        const char* text = static_cast<const char*>(parameter->getUserData());
        texts.push_back(text ? text : "");
    }
    std::vector<std::string> texts;
};

// The display in an editor's frame whose gestures reach a recording host, driven through the
// headless window as a user would.
class EnvelopeEditing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        hintParameter.setUnitKind(Tarsel::kUnitText);
        // The listener is added before the display exists, so it already hears the first hint the
        // display publishes.
        hintParameter.addListener(&hints, false);
        frame = new HintFrame(rect(0, 0, 500, 300), &editor);
        window = static_cast<Vesk::CHeadlessFrame*>(frame->getPlatformFrame());
        Vesk_EnvelopeDisplay::CInfo info;
        info.rect = CRectangle{0, 0, 420, 220};
        info.hintParameter = &hintParameter;
        display = new Vesk_EnvelopeDisplay(info);
        display->setAutoFit(0);
        frame->addView(display);
        addAttackHoldRelease(*display, p);
        // Adding the points may itself log events, so the log is emptied last.
        log.clear();
    }
    void TearDown() override
    {
        frame->removeAll(true);
        frame->forget();
    }
    CPoint2D centreOf(int index)
    {
        const CRectangle& box = display->getPoint(index)->handleBox;
        // Centre of the handle box in view coordinates, the same coordinates the window's mouse
        // calls take.
        return CPoint2D{(box.left + box.right) * 0.5, (box.top + box.bottom) * 0.5};
    }
    std::vector<std::string> hostEvents(const char* kind)
    {
        std::vector<std::string> out;
        // rfind with position 0 is a starts-with test: kind "begin" matches "host:begin 7" but not
        // "host:end 7".
        for (const std::string& e : log.events)
            if (e.rfind(std::string("host:") + kind, 0) == 0)
                out.push_back(e);
        return out;
    }

    // Members are initialised in declaration order, and each of log, host, plugin and editor takes
    // a pointer to the one before it, so this order must stay.
    EventLog log;
    RecordingHost host{&log};
    SmallPlugin plugin{&host};
    Vesk::CVeskaneEditor editor{&plugin};
    EnvelopeParameters p;
    Tarsel::ParameterProperty hintParameter;
    HintListener hints;
    HintFrame* frame = nullptr;
    Vesk::CHeadlessFrame* window = nullptr;
    Vesk_EnvelopeDisplay* display = nullptr;
};
} // namespace

TEST_F(EnvelopeEditing, DraggingATimedPointWritesLevelAndTimeInsideOneGesture)
{
    const CPoint2D at = centreOf(2);
    const double x0 = display->getPoint(2)->x, y0 = display->getPoint(2)->y;
    const float span = display->getTimeSpan();
    window->mouseDown(at.x, at.y, kMouseLeft);
    EXPECT_EQ(display->getGrabbedPoint(), display->getPoint(2));
    // A timed point moves two parameters, so one press opens two gestures, in this order.
    EXPECT_EQ(hostEvents("begin"), (std::vector<std::string>{"host:begin 7", "host:begin 2"}));

    window->mouseMoved(at.x + 20.0, at.y - 30.0, kMouseLeft);
    // Inner height is 199 px and level is 1 - y / 199: the point starts at y = 99.5 (level 0.5),
    // and 30 px up gives 1 - 69.5 / 199, about 0.651.
    EXPECT_NEAR(p.level.getValue(), 1.0 - (y0 - 30.0) / 199.0, 1e-4);
    // Time is x / 399 times the span: x starts at 99.75 (100 ms of 400), and 20 px right gives
    // 119.75 / 399 x 400, about 120.05 ms.
    EXPECT_NEAR(p.attack.getValue(), (x0 + 20.0) / 399.0 * span, 1e-2);
    EXPECT_FALSE(hostEvents("automate").empty());

    window->mouseUp(at.x + 20.0, at.y - 30.0, kMouseLeft);
    // The gestures close in the same order they opened, and only on release.
    EXPECT_EQ(hostEvents("end"), (std::vector<std::string>{"host:end 7", "host:end 2"}));
    EXPECT_EQ(display->getGrabbedPoint(), nullptr);
    // The point follows its parameters.
    EXPECT_NEAR(display->getPoint(2)->y, y0 - 30.0, 1e-3);
}

TEST_F(EnvelopeEditing, AResetPressRestoresOneParameterWithoutGestures)
{
    p.level.setValue(0.9f);
    p.attack.setValue(300.0f);
    p.releaseCurve.setValue(0.7f);
    // A middle press on the attack point resets its level; a Control+left press on the release
    // curve handle resets that curve.
    const struct
    {
        int point;
        int buttons;
    } presses[] = {{2, kMouseMiddle}, {4, kMouseLeft | kMouseControl}};
    for (const auto& press : presses)
    {
        const CPoint2D at = centreOf(press.point);
        log.clear();
        // A reset press is handled without capture and records nothing, so no gesture or
        // automation reaches the host.
        EXPECT_EQ(window->mouseDown(at.x, at.y, press.buttons), kMouseEventHandledNoCapture);
        EXPECT_TRUE(log.events.empty());
        EXPECT_FALSE(window->hasCapture());
        EXPECT_EQ(display->getGrabbedPoint(), nullptr);
    }
    EXPECT_FLOAT_EQ(p.level.getValue(), 0.5f);       // reset by the middle button
    EXPECT_FLOAT_EQ(p.attack.getValue(), 300.0f);    // the time stays
    EXPECT_FLOAT_EQ(p.releaseCurve.getValue(), 0.0f); // reset by Control and the left button
}

TEST_F(EnvelopeEditing, ShiftMovesOnlyTheLevelAndAltOnlyTheTimeInFineSteps)
{
    const CPoint2D at = centreOf(3);
    const float level0 = p.level.getNormalizedValue();
    const float hold0 = p.hold.getNormalizedValue();
    window->mouseDown(at.x, at.y, kMouseLeft);
    // This 1 px move down, the first with Shift held, only switches to fine steps; the drag is
    // measured from here.
    window->mouseMoved(at.x, at.y + 1.0, kMouseLeft | kMouseShift);  // Shift starts here
    // From y + 1 to y - 19 is 20 px up; the 30 px sideways are ignored while Shift is held.
    window->mouseMoved(at.x + 30.0, at.y - 19.0, kMouseLeft | kMouseShift);
    // 20 px up at 0.0005 per pixel, against the point's fine direction (+1).
    EXPECT_NEAR(p.level.getNormalizedValue(), level0 + 20.0f * 0.0005f, 1e-5);
    EXPECT_FLOAT_EQ(p.hold.getNormalizedValue(), hold0);
    window->mouseUp(at.x + 30.0, at.y - 19.0, kMouseLeft | kMouseShift);

    const float level1 = p.level.getNormalizedValue();
    const CPoint2D again = centreOf(3);
    window->mouseDown(again.x, again.y, kMouseLeft);
    window->mouseMoved(again.x + 1.0, again.y, kMouseLeft | kMouseAlt); // Alt starts here
    window->mouseMoved(again.x + 41.0, again.y + 25.0, kMouseLeft | kMouseAlt);
    // 40 px right at 0.0005 per pixel adds 0.02 to the normalised hold; the 25 px down are ignored
    // under Alt.
    EXPECT_NEAR(p.hold.getNormalizedValue(), hold0 + 40.0f * 0.0005f, 1e-5);
    EXPECT_FLOAT_EQ(p.level.getNormalizedValue(), level1);
    window->mouseUp(again.x + 41.0, again.y + 25.0, kMouseLeft | kMouseAlt);
}

TEST_F(EnvelopeEditing, MovingLeftWhileStillRightOfThePointKeepsItsTime)
{
    const CPoint2D at = centreOf(5);
    window->mouseDown(at.x, at.y, kMouseLeft);
    window->mouseMoved(at.x + 40.0, at.y, kMouseLeft);
    // The release time after the first move is the reference for the leftward move that follows.
    const float release = p.release.getValue();
    // Still right of where the point now is, but moving left: the time stays.
    p.level.setValue(0.5f);
    window->mouseMoved(at.x + 30.0, at.y, kMouseLeft);
    EXPECT_FLOAT_EQ(p.release.getValue(), release);
    window->mouseUp(at.x + 30.0, at.y, kMouseLeft);
}

TEST_F(EnvelopeEditing, ACurveHandleDragChangesStepWithShiftWithoutAJump)
{
    const CPoint2D at = centreOf(4);
    const float direction = display->getPoint(4)->direction;
    const float start = p.releaseCurve.getNormalizedValue();
    window->mouseDown(at.x, at.y, kMouseLeft);
    EXPECT_EQ(hostEvents("begin"), (std::vector<std::string>{"host:begin 6"}));
    window->mouseMoved(at.x, at.y - 10.0, kMouseLeft);
    // Coarse steps are 0.005 per pixel, signed by the handle's direction: 10 px up changes the
    // value by 0.05 x direction.
    const float coarse = start + 10.0f * 0.005f * direction;
    EXPECT_NEAR(p.releaseCurve.getNormalizedValue(), coarse, 1e-5);
    // The move that brings Shift still counts at the old step; from there on 0.0005 per pixel.
    window->mouseMoved(at.x, at.y - 11.0, kMouseLeft | kMouseShift);
    const float switched = start + 11.0f * 0.005f * direction;
    EXPECT_NEAR(p.releaseCurve.getNormalizedValue(), switched, 1e-5);
    window->mouseMoved(at.x, at.y - 21.0, kMouseLeft | kMouseShift);
    EXPECT_NEAR(p.releaseCurve.getNormalizedValue(), switched + 10.0f * 0.0005f * direction, 1e-5);
    // Dropping Shift on this move still counts at the fine step: 11 px of fine travel in all since
    // the switch.
    window->mouseMoved(at.x, at.y - 22.0, kMouseLeft);
    EXPECT_NEAR(p.releaseCurve.getNormalizedValue(), switched + 11.0f * 0.0005f * direction, 1e-5);
    window->mouseUp(at.x, at.y - 22.0, kMouseLeft);
    EXPECT_EQ(hostEvents("end"), (std::vector<std::string>{"host:end 6"}));
}

TEST_F(EnvelopeEditing, APressThatGrabsNothingSendsNoGestures)
{
    // (300, 40) lies inside the display but away from every handle, so the press grabs nothing.
    window->mouseDown(300, 40, kMouseLeft);
    window->mouseMoved(310, 50, kMouseLeft);
    window->mouseUp(310, 50, kMouseLeft);
    EXPECT_TRUE(hostEvents("begin").empty());
    EXPECT_TRUE(hostEvents("end").empty());
}

TEST_F(EnvelopeEditing, HoverPicksTheFocusAndPublishesItsHint)
{
    const CPoint2D at = centreOf(2);
    window->mouseMoved(at.x, at.y, 0);
    EXPECT_EQ(display->getFocusPoint(), display->getPoint(2));
    ASSERT_FALSE(hints.texts.empty());
    // The attack hint gives its time and level; 100 ms and 50% are the values addAttackHoldRelease
    // starts with.
    EXPECT_EQ(hints.texts.back(), "Attack: 100.0ms / Strength: 50.00%");
    EXPECT_EQ(window->cursor(), 0);

    const CPoint2D handle = centreOf(4);
    window->mouseMoved(handle.x, handle.y, 0);
    EXPECT_EQ(hints.texts.back().rfind("Release Curve: ", 0), 0u) << hints.texts.back();
    // Over a curve handle the cursor changes from the value it has over a timed point.
    EXPECT_EQ(window->cursor(), 3);

    // (480, 280) is inside the 500 x 300 frame but outside the 420 x 220 display, so focus clears
    // and the hint becomes empty.
    window->mouseMoved(480, 280, 0); // out of the display
    EXPECT_EQ(display->getFocusPoint(), nullptr);
    EXPECT_EQ(hints.texts.back(), "");
}

TEST_F(EnvelopeEditing, ANonEditableDisplayTakesNoPress)
{
    display->setEditable(false);
    const CPoint2D at = centreOf(2);
    window->mouseDown(at.x, at.y, kMouseLeft);
    window->mouseMoved(at.x + 20, at.y + 20, kMouseLeft);
    window->mouseUp(at.x + 20, at.y + 20, kMouseLeft);
    EXPECT_TRUE(log.events.empty());
    // The attack stays at its starting 100 ms, and the log shows neither gestures nor automation.
    EXPECT_FLOAT_EQ(p.attack.getValue(), 100.0f);
}

TEST_F(EnvelopeEditing, DraggingStopsAtThePreviousPoint)
{
    // The hold point cannot pass left of the attack point.
    const CPoint2D at = centreOf(3);
    const double attackX = display->getPoint(2)->x;
    window->mouseDown(at.x, at.y, kMouseLeft);
    // 200 px left is far past the attack point, which sits about 50 px left of the hold point.
    window->mouseMoved(at.x - 200.0, at.y - 60.0, kMouseLeft);
    window->mouseUp(at.x - 200.0, at.y - 60.0, kMouseLeft);
    // The 1e-3 tolerance allows float rounding when the hold point stops exactly on the attack
    // point.
    EXPECT_GE(display->getPoint(3)->x + 1e-3, attackX);
    EXPECT_GE(p.hold.getValue(), 0.0f);
}
