/*
 * Checks the choosers that connect the effect to a shared channel. The transmitter chooser lists
 * only audio channels, plus the side chain input; the keyrelay chooser lists only MIDI channels.
 * Channels register in CSharedChannelRegistry while their CYUF objects live, so each test makes
 * its channels locally and checks the menu, the field text and the effect's connection. A choice
 * goes through a popup script: choose installs a script that records every menu it is shown in
 * seen and picks the entry with the given title. A click at the field point then opens the menu.
 */
#include "editor/ChannelChoosers.h"

#include "EditorTestSupport.h"

#include "effect/SharedChannelRegistry.h"
#include "effect/YUF_Keyrelay.h"
#include "effect/YUF_Transmitter.h"

#include <gtest/gtest.h>

#include <memory>

using Vesk::CKeyrelayWindow;
using Vesk::CTransmitterWindow;

namespace
{
// The field of a chooser opened at (100, 50) to (400, 150).
constexpr double kFieldX = 200;
// The field sits below the 16-pixel header, 27 pixels under the top of a chooser made at top 50.
constexpr double kFieldY = 77;

class ChannelChoosersTest : public ::testing::Test
{
protected:
    // Channels left over from another test would add entries and shift the slot indexes the tests
    // expect.
    void SetUp() override { ASSERT_EQ(CSharedChannelRegistry::instance().getCount(), 0); }

    // The window is opened at once, because the field takes clicks only when open.
    template <class Window> Window* make(double top = 50)
    {
        typename Window::CInfo info;
        info.rect = rect(100, top, 400, top + 100);
        info.headerRect = rect(100, top, 400, top + 16);
        info.title = "Sidechain";
        info.effect = &fx.effect;
        info.frame = fx.window.frame;
        auto* window = fx.window.add(new Window(&info));
        window->setOpen(true);
        return window;
    }

    std::string fieldText(Vesk::CChannelChooserWindow* window)
    {
        char text[256];
        window->getFieldText(text, sizeof(text));
        return text;
    }

    // Clicks the field and chooses the entry of that title (none for the empty title).
    void choose(Vesk::CChannelChooserWindow* window, const std::string& title)
    {
        seen.clear();
        std::vector<std::string> path;
        if (!title.empty())
            path.push_back(title);
        fx.window.window->setPopupScript(choosePath([window] { return window->getMenu(); }, path, &seen));
        // The field handles the click without keeping the mouse, since the menu finishes within
        // the click.
        EXPECT_EQ(fx.window.click(kFieldX, kFieldY), kMouseEventHandledNoCapture);
    }

    static const char* nameOf(CYUF_Transmitter& t) { return t.getChannel()->getName(); }

    EffectWindow fx;
    std::vector<std::vector<std::string>> seen;
};
} // namespace

TEST_F(ChannelChoosersTest, WithoutTransmittersOnlyTheSideChainInputCanBeChosen)
{
    CTransmitterWindow* chooser = make<CTransmitterWindow>();
    choose(chooser, "AUX In / Sidechain In");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0],
              (std::vector<std::string>{"NO Transmitter found [off]", "-", "AUX In / Sidechain In"}));
    // Choosing the side chain turns on the effect's aux input and leaves no transmitter connected.
    EXPECT_TRUE(fx.effect.getAuxInput());
    EXPECT_EQ(fx.effect.getConnectedTransmitter(), nullptr);
    EXPECT_EQ(fieldText(chooser), "AUX In / Sidechain In");
    // Chosen, the side chain entry alone carries the mark.
    choose(chooser, "");
    EXPECT_EQ(seen[0].back(), "AUX In / Sidechain In [x]");
}

TEST_F(ChannelChoosersTest, OnlyAudioChannelsAreListedAndTheChoiceMapsToItsSlot)
{
    CYUF_Transmitter first(nullptr);
    CYUF_Keyrelay keys(nullptr);
    CYUF_Transmitter second(nullptr);
    fx.effect.setAuxInput(true);
    CTransmitterWindow* chooser = make<CTransmitterWindow>();
    choose(chooser, nameOf(second));
    EXPECT_EQ(seen[0],
              (std::vector<std::string>{nameOf(first), nameOf(second), "-", "AUX In / Sidechain In [x]"}));
    // The keyrelay in slot 1 is left out of the menu, so menu entries map to slots 0 and 2.
    EXPECT_EQ(chooser->getIndexList(), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(chooser->getAuxEntryIndex(), 2);
    EXPECT_EQ(fx.effect.getConnectedTransmitter(), second.getChannel());
    // Picking a transmitter turns the aux input off, so only one source is active at a time.
    EXPECT_FALSE(fx.effect.getAuxInput());
    EXPECT_EQ(fieldText(chooser), nameOf(second));
}

TEST_F(ChannelChoosersTest, AGoneTransmitterIsShownAsNotFound)
{
    CTransmitterWindow* chooser = make<CTransmitterWindow>();
    std::string name;
    {
        CYUF_Transmitter transmitter(nullptr);
        name = nameOf(transmitter);
        choose(chooser, name);
        EXPECT_EQ(fx.effect.getConnectedTransmitter(), transmitter.getChannel());
    }
    // The chooser keeps the connected channel's name, so the field can show it after the channel
    // is destroyed.
    EXPECT_EQ(fieldText(chooser), "not found( " + name + " )");
}

TEST_F(ChannelChoosersTest, AChannelRemovedWhileTheMenuIsOpenDoesNotShiftTheChoice)
{
    auto first = std::make_unique<CYUF_Transmitter>(nullptr);
    CYUF_Transmitter second(nullptr);
    const std::string wanted = nameOf(second);
    CTransmitterWindow* chooser = make<CTransmitterWindow>();
    // The entry is chosen by its title, so the choice still matches after the slots shift.
    const auto pick = choosePath([chooser] { return chooser->getMenu(); }, {wanted});
    fx.window.window->setPopupScript(
        [&](Vesk::CPopupMenuSession& session)
        {
            first.reset(); // the second Transmitter moves to slot 0
            pick(session);
        });
    fx.window.click(kFieldX, kFieldY);
    EXPECT_EQ(fx.effect.getConnectedTransmitter(), second.getChannel());
}

TEST_F(ChannelChoosersTest, TheKeyrelayChooserListsMidiChannels)
{
    CYUF_Transmitter transmitter(nullptr);
    CKeyrelayWindow* chooser = make<CKeyrelayWindow>();
    choose(chooser, "");
    // The transmitter is not listed, and this menu has no separator or side chain entry.
    EXPECT_EQ(seen[0], (std::vector<std::string>{"NO Keyrelay found [off]"}));

    CYUF_Keyrelay keys(nullptr);
    const std::string name = keys.getChannel()->getName();
    choose(chooser, name);
    EXPECT_EQ(seen[0], (std::vector<std::string>{name}));
    EXPECT_EQ(fx.effect.getConnectedKeyrelay(), keys.getChannel());
    EXPECT_EQ(fieldText(chooser), name);
}

TEST_F(ChannelChoosersTest, OutsideTheFieldAClickFoldsTheWindow)
{
    CTransmitterWindow* chooser = make<CTransmitterWindow>();
    int popups = 0;
    fx.window.window->setPopupScript([&](Vesk::CPopupMenuSession&) { ++popups; });
    // The point (120, 120) lies inside the open window but outside the field.
    fx.window.click(120, 120);
    EXPECT_EQ(popups, 0);
    EXPECT_FALSE(chooser->isOpen());
    // isTypeOf also answers true for the base class's name, but not for the other chooser's.
    EXPECT_TRUE(chooser->isTypeOf("CTransmitterWindow"));
    EXPECT_TRUE(chooser->isTypeOf("Vesk_AttachedWindow"));
    EXPECT_FALSE(chooser->isTypeOf("CKeyrelayWindow"));
}
