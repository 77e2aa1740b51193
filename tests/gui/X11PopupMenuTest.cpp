#include <gtest/gtest.h>

#include "common/XvfbDisplay.h"
#include "gui/Color.h"
#include "gui/X11PopupMenu.h"
#include "platform/os/UiTimers.h"
#include "platform/window/X11Connection.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <functional>
#include <vector>

using namespace Vesk;

namespace
{

const int kMenu = 1;
const int kSub = 2;

// Steps run one per timer tick while the menu's loop runs, as a user's actions arrive.
struct Script
{
    static void tick(void* context, Os::UiTimerId id)
    {
        auto* script = static_cast<Script*>(context);
        if (script->next < script->steps.size())
            script->steps[script->next++]();
        else
            Os::killUiTimer(id);
    }
    std::vector<std::function<void()>> steps;
    std::size_t next = 0;
};

struct PopupFixture
{
    PopupFixture()
    {
        sub.owner = &kSub;
        sub.entries = {{"Sub A"}, {"Sub B"}};
        menu.owner = &kMenu;
        menu.entries = {{"First"}, {"More", 0, &sub}, {"Third"}};
    }
    PopupMenuList sub;
    PopupMenuList menu;
};

CColorRGBA screenPixel(XvfbDisplay& x, int rootX, int rootY)
{
    XImage* shot = XGetImage(x.display(), x.root(), rootX, rootY, 1, 1, AllPlanes, ZPixmap);
    const unsigned long p = XGetPixel(shot, 0, 0);
    XDestroyImage(shot);
    return CColorRGBA{uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255};
}

} // namespace

#define START_XVFB_WITH_INPUT(x)                                                                             \
    XvfbDisplay x;                                                                                           \
    if (!x.running())                                                                                        \
        GTEST_SKIP() << x.failure();                                                                         \
    if (!x.hasInput())                                                                                       \
        GTEST_SKIP() << "no XTEST";

TEST(X11PopupMenuTest, KeysChooseInASubmenuWhileTheMenuIsOnTheScreen)
{
    START_XVFB_WITH_INPUT(x);
    Os::X11Connection* connection = Os::X11Connection::acquire();
    ASSERT_NE(connection, nullptr);
    PopupFixture f;
    CColorRGBA highlighted{};
    Script script;
    script.steps = {[&] { x.tap(XK_Down); },
                    [&] { x.tap(XK_Down); },
                    [] {},
                    [&] { highlighted = screenPixel(x, 100 + 60, 50 + 2 + 20 + 3); },
                    [&] { x.tap(XK_Right); },
                    [&] { x.tap(XK_Down); },
                    [&] { x.tap(XK_Return); }};
    const Os::UiTimerId timer = Os::startUiTimer(20, &Script::tick, &script);
    const PopupResult result = runX11PopupMenu(connection, &f.menu, 100, 50);
    Os::killUiTimer(timer);
    EXPECT_EQ(highlighted, (CColorRGBA{0, 120, 215, 255})); // the second entry, drawn on the screen
    EXPECT_EQ(result.menu, &kSub);
    EXPECT_EQ(result.index, 1);
    connection->release();
}

TEST(X11PopupMenuTest, AClickChoosesAndAClickOutsideDismisses)
{
    START_XVFB_WITH_INPUT(x);
    Os::X11Connection* connection = Os::X11Connection::acquire();
    ASSERT_NE(connection, nullptr);
    PopupFixture f;
    {
        Script script;
        // The third entry: rows of 20 pixels below a border of 2.
        script.steps = {[&] { x.movePointer(130, 50 + 2 + 40 + 10); }, [&] { x.button(1, true); },
                        [&] { x.button(1, false); }};
        const Os::UiTimerId timer = Os::startUiTimer(20, &Script::tick, &script);
        const PopupResult result = runX11PopupMenu(connection, &f.menu, 100, 50);
        Os::killUiTimer(timer);
        EXPECT_EQ(result.menu, &kMenu);
        EXPECT_EQ(result.index, 2);
    }
    {
        Script script;
        script.steps = {[&] { x.movePointer(600, 500); }, [&] { x.button(1, true); },
                        [&] { x.button(1, false); }};
        const Os::UiTimerId timer = Os::startUiTimer(20, &Script::tick, &script);
        const PopupResult result = runX11PopupMenu(connection, &f.menu, 100, 50);
        Os::killUiTimer(timer);
        EXPECT_EQ(result.menu, nullptr);
        EXPECT_EQ(result.index, 0);
    }
    connection->release();
}
