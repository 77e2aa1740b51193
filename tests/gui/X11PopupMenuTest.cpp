// The popup menu on a private X server: it opens and returns at once, lives on through the
// connection's events as the host's thread dispatches them, and reports its end once.

#include <gtest/gtest.h>

#include "common/XvfbDisplay.h"
#include "gui/Color.h"
#include "gui/X11PopupMenu.h"
#include "platform/window/X11Connection.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <functional>
#include <string>
#include <vector>

using namespace Vesk;

namespace
{

const int kMenu = 1;
const int kSub = 2;

CColorRGBA screenPixel(XvfbDisplay& x, int rootX, int rootY)
{
    XImage* shot = XGetImage(x.display(), x.root(), rootX, rootY, 1, 1, AllPlanes, ZPixmap);
    const unsigned long p = XGetPixel(shot, 0, 0);
    XDestroyImage(shot);
    return CColorRGBA{uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255};
}

class X11PopupMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const std::string missing = x.inputMissing(); !missing.empty())
            GTEST_SKIP() << missing;
        // An editor's window holds the module's connection while menus open.
        connection = Os::X11Connection::acquire();
        ASSERT_NE(connection, nullptr);
        sub.owner = &kSub;
        sub.entries = {{"Sub A"}, {"Sub B"}};
        menu.owner = &kMenu;
        menu.entries = {{"First"}, {"More", 0, &sub}, {"Third"}};
        popup = new CX11PopupMenu();
    }
    void TearDown() override
    {
        if (popup)
            popup->forget();
        if (connection)
            connection->release();
    }
    // The host's thread dispatching the connection's events until the condition holds.
    bool dispatchUntil(const std::function<bool()>& done)
    {
        return x.pumpUntil([&] { connection->dispatchPending(); }, done);
    }
    // The screen's top-level windows once the server has done the module's requests too: the
    // menu's windows come and go on the module's connection, not on the test's.
    std::size_t topLevelCount()
    {
        XSync(connection->display(), False);
        return x.childrenOf(x.root()).size();
    }
    bool open()
    {
        const CPoint2D at{100, 50};
        return popup->open(&menu, &at, [this](const PopupResult& result) { ends.push_back(result); });
    }

    XvfbDisplay x;
    Os::X11Connection* connection = nullptr;
    PopupMenuList sub;
    PopupMenuList menu;
    CX11PopupMenu* popup = nullptr;
    std::vector<PopupResult> ends;
};

constexpr CColorRGBA kHighlight{0, 120, 215, 255};

} // namespace

TEST_F(X11PopupMenuTest, OpenReturnsAtOnceAndKeysChooseInASubmenuAsTheirEventsArrive)
{
    const std::size_t before = topLevelCount();
    ASSERT_TRUE(open());
    EXPECT_TRUE(popup->isOpen());
    EXPECT_TRUE(ends.empty());
    EXPECT_EQ(popup->panelWindows().size(), 1u);
    EXPECT_EQ(topLevelCount(), before + 1);

    x.tap(XK_Down);
    x.tap(XK_Down);
    // The second entry, drawn on the screen.
    EXPECT_TRUE(dispatchUntil([&] { return screenPixel(x, 100 + 60, 50 + 2 + 20 + 3) == kHighlight; }));
    x.tap(XK_Right);
    EXPECT_TRUE(dispatchUntil([&] { return popup->panelWindows().size() == 2u; }));
    x.tap(XK_Down);
    x.tap(XK_Return);
    EXPECT_TRUE(dispatchUntil([&] { return !ends.empty(); }));
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].menu, &kSub);
    EXPECT_EQ(ends[0].index, 1);
    EXPECT_FALSE(popup->isOpen());
    EXPECT_EQ(topLevelCount(), before);
}

TEST_F(X11PopupMenuTest, AClickChoosesAndAClickOutsideDismisses)
{
    struct Case
    {
        const char* what;
        int x, y;
        const void* menu;
        int32_t index;
    };
    // The third entry: rows of 20 pixels below a border of 2.
    for (const Case c : {Case{"the third entry", 130, 50 + 2 + 40 + 10, &kMenu, 2},
                         Case{"outside", 600, 500, nullptr, 0}})
    {
        SCOPED_TRACE(c.what);
        ends.clear();
        ASSERT_TRUE(open());
        x.movePointer(c.x, c.y);
        x.button(1, true);
        x.button(1, false);
        EXPECT_TRUE(dispatchUntil([&] { return !ends.empty(); }));
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0].menu, c.menu);
        EXPECT_EQ(ends[0].index, c.index);
    }
}

TEST_F(X11PopupMenuTest, CloseTakesTheWindowsAndTheGrabAwayWithoutReporting)
{
    const std::size_t before = topLevelCount();
    ASSERT_TRUE(open());
    popup->close();
    EXPECT_FALSE(popup->isOpen());
    EXPECT_EQ(topLevelCount(), before);
    // The pointer is free again: another program can take it.
    EXPECT_EQ(XGrabPointer(x.display(), x.root(), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                           None, CurrentTime),
              GrabSuccess);
    XUngrabPointer(x.display(), CurrentTime);
    x.tap(XK_Return);
    connection->dispatchPending();
    EXPECT_TRUE(ends.empty());

    // Letting go of an open menu closes it too.
    ASSERT_TRUE(open());
    popup->forget();
    popup = nullptr;
    EXPECT_EQ(topLevelCount(), before);
    EXPECT_TRUE(ends.empty());
}

TEST_F(X11PopupMenuTest, AMenuDoesNotOpenWhileAnotherProgramHoldsThePointer)
{
    const std::size_t before = topLevelCount();
    ASSERT_EQ(XGrabPointer(x.display(), x.root(), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                           None, CurrentTime),
              GrabSuccess);
    XSync(x.display(), False);
    EXPECT_FALSE(open());
    EXPECT_EQ(topLevelCount(), before);
    XUngrabPointer(x.display(), CurrentTime);
    XSync(x.display(), False);
    EXPECT_TRUE(ends.empty());
}
