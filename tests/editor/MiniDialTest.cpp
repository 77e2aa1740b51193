/*
 * Checks Vesk_MiniDial: its layout from the info record, its drag rates (200 pixels for the whole
 * range, or 2000 with shift or the right button), stepped and snapping dials, toggle and reset
 * clicks, momentary return, the inactive state, typed values after a double click, and its dimmed
 * look. The fixture sets parameter 12 to a 0..1 range at 0.25, and make() builds the control at
 * (10, 10) to (110, 30) with its dial 4 pixels down. drag() presses inside the dial and then moves
 * upward. info is a member, so a test can set extra fields before make and inspect info.view
 * afterwards.
 */
#include "editor/MiniDial.h"

#include "EditorTestSupport.h"

#include "gui/controls/VeskTextEdit.h"

#include <gtest/gtest.h>

using Vesk::Vesk_MiniDial;

namespace
{
// The control spans (10.5, 10.5) to (109.5, 29.5); its 12 x 12 dial stands 4 pixels down.
constexpr double kDialX = 16;
// (16, 20) lies inside the dial rectangle of 10.5..22.5 by 14.5..26.5.
constexpr double kDialY = 20;

class MiniDialTest : public ::testing::Test
{
protected:
    void SetUp() override { setUpParameter(parameter, 12, 0.0f, 1.0f, 0.25f); }

    Vesk_MiniDial* make(int32_t flags = Vesk::kMiniDialCaption | Vesk::kMiniDialValueText)
    {
        info.rect = rect(10, 10, 110, 30);
        info.parameter = &parameter;
        info.flags = flags;
        // An offset of 4 moves the dial's top from 10.5 to 14.5.
        info.dialOffset = CPoint2D{0, 4};
        info.frame = window.frame;
        info.create();
        return window.add(static_cast<Vesk_MiniDial*>(info.view));
    }

    // Presses on the dial, moves up by each distance in turn (with the buttons given for it),
    // and answers the value after each move; the button is released at the end.
    std::vector<float> drag(std::vector<std::pair<double, int>> moves)
    {
        std::vector<float> values;
        // The press uses the buttons of the first move.
        window.down(kDialX, kDialY, moves.front().second);
        double x = kDialX;
        for (const auto& [up, buttons] : moves)
        {
            // Each move a pixel to the right, so that moves to the same height still count.
            window.move(++x, kDialY - up, buttons);
            values.push_back(parameter.getNormalizedValue());
        }
        // The release happens at the height of the last move, with its buttons.
        window.up(kDialX, kDialY - moves.back().first, moves.back().second);
        return values;
    }

    LoggedPlugin host;
    Tarsel::ParameterProperty parameter; // outlives the views
    WidgetWindow window{&host.plugin};
    Vesk_MiniDial::CInfo info;
};
} // namespace

TEST_F(MiniDialTest, TheRecordPlacesTheDialAndItsValueText)
{
    Vesk_MiniDial* dial = make();
    // The integer rectangle is drawn inset by half a pixel on every side.
    EXPECT_TRUE(sameRect(*dial->getViewSizePtr(), rect(10.5, 10.5, 109.5, 29.5)));
    EXPECT_TRUE(sameRect(dial->getDialRect(), rect(10.5, 14.5, 22.5, 26.5)));
    ASSERT_NE(dial->getValueText(), nullptr);
    // The value text starts 2 pixels right of the dial's edge (22.5 to 24.5) and runs to the
    // control's right and bottom edges.
    EXPECT_TRUE(sameRect(*dial->getValueText()->getViewSizePtr(), rect(24.5, 14.5, 109.5, 29.5)));
    // The 0.25 normalized value shows as "25.00%".
    EXPECT_STREQ(dial->getValueText()->getText(), "25.00%");
    EXPECT_EQ(info.view, dial);
}

TEST_F(MiniDialTest, VerticalDragsCoverTheRangeInTwoHundredPixelsOrTwoThousandWithShift)
{
    make();
    struct Case
    {
        const char* name;
        std::vector<std::pair<double, int>> moves;
        float expected;
    };
    // The coarse rate is 0.005 per pixel and the fine rate 0.0005. Plain: 0.25 + 100 × 0.005 =
    // 0.75. Shift or right button: 0.25 + 0.05 = 0.30. Halfway: 50 coarse pixels reach 0.5, and 50
    // fine pixels add 0.025. The value stops at 1.0.
    const Case cases[] = {
        {"plain", {{100, kMouseLeft}}, 0.75f},
        {"shift", {{100, kMouseLeft | kMouseShift}}, 0.30f},
        {"right button", {{100, kMouseRight}}, 0.30f},
        // Shift pressed after 50 pixels: the value stays, the next 50 pixels are fine.
        {"shift pressed halfway",
         {{50, kMouseLeft}, {50, kMouseLeft | kMouseShift}, {100, kMouseLeft | kMouseShift}},
         0.525f},
        {"far beyond the top", {{1000, kMouseLeft}}, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        parameter.setNormalizedValue(0.25f);
        const std::vector<float> values = drag(c.moves);
        EXPECT_NEAR(values.back(), c.expected, 1e-5f);
        // No step anywhere larger than the coarse rate gives.
        for (size_t i = 1; i < values.size(); ++i)
            EXPECT_LE(values[i] - values[i - 1],
                      float(c.moves[i].first - c.moves[i - 1].first) * 0.005f + 1e-5f);
    }
}

TEST_F(MiniDialTest, ADragSendsBeginAndEndOnly)
{
    make();
    host.log.clear();
    drag({{20, kMouseLeft}, {40, kMouseLeft}});
    // The host receives only one begin and one end gesture for parameter 12, with nothing for each
    // move.
    EXPECT_EQ(host.gestures(), (std::vector<std::string>{"begin 12", "end 12"}));
}

TEST_F(MiniDialTest, ASteppedDialTakesOnlyItsSteps)
{
    info.stepped = 1;
    info.stepCount = 4;
    make();
    // The results match the raw drag rounded to the nearest quarter: 120 px gives 0.6 and rounds
    // to 0.5, 126 px gives 0.63 and rounds to 0.75, 10 px gives 0.05 and rounds to 0, 190 px gives
    // 0.95 and rounds to 1.0.
    const std::pair<double, float> cases[] = {{120, 0.5f}, {126, 0.75f}, {10, 0.0f}, {190, 1.0f}};
    for (const auto& [up, expected] : cases)
    {
        parameter.setNormalizedValue(0.0f);
        EXPECT_EQ(drag({{up, kMouseLeft}}).back(), expected) << up;
    }
}

TEST_F(MiniDialTest, TheSnapValueHoldsADeadZoneOfTwiceItsWidth)
{
    info.snapEnabled = 1;
    info.snapValue = 0.5f;
    info.snapWidth = 0.1f;
    make();
    // From 0.2 the raw drag starts at 0.1: 0.4 .. 0.6 of it give 0.5.
    const std::pair<double, float> cases[] = {{0, 0.2f},   {40, 0.4f},    {59, 0.495f}, {60, 0.5f},
                                              {100, 0.5f}, {101, 0.505f}, {130, 0.65f}, {200, 1.0f}};
    for (const auto& [up, expected] : cases)
    {
        parameter.setNormalizedValue(0.2f);
        EXPECT_NEAR(drag({{up, kMouseLeft}}).back(), expected, 1e-5f) << up;
    }
}

TEST_F(MiniDialTest, AnOnOffParameterTogglesOnALeftClickAndAMiddleClickResets)
{
    setUpParameter(parameter, 12, 0.0f, 1.0f, 0.0f, Tarsel::kUnitSwitch);
    parameter.setDefault(1.0f);
    make();
    // A left click on a switch toggles it and is handled without capture.
    EXPECT_EQ(window.click(kDialX, kDialY), kMouseEventHandledNoCapture);
    EXPECT_EQ(parameter.getValue(), 1.0f);
    window.click(kDialX, kDialY);
    EXPECT_EQ(parameter.getValue(), 0.0f);
    // A continuous parameter is reset by the middle button.
    setUpParameter(parameter, 12, 0.0f, 1.0f, 0.9f);
    parameter.setDefault(0.25f);
    EXPECT_EQ(window.click(kDialX, kDialY, kMouseMiddle), kMouseEventHandled);
    EXPECT_EQ(parameter.getValue(), 0.25f);
}

TEST_F(MiniDialTest, AMomentaryDialReturnsToZeroOnRelease)
{
    // The momentary flag alone, without caption or value text, returns the value to 0 when the
    // button is released after a 60-pixel drag.
    make(Vesk::kMiniDialMomentary);
    drag({{60, kMouseLeft}});
    EXPECT_EQ(parameter.getValue(), 0.0f);
}

TEST_F(MiniDialTest, AnInactiveDialAnswersNothing)
{
    Vesk_MiniDial* dial = make();
    dial->setActive(false);
    dial->setEnabledLook(false);
    CPoint2D where{kDialX, kDialY};
    int buttons = kMouseLeft;
    // Called directly, the inactive dial's handlers report each event as not handled.
    EXPECT_EQ(dial->onMouseDown(&where, &buttons), kMouseEventNotHandled);
    EXPECT_EQ(dial->onMouseMoved(&where, &buttons), kMouseEventNotHandled);
    EXPECT_EQ(dial->onMouseUp(&where, &buttons), kMouseEventNotHandled);
    window.click(kDialX, kDialY);
    EXPECT_EQ(parameter.getNormalizedValue(), 0.25f);
}

TEST_F(MiniDialTest, ADoubleClickOpensTheValueTextAndTypedTextSetsTheParameter)
{
    // A 0..1000 millisecond range, so the typed "400" maps to 400 in parameter units.
    setUpParameter(parameter, 12, 0.0f, 1000.0f, 250.0f, Tarsel::kUnitMilliseconds);
    Vesk_MiniDial* dial = make();
    // A double click is handled and still starts a drag, and the text edit is active after the
    // release.
    EXPECT_EQ(window.down(kDialX, kDialY, kMouseLeft | kMouseDoubleClick), kMouseEventHandled);
    EXPECT_TRUE(dial->isDragging());
    window.up(kDialX, kDialY, kMouseLeft);
    ASSERT_NE(window.window->activeTextEdit(), nullptr);
    EXPECT_TRUE(window.type("400"));
    EXPECT_EQ(parameter.getValue(), 400.0f);
    // Typing the value also closes the text edit.
    EXPECT_EQ(window.window->activeTextEdit(), nullptr);
}

TEST_F(MiniDialTest, ADialWithoutAParameterDrawsNothing)
{
    // No parameter is set on the fresh info record.
    info.rect = rect(10, 10, 110, 30);
    info.create();
    auto* dial = window.add(static_cast<Vesk_MiniDial*>(info.view));
    (void)dial;
    window.idle();
    for (int x = 10; x < 110; x += 3)
    {
        for (int y = 10; y < 30; y += 3)
            ASSERT_EQ(window.pixel(x, y), gColorBlack) << x << "," << y;
    }
}

TEST_F(MiniDialTest, TheCaptionAndRingDimWithoutTheEnabledLook)
{
    info.labelText = "Caption";
    // The caption is moved 100 pixels left, away from the sampled dial area.
    info.labelOffset = CPoint2D{-100, 0};
    Vesk_MiniDial* dial = make(Vesk::kMiniDialCaption);
    window.idle();
    auto brightest = [this]()
    {
        int best = 0;
        // The scan covers the dial area, from x 10..22 and y 14..26, and keeps the brightest blue
        // value.
        for (int x = 10; x < 23; ++x)
            for (int y = 14; y < 27; ++y)
                best = std::max(best, int(window.pixel(x, y).blue));
        return best;
    };
    const int bright = brightest();
    dial->setEnabledLook(false);
    // The control is marked dirty so that the next idle redraws it with the dimmed look.
    dial->setDirty(true);
    window.idle();
    EXPECT_LT(brightest(), bright);
}
