/*
 * Drives the X11 embedded window end to end against an Xvfb server: each test makes a 300 x 200
 * host top-level through XvfbDisplay and puts a 120 x 80 X11Window inside it, then feeds it input
 * or drag messages from the test's own second connection. Recorder is the window's listener: it
 * logs every callback as one text line and repaints from its own BGRA buffer, so tests compare
 * logs and screen contents with expected strings and pixels. Embedded::pump dispatches the window
 * connection's queue, and pumpUntil repeats that until a condition holds, because the server
 * serves the two connections independently. DragSource plays the dragging program of XDND,
 * answering selection requests and logging the target's replies.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include "common/XvfbDisplay.h"
#include "platform/window/X11SharedPixels.h"
#include "platform/window/X11Window.h"
#include "platform/window/XdndTarget.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <functional>
#include <string>
#include <vector>

using namespace Os;

namespace
{

// Records what reaches the window's listener, and shows a test pattern when asked to paint.
struct Recorder : IX11WindowListener, IXdndListener
{
    // pixels holds w * h * 4 bytes; the std::size_t cast makes the product in size_t rather than
    // int.
    Recorder(int w, int h) : width(w), height(h), pixels(std::size_t(w) * h * 4)
    {
        // The pattern's red is x, green is y and blue is x + y, each cut to 8 bits, so (3, 2) gets
        // red 3, green 2, blue 5; an area drawn at the wrong place or shifted fails the pixel
        // comparison.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                setPixel(x, y, std::uint8_t(x), std::uint8_t(y), std::uint8_t(x + y));
    }
    void setPixel(int x, int y, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
    {
        // Rows are stored without padding, so (x, y) starts at byte (y * width + x) * 4; (3, 2) in
        // a 120-wide buffer is byte 972. The bytes go blue, green, red, then an opaque alpha of
        // 255.
        std::uint8_t* p = &pixels[(std::size_t(y) * width + std::size_t(x)) * 4];
        p[0] = blue;
        p[1] = green;
        p[2] = red;
        p[3] = 255;
    }
    // Always hands over the whole buffer with a stride of width * 4 and lets showPixels take only
    // the asked area. window must already be set, which Embedded does right after construction.
    void paint(int x, int y, int w, int h) override
    {
        ++paints;
        window->showPixels(pixels.data(), width, height, width * 4, x, y, w, h);
    }
    // The answer is the test's to choose: with the default 1 a press holds the pointer and moves
    // outside the window keep arriving, while the captured-drag test sets 2 for a press that
    // captures nothing.
    int mouseDown(double x, double y, std::int32_t buttons) override
    {
        add("down", x, y, buttons);
        return downAnswer;
    }
    void mouseUp(double x, double y, std::int32_t buttons) override { add("up", x, y, buttons); }
    void mouseMoved(double x, double y, std::int32_t buttons) override { add("move", x, y, buttons); }
    void mouseExited(double x, double y, std::int32_t buttons) override { add("exit", x, y, buttons); }
    // Position and distance are truncated to int, so one wheel step logs as 1 or -1.
    void wheel(double x, double y, float distance, std::int32_t modifiers) override
    {
        log.push_back("wheel " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " +
                      std::to_string(int(distance)) + " " + std::to_string(modifiers));
    }
    // Logs before running the hook and keeps the answer in a local, because the hook may destroy
    // the window; the returned value decides whether the window passes the key on to the host.
    bool keyDown(const X11Key& key) override
    {
        const bool used = addKey("keydown", key);
        if (onKeyDown)
            onKeyDown();
        return used;
    }
    bool keyUp(const X11Key& key) override { return addKey("keyup", key); }
    void focusLost() override { log.push_back("focuslost"); }

    void dragEntered(const DragPayload* p, int x, int y) override { addDrag("enter", p, x, y); }
    void dragMoved(const DragPayload* p, int x, int y) override { addDrag("move", p, x, y); }
    void dragLeft(const DragPayload* p, int x, int y) override { addDrag("leave", p, x, y); }
    void dropped(const DragPayload* p, int x, int y) override { addDrag("drop", p, x, y); }

    // Lines read "what x y buttons" with coordinates truncated toward zero, e.g. a press at window
    // point (10, 10) with buttons 2 logs "down 10 10 2".
    void add(const char* what, double x, double y, std::int32_t buttons)
    {
        log.push_back(std::string(what) + " " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " +
                      std::to_string(buttons));
    }
    // Logs the key code, the modifiers and the character as a number, so 'a' gives "keydown 0 0
    // 97"; a key with code 0 is answered as unused, and only such keys reach the host in the key
    // test.
    bool addKey(const char* what, const X11Key& key)
    {
        log.push_back(std::string(what) + " " + std::to_string(key.vstKey) + " " +
                      std::to_string(key.modifiers) + " " + std::to_string(std::uint32_t(key.character)));
        return key.vstKey != 0; // letters are passed on
    }
    // Each file is bracketed and any text braced, e.g. "drag enter 10 10 kind 0 [/tmp/two.wav]". p
    // is dereferenced unchecked, so every drag callback needs a payload.
    void addDrag(const char* what, const DragPayload* p, int x, int y)
    {
        std::string entry = std::string("drag ") + what + " " + std::to_string(x) + " " + std::to_string(y) +
                            " kind " + std::to_string(int(p->kind));
        for (const std::string& f : p->files)
            entry += " [" + f + "]";
        if (!p->text.empty())
            entry += " {" + p->text + "}";
        drags.push_back(entry);
    }
    // Exact match of a whole line, searched linearly; pumpFor runs it after every pump.
    bool logged(const std::string& entry) const
    {
        for (const std::string& e : log)
            if (e == entry)
                return true;
        return false;
    }

    // Not owned; set by Embedded once the window exists and read by paint.
    X11Window* window = nullptr;
    int width;
    int height;
    std::vector<std::uint8_t> pixels;
    // Tests note this count before an invalidate and wait for it to grow.
    int paints = 0;
    int downAnswer = 1;
    // Optional hook run inside keyDown after logging; the destroy test resets the window from it.
    std::function<void()> onKeyDown;
    std::vector<std::string> log;
    // Kept apart from log so drag tests can index entries by their order.
    std::vector<std::string> drags;
};

// The host's editor window at (50, 40) on the screen with our 120 x 80 window inside.
struct Embedded
{
    // Members are built in declaration order, host then recorder then window, so the listener
    // exists before the window that calls it and is destroyed after it. hostEvents goes to
    // createTopLevel; the key test passes key masks so keys sent to the host reach the test's
    // queue.
    explicit Embedded(XvfbDisplay& x, long hostEvents = 0) : recorder(120, 80)
    {
        // A window point is the screen point less (50, 40): screen (60, 50) is window (10, 10),
        // the offset every input test relies on.
        host = x.createTopLevel(50, 40, 300, 200, hostEvents);
        window = std::make_unique<X11Window>(host, 120, 80, &recorder);
        recorder.window = window.get();
        // The window is mapped before the test's own connection sends it input: the server
        // handles the two connections apart.
        if (window->isOpen())
            XSync(window->connection()->display(), False);
    }
    // Hands out only what the window's connection already holds and does not wait, so callers
    // repeat it through pumpUntil.
    void pump() { window->connection()->dispatchPending(); }
    // Pumps until the entry is logged; on failure, lists what was.
    bool pumpFor(XvfbDisplay& x, const std::string& entry)
    {
        const bool found = x.pumpUntil([&] { pump(); }, [&] { return recorder.logged(entry); });
        // A failed wait reports each logged line as its own failure, so the output shows what
        // arrived instead.
        if (!found)
            for (const std::string& seen : recorder.log)
                ADD_FAILURE() << "seen: " << seen;
        return found;
    }
    Window host = 0;
    Recorder recorder;
    std::unique_ptr<X11Window> window;
};

// What the window shows, compared with the recorder's pixels.
bool screenShows(XvfbDisplay& x, Embedded& e)
{
    // The window's requests are flushed first because the comparison reads through the test's own
    // connection. It always compares the full 120 x 80 buffer with a stride of 480 bytes.
    XSync(e.window->connection()->display(), False);
    return x.windowShows(Window(e.window->handle()), e.recorder.pixels.data(), 120, 80, 120 * 4);
}

// GTEST_SKIP returns from the enclosing test body, so inside the road loop a skip ends the whole
// test, not one round. The display lives until the end of the scope that declares it.
#define START_XVFB(x)                                                                                        \
    XvfbDisplay x;                                                                                           \
    if (!x.running())                                                                                        \
        GTEST_SKIP() << x.failure();

} // namespace

TEST(X11WindowTest, WindowIsAChildOfTheHostWindowAndShowsItsPixels)
{
    START_XVFB(x);
    Embedded e(x);
    ASSERT_TRUE(e.window->isOpen());
    // XQueryTree gives the parent directly; the child list it allocates is not needed and is freed
    // at once.
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(XQueryTree(x.display(), Window(e.window->handle()), &root, &parent, &children, &count));
    if (children)
        XFree(children);
    EXPECT_EQ(parent, e.host);
    int sx = 0, sy = 0;
    // The window sits at the host's corner, so its screen origin equals the host's place.
    EXPECT_TRUE(e.window->screenPosition(&sx, &sy));
    EXPECT_EQ(sx, 50);
    EXPECT_EQ(sy, 40);

    // Nothing is drawn until the window asks the listener to paint, so the comparison waits for
    // the first paint.
    ASSERT_TRUE(x.pumpUntil([&] { e.pump(); }, [&] { return e.recorder.paints > 0; }));
    EXPECT_TRUE(screenShows(x, e));

    // A changed area shows once it is invalidated.
    for (int y = 30; y < 40; ++y)
        for (int xx = 60; xx < 90; ++xx)
            e.recorder.setPixel(xx, y, 250, 10, 20);
    // The invalidated rectangle is exactly the changed one, columns 60 to 89 and rows 30 to 39, so
    // the comparison passes only if that area was repainted.
    const int before = e.recorder.paints;
    e.window->invalidate(60, 30, 30, 10);
    ASSERT_TRUE(x.pumpUntil([&] { e.pump(); }, [&] { return e.recorder.paints > before; }));
    EXPECT_TRUE(screenShows(x, e));

    e.window->resize(100, 50);
    XSync(e.window->connection()->display(), False); // the request has reached the server
    XWindowAttributes attributes;
    // Read through the test's connection, which is why the window's connection was synced just
    // before.
    XGetWindowAttributes(x.display(), Window(e.window->handle()), &attributes);
    EXPECT_EQ(attributes.width, 100);
    EXPECT_EQ(attributes.height, 50);
    // The cursor is changed and set back; nothing checks the result.
    e.window->setCursor(9);
    e.window->setCursor(0);
}

TEST(X11WindowTest, AreasShownBackToBackReachTheScreenThroughSharedMemoryOrTheSocket)
{
    // Each round starts its own Xvfb, so one road's shared-memory state cannot carry into the
    // next.
    enum Road
    {
        kCopiedIntoASegment,
        kReadInPlace, // the pixels live in an image segment of their own, as a frame's back buffer
        kSocket,
    };
    for (const Road road : {kCopiedIntoASegment, kReadInPlace, kSocket})
    {
        // Adds the road's number to every failure message inside the round.
        SCOPED_TRACE(road);
        START_XVFB(x);
        Embedded e(x);
        ASSERT_TRUE(e.window->isOpen());
        X11SharedPixels* sharedPixels = e.window->connection()->sharedPixels();
        // After refuse the connection's shared pixels are unusable, which the check on usable()
        // below confirms.
        if (road == kSocket)
            sharedPixels->refuse();
        std::uint8_t* image = nullptr;
        if (road == kReadInPlace)
        {
            // A segment as large as the whole buffer, 120 * 80 * 4 = 38400 bytes, expected to come
            // zero-filled.
            image = sharedPixels->allocateImage(e.recorder.pixels.size());
            ASSERT_NE(image, nullptr) << "a server on this machine attaches the segment";
            EXPECT_TRUE(
                std::all_of(image, image + e.recorder.pixels.size(), [](std::uint8_t b) { return b == 0; }));
        }
        // Both buffers have the same 120 x 80 layout and 480-byte stride.
        const std::uint8_t* shown = image ? image : e.recorder.pixels.data();
        ASSERT_TRUE(x.pumpUntil([&] { e.pump(); }, [&] { return e.recorder.paints > 0; }));
        // Areas of changed pixels shown one after another without a pause, as a frame shows its
        // dirty areas: a copy waits until the server has read the one before; pixels read in
        // place wait before they are written again.
        for (int round = 0; round < 12; ++round)
        {
            // Areas move right and down: round 3 covers columns 21 to 50 and rows 15 to 34. The
            // top wraps at 60 and is at most 55, so 20 rows always fit in 80, and the column limit
            // keeps each area inside 120.
            const int left = 7 * round, top = 5 * round % 60;
            for (int y = top; y < top + 20; ++y)
                for (int xx = left; xx < left + 30 && xx < 120; ++xx)
                    e.recorder.setPixel(xx, y, std::uint8_t(20 * round), 200, std::uint8_t(255 - 9 * round));
            if (image)
            {
                // waitUntilRead holds the loop until the server is done reading the segment from
                // the last round, so a round never overwrites pixels still being read. The whole
                // buffer is then copied, so the segment matches the recorder's pixels that
                // screenShows compares with.
                sharedPixels->waitUntilRead(image);
                std::copy(e.recorder.pixels.begin(), e.recorder.pixels.end(), image);
            }
            e.window->showPixels(shown, 120, 80, 120 * 4, left, top, 30, 20);
        }
        // The server's word that it has read the segment is taken by the connection, never
        // handed to the window.
        e.pump();
        EXPECT_TRUE(screenShows(x, e));
        // Only the refused road leaves shared memory unusable.
        EXPECT_EQ(sharedPixels->usable(), road != kSocket) << "a server on this machine takes shared memory";
        if (image)
            sharedPixels->freeImage(image);
        // No server errors arrived on the window's connection, and no logging callback reached the
        // listener, so the completion notices were not taken for input.
        EXPECT_EQ(e.window->connection()->errorCount(), 0);
        EXPECT_TRUE(e.recorder.log.empty());
    }
}

TEST(X11WindowTest, WithoutAHostWindowThereIsNoWindow)
{
    START_XVFB(x);
    Recorder recorder(10, 10);
    // A host id of 0 gives no open window.
    X11Window none(0, 10, 10, &recorder);
    EXPECT_FALSE(none.isOpen());
    // A window id that names nothing: the server's error is swallowed.
    X11Window bogus(0x7FFFF0, 10, 10, &recorder);
    EXPECT_FALSE(bogus.isOpen());
    // On a window that is not open, pointer returns false; invalidate and showPixels are called
    // only to show they return without one.
    int px = 0, py = 0, buttons = 0;
    EXPECT_FALSE(bogus.pointer(&px, &py, &buttons));
    bogus.invalidate(0, 0, 5, 5);
    bogus.showPixels(recorder.pixels.data(), 10, 10, 40, 0, 0, 10, 10);
}

TEST(X11WindowTest, MouseButtonsMovesDoubleClicksWheelAndLeave)
{
    START_XVFB(x);
    if (!x.hasInput())
        GTEST_SKIP() << "no XTEST";
    Embedded e(x);
    auto pumpFor = [&](const std::string& entry) { return e.pumpFor(x, entry); };
    // Every expected coordinate below is the screen point less the host's (50, 40).
    x.movePointer(60, 50);
    ASSERT_TRUE(pumpFor("move 10 10 0"));
    x.button(1, true);
    ASSERT_TRUE(pumpFor("down 10 10 2"));
    x.movePointer(70, 55);
    ASSERT_TRUE(pumpFor("move 20 15 2"));
    x.button(1, false);
    ASSERT_TRUE(pumpFor("up 20 15 0"));
    // Two clicks at one place right away make a double click (the press before was elsewhere).
    x.button(1, true);
    x.button(1, false);
    x.button(1, true);
    x.button(1, false);
    EXPECT_TRUE(pumpFor("down 20 15 1026"));
    // Right button with Shift held.
    x.key(XK_Shift_L, true);
    x.button(3, true);
    x.button(3, false);
    x.key(XK_Shift_L, false);
    EXPECT_TRUE(pumpFor("down 20 15 24"));
    EXPECT_TRUE(pumpFor("up 20 15 16"));
    // Buttons 4 and 5 are the X wheel steps, logged as distance 1 and -1.
    x.button(4, true);
    x.button(4, false);
    EXPECT_TRUE(pumpFor("wheel 20 15 1 0"));
    x.key(XK_Control_L, true);
    x.button(5, true);
    x.button(5, false);
    x.key(XK_Control_L, false);
    EXPECT_TRUE(pumpFor("wheel 20 15 -1 32"));

    // Screen (10, 10) is window (-40, -30), outside, so the window reports an exit at that point.
    x.movePointer(10, 10); // out of the window
    EXPECT_TRUE(pumpFor("exit -40 -30 0"));
    std::size_t exits = 0;
    // rfind at position 0 is a prefix test; exactly one entry may start with "exit".
    for (const std::string& entry : e.recorder.log)
        exits += entry.rfind("exit", 0) == 0;
    EXPECT_EQ(exits, 1u);
}

// Moves queued behind a press are not folded into a move before it: a drag's first step after a
// quick press arrives after the press, as the user made it.
TEST(X11WindowTest, MovesAreFoldedOnlyWhereTheyFollowEachOther)
{
    START_XVFB(x);
    if (!x.hasInput())
        GTEST_SKIP() << "no XTEST";
    Embedded e(x);
    x.movePointer(55, 45);
    // Settles the pointer at window (5, 5) so the step to (10, 10) below is a real move, then
    // clears the log.
    ASSERT_TRUE(e.pumpFor(x, "move 5 5 0"));
    e.recorder.log.clear();
    x.movePointer(60, 50);
    x.button(1, true);
    x.movePointer(65, 52);
    x.movePointer(80, 60);
    // Everything above is in the window's queue before a single event is handed out.
    XSync(e.window->connection()->display(), False);
    // One dispatch hands out the whole queue: the move to (10, 10) stays alone because the press
    // follows it, while the moves to (15, 12) and (30, 20) after the press fold into the last one.
    e.pump();
    const std::vector<std::string> expected = {"move 10 10 0", "down 10 10 2", "move 30 20 2"};
    EXPECT_EQ(e.recorder.log, expected);
    x.button(1, false);
    EXPECT_TRUE(e.pumpFor(x, "up 30 20 0"));
}

TEST(X11WindowTest, CapturedDragsFollowThePointerOutsideAndLeaveAtTheRelease)
{
    START_XVFB(x);
    if (!x.hasInput())
        GTEST_SKIP() << "no XTEST";
    Embedded e(x);
    auto pumpFor = [&](const std::string& entry) { return e.pumpFor(x, entry); };
    x.movePointer(60, 50);
    x.button(1, true);
    ASSERT_TRUE(pumpFor("down 10 10 2"));
    // Screen (30, 20) is window (-20, -20): outside, yet the captured press keeps moves coming
    // with the button set and no exit.
    x.movePointer(30, 20);
    ASSERT_TRUE(pumpFor("move -20 -20 2"));
    x.movePointer(31, 20);
    ASSERT_TRUE(pumpFor("move -19 -20 2"));
    EXPECT_FALSE(e.recorder.logged("exit -19 -20 2"));
    x.button(1, false);
    // The release outside is delivered first, then the exit at the same point with no buttons.
    ASSERT_TRUE(pumpFor("up -19 -20 0"));
    EXPECT_TRUE(pumpFor("exit -19 -20 0"));

    // A press the frame does not handle captures nothing: moves and the release outside are
    // not the window's.
    e.recorder.log.clear();
    // From here the listener answers 2 to presses, so a press captures nothing.
    e.recorder.downAnswer = 2;
    x.movePointer(64, 54); // away from the first press: no double click
    x.button(1, true);
    ASSERT_TRUE(pumpFor("down 14 14 2"));
    x.movePointer(30, 20);
    x.button(1, false);
    // Back inside at window (11, 10); once this move is logged the events before it were
    // dispatched, and none may be the outside move or a release.
    x.movePointer(61, 50);
    ASSERT_TRUE(pumpFor("move 11 10 0"));
    for (const std::string& entry : e.recorder.log)
    {
        EXPECT_NE(entry, "move -20 -20 2");
        EXPECT_NE(entry.rfind("up", 0), 0u) << entry;
    }
}

TEST(X11WindowTest, KeysReachTheListenerAndUnusedOnesGoToTheHostWindow)
{
    START_XVFB(x);
    if (!x.hasInput())
        GTEST_SKIP() << "no XTEST";
    // Key events sent to the host reach the test's connection, so forwarded keys can be read
    // below.
    Embedded e(x, KeyPressMask | KeyReleaseMask);
    auto pumpFor = [&](const std::string& entry) { return e.pumpFor(x, entry); };
    // A click takes the keyboard focus.
    x.movePointer(60, 50);
    x.button(1, true);
    x.button(1, false);
    ASSERT_TRUE(pumpFor("up 10 10 0"));
    x.key(XK_Shift_L, true);
    x.tap(XK_F1);
    x.key(XK_Shift_L, false);
    // F1 logs a nonzero key code, so keyDown answers used and the key is not forwarded.
    EXPECT_TRUE(pumpFor("keydown 40 1 0"));
    EXPECT_TRUE(pumpFor("keyup 40 1 0"));
    x.tap(XK_a);
    // The letter logs code 0 and character 97, the ASCII code of 'a', so the listener answers
    // unused.
    EXPECT_TRUE(pumpFor("keydown 0 0 97"));
    x.tap(XK_Return);
    EXPECT_TRUE(pumpFor("keyup 4 0 0"));

    // Only the letter, which the listener did not use, arrives at the host's window.
    std::vector<std::string> forwarded;
    // Both connections are synced so that anything the window sent to the host is in the test's
    // queue before it is drained.
    XSync(e.window->connection()->display(), False);
    XSync(x.display(), False);
    while (XPending(x.display()))
    {
        XEvent event;
        XNextEvent(x.display(), &event);
        if ((event.type == KeyPress || event.type == KeyRelease) && event.xkey.window == e.host)
        {
            // send_event is set on events a client delivered with XSendEvent, which tells
            // forwarded keys from ones the server produced.
            EXPECT_TRUE(event.xkey.send_event);
            // Index 0 gives the unshifted keysym, so the name is the plain letter.
            forwarded.push_back(std::string(event.type == KeyPress ? "press " : "release ") +
                                XKeysymToString(XLookupKeysym(&event.xkey, 0)));
        }
    }
    EXPECT_EQ(forwarded, (std::vector<std::string>{"press a", "release a"}));
}

TEST(X11WindowTest, AListenerMayDestroyTheWindowFromInsideAHandler)
{
    START_XVFB(x);
    if (!x.hasInput())
        GTEST_SKIP() << "no XTEST";
    Embedded e(x);
    Os::X11Connection* connection = Os::X11Connection::acquire(); // outlives the window
    x.movePointer(60, 50);
    x.button(1, true);
    x.button(1, false);
    ASSERT_TRUE(e.pumpFor(x, "up 10 10 0"));
    // An unused key, after which the window would pass the key on: it is gone by then.
    e.recorder.onKeyDown = [&] { e.window.reset(); };
    // 'b' is unused like the letter above, so the window would forward it after keyDown returns.
    x.tap(XK_b);
    // Dispatches through the acquired connection because e.pump dereferences e.window, which is
    // null once the hook has run.
    EXPECT_TRUE(x.pumpUntil([&] { connection->dispatchPending(); }, [&] { return !e.window; }));
    // Gives back the reference acquired above.
    connection->release();
}

namespace
{
// The dragging side of XDND, as another program plays it.
struct DragSource
{
    // A small top-level of its own acts as the source window named in each message, and owning
    // XdndSelection sends the target's data requests to this connection.
    DragSource(XvfbDisplay& x, Window target, std::vector<std::string> types, std::string data)
        : x(x), target(target), types(std::move(types)), data(std::move(data))
    {
        window = x.createTopLevel(0, 0, 10, 10);
        XSetSelectionOwner(x.display(), atom("XdndSelection"), window, CurrentTime);
    }
    Atom atom(const char* name) { return XInternAtom(x.display(), name, False); }
    // Each message carries the source window in l[0] and is synced at once, so it has reached the
    // server before the target is pumped.
    void send(const char* type, long l1, long l2, long l3, long l4)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = target;
        event.xclient.message_type = atom(type);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(window);
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[3] = l3;
        event.xclient.data.l[4] = l4;
        XSendEvent(x.display(), target, False, NoEventMask, &event);
        XSync(x.display(), False);
    }
    // l[1] carries protocol version 5 in its top byte; at most three types go in l[2] to l[4],
    // unused slots stay 0 and any type past the third is dropped.
    void enter()
    {
        long typeAtoms[3] = {0, 0, 0};
        for (std::size_t i = 0; i < types.size() && i < 3; ++i)
            typeAtoms[i] = long(atom(types[i].c_str()));
        send("XdndEnter", 5L << 24, typeAtoms[0], typeAtoms[1], typeAtoms[2]);
    }
    // The root point is packed x in the upper 16 bits and y in the lower, so (60, 50) becomes 60 *
    // 65536 + 50 = 3932210; l[4] is the proposed action.
    void position(int rootX, int rootY, const char* action = "XdndActionCopy")
    {
        send("XdndPosition", 0, (long(rootX) << 16) | rootY, CurrentTime, long(atom(action)));
    }
    // Answers data requests and collects the target's messages.
    void service()
    {
        while (XPending(x.display()))
        {
            XEvent event;
            XNextEvent(x.display(), &event);
            // Every request is answered with the same bytes, typed as whatever target was asked
            // for in 8-bit format, then a SelectionNotify names the property written; requests
            // counts how often the data was fetched.
            if (event.type == SelectionRequest)
            {
                const XSelectionRequestEvent& request = event.xselectionrequest;
                ++requests;
                XChangeProperty(x.display(), request.requestor, request.property, request.target, 8,
                                PropModeReplace, reinterpret_cast<const unsigned char*>(data.data()),
                                int(data.size()));
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = request.requestor;
                reply.xselection.selection = request.selection;
                reply.xselection.target = request.target;
                reply.xselection.property = request.property;
                reply.xselection.time = request.time;
                XSendEvent(x.display(), request.requestor, False, NoEventMask, &reply);
            }
            else if (event.type == ClientMessage && event.xclient.window == window)
            {
                char* name = XGetAtomName(x.display(), event.xclient.message_type);
                std::string entry = name;
                XFree(name);
                entry += " " + std::to_string(event.xclient.data.l[1]);
                const long action =
                    entry.rfind("XdndStatus", 0) == 0 ? event.xclient.data.l[4] : event.xclient.data.l[2];
                if (action != 0)
                {
                    char* actionName = XGetAtomName(x.display(), Atom(action));
                    entry += std::string(" ") + actionName;
                    XFree(actionName);
                }
                replies.push_back(entry);
            }
        }
        // Flushes the replies written above.
        XSync(x.display(), False);
    }

    XvfbDisplay& x;
    Window target;
    std::vector<std::string> types;
    std::string data;
    Window window = 0;
    int requests = 0;
    std::vector<std::string> replies;
};
} // namespace

TEST(XdndTargetTest, DroppedFilesArriveAsPathsAfterEnterAndMoves)
{
    START_XVFB(x);
    Embedded e(x);
    e.window->acceptDrops(&e.recorder);
    // A URI list with CRLF after each entry; the first path holds a %20.
    DragSource source(x, Window(e.window->handle()), {"text/uri-list", "text/plain"},
                      "file:///tmp/One%20Loop.wav\r\nfile:///tmp/two.wav\r\n");
    auto pumpBoth = [&]
    {
        e.pump();
        source.service();
    };
    source.enter();
    source.position(60, 50);
    ASSERT_TRUE(x.pumpUntil(pumpBoth, [&] { return !e.recorder.drags.empty(); }));
    // The enter is reported at window (10, 10) as kind 0 with both paths decoded, %20 turned into
    // a space, before any drop.
    EXPECT_EQ(e.recorder.drags[0], "drag enter 10 10 kind 0 [/tmp/One Loop.wav] [/tmp/two.wav]");
    ASSERT_TRUE(x.pumpUntil(pumpBoth, [&] { return !source.replies.empty(); }));
    // The status answers with flags 3 and the copy action proposed.
    EXPECT_EQ(source.replies[0], "XdndStatus 3 XdndActionCopy");
    source.position(70, 60, "XdndActionMove");
    ASSERT_TRUE(x.pumpUntil(pumpBoth, [&] { return e.recorder.drags.size() >= 2; }));
    EXPECT_EQ(e.recorder.drags[1], "drag move 20 20 kind 0 [/tmp/One Loop.wav] [/tmp/two.wav]");
    source.send("XdndDrop", 0, CurrentTime, 0, 0);
    ASSERT_TRUE(
        x.pumpUntil(pumpBoth, [&] { return e.recorder.drags.size() >= 3 && source.replies.size() >= 3; }));
    EXPECT_EQ(e.recorder.drags[2], "drag drop 20 20 kind 0 [/tmp/One Loop.wav] [/tmp/two.wav]");
    // The finish carries the last action proposed, the move of the second position.
    EXPECT_EQ(source.replies.back(), "XdndFinished 1 XdndActionMove");
    // One request in all: the data fetched for the enter also serves the move and the drop.
    EXPECT_EQ(source.requests, 1);
    EXPECT_FALSE(e.window->dropTarget()->dragInProgress());
}

TEST(XdndTargetTest, TextDragThatLeavesAndADragOfNeitherKind)
{
    START_XVFB(x);
    Embedded e(x);
    e.window->acceptDrops(&e.recorder);
    {
        // This source lives in an inner scope, so it is destroyed before the second source is
        // made.
        DragSource source(x, Window(e.window->handle()), {"image/png", "UTF8_STRING"},
                          "Gr\xC3\xBC\xC3\x9F"
                          "e");
        auto pumpBoth = [&]
        {
            e.pump();
            source.service();
        };
        source.enter();
        source.position(100, 90);
        ASSERT_TRUE(x.pumpUntil(pumpBoth, [&] { return !e.recorder.drags.empty(); }));
        // Text arrives as kind 1 with its bytes unchanged between braces, at window (50, 50) from
        // screen (100, 90).
        EXPECT_EQ(e.recorder.drags[0], "drag enter 50 50 kind 1 {Gr\xC3\xBC\xC3\x9F"
                                       "e}");
        // The leave is reported at the last position, still with the payload.
        source.send("XdndLeave", 0, 0, 0, 0);
        ASSERT_TRUE(x.pumpUntil(pumpBoth, [&] { return e.recorder.drags.size() >= 2; }));
        EXPECT_EQ(e.recorder.drags[1], "drag leave 50 50 kind 1 {Gr\xC3\xBC\xC3\x9F"
                                       "e}");
    }
    e.recorder.drags.clear();
    // Offers only image/png, which the target takes as neither files nor text.
    DragSource pictures(x, Window(e.window->handle()), {"image/png"}, "");
    auto pumpBoth = [&]
    {
        e.pump();
        pictures.service();
    };
    pictures.enter();
    pictures.position(60, 50);
    ASSERT_TRUE(x.pumpUntil(pumpBoth, [&] { return !e.recorder.drags.empty(); }));
    // Kind -1 carries no files and no text.
    EXPECT_EQ(e.recorder.drags[0], "drag enter 10 10 kind -1");
    pictures.send("XdndDrop", 0, CurrentTime, 0, 0);
    ASSERT_TRUE(x.pumpUntil(pumpBoth, [&] { return pictures.replies.size() >= 2; }));
    EXPECT_EQ(e.recorder.drags.back(), "drag drop 10 10 kind -1");
    // The drop still reaches the listener, but the finish carries flag 0 and no action, and the
    // data was never requested.
    EXPECT_EQ(pictures.replies.back(), "XdndFinished 0");
    EXPECT_EQ(pictures.requests, 0);
}
