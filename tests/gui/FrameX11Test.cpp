#include <gtest/gtest.h>

#include "TextEditTestSupport.h"
#include "ViewTestSupport.h"
#include "common/XvfbDisplay.h"
#include "framework/IdleList.h"
#include "gui/FrameX11.h"
#include "gui/OSBitmap.h"
#include "gui/OSOptionMenu.h"
#include "gui/OSTextEdit.h"
#include "gui/VeskaneEditor.h"
#include "platform/window/X11Connection.h"
#include "platform/window/X11SharedPixels.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace Vesk;

namespace
{

// An editor whose whole area is one red probe view.
class ProbeEditor : public CVeskaneEditor
{
public:
    explicit ProbeEditor(EventLog* log) : CVeskaneEditor(nullptr), log_(log) { setSize(200, 120); }
    void openHook(CFrame* frame) override
    {
        probe = new ProbeView(rect(0, 0, 200, 120), "probe", log_);
        probe->fill = CColorRGBA{200, 10, 10, 255};
        frame->addView(probe);
    }
    ProbeView* probe = nullptr;

private:
    EventLog* log_;
};

// A grey editor with two small patches far apart.
class PatchesEditor : public CVeskaneEditor
{
public:
    explicit PatchesEditor(EventLog* log) : CVeskaneEditor(nullptr), log_(log) { setSize(200, 120); }
    void openHook(CFrame* frame) override
    {
        auto* background = new ProbeView(rect(0, 0, 200, 120), "background", log_);
        background->fill = CColorRGBA{90, 90, 90, 255};
        frame->addView(background);
        first = new ProbeView(rect(10, 10, 50, 40), "first", log_);
        first->fill = CColorRGBA{200, 10, 10, 255};
        frame->addView(first);
        second = new ProbeView(rect(150, 80, 190, 110), "second", log_);
        second->fill = CColorRGBA{10, 10, 200, 255};
        frame->addView(second);
    }
    ProbeView* first = nullptr;
    ProbeView* second = nullptr;

private:
    EventLog* log_;
};

bool logged(const EventLog& log, const std::string& entry)
{
    return std::find(log.events.begin(), log.events.end(), entry) != log.events.end();
}

unsigned long screenPixel(XvfbDisplay& x, Window window, int wx, int wy)
{
    XImage* shot = XGetImage(x.display(), window, wx, wy, 1, 1, AllPlanes, ZPixmap);
    const unsigned long pixel = shot ? XGetPixel(shot, 0, 0) : 0;
    if (shot)
        XDestroyImage(shot);
    return pixel;
}

} // namespace

TEST(FrameX11Test, AnEditorOpenedInAnX11WindowShowsItsViewsAndTakesInput)
{
    XvfbDisplay x;
    if (!x.running())
        GTEST_SKIP() << x.failure();
    if (!x.hasInput())
        GTEST_SKIP() << "no XTEST";
    const Window host = x.createTopLevel(50, 40, 300, 200);
    EventLog log;
    ProbeEditor editor(&log);
    ASSERT_TRUE(editor.open(reinterpret_cast<void*>(host)));
    auto* window = dynamic_cast<CFrameX11*>(editor.getFrame()->getPlatformFrame());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->hasWindow());
    const Window child = Window(window->window()->handle());
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(x.display(), child, &root, &parent, &children, &count);
    if (children)
        XFree(children);
    EXPECT_EQ(parent, host);
    auto pump = [&]
    {
        XSync(window->window()->connection()->display(), False);
        window->window()->connection()->dispatchPending();
    };

    // The views drawn into the back buffer reach the screen.
    editor.idle();
    ASSERT_TRUE(x.pumpUntil(pump, [&] { return screenPixel(x, child, 150, 100) == 0xC80A0Au; }));

    x.movePointer(50 + 20, 40 + 30);
    x.button(1, true);
    x.button(1, false);
    EXPECT_TRUE(x.pumpUntil(pump, [&] { return logged(log, "probe:up 20,30"); }));
    EXPECT_TRUE(logged(log, "probe:down 20,30 2")) << (log.events.empty() ? "" : log.events.front());

    // A text field over the views takes the typed keys; return commits.
    ValueFieldProbe field("1", CRectangle{20, 20, 120, 35});
    field.edit = editor.getFrame()->createTextEdit(&field);
    ASSERT_NE(field.edit, nullptr);
    EXPECT_TRUE(x.pumpUntil(pump, [&] { return screenPixel(x, child, 100, 27) == 0x0AC81Eu; }));
    x.tap(XK_7);
    x.tap(XK_period);
    x.tap(XK_5);
    x.tap(XK_Return);
    EXPECT_TRUE(x.pumpUntil(pump, [&] { return !field.results.empty(); }));
    EXPECT_EQ(field.results, std::vector<std::string>{"commit 7.5"});
    EXPECT_TRUE(x.pumpUntil(pump, [&] { return screenPixel(x, child, 100, 27) == 0xC80A0Au; }));

    IOSOptionMenu* menu = editor.getFrame()->createOptionMenu();
    EXPECT_NE(menu, nullptr);
    if (menu)
        menu->forget();

    editor.close();
    XSync(x.display(), False);
    XQueryTree(x.display(), host, &root, &parent, &children, &count);
    if (children)
        XFree(children);
    EXPECT_EQ(count, 0u); // the window went with the frame
    Tarsel::IdleList::instance().stop();
}

TEST(FrameX11Test, OnlyTheAreasDrawnGoToTheScreenAndAnExposedAreaIsShownWhole)
{
    XvfbDisplay x;
    if (!x.running())
        GTEST_SKIP() << x.failure();
    const Window host = x.createTopLevel(50, 40, 300, 200);
    EventLog log;
    PatchesEditor editor(&log);
    ASSERT_TRUE(editor.open(reinterpret_cast<void*>(host)));
    auto* window = dynamic_cast<CFrameX11*>(editor.getFrame()->getPlatformFrame());
    ASSERT_NE(window, nullptr);
    const Window child = Window(window->window()->handle());
    // A server on this machine reads the back buffer where it lies.
    EXPECT_TRUE(window->window()->connection()->sharedPixels()->readsInPlace(
        editor.getFrame()->getBackBuffer()->getPixels()));
    // What the dispatch sent (an expose's pixels) has reached the screen when it returns.
    auto pump = [&]
    {
        XSync(window->window()->connection()->display(), False);
        window->window()->connection()->dispatchPending();
        XSync(window->window()->connection()->display(), False);
    };
    editor.idle();
    ASSERT_TRUE(x.pumpUntil(pump, [&] { return screenPixel(x, child, 100, 60) == 0x5A5A5Au; }));
    pump(); // the expose that mapping the window brought is served

    // Another client paints the window black; that asks the editor for nothing.
    GC gc = XCreateGC(x.display(), child, 0, nullptr);
    XFillRectangle(x.display(), child, gc, 0, 0, 200, 120);
    XFreeGC(x.display(), gc);
    XSync(x.display(), False);
    // The two patches change: only their areas are drawn and sent to the screen again.
    editor.first->fill = CColorRGBA{10, 200, 10, 255};
    editor.first->setDirty(true);
    editor.second->fill = CColorRGBA{200, 200, 10, 255};
    editor.second->setDirty(true);
    editor.idle();
    // The idle sent its areas itself: they arrive with nothing more asked of our connection.
    EXPECT_TRUE(x.pumpUntil([] {},
                            [&] {
                                return screenPixel(x, child, 30, 25) == 0x0AC80Au &&
                                       screenPixel(x, child, 170, 95) == 0xC8C80Au;
                            }));
    for (const auto& [wx, wy] : {std::pair{100, 60}, {5, 5}, {195, 115}, {100, 25}})
        EXPECT_EQ(screenPixel(x, child, wx, wy), 0u) << wx << "," << wy << " was sent again";

    // The server asks for the whole window: all of it is shown, patches and background.
    XClearArea(x.display(), child, 0, 0, 0, 0, True);
    XSync(x.display(), False);
    EXPECT_TRUE(x.pumpUntil(pump,
                            [&]
                            {
                                return screenPixel(x, child, 100, 60) == 0x5A5A5Au &&
                                       screenPixel(x, child, 5, 5) == 0x5A5A5Au &&
                                       screenPixel(x, child, 195, 115) == 0x5A5A5Au;
                            }));
    EXPECT_EQ(screenPixel(x, child, 30, 25), 0x0AC80Au);

    editor.close();
    Tarsel::IdleList::instance().stop();
}

TEST(FrameX11Test, WithoutAServerOrAWindowTheFrameIsHeadless)
{
    // A parent that names no window of a reachable server: the headless backend stands in.
    EventLog log;
    ProbeEditor editor(&log);
    int notAWindow = 0;
    ASSERT_TRUE(editor.open(&notAWindow));
    EXPECT_EQ(dynamic_cast<CFrameX11*>(editor.getFrame()->getPlatformFrame()), nullptr);
    EXPECT_NE(editor.getFrame()->getPlatformFrame(), nullptr);
    editor.close();
    Tarsel::IdleList::instance().stop();
}

TEST(OptionMenuPositionTest, BelowTheViewOrOverItWithStyleBit0x200)
{
    const CRectangle view{30.5, 40.2, 130, 60.9};
    const CPoint2D below = optionMenuPosition(view, 0, 100, 200);
    EXPECT_EQ(below.x, 130);
    EXPECT_EQ(below.y, 260); // 20 (the height, truncated) + 40.2 + 200
    const CPoint2D over = optionMenuPosition(view, 0x200, 100, 200);
    EXPECT_EQ(over.x, 130);
    EXPECT_EQ(over.y, 240);
}
