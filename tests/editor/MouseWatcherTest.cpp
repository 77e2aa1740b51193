/*
 * Exercises the mouse watcher that sits over the effect's display area. The fixture builds one
 * watcher over kArea, sets the layout and display-position parameters, and right-clicks it. Before
 * each right-click it installs a popup script that walks a path of item titles from the watcher's
 * root menu and records each opened menu's titles in `seen`. The tests cover the table of
 * sub-rectangles, which clicks open the menu, and what each chosen item does. Chosen items change
 * the layout and positions, swap or copy the band envelope values, or change the scope and FFT
 * settings.
 */
#include "editor/MouseWatcher.h"

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
// A 570 by 250 area. The cases below split it at x 420 and y 202, the middles of 135..705 and
// 77..327. Each second half starts one pixel earlier, at 419 or 201, so neighbouring sub-areas
// overlap by one pixel.
const CRectangle kArea = rect(135, 77, 705, 327);
// The right half of the display area, and its bottom-left quarter.
constexpr double kRightX = 600, kRightY = 150;
constexpr double kBottomLeftX = 200, kBottomLeftY = 300;

class MouseWatcherTest : public ::testing::Test
{
protected:
    // create() builds the view into info.view, and the window takes it. The raw pointer is kept
    // only so the popup script can ask it for its root menu.
    void SetUp() override
    {
        CMouseWatcherInfo info;
        info.rect = kArea;
        info.effect = &fx.effect;
        info.frame = fx.window.frame;
        info.create();
        watcher = fx.window.add(static_cast<CMouseWatcher*>(info.view));
    }

    // Sets the layout and where the three displays sit.
    void arrange(float layout, float fft, float low, float high)
    {
        fx.parameter(kParamDisplaySwitch)->setValue(layout);
        fx.parameter(kParamFftPos)->setValue(fft);
        fx.parameter(kParamLowBandEnvPos)->setValue(low);
        fx.parameter(kParamHighBandEnvPos)->setValue(high);
    }

    // The script runs when the menu pops up, so `seen` is cleared first and holds only this
    // click's menus. An empty path records just the top-level titles, one entry in `seen`. Returns
    // the window's mouse result for the click.
    int rightClick(double x, double y, std::vector<std::string> path)
    {
        seen.clear();
        fx.window.window->setPopupScript(choosePath([this] { return watcher->getRootMenu(); }, path, &seen));
        return fx.window.click(x, y, kMouseRight);
    }

    // Plain, not normalized, parameter values, so layout codes and positions read as 0..9 and so
    // on.
    float value(int32_t id) { return fx.parameter(id)->getValue(); }

    // The first six entries are the low band, read from kParamAttackTime upwards; the last six are
    // the high band, from kParamAttackTimeHi. This relies on each band's six ids being
    // consecutive.
    std::array<float, 12> bandValues()
    {
        std::array<float, 12> values{};
        for (int i = 0; i < 6; ++i)
        {
            values[size_t(i)] = value(kParamAttackTime + i);
            values[size_t(i + 6)] = value(kParamAttackTimeHi + i);
        }
        return values;
    }

    EffectWindow fx;
    CMouseWatcher* watcher = nullptr;
    std::vector<std::vector<std::string>> seen;
};
} // namespace

// Codes 0 and 10 give an empty rectangle and 1 gives the whole area. Codes 2 and 3 are the left
// and right halves, 4 to 6 the top half and its two quarters, and 7 to 9 the same for the bottom
// half.
TEST_F(MouseWatcherTest, SubAreasOfTheDisplayArea)
{
    const std::pair<int32_t, CRectangle> cases[] = {
        {0, rect(0, 0, 0, 0)},         {1, kArea},
        {2, rect(135, 77, 420, 327)},  {3, rect(419, 77, 705, 327)},
        {4, rect(135, 77, 705, 202)},  {5, rect(135, 77, 420, 202)},
        {6, rect(419, 77, 705, 202)},  {7, rect(135, 201, 705, 327)},
        {8, rect(135, 201, 420, 327)}, {9, rect(419, 201, 705, 327)},
        {10, rect(0, 0, 0, 0)}};
    for (const auto& [code, expected] : cases)
        EXPECT_TRUE(sameRect(displayAreaRect(kArea, code), expected)) << code;
}

// A left click is never the watcher's. A layout of 8.0 or 7.99 also refuses the right button and
// opens no popup. At layout 3 the right click is handled, and its top level shows four submenus.
TEST_F(MouseWatcherTest, OnlyTheRightButtonOutsideTheSettingsPageOpensTheMenu)
{
    int popups = 0;
    fx.window.window->setPopupScript([&](Vesk::CPopupMenuSession&) { ++popups; });
    EXPECT_EQ(fx.window.click(300, 200, kMouseLeft), kMouseEventNotHandled);
    fx.parameter(kParamDisplaySwitch)->setValue(8.0f);
    EXPECT_EQ(fx.window.click(300, 200, kMouseRight), kMouseEventNotHandled);
    // 7.99 must be refused just like 8.0, so the watcher must not round it down to layout 7.
    fx.parameter(kParamDisplaySwitch)->setValue(7.99f);
    EXPECT_EQ(fx.window.click(300, 200, kMouseRight), kMouseEventNotHandled);
    EXPECT_EQ(popups, 0);
    fx.parameter(kParamDisplaySwitch)->setValue(3.0f);
    EXPECT_EQ(rightClick(300, 200, {}), kMouseEventHandled);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0],
              (std::vector<std::string>{"Display >", "Copy / Swap >", "Scope Settings >", "FFT Settings >"}));
}

// With a single FFT display covering everything, choosing Lowband switches the layout to 1.02,
// whose integer value is 1. The low band's position parameter is left at 0.
TEST_F(MouseWatcherTest, AChosenDisplayOverTheWholeAreaSwitchesTheLayout)
{
    arrange(0.0f, 1.0f, 0.0f, 0.0f);
    rightClick(300, 200, {"Display", "Lowband"});
    EXPECT_FLOAT_EQ(value(kParamDisplaySwitch), 1.02f);
    EXPECT_EQ(fx.parameter(kParamDisplaySwitch)->getIntValue(), 1);
    EXPECT_FLOAT_EQ(value(kParamLowBandEnvPos), 0.0f);
}

// Layout 3 with the high band at position 3. The click at kRightX, kRightY falls in sub-area 3,
// the right half, where the high band sits. Lowband takes over position 3, the high band moves to
// the low band's old position 0, and the FFT and layout stay put.
TEST_F(MouseWatcherTest, AChosenDisplayOverAnotherOneTakesItsPlace)
{
    arrange(3.0f, 2.0f, 0.0f, 3.0f);
    rightClick(kRightX, kRightY, {"Display", "Lowband"});
    EXPECT_FLOAT_EQ(value(kParamLowBandEnvPos), 3.0f);
    EXPECT_FLOAT_EQ(value(kParamHighBandEnvPos), 0.0f);
    EXPECT_FLOAT_EQ(value(kParamFftPos), 2.0f);
    EXPECT_FLOAT_EQ(value(kParamDisplaySwitch), 3.0f);
    // The display already there: nothing changes.
    rightClick(kRightX, kRightY, {"Display", "Lowband"});
    EXPECT_FLOAT_EQ(value(kParamLowBandEnvPos), 3.0f);
}

// Layout 6 with FFT at 4, low band at 8 and high band at 9. (200, 300) lies in sub-area 8, so the
// low band goes fullscreen, giving 1.02 as in the Lowband test. (300, 100) lies in sub-area 4, the
// FFT's, giving 0.02. The parameters are rearranged between the two clicks because the first one
// changed the layout.
TEST_F(MouseWatcherTest, FullscreenEnlargesTheDisplayUnderTheMouse)
{
    arrange(6.0f, 4.0f, 8.0f, 9.0f);
    rightClick(kBottomLeftX, kBottomLeftY, {"Display", "Fullscreen"});
    EXPECT_FLOAT_EQ(value(kParamDisplaySwitch), 1.02f);
    arrange(6.0f, 4.0f, 8.0f, 9.0f);
    rightClick(300, 100, {"Display", "Fullscreen"});
    EXPECT_FLOAT_EQ(value(kParamDisplaySwitch), 0.02f);
}

// Low values get normalized 0.1 to 0.35 and high values 0.6 to 0.85, so every low/high pair
// differs and a swap is visible. Swapping twice must give back exactly the start values, since the
// array is compared exactly rather than with a tolerance.
TEST_F(MouseWatcherTest, CopyAndSwapTheBandEnvelopes)
{
    fx.parameter(kParamLinkEnvelopes)->setValue(1.0f);
    for (int i = 0; i < 6; ++i)
    {
        Tarsel::ParameterProperty* low = fx.parameter(kParamAttackTime + i);
        Tarsel::ParameterProperty* high = fx.parameter(kParamAttackTimeHi + i);
        low->setNormalizedValue(0.1f + 0.05f * float(i));
        high->setNormalizedValue(0.6f + 0.05f * float(i));
    }
    const std::array<float, 12> start = bandValues();
    rightClick(300, 200, {"Copy / Swap", "Swap Low <-> High"});
    const std::array<float, 12> swapped = bandValues();
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ(swapped[size_t(i)], start[size_t(i + 6)]) << i;
        EXPECT_FLOAT_EQ(swapped[size_t(i + 6)], start[size_t(i)]) << i;
    }
    rightClick(300, 200, {"Copy / Swap", "Swap Low <-> High"});
    EXPECT_EQ(bandValues(), start);

    rightClick(300, 200, {"Copy / Swap", "Copy Low --> Hi"});
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(value(kParamAttackTimeHi + i), start[size_t(i)]) << i;
}

// seen[1] is the submenu chosen from, with " [x]" marking the checked item and "-" a separator.
// Synced Trigger sets mode 1 and source 2, and Flowing Scope sets mode 0 and source 1. The overlay
// flips from whatever it started as, with 0.5 as the on threshold. An FFT source of 0 shows Input
// checked, and choosing Output sets it to 1.
TEST_F(MouseWatcherTest, ScopeAndSpectrumSettings)
{
    rightClick(300, 200, {"Scope Settings", "Synced Trigger"});
    EXPECT_FLOAT_EQ(value(kParamScopeMode), 1.0f);
    EXPECT_FLOAT_EQ(value(kParamScopeSource), 2.0f);
    const float overlay = value(kParamToggleOverlay);
    rightClick(300, 200, {"Scope Settings", "Toggle Envelope Overlay"});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], (std::vector<std::string>{
                           "Flowing Scope", "Synced Scope", "Flowing Trigger", "Synced Trigger [x]", "-",
                           overlay >= 0.5f ? "Toggle Envelope Overlay [x]" : "Toggle Envelope Overlay"}));
    EXPECT_FLOAT_EQ(value(kParamToggleOverlay), overlay >= 0.5f ? 0.0f : 1.0f);
    rightClick(300, 200, {"Scope Settings", "Flowing Scope"});
    EXPECT_FLOAT_EQ(value(kParamScopeMode), 0.0f);
    EXPECT_FLOAT_EQ(value(kParamScopeSource), 1.0f);

    fx.parameter(kParamFftSource)->setValue(0.0f);
    rightClick(300, 200, {"FFT Settings", "Show Audio Output"});
    EXPECT_EQ(seen[1], (std::vector<std::string>{"Show Audio Input [x]", "Show Audio Output"}));
    EXPECT_FLOAT_EQ(value(kParamFftSource), 1.0f);
}
