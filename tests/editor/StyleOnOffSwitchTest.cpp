/*
 * Checks the switch control built through its CInfo. The fixture makes each switch with fixed on
 * and off colours, a 20 by 20 area around (20, 20) and the fixture's parameter, and adds it to a
 * WidgetWindow whose logging host records begin and end gestures. Each test sets the parameter up,
 * then drives the window with clicks, idle passes on a manual clock or direct parameter changes.
 * It then checks the parameter value, isOn, the fade alpha, drawn pixels or the gesture log.
 * Styles 0 to 4 act as two-state switches, style 3 draws from a two-frame bitmap and style 5 steps
 * through integer values.
 */
#include "editor/StyleOnOffSwitch.h"

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

using Veskane::Vesk_StyleOnOffSwitch;

namespace
{
// Distinct on and off colours, so a pixel check can tell which one was drawn.
constexpr CColorRGBA kOn{0, 200, 0, 255};
constexpr CColorRGBA kOff{200, 0, 0, 255};

class StyleOnOffSwitchTest : public ::testing::Test
{
protected:
    // Builds a switch covering 10..30 on both axes, so every test clicks its centre at (20, 20);
    // animate only matters for the flashing test.
    Vesk_StyleOnOffSwitch* make(int32_t style, bool animate = false, Vesk::CBitmap* bitmap = nullptr)
    {
        Vesk_StyleOnOffSwitch::CInfo info;
        info.rect = rect(10, 10, 30, 30);
        info.parameter = &parameter;
        info.style = style;
        // CInfo takes animate as an integer flag, so the bool becomes 0 or 1.
        info.animate = animate ? 1 : 0;
        info.bitmap = bitmap;
        info.onColor = kOn;
        info.offColor = kOff;
        info.label = "X";
        info.create();
        // The window takes the created view and hands it back typed, for the test to inspect.
        return window.add(static_cast<Vesk_StyleOnOffSwitch*>(info.view));
    }

    // Starts at 1000 and only moves when a test advances it, so fade steps depend on the test's
    // own 30 ms ticks.
    ManualTickClock clock{1000};
    // Declared before window, which is built from &host.plugin: members are constructed in
    // declaration order.
    LoggedPlugin host;
    Tarsel::ParameterProperty parameter; // outlives the views
    WidgetWindow window{&host.plugin};
};
} // namespace

TEST_F(StyleOnOffSwitchTest, LeftClicksToggleTheParameterWithBeginAndEndOnlyInEveryTwoStateStyle)
{
    setUpParameter(parameter, 7, 0.0f, 1.0f, 0.0f, Tarsel::kUnitSwitch);
    // One parameter and log serve every style, so each pass resets the value and clears the log
    // before its clicks.
    for (int32_t style = 0; style <= 4; ++style)
    {
        SCOPED_TRACE(style);
        parameter.setValue(0.0f);
        Vesk_StyleOnOffSwitch* view = make(style);
        host.log.clear();
        EXPECT_EQ(window.click(20, 20), kMouseEventHandled);
        EXPECT_EQ(parameter.getValue(), 1.0f);
        EXPECT_TRUE(view->isOn());
        window.click(20, 20);
        EXPECT_EQ(parameter.getValue(), 0.0f);
        // Two clicks give exactly two begin/end pairs for parameter 7, with nothing between begin
        // and end.
        EXPECT_EQ(host.gestures(), (std::vector<std::string>{"begin 7", "end 7", "begin 7", "end 7"}));
        // Removing this pass's view leaves only the next pass's switch under (20, 20).
        window.frame->removeView(view, true);
    }
}

TEST_F(StyleOnOffSwitchTest, OtherButtonsChangeNothing)
{
    setUpParameter(parameter, 7, 0.0f, 1.0f, 0.0f, Tarsel::kUnitSwitch);
    Vesk_StyleOnOffSwitch* view = make(0);
    host.log.clear();
    for (int buttons : {kMouseRight, kMouseMiddle})
    {
        CPoint2D where{20, 20};
        // Right and middle presses are reported as handled but neither press the switch nor start
        // a gesture.
        EXPECT_EQ(view->onMouseDown(&where, &buttons), kMouseEventHandled);
    }
    EXPECT_EQ(parameter.getValue(), 0.0f);
    EXPECT_FALSE(view->isPressed());
    EXPECT_TRUE(host.gestures().empty());
}

TEST_F(StyleOnOffSwitchTest, AHostValueJustBelowOneCountsAsOn)
{
    setUpParameter(parameter, 7, 0.0f, 1.0f, 0.0f);
    Vesk_StyleOnOffSwitch* view = make(0);
    // 0.99 already reads as on while 0.97 does not, so the on threshold lies between them.
    parameter.setValue(0.99f);
    EXPECT_TRUE(view->isOn());
    parameter.setValue(0.97f);
    EXPECT_FALSE(view->isOn());
}

TEST_F(StyleOnOffSwitchTest, TheValueButtonStepsThroughTheIntegersAndWrapsToItsMinimum)
{
    // Range 0..3 starting at 1; style 5 is the value button rather than a toggle.
    setUpParameter(parameter, 7, 0.0f, 3.0f, 1.0f, Tarsel::kUnitInteger);
    make(5);
    // From 1 each click adds one: 2, 3, then past the maximum of 3 it wraps to the minimum 0, then
    // 1.
    const float expected[] = {2.0f, 3.0f, 0.0f, 1.0f};
    for (float value : expected)
    {
        window.click(20, 20);
        EXPECT_EQ(parameter.getValue(), value);
    }
}

TEST_F(StyleOnOffSwitchTest, TheValueButtonFlashesOncePerClick)
{
    setUpParameter(parameter, 7, 0.0f, 3.0f, 0.0f, Tarsel::kUnitInteger);
    Vesk_StyleOnOffSwitch* view = make(5, true);
    // An idle pass before pressing so the flash starts from a settled state.
    window.idle();
    window.down(20, 20);
    EXPECT_TRUE(view->isOn());
    // 2 alpha per millisecond: full after 128 ms, held while the button is down.
    for (int i = 0; i < 6; ++i)
    {
        clock.advance(30);
        window.idle();
    }
    // Six 30 ms ticks are 180 ms, past the 128 ms the fade needs at 2 alpha per millisecond, so
    // alpha is clamped at 255.
    EXPECT_EQ(view->getFadeAlpha(), 255.0f);
    EXPECT_TRUE(view->isOn());
    window.up(20, 20);
    clock.advance(30);
    // One tick after release is enough for the button to read as off.
    window.idle();
    EXPECT_FALSE(view->isOn());
    for (int i = 0; i < 6; ++i)
    {
        clock.advance(30);
        window.idle();
    }
    // Another 180 ms brings the fade from 255 back down to exactly 0.
    EXPECT_EQ(view->getFadeAlpha(), 0.0f);
}

TEST_F(StyleOnOffSwitchTest, TheBoxStyleFillsOnlyWhileOn)
{
    setUpParameter(parameter, 7, 0.0f, 1.0f, 0.0f, Tarsel::kUnitSwitch);
    make(0);
    window.idle();
    // Off, the box centre is black rather than the off colour.
    EXPECT_EQ(window.pixel(20, 20), gColorBlack);
    parameter.setValue(1.0f);
    window.idle();
    EXPECT_EQ(window.pixel(20, 20), kOn);
}

TEST_F(StyleOnOffSwitchTest, TheBitmapStyleShowsTheFrameOfItsState)
{
    setUpParameter(parameter, 7, 0.0f, 1.0f, 0.0f, Tarsel::kUnitSwitch);
    // Off frame red above, on frame green below.
    Vesk::CBitmap* bitmap = makeTwoFramePicture(20, 20, gColorRed, gColorGreen);
    make(3, false, bitmap);
    // The test gives up its own reference once the view has been made with the bitmap.
    bitmap->forget();
    window.idle();
    EXPECT_EQ(window.pixel(20, 20), gColorRed);
    parameter.setValue(1.0f);
    window.idle();
    EXPECT_EQ(window.pixel(20, 20), gColorGreen);
}

TEST_F(StyleOnOffSwitchTest, StylesOutsideTheTableAreRefused)
{
    setUpParameter(parameter, 7, 0.0f, 1.0f, 0.0f);
    Vesk_StyleOnOffSwitch::CInfo info;
    info.rect = rect(0, 0, 10, 10);
    // Style 9 is outside the table, so creation falls back to style 0.
    info.style = 9;
    info.create();
    auto* view = static_cast<Vesk_StyleOnOffSwitch*>(info.view);
    EXPECT_EQ(view->getStyle(), 0);
    view->setStyle(4);
    // 6 and -1 are refused by setStyle and leave the accepted 4 in place; 5 is the last valid
    // style.
    view->setStyle(6);
    view->setStyle(-1);
    EXPECT_EQ(view->getStyle(), 4);
    EXPECT_TRUE(view->isTypeOf("Vesk_StyleOnOffSwitch"));
    EXPECT_TRUE(view->isTypeOf("CControl"));
    EXPECT_STREQ(view->getClassName(), "Vesk_StyleOnOffSwitch");
    // This view was never added to a window, so the test releases it itself.
    view->forget();
}
