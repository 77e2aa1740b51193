/*
 * Tests a context menu that writes the position of a chosen entry, counting no separators, into a
 * bound parameter. SetUp builds an option menu holding a "Save" entry and the context menu as its
 * "Group" submenu, which is bound to a parameter with a maximum of 255 that holds 99;
 * chooseInSubmenu drives a scripted popup session with key codes. Further tests check that the
 * menu never opens on its own, that popupAt only moves it, and that its result callback routes one
 * flat index to whichever menu owns that entry.
 */
#include "gui/controls/ContextMenu.h"

#include "WidgetTestSupport.h"
#include "gui/PopupMenu.h"

#include <gtest/gtest.h>

using namespace Vesk;

namespace
{
class ContextMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        target.setMax(255.0f);
        // A value of 99 matches no entry position, so a write that never happened stays visible.
        target.setValue(99.0f);
        const CRectangle area{20, 40, 120, 60};
        parent = new COptionMenu(&area, nullptr, 0);
        parent->addEntry("Save");
        ContextMenuCreateRecord record;
        record.targetParameter = &target;
        context = new Vesk_ContextMenu(&record);
        context->addEntry("A");
        context->addEntry("-");
        context->addEntry("B");
        // The submenu becomes entry 1 of the parent, after "Save".
        parent->addSubmenu(context, "Group");
        fixture.frame->addView(parent);
    }
    // Drops the reference the test holds from new; the parent belongs to the frame.
    void TearDown() override { context->forget(); }

    // Opens the submenu (entry 1 of the parent) and clicks its entry.
    void chooseInSubmenu(std::size_t entry)
    {
        fixture.window->setPopupScript(
            [entry](CPopupMenuSession& session)
            {
                session.keyDown(14);
                session.keyDown(14);
                session.keyDown(13); // opens the group, its first entry highlighted
                // Each further step moves down one entry, and one step already lands on "B", past
                // the separator.
                for (std::size_t i = 0; i < entry; ++i)
                    session.keyDown(14);
                session.keyDown(4);
            });
        ASSERT_TRUE(parent->popup());
        // Both the popup call and the scripted session must succeed, or the checks after them
        // would test nothing.
        ASSERT_TRUE(fixture.window->runOpenPopup());
    }

    WidgetFixture fixture;
    Tarsel::ParameterProperty& target = fixture.newParameter();
    COptionMenu* parent = nullptr;
    Vesk_ContextMenu* context = nullptr;
};
} // namespace

TEST_F(ContextMenuTest, AChoiceWritesTheIndexWithoutSeparatorsToTheTarget)
{
    chooseInSubmenu(1); // the separator is skipped: "B"
    // "B" sits at position 2 among all entries but at 1 without the separator, and the target
    // receives 1.
    EXPECT_EQ(target.getValue(), 1.0f);
    int32_t index = -1;
    EXPECT_EQ(parent->getLastResult(&index), context);
    // The parent reports the submenu as the menu that produced the result, and the index it gives
    // counts the separator.
    EXPECT_EQ(index, 2);
    EXPECT_EQ(context->getCurrentIndex(true), 2);
    chooseInSubmenu(0);
    EXPECT_EQ(target.getValue(), 0.0f);
}

TEST_F(ContextMenuTest, WithoutATargetOnlyTheCurrentIndexMoves)
{
    // Without a bound parameter the choice still moves the current index, but the target keeps its
    // 99.
    context->setTargetParameter(nullptr);
    chooseInSubmenu(1);
    EXPECT_EQ(context->getCurrentIndex(true), 2);
    EXPECT_EQ(target.getValue(), 99.0f);
}

TEST_F(ContextMenuTest, ItNeverShowsItselfAndPopupAtOnlyMovesIt)
{
    int popups = 0;
    fixture.window->setPopupScript([&](CPopupMenuSession&) { ++popups; });
    const CRectangle frameArea{100, 200, 300, 300};
    auto* holder = new CViewContainer(&frameArea, fixture.frame, nullptr);
    // Built with no record, the menu has no target and a tag of -1.
    auto* alone = new Vesk_ContextMenu(nullptr);
    alone->addEntry("x");
    holder->addView(alone);
    fixture.frame->addView(holder);
    EXPECT_FALSE(alone->popup());
    CPoint2D where{0, 0};
    for (const auto& [buttons, answer] :
         std::vector<std::pair<int, MouseEventResult>>{{kMouseLeft, kMouseEventHandledNoCapture},
                                                       {kMouseRight, kMouseEventHandledNoCapture},
                                                       {kMouseMiddle, kMouseEventNotHandled}})
    {
        int word = buttons;
        // Left and right clicks are handled without capturing the mouse and middle clicks are not
        // handled, yet none of them opens a popup.
        EXPECT_EQ(alone->onMouseDown(&where, &word), answer) << buttons;
    }
    EXPECT_FALSE(fixture.window->hasOpenPopup());
    EXPECT_EQ(popups, 0);

    const CRectangle at{10, 20, 110, 40};
    // The rectangle is taken relative to the holder at (100,200), giving the view
    // (110,220,210,240).
    alone->popupAt(&at);
    CRectangle size;
    alone->getViewSize(&size);
    EXPECT_TRUE(sameRect(size, rect(110, 220, 210, 240))) << rectText(size);
    EXPECT_EQ(alone->getTag(), -1);
    EXPECT_TRUE(alone->isTypeOf("COptionMenu"));
    EXPECT_STREQ(alone->getClassName(), "Vesk_ContextMenu");
}

TEST_F(ContextMenuTest, ResultCallbackServesTheOwningMenuOfACommand)
{
    ContextMenuCreateRecord record;
    record.targetParameter = &target;
    auto* root = new Vesk_ContextMenu(&record);
    root->addEntry("p");
    root->addEntry("-");
    root->addEntry("q");
    Tarsel::ParameterProperty& deeperTarget = fixture.newParameter();
    deeperTarget.setMax(10.0f);
    ContextMenuCreateRecord deeperRecord;
    deeperRecord.targetParameter = &deeperTarget;
    auto* deeper = new Vesk_ContextMenu(&deeperRecord);
    deeper->addEntry("u");
    deeper->addEntry("v");
    root->addSubmenu(deeper, "more");
    deeper->forget();
    fixture.frame->addView(root);

    // The callback index counts the root's entries, separator included, so 2 is "q", which writes
    // 1 once the separator is skipped.
    root->getResultCallback()(root, 2); // "q" of the root
    EXPECT_EQ(target.getValue(), 1.0f);
    // Index 5 falls past the root's block and reaches "v" in the deeper menu, so the deeper target
    // receives 1 and the root's last result points at that menu.
    root->getResultCallback()(root, 5); // root block 0..3, then "v"
    EXPECT_EQ(deeperTarget.getValue(), 1.0f);
    int32_t index = -1;
    EXPECT_EQ(root->getLastResult(&index), deeper);
    // An index of -1 and an index past every entry change nothing.
    root->getResultCallback()(root, -1); // nothing
    root->getResultCallback()(root, 40);
    EXPECT_EQ(deeperTarget.getValue(), 1.0f);
    EXPECT_EQ(root->getCallbackData(), root);
}
