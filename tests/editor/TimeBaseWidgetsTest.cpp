/*
 * Checks the two time base widgets in an effect window. The option menu lists the time base
 * labels, names the current one in a hover hint and reports choices to a listener. That listener
 * turns the chosen index back into a multiplier through the shared table. The time text edit
 * converts a typed time to the reference tempo using the effect's tempo and time multiplier, and
 * stores the number unchanged when it has no effect.
 */
#include "editor/EnvTimeOptionMenu.h"
#include "editor/TimeBase.h"
#include "editor/TimeTextEdit.h"

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class TimeBaseWidgetsTest : public ::testing::Test
{
protected:
    EffectWindow fx;
};

class MultiplierListener : public Vesk::CControlListener
{
public:
    void valueChanged(Vesk::CControl* control) override
    {
        // The current index is looked up in the multiplier table, so chosen holds the multiplier,
        // not the index.
        chosen = kTimeBaseMultipliers[static_cast<Vesk::COptionMenu*>(control)->getCurrentIndex(true)];
    }
    float chosen = 0.0f;
};
} // namespace

TEST_F(TimeBaseWidgetsTest, TheMenuListsTheTimeBasesAndNamesTheCurrentOneInItsHint)
{
    MultiplierListener listener;
    const CRectangle area = rect(300, 20, 360, 36);
    auto* menu = fx.window.add(new CEnvTimeOptionMenu(&area, &listener, 0, kTimeBaseLabels, kTimeBaseCount));
    // Value 2 selects index 2, "1/4".
    menu->setValue(2.0f);
    fx.window.move(310, 28, 0);
    fx.window.move(311, 28, 0);
    ASSERT_FALSE(fx.window.frame->hints.empty());
    // Hovering over the menu posts a hint naming the current time base.
    EXPECT_EQ(fx.window.frame->hints.back(), "Time Base: 1/4");
    fx.window.move(400, 28, 0);
    // Moving off the menu clears the hint with an empty string.
    EXPECT_EQ(fx.window.frame->hints.back(), "");

    std::vector<std::vector<std::string>> seen;
    fx.window.window->setPopupScript(choosePath([menu] { return menu; }, {"1 Bar D"}, &seen));
    fx.window.click(310, 28);
    EXPECT_EQ(listener.chosen, 6.0f);
    // "1 Bar D" is index 14, whose multiplier is 6.
    EXPECT_EQ(menu->getCurrentIndex(true), 14);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].size(), 15u);
    // All 15 labels are offered, and the current one carries " [x]".
    EXPECT_EQ(seen[0][2], "1/4 [x]");
    EXPECT_TRUE(menu->isChecked(14));
    EXPECT_FALSE(menu->isChecked(2));

    fx.window.window->setPopupScript(choosePath([menu] { return menu; }, {"1/4"}));
    fx.window.click(310, 28);
    EXPECT_EQ(listener.chosen, 1.0f);
}

TEST_F(TimeBaseWidgetsTest, ATypedTimeIsStoredAtTheReferenceTempo)
{
    fx.effect.setTempo(64.0f);
    fx.effect.setTimeMultiplier(2.0f);
    Tarsel::ParameterProperty* release = fx.parameter(kParamReleaseTime);
    const CRectangle area = rect(300, 20, 360, 36);
    auto* edit = fx.window.add(new CTimeTextEdit(&fx.effect, &area, 0, nullptr, nullptr, 0, release));
    fx.window.idle();

    // The text shown, confirmed as it is: nothing changes and no gesture starts.
    const float before = release->getValue();
    fx.log.clear();
    // A double click opens the text edit showing the current time.
    fx.window.click(320, 28, kMouseLeft | kMouseDoubleClick);
    ASSERT_NE(fx.window.window->activeTextEdit(), nullptr);
    // This key stroke confirms the text as it stands.
    EXPECT_TRUE(fx.window.window->keyDown(KeyStroke{0, 4, 0}));
    EXPECT_EQ(release->getValue(), before);
    EXPECT_TRUE(fx.gestures().empty());

    // 100 ms at 64 BPM on a time base of 2: 100 / 2 x 64 / 128 = 25 ms at 128 BPM.
    fx.window.click(320, 28, kMouseLeft | kMouseDoubleClick);
    EXPECT_TRUE(fx.window.type("100"));
    EXPECT_FLOAT_EQ(release->getValue(), 25.0f);
    const std::string index = std::to_string(release->getIndex());
    // The typed value is stored inside one begin/end gesture on the release parameter's index.
    EXPECT_EQ(fx.gestures(), (std::vector<std::string>{"begin " + index, "end " + index}));
    EXPECT_EQ(edit->getEffect(), &fx.effect);
}

TEST_F(TimeBaseWidgetsTest, WithoutAnEffectTheTypedNumberIsStoredAsItIs)
{
    Tarsel::ParameterProperty* release = fx.parameter(kParamReleaseTime);
    const CRectangle area = rect(300, 20, 360, 36);
    fx.window.add(new CTimeTextEdit(nullptr, &area, 0, nullptr, nullptr, 0, release));
    fx.window.click(320, 28, kMouseLeft | kMouseDoubleClick);
    EXPECT_TRUE(fx.window.type("120"));
    // With a null effect there is no tempo or multiplier to apply, so 120 is stored as 120.
    EXPECT_FLOAT_EQ(release->getValue(), 120.0f);
}
