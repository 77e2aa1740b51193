/*
 * Checks how COptionMenu maps values to entries, keeps check marks, separators, insert positions
 * and submenu command numbers, and how its popups are opened, served, dismissed and taken away.
 * Small helpers build menus outside any frame, print their titles or marks as strings, and click
 * an entry through a popup session's panel and row geometry. The fixture puts a four-entry menu,
 * bound to an integer parameter with maximum 3, into a frame with a logging listener. Popups are
 * driven by a script set on the window, which runs when a click opens the popup or when
 * runOpenPopup is called. Log entries then show the order of listener, host and done events.
 */
#include "gui/controls/OptionMenu.h"

#include "WidgetTestSupport.h"
#include "gui/PopupMenu.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Vesk;

namespace
{
// Left 20, top 40, right 120, bottom 60: the popup tests expect a panel at top 60 when it opens
// below the menu and at top 40 when it opens over it.
const CRectangle kMenuArea{20, 40, 120, 60};

// A menu of the given titles, not in any frame.
COptionMenu* makeMenu(std::initializer_list<const char*> titles, int32_t style = 0)
{
    // No frame, tag or listener, so the caller owns the menu and must release it with forget.
    auto* menu = new COptionMenu(&kMenuArea, nullptr, 0, nullptr, nullptr, style);
    for (const char* title : titles)
        menu->addEntry(title);
    return menu;
}

// Prints each title followed by a space, with a null title shown as "(null)", so {"A", "B"} gives
// "A B ".
std::string titles(const COptionMenu* menu)
{
    std::string out;
    for (const CMenuItem* item : menu->getItemList())
        out += item->getTitle() ? item->getTitle() : "(null)", out += ' ';
    return out;
}

// One character per entry, 'x' when checked and '.' when not, so three entries with only the
// second checked give ".x.".
std::string checks(const COptionMenu* menu)
{
    std::string out;
    for (int i = 0; i < menu->getItemCount(); ++i)
        out += menu->isChecked(i) ? 'x' : '.';
    return out;
}

// Moves to an entry of an open panel and clicks it.
void clickEntry(CPopupMenuSession& session, std::size_t panel, std::size_t index)
{
    // Entry rows are relative to their panel, so the panel's origin is added to the row's centre;
    // a panel at (20, 60) and a row spanning 0..100 by 20..40 give the point (70, 90).
    const CRectangle box = session.panelRect(panel);
    const CRectangle row = session.entryRect(panel, index);
    const double x = box.left + (row.left + row.right) / 2;
    const double y = box.top + (row.top + row.bottom) / 2;
    // The move comes first so the session has the pointer over the row before the press and
    // release arrive.
    session.mouseMoved(x, y);
    session.mouseDown(x, y);
    session.mouseUp(x, y);
}

// Runs each test against a four-entry menu in a frame, bound to an integer parameter with maximum
// 3 and index 5, which is the number the host log shows for begin and end.
class OptionMenuInFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parameter.setUnitKind(Tarsel::kUnitInteger);
        parameter.setMax(3.0f);
        parameter.setIndex(5);
        menu = makeMenu({"Low", "Mid", "High", "Top"});
        menu->setListener(&listener);
        menu->setParameter(&parameter);
        fixture.frame->addView(menu);
        // Cleared last, so each test sees only the events its own actions cause and none from
        // adding the menu.
        fixture.log.clear();
    }

    WidgetFixture fixture;
    // Members initialise in declaration order, so fixture must stay declared above this reference
    // and the listener that uses its log.
    Tarsel::ParameterProperty& parameter = fixture.newParameter();
    LoggingControlListener listener{&fixture.log};
    COptionMenu* menu = nullptr;
    // Counts how often a popup script has run.
    int popups = 0;
};
} // namespace

// Traced cases: 1.99 selects entry 2 and 2.5 also selects 2. Values below zero or at or past the
// entry count leave the previous index, here 3, in place.
TEST(OptionMenuTest, SetValueRoundsUpByTwoHundredthsAndIgnoresMissingEntries)
{
    COptionMenu* menu = makeMenu({"A", "B", "C", "D"});
    const struct
    {
        float value;
        int32_t current;
    } cases[] = {{1.99f, 2}, {2.5f, 2}, {0.0f, 0}, {3.0f, 3}, {-0.5f, 3}, {4.0f, 3}, {7.0f, 3}};
    for (const auto& c : cases)
    {
        menu->setValue(c.value);
        EXPECT_EQ(menu->getCurrentIndex(true), c.current) << c.value;
    }
    menu->setValue(2.5f);
    // The stored value is not snapped to the entry it selected.
    EXPECT_EQ(menu->getValue(), 2.5f); // kept as given
    // A value that selects no entry must not mark the control dirty.
    menu->setDirty(false);
    menu->setValue(-0.5f);
    EXPECT_FALSE(menu->isDirty());
    menu->forget();
}

// With kStyleCheckCurrentOnly, setting a value clears earlier marks, so only the current entry
// stays checked.
TEST(OptionMenuTest, CheckStylesMarkTheCurrentEntryOnlyOrToggle)
{
    COptionMenu* only = makeMenu({"A", "B", "C"}, kStyleCheckCurrentOnly);
    only->checkItem(0, true);
    only->checkItem(2, true);
    only->setValue(1.0f);
    EXPECT_EQ(checks(only), ".x.");
    only->setValue(2.0f);
    EXPECT_EQ(checks(only), "..x");
    only->forget();

    // With kStyleCheckMarks, choosing the current entry a second time removes its mark instead of
    // keeping it.
    COptionMenu* toggling = makeMenu({"A", "B", "C"}, kStyleCheckMarks);
    EXPECT_TRUE(toggling->setCurrent(1, true));
    EXPECT_EQ(checks(toggling), ".x.");
    EXPECT_TRUE(toggling->setCurrent(1, true)); // the current entry again: its mark goes
    EXPECT_EQ(checks(toggling), "...");
    toggling->forget();
}

// With true, indexes count every position, the separator included. With false, only real entries
// count, so value 2 is "B" at position 2 but plain index 1.
TEST(OptionMenuTest, SeparatorsCountInPositionsButNotInPlainIndexes)
{
    COptionMenu* menu = makeMenu({"A", "-", "B"});
    EXPECT_EQ(menu->getItemCount(), 3);
    EXPECT_TRUE(menu->getItem(1)->isSeparator());
    menu->setValue(2.0f);
    EXPECT_EQ(menu->getCurrentIndex(false), 1);
    EXPECT_EQ(menu->getCurrentIndex(true), 2);

    // A separator can't become current, and the failed call leaves the current entry unchanged.
    EXPECT_FALSE(menu->setCurrent(1, true)); // the separator
    EXPECT_EQ(menu->getCurrentIndex(true), 2);
    EXPECT_TRUE(menu->setCurrent(0, false));
    EXPECT_EQ(menu->getCurrentIndex(true), 0);
    // Plain index 1 skips the separator and lands on position 2.
    EXPECT_TRUE(menu->setCurrent(1, false));
    EXPECT_EQ(menu->getCurrentIndex(true), 2);
    // Position 3 lies past the end of a three-entry list.
    EXPECT_FALSE(menu->setCurrent(3, true));

    // Index walks: zero or less gives the first entry, past the end nothing.
    EXPECT_STREQ(menu->getItem(-4)->getTitle(), "A");
    EXPECT_EQ(menu->getItem(3), nullptr);
    // Removing position 1 takes the separator out, leaving the two titled entries.
    EXPECT_TRUE(menu->removeItem(1));
    EXPECT_FALSE(menu->removeItem(5));
    EXPECT_EQ(titles(menu), "A B ");
    menu->forget();
}

// Traced on three entries: -1 and 3 append, -3 and 0 go to the front, 2 goes before C. Indexes
// past the end wrap over the four places, so 4 lands at the front and 5 after A.
TEST(OptionMenuTest, InsertPositionsRunRoundTheListAndItsEnd)
{
    const struct
    {
        int32_t index;
        const char* expected;
    } cases[] = {{-1, "A B C X "}, {-3, "X A B C "}, {0, "X A B C "}, {2, "A B X C "},
                 {3, "A B C X "},  {4, "X A B C "},  {5, "A X B C "}};
    for (const auto& c : cases)
    {
        COptionMenu* menu = makeMenu({"A", "B", "C"});
        menu->insertItem(new CMenuItem("X"), c.index);
        EXPECT_EQ(titles(menu), c.expected) << c.index;
        menu->forget();
    }
    COptionMenu* menu = makeMenu({"A"});
    // A null item is refused and the call returns null, but addEntry with a null title still adds
    // an entry.
    EXPECT_EQ(menu->insertItem(nullptr, -1), nullptr);
    menu->addEntry(nullptr);
    EXPECT_EQ(titles(menu), "A (null) ");
    EXPECT_TRUE(menu->removeAllItems());
    EXPECT_EQ(menu->getItemCount(), 0);
    // With no entries left, there is no current item to return.
    EXPECT_EQ(menu->getCurrentItem(), nullptr);
    menu->forget();
}

// Each menu gets a block of command numbers, one per entry, its submenu entry included. Submenus
// are numbered after their parent.
TEST(OptionMenuTest, CommandNumbersFindTheOwningSubmenu)
{
    COptionMenu* root = makeMenu({"A", "B"});
    COptionMenu* sub = makeMenu({"x", "y", "z"});
    COptionMenu* deeper = makeMenu({"p"});
    sub->addSubmenu(deeper, "more");
    root->addSubmenu(sub, "Sub");
    // Root keeps both submenus alive, so the local references can be dropped while the pointers
    // are still used below.
    sub->forget();
    deeper->forget();
    // Blocks: root 0..2, sub 3..6, deeper 7.
    const struct
    {
        int32_t command;
        COptionMenu* menu;
        int32_t index;
    } cases[] = {{0, root, 0}, {2, root, 2}, {3, sub, 0}, {6, sub, 3}, {7, deeper, 0}, {8, nullptr, -1}};
    for (const auto& c : cases)
    {
        int32_t index = -1, base = 0;
        EXPECT_EQ(root->getMenuForCommand(c.command, &index, &base), c.menu) << c.command;
        if (c.menu)
        {
            EXPECT_EQ(index, c.index) << c.command;
        }
    }
    EXPECT_EQ(root->getSubmenu(2), sub);
    // A plain entry has no submenu.
    EXPECT_EQ(root->getSubmenu(0), nullptr);
    root->forget();
}

// Draws in green so the title can be found by counting mostly-green pixels inside the menu's area
// at (20, 100, 120, 120).
TEST_F(OptionMenuInFrame, ShowsTheCurrentTitleAndNothingWhenEmpty)
{
    const CRectangle area{20, 100, 120, 120};
    auto* fresh = new COptionMenu(&area, nullptr, 0);
    fresh->setFontColor(CColorRGBA{0, 255, 0, 255});
    fresh->addEntry("Wide entry");
    fresh->addEntry(".");
    fixture.frame->addView(fresh);
    // A fresh menu has no current index, yet it draws its first entry's title.
    EXPECT_EQ(fresh->getCurrentIndex(true), -1);
    fixture.redrawAll();
    const int first = countPixels(fixture.window, 20, 100, 120, 120, mostlyGreen);
    EXPECT_GT(first, 20); // the first entry's title, not the dot
    fresh->setValue(1.0f);
    fixture.redraw();
    // A one-character title must cover fewer than a quarter of the pixels the wide title did.
    EXPECT_LT(countPixels(fixture.window, 20, 100, 120, 120, mostlyGreen), first / 4);
    fresh->removeAllItems();
    fixture.redrawAll();
    // An empty menu draws no title at all.
    EXPECT_EQ(countPixels(fixture.window, 20, 100, 120, 120, mostlyGreen), 0);
}

// The click at (50, 50) falls inside the menu's area, and the script picks entry 2 before
// mouseDown returns.
TEST_F(OptionMenuInFrame, AMouseChoiceWritesTheParameterInsideOneGesture)
{
    CRectangle panel;
    fixture.window->setPopupScript(
        [&](CPopupMenuSession& session)
        {
            ++popups;
            panel = session.panelRect(0);
            clickEntry(session, 0, 2);
        });
    EXPECT_EQ(fixture.window->mouseDown(50, 50, kMouseLeft), kMouseEventHandledNoCapture);
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(panel.left, 20.0); // below the menu
    EXPECT_EQ(panel.top, 60.0);
    EXPECT_EQ(parameter.getValue(), 2.0f);
    EXPECT_EQ(menu->getCurrentIndex(true), 2);
    int32_t index = -1;
    EXPECT_EQ(menu->getLastResult(&index), menu);
    EXPECT_EQ(index, 2);
    // The parameter is written between host begin and end, and those lie inside the listener's
    // edit start and finish.
    EXPECT_EQ(fixture.log.events, (std::vector<std::string>{"listener:editStarted", "host:begin 5",
                                                            "listener:valueChanged COptionMenu", "host:end 5",
                                                            "listener:editFinished"}));
    // Choosing from the popup leaves no mouse capture behind.
    EXPECT_FALSE(fixture.window->hasCapture());
}

// Unlike popup through a click, openPopup returns with the popup still open, and nothing is served
// until the window runs it.
TEST_F(OptionMenuInFrame, PopupReturnsOpenAndTheChoiceIsServedWhenMadeThenDoneRuns)
{
    fixture.window->setPopupScript([&](CPopupMenuSession& session) { clickEntry(session, 0, 1); });
    std::vector<std::string> done;
    ASSERT_TRUE(menu->openPopup(
        [&](COptionMenu* chosen, int32_t index)
        {
            done.push_back(std::string(chosen ? chosen->getClassName() : "none") + " " + std::to_string(index));
            fixture.log.add("done", std::to_string(int(parameter.getValue())));
        }));
    // Nothing is served while the menu is open.
    EXPECT_TRUE(menu->isPopupOpen());
    // Still 0, since the choice has not been served yet.
    EXPECT_EQ(parameter.getValue(), 0.0f);
    EXPECT_TRUE(fixture.log.events.empty());
    EXPECT_TRUE(fixture.window->runOpenPopup());
    EXPECT_FALSE(menu->isPopupOpen());
    // done gets the menu that owned the choice and the index chosen.
    EXPECT_EQ(done, std::vector<std::string>{"COptionMenu 1"});
    // done sees the choice already served, after the gesture.
    EXPECT_EQ(fixture.log.events,
              (std::vector<std::string>{"listener:editStarted", "host:begin 5", "listener:valueChanged COptionMenu",
                                        "host:end 5", "listener:editFinished", "done:1"}));

    // Dismissed: done hears of no choice.
    fixture.window->setPopupScript([&](CPopupMenuSession& session) { session.keyDown(6); });
    ASSERT_TRUE(menu->openPopup([&](COptionMenu* chosen, int32_t index)
                                { done.push_back(std::string(chosen ? "some" : "none") + " " + std::to_string(index)); }));
    EXPECT_TRUE(fixture.window->runOpenPopup());
    EXPECT_EQ(done.back(), "none -1");
}

// In every case the popup is taken away after openPopup and before the window runs it. Then no
// callback, parameter write or host event may follow.
TEST_F(OptionMenuInFrame, APopupTakenAwayServesNothing)
{
    struct Case
    {
        const char* what;
        std::function<void()> takeAway;
    };
    const Case cases[] = {
        {"closed by its menu", [this] { menu->closePopup(); }},
        {"closed by the frame (the editor closes)", [this] { fixture.frame->closeOptionMenu(); }},
        {"its menu leaves the frame",
         [this]
         {
             // Holding a reference keeps the menu alive across removeView, so the check after
             // removal can still read it.
             menu->remember();
             fixture.frame->removeView(menu, true);
             EXPECT_FALSE(menu->isPopupOpen());
             menu->forget();
             menu = nullptr;
         }},
        {"its menu goes",
         [this]
         {
             // Without a held reference, removal releases the menu, so the pointer is cleared and
             // the loop builds a new one.
             fixture.frame->removeView(menu, true);
             menu = nullptr;
         }},
        {"another menu of the window opens",
         [this]
         {
             // Opening a second popup in the same window closes the first one.
             COptionMenu* other = makeMenu({"One"});
             fixture.frame->addView(other);
             EXPECT_TRUE(other->popup());
             EXPECT_FALSE(menu->isPopupOpen());
             other->closePopup();
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A case that dropped the menu leaves a null pointer, so a fresh menu is built and bound
        // to the same parameter.
        if (!menu)
        {
            menu = makeMenu({"Low", "Mid", "High", "Top"});
            menu->setParameter(&parameter);
            fixture.frame->addView(menu);
        }
        parameter.setValue(0.0f);
        fixture.log.clear();
        fixture.window->setPopupScript([&](CPopupMenuSession& session) { clickEntry(session, 0, 2); });
        bool done = false;
        ASSERT_TRUE(menu->openPopup([&](COptionMenu*, int32_t) { done = true; }));
        c.takeAway();
        // false: no popup was left for the window to run.
        EXPECT_FALSE(fixture.window->runOpenPopup());
        EXPECT_FALSE(fixture.window->hasOpenPopup());
        EXPECT_FALSE(done);
        EXPECT_EQ(parameter.getValue(), 0.0f);
        EXPECT_TRUE(fixture.hostEvents().empty());
    }
}

// A listener may call popup while the first choice is still being served, and the new popup must
// survive the end of the first.
TEST_F(OptionMenuInFrame, AListenerMayOpenTheNextPopupWhileTheChoiceIsServed)
{
    // A listener that opens the menu again as it hears of the choice.
    struct Reopening final : CControlListener
    {
        void valueChanged(CControl* control) override
        {
            if (reopen)
            {
                // Cleared before reopening, so the second choice does not open yet another popup.
                reopen = false;
                opened = static_cast<COptionMenu*>(control)->popup();
            }
        }
        bool reopen = true;
        bool opened = false;
    } reopening;
    menu->setListener(&reopening);
    fixture.window->setPopupScript([&](CPopupMenuSession& session) { clickEntry(session, 0, 1); });
    ASSERT_TRUE(menu->popup());
    EXPECT_TRUE(fixture.window->runOpenPopup());
    ASSERT_TRUE(reopening.opened);
    EXPECT_EQ(parameter.getValue(), 1.0f);
    // The popup opened from the listener stays open with its entries and serves its own choice.
    EXPECT_TRUE(menu->isPopupOpen());
    ASSERT_NE(fixture.window->openPopupSession(), nullptr);
    fixture.window->setPopupScript([&](CPopupMenuSession& session) { clickEntry(session, 0, 3); });
    EXPECT_TRUE(fixture.window->runOpenPopup());
    EXPECT_FALSE(menu->isPopupOpen());
    EXPECT_EQ(parameter.getValue(), 3.0f);
    // The local listener dies when the test body ends, and the menu stays in the frame past that,
    // so it is detached here.
    menu->setListener(nullptr);
}

// A menu with a parent frame but not in the view tree still owns its popup, and releasing the menu
// drops that popup.
TEST_F(OptionMenuInFrame, AMenuOutsideTheTreeTakesItsOpenPopupAlongWhenItGoes)
{
    // As widgets keep the menus of their popups.
    COptionMenu* loose = makeMenu({"A", "B"});
    loose->setParentFrame(fixture.frame);
    fixture.window->setPopupScript([&](CPopupMenuSession& session) { clickEntry(session, 0, 1); });
    bool done = false;
    ASSERT_TRUE(loose->openPopup([&](COptionMenu*, int32_t) { done = true; }));
    // The last reference goes while the popup is still open.
    loose->forget();
    EXPECT_FALSE(fixture.window->runOpenPopup());
    EXPECT_FALSE(done);
}

// The scripted key sequence ends with entry 1 chosen, and the right button opens the popup as the
// left one does.
TEST_F(OptionMenuInFrame, KeysChooseAndEscapeOrNoChoiceChangesNothing)
{
    fixture.window->setPopupScript(
        [&](CPopupMenuSession& session)
        {
            session.keyDown(14);
            session.keyDown(14);
            session.keyDown(14);
            session.keyDown(12);
            session.keyDown(4);
        });
    fixture.click(50, 50, kMouseRight); // the right button opens it too
    EXPECT_EQ(parameter.getValue(), 1.0f);

    fixture.log.clear();
    fixture.window->setPopupScript([&](CPopupMenuSession& session) { session.keyDown(6); });
    EXPECT_TRUE(menu->popup());
    EXPECT_TRUE(fixture.window->runOpenPopup());
    EXPECT_EQ(parameter.getValue(), 1.0f);
    int32_t index = 0;
    // A dismissed popup clears the last result: null menu and index -1.
    EXPECT_EQ(menu->getLastResult(&index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(fixture.hostEvents().empty());
}

TEST_F(OptionMenuInFrame, OnlyLeftAndRightButtonsOpenThePopup)
{
    fixture.window->setPopupScript([&](CPopupMenuSession&) { ++popups; });
    int buttons = kMouseMiddle;
    CPoint2D where{50, 50};
    // The middle button is not handled and queues no popup.
    EXPECT_EQ(menu->onMouseDown(&where, &buttons), kMouseEventNotHandled);
    EXPECT_FALSE(fixture.window->runOpenPopup());
    buttons = kMouseRight | kMouseShift;
    // A modifier held with the right button still opens the popup.
    EXPECT_EQ(menu->onMouseDown(&where, &buttons), kMouseEventHandledNoCapture);
    EXPECT_TRUE(fixture.window->runOpenPopup());
    EXPECT_EQ(popups, 1);
}

// The submenu has its own parameter and listener; entry 4 of the main panel is "More", after the
// four titled entries.
TEST_F(OptionMenuInFrame, AChoiceInASubmenuServesTheSubmenu)
{
    EventLog subLog;
    LoggingControlListener subListener{&subLog};
    Tarsel::ParameterProperty& subParameter = fixture.newParameter();
    subParameter.setMax(10.0f);
    COptionMenu* sub = makeMenu({"x", "y", "z"});
    sub->setListener(&subListener);
    sub->setParameter(&subParameter);
    menu->addSubmenu(sub, "More");
    sub->forget();
    fixture.window->setPopupScript(
        [&](CPopupMenuSession& session)
        {
            clickEntry(session, 0, 4); // opens the submenu
            ASSERT_EQ(session.panelCount(), 2u);
            clickEntry(session, 1, 1);
        });
    EXPECT_TRUE(menu->popup());
    EXPECT_TRUE(fixture.window->runOpenPopup());
    // Only the submenu's parameter and current entry change.
    EXPECT_EQ(subParameter.getValue(), 1.0f);
    EXPECT_EQ(sub->getCurrentIndex(true), 1);
    EXPECT_EQ(parameter.getValue(), 0.0f); // the clicked menu's own parameter stays
    int32_t index = -1;
    EXPECT_EQ(menu->getLastResult(&index), sub);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(subLog.events, std::vector<std::string>{"listener:valueChanged COptionMenu"});
    // The clicked menu frames the gesture.
    EXPECT_EQ(fixture.hostEvents(), (std::vector<std::string>{"host:begin 5", "host:end 5"}));
}

// Once the menu has left its frame, popup fails, yet the result from the last popup is kept.
TEST_F(OptionMenuInFrame, PopupNeedsAFrameAndKeepsTheLastResultWithout)
{
    fixture.window->setPopupScript([&](CPopupMenuSession& session) { clickEntry(session, 0, 3); });
    EXPECT_TRUE(menu->popup());
    EXPECT_TRUE(fixture.window->runOpenPopup());
    menu->remember();
    fixture.frame->removeView(menu, true);
    EXPECT_FALSE(menu->popup());
    int32_t index = -1;
    EXPECT_EQ(menu->getLastResult(&index), menu);
    EXPECT_EQ(index, 3);
    menu->forget();
    menu = nullptr;
}

// Four titled entries plus eleven make fifteen, so five per column gives three columns that start
// at entries 0, 5 and 10.
TEST_F(OptionMenuInFrame, StyleOpensOverTheControlAndColumnsBreakTheList)
{
    menu->setStyle(kStylePopupOverControl);
    for (int i = 0; i < 11; ++i)
        menu->addEntry("entry");
    menu->setItemsPerColumn(5);
    CRectangle panel;
    CRectangle first, sixth, eleventh;
    fixture.window->setPopupScript(
        [&](CPopupMenuSession& session)
        {
            panel = session.panelRect(0);
            first = session.entryRect(0, 0);
            sixth = session.entryRect(0, 5);
            eleventh = session.entryRect(0, 10);
        });
    EXPECT_TRUE(menu->popup());
    EXPECT_TRUE(fixture.window->runOpenPopup());
    // The menu's own top, 40, rather than its bottom.
    EXPECT_EQ(panel.top, 40.0); // over the control
    EXPECT_EQ(sixth.top, first.top);
    EXPECT_GT(sixth.left, first.left);
    EXPECT_EQ(eleventh.top, first.top);
    EXPECT_GT(eleventh.left, sixth.left);
}

// A write from the host side moves the menu to the matching entry and marks the whole frame dirty,
// not only the menu.
TEST_F(OptionMenuInFrame, TheHostSettingTheParameterMovesTheMenuAndRedrawsTheFrame)
{
    fixture.redraw();
    parameter.setValue(3.0f);
    EXPECT_EQ(menu->getCurrentIndex(true), 3);
    EXPECT_TRUE(fixture.frame->isDirty()); // the whole frame redraws
    EXPECT_STREQ(menu->getCurrentItem()->getTitle(), "Top");
}

// A copy shares the entry list and the items-per-column count, but starts with no current index
// and numbering style 0.
TEST(OptionMenuTest, CopiesShareTheEntriesButNotTheCurrentIndex)
{
    COptionMenu* menu = makeMenu({"A", "B"});
    menu->setItemsPerColumn(7);
    menu->setNumberingStyle(3);
    // 9 is refused and 3 stays.
    menu->setNumberingStyle(9); // ignored
    EXPECT_EQ(menu->getNumberingStyle(), 3);
    menu->setValue(1.0f);
    auto* copy = static_cast<COptionMenu*>(menu->newCopy());
    EXPECT_EQ(copy->getItemList(), menu->getItemList());
    EXPECT_EQ(copy->getCurrentIndex(true), -1);
    EXPECT_EQ(copy->getItemsPerColumn(), 7);
    EXPECT_EQ(copy->getNumberingStyle(), 0);
    // The shared list stays alive through the copy after the original is released.
    menu->forget(); // the copy keeps the entries alive
    EXPECT_STREQ(copy->getItem(1)->getTitle(), "B");
    copy->forget();
}

// The container sits at (100, 150), so the nested menu covers (120, 190, 220, 210) in the window.
// The click at (150, 200) hits it, and the popup opens below it at left 120, top 210.
TEST_F(OptionMenuInFrame, AMenuInsideAContainerOpensBelowItsPlaceInTheWindow)
{
    const CRectangle panelArea{100, 150, 300, 250};
    auto* panel = new CViewContainer(&panelArea, fixture.frame, nullptr);
    COptionMenu* nested = makeMenu({"a", "b"});
    panel->addView(nested); // at (20, 40, 120, 60) inside the panel
    fixture.frame->addView(panel);
    CRectangle opened;
    fixture.window->setPopupScript([&](CPopupMenuSession& session) { opened = session.panelRect(0); });
    fixture.click(150, 200);
    EXPECT_EQ(opened.left, 120.0);
    EXPECT_EQ(opened.top, 210.0);
}

// Builds entries from a title table: "-" becomes a separator and a null title stays null. The menu
// listens to the parameter it is given.
TEST(OptionMenuTest, ATableOfTitlesMakesEntriesAndBindsTheParameter)
{
    Tarsel::ParameterProperty parameter;
    parameter.setMax(3.0f);
    parameter.setValue(3.0f);
    const char* table[] = {"One", "-", nullptr, "Four"};
    {
        COptionMenu menu(&kMenuArea, &parameter, table, 4);
        EXPECT_EQ(titles(&menu), "One  (null) Four ");
        EXPECT_TRUE(menu.getItem(1)->isSeparator());
        // Value 3 selects the fourth entry when the menu is built.
        EXPECT_EQ(menu.getCurrentIndex(true), 3);
        parameter.setValue(0.0f);
        EXPECT_EQ(menu.getCurrentIndex(true), 0);
    }
    parameter.setValue(2.0f); // the menu has stopped listening
    // Leaving the block destroys the menu on the stack, which detaches it from the parameter.
    EXPECT_EQ(parameter.getListenerCount(), 0);
}
