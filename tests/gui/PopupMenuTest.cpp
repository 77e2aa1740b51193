/*
 * Drives CPopupMenuSession only through its mouse and key calls, and checks layout, submenu
 * opening, choosing and dismissal through its query methods. A session is built from a
 * PopupMenuList, a starting point and a screen size. Panel 0 is the top list, and each opened
 * submenu adds another panel. Entry rectangles are relative to their panel, so centreOf adds the
 * panel origin before the pointer is moved. A finished session reports the owner of the chosen
 * list and the entry index, or a null owner after a dismissal.
 */
#include "gui/PopupMenu.h"
#include "gui/Color.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vesk;

namespace
{

// The owner pointer is what result().menu reports, so tests tell the top menu from a submenu by
// address alone.
PopupMenuList listOf(const void* owner, std::initializer_list<PopupMenuEntry> entries)
{
    PopupMenuList list;
    list.owner = owner;
    list.entries = entries;
    return list;
}

// The centre of an entry on the screen.
CPoint2D centreOf(const CPopupMenuSession& s, std::size_t panel, std::size_t index)
{
    const CRectangle p = s.panelRect(panel);
    const CRectangle e = s.entryRect(panel, index);
    return CPoint2D{p.left + (e.left + e.right) / 2, p.top + (e.top + e.bottom) / 2};
}

void moveTo(CPopupMenuSession& s, CPoint2D p)
{
    s.mouseMoved(p.x, p.y);
}

// Only the addresses of these two constants matter; they serve as distinct owner tokens.
const int kMenu = 1;
const int kSub = 2;

struct MenuWithSubmenu
{
    // Three entries, the second opening a submenu of two.
    MenuWithSubmenu()
    {
        sub = listOf(&kSub, {{"Sub A"}, {"Sub B"}});
        // The second field of an entry is its flags (0 here) and the third points at the list it
        // opens; sub is declared before menu, so it exists when menu takes its address.
        menu = listOf(&kMenu, {{"First"}, {"More", 0, &sub}, {"Third"}});
    }
    PopupMenuList sub;
    PopupMenuList menu;
};

} // namespace

TEST(PopupMenuTest, NumberingStylesPutTheEntryNumberBeforeTheTitle)
{
    PopupMenuList list = listOf(nullptr, {{"a"}, {"b"}, {"c"}, {"d"}, {"Fifth"}});
    // Entry index 4 is the fifth entry, so its number is 5. Style 2 writes it bare, style 3 pads
    // it to two digits and style 4 to three; styles 0, 1 and 5 show the title alone.
    const std::pair<int, const char*> cases[] = {{0, "Fifth"},    {1, "Fifth"},     {2, "5 Fifth"},
                                                 {3, "05 Fifth"}, {4, "005 Fifth"}, {5, "Fifth"}};
    for (const auto& [style, text] : cases)
    {
        list.numberingStyle = style;
        EXPECT_EQ(popupEntryText(list, 4), text) << style;
    }
}

TEST(PopupMenuTest, ColumnsBreakEveryGivenNumberOfEntriesBelow255Entries)
{
    PopupMenuList list;
    list.entries.resize(20, PopupMenuEntry{"entry"});
    list.entriesPerColumn = 8;
    std::vector<std::size_t> breaks;
    for (std::size_t i = 0; i < 20; ++i)
        if (popupColumnBreakBefore(list, i))
            breaks.push_back(i);
    // With 8 entries per column, breaks fall before indices 8 and 16 but not before 0.
    EXPECT_EQ(breaks, (std::vector<std::size_t>{8, 16}));

    // The screen is large enough that no panel has to be moved, so the column positions stay as
    // laid out.
    CPopupMenuSession session(&list, 10, 10, 2000, 2000);
    // Entry 8 starts a new column: it has the same top as entry 0 and lies further right.
    EXPECT_DOUBLE_EQ(session.entryRect(0, 8).top, session.entryRect(0, 0).top);
    EXPECT_GT(session.entryRect(0, 8).left, session.entryRect(0, 7).left);
    EXPECT_GT(session.entryRect(0, 16).left, session.entryRect(0, 8).left);

    // Zero entries per column means no breaks at all.
    list.entriesPerColumn = 0;
    EXPECT_FALSE(popupColumnBreakBefore(list, 8));
    list.entriesPerColumn = 8;
    // Once the list holds 255 entries, entriesPerColumn no longer produces breaks.
    list.entries.resize(255, PopupMenuEntry{"entry"});
    EXPECT_FALSE(popupColumnBreakBefore(list, 8));
}

TEST(PopupMenuTest, ChoosingTheSubmenusSecondEntryAnswersTheSubmenuAndIndexOne)
{
    MenuWithSubmenu m;
    CPopupMenuSession session(&m.menu, 100, 50, 800, 600);
    // When the panel fits on the screen, its top-left corner is exactly the requested point.
    EXPECT_DOUBLE_EQ(session.panelRect(0).left, 100);
    EXPECT_DOUBLE_EQ(session.panelRect(0).top, 50);
    moveTo(session, centreOf(session, 0, 1));
    ASSERT_EQ(session.panelCount(), 2u); // hovering opens the submenu
    // The submenu opens to the right and may overlap the parent's right edge by at most 4 units.
    EXPECT_GE(session.panelRect(1).left, session.panelRect(0).right - 4);
    moveTo(session, centreOf(session, 1, 1));
    EXPECT_EQ(session.highlighted(1), 1);
    const CPoint2D p = centreOf(session, 1, 1);
    // A press and release on the highlighted submenu entry finishes the session.
    session.mouseDown(p.x, p.y);
    session.mouseUp(p.x, p.y);
    ASSERT_TRUE(session.isDone());
    // The result names the submenu's owner and the index inside the submenu, not the index of
    // "More" in the top menu.
    EXPECT_EQ(session.result().menu, &kSub);
    EXPECT_EQ(session.result().index, 1);
}

TEST(PopupMenuTest, TheOpeningClicksReleaseChoosesNothingUntilThePointerMoves)
{
    MenuWithSubmenu m;
    CPopupMenuSession session(&m.menu, 100, 50, 800, 600);
    const CPoint2D first = centreOf(session, 0, 0);
    // A release before any pointer movement chooses nothing.
    session.mouseUp(first.x, first.y);
    EXPECT_FALSE(session.isDone());
    moveTo(session, first);
    // After a reported movement, a release on entry 0 chooses it.
    session.mouseUp(first.x, first.y); // press, drag and release
    ASSERT_TRUE(session.isDone());
    EXPECT_EQ(session.result().menu, &kMenu);
    EXPECT_EQ(session.result().index, 0);
}

TEST(PopupMenuTest, APressOutsideDismisses)
{
    MenuWithSubmenu m;
    CPopupMenuSession session(&m.menu, 100, 50, 800, 600);
    // (5, 5) lies above and to the left of the panel at (100, 50); pressing there ends the session
    // with a null owner and index 0.
    session.mouseDown(5, 5);
    ASSERT_TRUE(session.isDone());
    EXPECT_EQ(session.result().menu, nullptr);
    EXPECT_EQ(session.result().index, 0);
}

TEST(PopupMenuTest, KeysSkipWhatCannotBeChosenAndWalkSubmenus)
{
    PopupMenuList sub = listOf(&kSub, {{"Sub A"}, {"Sub B"}});
    // The title, the disabled entry and the separator cannot be highlighted, which leaves only
    // indices 2 and 4 for the keys.
    PopupMenuList menu = listOf(&kMenu, {{"Heading", kPopupEntryTitle},
                                         {"Off", kPopupEntryDisabled},
                                         {"One"},
                                         {"", kPopupEntrySeparator},
                                         {"More", 0, &sub}});
    CPopupMenuSession session(&menu, 0, 0, 800, 600);
    // Key 14 moves to the next entry that can be chosen; with nothing highlighted yet, that is
    // index 2.
    session.keyDown(14);
    EXPECT_EQ(session.highlighted(0), 2);
    session.keyDown(14);
    EXPECT_EQ(session.highlighted(0), 4);
    session.keyDown(14); // wraps past the heading and the greyed entry
    EXPECT_EQ(session.highlighted(0), 2);
    // Key 12 steps the other way and wraps from 2 back to 4.
    session.keyDown(12);
    EXPECT_EQ(session.highlighted(0), 4);
    session.keyDown(13); // right opens the submenu at its first entry
    ASSERT_EQ(session.panelCount(), 2u);
    EXPECT_EQ(session.highlighted(1), 0);
    session.keyDown(11); // left closes it
    EXPECT_EQ(session.panelCount(), 1u);
    session.keyDown(4); // return opens it too
    EXPECT_EQ(session.panelCount(), 2u);
    session.keyDown(6); // escape closes one level
    EXPECT_EQ(session.panelCount(), 1u);
    EXPECT_FALSE(session.isDone());
    // Pointing at what cannot be chosen highlights nothing; a release there chooses nothing.
    moveTo(session, centreOf(session, 0, 1));
    // -1 means that nothing in the panel is highlighted.
    EXPECT_EQ(session.highlighted(0), -1);
    const CPoint2D off = centreOf(session, 0, 1);
    session.mouseUp(off.x, off.y);
    EXPECT_FALSE(session.isDone());
    // From no highlight, key 14 returns to index 2, and key 4 chooses it.
    session.keyDown(14);
    session.keyDown(4);
    ASSERT_TRUE(session.isDone());
    EXPECT_EQ(session.result().menu, &kMenu);
    EXPECT_EQ(session.result().index, 2);

    CPopupMenuSession escaped(&menu, 0, 0, 800, 600);
    // Escape with only the top panel open ends the session as a dismissal.
    escaped.keyDown(6);
    EXPECT_TRUE(escaped.isDone());
    EXPECT_EQ(escaped.result().menu, nullptr);
}

TEST(PopupMenuTest, PanelsStayOnTheScreen)
{
    MenuWithSubmenu m;
    // Starting 10 units from the right and bottom edges forces the panel to be moved back inside
    // the 800 by 600 screen.
    CPopupMenuSession session(&m.menu, 790, 590, 800, 600);
    const CRectangle r = session.panelRect(0);
    EXPECT_LE(r.right, 800);
    EXPECT_LE(r.bottom, 600);
    EXPECT_GE(r.left, 0);
    moveTo(session, centreOf(session, 0, 1));
    ASSERT_EQ(session.panelCount(), 2u);
    EXPECT_LE(session.panelRect(1).right, 800); // opens to the left of its parent
    EXPECT_LT(session.panelRect(1).left, r.left);

    // An empty list finishes its session at once, with nothing chosen.
    PopupMenuList empty;
    CPopupMenuSession nothing(&empty, 0, 0, 800, 600);
    EXPECT_TRUE(nothing.isDone());
    EXPECT_EQ(nothing.result().menu, nullptr);
}

TEST(PopupMenuTest, PanelsDrawTheHighlightedEntry)
{
    MenuWithSubmenu m;
    // Style 1 and a checked third entry give the rendered panel a highlight and a check mark to
    // look for.
    m.menu.style = 1;
    m.menu.entries[2].flags = kPopupEntryChecked;
    CPopupMenuSession session(&m.menu, 0, 0, 800, 600);
    session.keyDown(14);
    const PixelBufferDesc* pixels = session.renderPanel(0);
    ASSERT_NE(pixels, nullptr);
    const CRectangle first = session.entryRect(0, 0);
    const CRectangle third = session.entryRect(0, 2);
    auto at = [&](double x, double y)
    {
        // Entry rectangles are used directly as pixel coordinates in the panel bitmap; stride is
        // in bytes, and the bytes are stored blue, green, red, alpha, which is why the order is
        // swapped here.
        const uint8_t* p = pixels->pixels + int(y) * pixels->stride + int(x) * 4;
        return CColorRGBA{p[2], p[1], p[0], p[3]};
    };
    // Key 14 highlighted entry 0, so near its right edge the highlight fill shows, while entry 2
    // keeps the plain background.
    EXPECT_EQ(at(first.right - 3, first.top + 2), (CColorRGBA{0, 120, 215, 255}));
    EXPECT_EQ(at(third.right - 3, third.top + 2), (CColorRGBA{242, 242, 242, 255}));
    int dark = 0; // the check mark
    // Counts the pixels with red below 100 in the leftmost 20 units of the checked entry; more
    // than three of them means a mark was drawn.
    for (double y = third.top; y < third.bottom; ++y)
        for (double x = third.left; x < third.left + 20; ++x)
            dark += at(x, y).red < 100;
    EXPECT_GT(dark, 3);
}
