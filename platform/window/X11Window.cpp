/*
 * Creates a child window under a host's window, shows pixels in it and turns the server's events
 * into listener calls. The constructor registers the window with the shared connection, whose
 * dispatch then hands each event for it to handleEvent. handleEvent merges expose series into one
 * paint, collapses runs of moves, drops auto-repeat releases and passes drag-and-drop messages to
 * the XdndTarget. captured_, tracking_ and leftWhileCaptured_ tie press, move, leave and release
 * together. A listener call may destroy the window, so each handler copies alive_ before calling
 * out and checks it before touching members again.
 */
#include "platform/window/X11Window.h"

#include "platform/window/X11Pixels.h"
#include "platform/window/XdndTarget.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <vector>

namespace Os
{
namespace
{

// StructureNotifyMask brings the ConfigureNotify that keeps width_ and height_ current for
// clipping and inside(); the drag-and-drop client messages and SelectionNotify need no mask bit.
constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            EnterWindowMask | LeaveWindowMask | KeyPressMask | KeyReleaseMask |
                            FocusChangeMask | StructureNotifyMask;

// Keypad symbols are the ones key takes from the Num Lock-aware lookup instead of the unshifted
// one.
bool isKeypadKeySym(KeySym sym)
{
    return IsKeypadKey(sym) || sym == XK_KP_Space;
}

} // namespace

char32_t characterOfKeySym(unsigned long keySym)
{
    // Keysyms in these ranges equal their Latin-1 code points: XK_A, 0x41, gives U'A'.
    if ((keySym >= 0x20 && keySym <= 0x7E) || (keySym >= 0xA0 && keySym <= 0xFF))
        return char32_t(keySym);
    // Unicode keysyms are the code point plus 0x01000000, so 0x010020AC gives U+20AC; code points
    // below 0x100 are covered by the ranges above.
    if (keySym >= 0x01000100 && keySym <= 0x0110FFFF)
        return char32_t(keySym - 0x01000000);
    // XK_KP_0 to XK_KP_9 are consecutive, so XK_KP_5 gives '0' + 5, U'5'.
    if (keySym >= XK_KP_0 && keySym <= XK_KP_9)
        return char32_t('0' + (keySym - XK_KP_0));
    switch (keySym)
    {
    case XK_KP_Space:
        return U' ';
    case XK_KP_Multiply:
        return U'*';
    case XK_KP_Add:
        return U'+';
    case XK_KP_Separator:
        return U',';
    case XK_KP_Subtract:
        return U'-';
    case XK_KP_Decimal:
        return U'.';
    case XK_KP_Divide:
        return U'/';
    case XK_KP_Equal:
        return U'=';
    // The Euro sign also has a symbol of its own outside the Unicode range above.
    case XK_EuroSign:
        return U'\u20AC';
    // Control keys such as Return or the arrows type nothing.
    default:
        return 0;
    }
}

// Sizes below 1 become 1, because X rejects a window of zero width or height. A parent of 0 or no
// connection leaves window_ at 0, and every method then returns early.
X11Window::X11Window(unsigned long parent, int width, int height, IX11WindowListener* listener)
    : listener_(listener), width_(std::max(width, 1)), height_(std::max(height, 1))
{
    if (parent == 0)
        return;
    connection_ = X11Connection::acquire();
    if (connection_ == nullptr)
        return;
    Display* display = connection_->display();
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);

    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None; // nothing is erased: paint covers every pixel
    attributes.border_pixel = 0;
    attributes.colormap = DefaultColormap(display, screen);
    attributes.event_mask = kEventMask;
    window_ = XCreateWindow(display, Window(parent), 0, 0, unsigned(width_), unsigned(height_), 0, depth,
                            InputOutput, visual, CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask,
                            &attributes);
    // A parent that does not exist shows up as an error on the next round trip.
    if (window_ != 0 && !connection_->syncWithoutErrors())
    {
        XDestroyWindow(display, window_);
        XSync(display, False);
        window_ = 0;
    }
    if (window_ == 0)
    {
        // Each failure after acquire releases the connection, keeping acquire and release paired.
        connection_->release();
        connection_ = nullptr;
        return;
    }
    gc_ = XCreateGC(display, window_, 0, nullptr);
    // From here the connection hands this window's events to handleEvent.
    connection_->registerTarget(window_, this);
    XMapWindow(display, window_);
    XFlush(display);
}

// alive_ is cleared first, so a handler further up the stack that called the listener sees the
// object gone.
X11Window::~X11Window()
{
    *alive_ = false;
    if (connection_ == nullptr)
        return;
    Display* display = connection_->display();
    // The drop target goes before the window is destroyed, because its destructor deletes a
    // property on window_.
    dropTarget_.reset();
    connection_->unregisterTarget(window_);
    if (cursor_)
        XFreeCursor(display, cursor_);
    XFreeGC(display, gc_);
    XDestroyWindow(display, window_);
    connection_->release();
}

void X11Window::showPixels(const std::uint8_t* pixels, int pixelsWidth, int pixelsHeight, std::int32_t stride,
                           int x, int y, int width, int height)
{
    if (window_ == 0)
        return;
    // The area is clipped to the window's right and bottom: x 100, width 300 and width_ 320 give a
    // width of 220.
    putPixels(connection_->display(), window_, gc_, pixels, pixelsWidth, pixelsHeight, stride, x, y,
              std::min(x + width, width_) - x, std::min(y + height, height_) - y, connection_->sharedPixels());
    // While held, this records that something now waits in the queue for holdPixels to flush.
    pixelsQueued_ = pixelsHeld_;
    if (!pixelsHeld_)
        XFlush(connection_->display());
}

void X11Window::holdPixels(bool held)
{
    pixelsHeld_ = held;
    // Only a release that follows a queued showPixels flushes; holding or releasing with nothing
    // queued sends nothing.
    if (!held && pixelsQueued_ && window_ != 0)
        XFlush(connection_->display());
    pixelsQueued_ = false;
}

void X11Window::invalidate(int x, int y, int width, int height)
{
    // To XClearArea a width or height of 0 means up to the window's edge, hence the guard against
    // empty areas.
    if (window_ == 0 || width <= 0 || height <= 0)
        return;
    // With no background, clearing only asks the server for an expose of the area.
    XClearArea(connection_->display(), window_, x, y, unsigned(width), unsigned(height), True);
    XFlush(connection_->display());
}

void X11Window::resize(int width, int height)
{
    // The size is stored even without a window; a later ConfigureNotify overwrites it with what
    // the server reports.
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    if (window_ == 0)
        return;
    XResizeWindow(connection_->display(), window_, unsigned(width_), unsigned(height_));
    XFlush(connection_->display());
}

bool X11Window::screenPosition(int* x, int* y) const
{
    *x = 0;
    *y = 0;
    if (window_ == 0)
        return false;
    Display* display = connection_->display();
    Window child = 0;
    // Translating the window's (0, 0) to the root window gives its top-left on the screen; this is
    // a round trip.
    return XTranslateCoordinates(display, window_, DefaultRootWindow(display), 0, 0, x, y, &child) != 0;
}

bool X11Window::pointer(int* x, int* y, std::int32_t* buttons) const
{
    *x = 0;
    *y = 0;
    *buttons = 0;
    if (window_ == 0)
        return false;
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    unsigned state = 0;
    // XQueryPointer answers False when the pointer is on another screen; the outputs stay 0 then.
    if (!XQueryPointer(connection_->display(), window_, &root, &child, &rootX, &rootY, x, y, &state))
        return false;
    *buttons = buttonWordFromState(state);
    return true;
}

void X11Window::setCursor(int cursorType)
{
    // The cursor_ test makes the first call define a cursor even when the type equals the initial
    // 0.
    if (window_ == 0 || (cursor_ != 0 && cursorType == cursorType_))
        return;
    Display* display = connection_->display();
    const Cursor cursor = XCreateFontCursor(display, cursorGlyphFor(cursorType));
    // The new cursor is defined before the old one is freed, so the window never refers to a freed
    // cursor.
    XDefineCursor(display, window_, cursor);
    if (cursor_)
        XFreeCursor(display, cursor_);
    cursor_ = cursor;
    cursorType_ = cursorType;
    XFlush(display);
}

void X11Window::acceptDrops(IXdndListener* listener)
{
    if (window_ == 0)
        return;
    dropTarget_ = std::make_unique<XdndTarget>(connection_, window_, listener);
}

void X11Window::handleEvent(XEvent& event)
{
    switch (event.type)
    {
    case Expose:
    {
        const XExposeEvent& e = event.xexpose;
        // The first expose of a series starts the bounding box; later ones widen it.
        if (!exposePending_)
        {
            exposeLeft_ = e.x;
            exposeTop_ = e.y;
            exposeRight_ = e.x + e.width;
            exposeBottom_ = e.y + e.height;
        }
        else
        {
            exposeLeft_ = std::min(exposeLeft_, e.x);
            exposeTop_ = std::min(exposeTop_, e.y);
            exposeRight_ = std::max(exposeRight_, e.x + e.width);
            exposeBottom_ = std::max(exposeBottom_, e.y + e.height);
        }
        exposePending_ = true;
        // The last of a series paints the bounding area once.
        if (e.count == 0)
        {
            exposePending_ = false;
            listener_->paint(exposeLeft_, exposeTop_, exposeRight_ - exposeLeft_, exposeBottom_ - exposeTop_);
        }
        break;
    }
    case ButtonPress:
        buttonPress(event);
        break;
    case ButtonRelease:
        buttonRelease(event);
        break;
    case MotionNotify:
    {
        // Collapse a run of moves into the last one; only moves that follow each other, so a
        // move queued after a press or release is never taken ahead of it.
        Display* display = connection_->display();
        XEvent next;
        while (XEventsQueued(display, QueuedAfterReading) > 0)
        {
            XPeekEvent(display, &next); // an event is queued: no wait
            if (next.type != MotionNotify || next.xmotion.window != window_)
                break;
            // The later move replaces event, so the code below reports the last position of the
            // run.
            XNextEvent(display, &event);
        }
        const XMotionEvent& e = event.xmotion;
        const std::int32_t buttons = buttonWordFromState(e.state);
        // Without capture, the window sees no moves outside itself.
        if (!captured_ && !inside(e.x, e.y))
            break;
        // tracking_ marks that the listener has seen the pointer inside, so a later leave reports
        // mouseExited.
        tracking_ = true;
        listener_->mouseMoved(e.x, e.y, buttons);
        break;
    }
    case LeaveNotify:
    {
        const XCrossingEvent& e = event.xcrossing;
        // Crossings caused by grabs, and leaving into a child window, are not leaves of the
        // window.
        if (e.mode != NotifyNormal || e.detail == NotifyInferior)
            break;
        if (captured_)
        {
            // While captured, the exit is held back until the release, which reports it if the
            // pointer is still outside.
            leftWhileCaptured_ = true;
            break;
        }
        if (tracking_)
        {
            tracking_ = false;
            listener_->mouseExited(e.x, e.y, buttonWordFromState(e.state));
        }
        break;
    }
    case KeyPress:
        key(event, true);
        break;
    case KeyRelease:
    {
        // Auto-repeat arrives as release and press at the same moment: only the presses count,
        // as key-downs that repeat.
        XEvent next;
        if (XEventsQueued(connection_->display(), QueuedAfterReading) > 0)
        {
            XPeekEvent(connection_->display(), &next);
            // A release and a press of the same key with the same timestamp is auto-repeat; the
            // release is dropped and the press is handled next.
            if (next.type == KeyPress && next.xkey.window == window_ &&
                next.xkey.keycode == event.xkey.keycode && next.xkey.time == event.xkey.time)
                break;
        }
        key(event, false);
        break;
    }
    case FocusOut:
        // Focus changes from grabs, from moving into a child, or following the pointer are not
        // treated as losing focus.
        if (event.xfocus.mode == NotifyNormal && event.xfocus.detail != NotifyInferior &&
            event.xfocus.detail != NotifyPointer)
            listener_->focusLost();
        break;
    case ConfigureNotify:
        width_ = std::max(event.xconfigure.width, 1);
        height_ = std::max(event.xconfigure.height, 1);
        break;
    case ClientMessage:
    case SelectionNotify:
        if (dropTarget_)
            dropTarget_->handleEvent(event);
        break;
    default:
        break;
    }
}

void X11Window::buttonPress(XEvent& any)
{
    const XButtonEvent& event = any.xbutton;
    const float distance = wheelDistanceOf(event.button);
    if (distance != 0.0f)
    {
        // A wheel turn reports only the Shift, Control and Alt bits of the button word, not the
        // buttons held.
        const std::int32_t modifiers =
            buttonWordFromState(event.state) & (kButtonShift | kButtonControl | kButtonAlt);
        listener_->wheel(event.x, event.y, distance, modifiers);
        return;
    }
    if (buttonBitOf(event.button) == 0)
        return;
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(connection_->display(), &focused, &revert);
    // Clicking takes the keyboard focus so later keys reach this window; RevertToParent returns
    // focus to the parent if the window goes away.
    if (focused != window_)
        XSetInputFocus(connection_->display(), window_, RevertToParent, event.time);
    std::int32_t buttons = buttonWordForPress(event.state, event.button);
    if (doubleClicks_.press(event.button, std::uint32_t(event.time), event.x, event.y))
        buttons |= kButtonDoubleClick;
    const std::shared_ptr<bool> alive = alive_;
    const int answer = listener_->mouseDown(event.x, event.y, buttons);
    // Capture starts only when the listener answers 1 and did not destroy the window in mouseDown.
    if (*alive && answer == 1)
    {
        captured_ = true;
        leftWhileCaptured_ = false;
    }
}

void X11Window::buttonRelease(XEvent& any)
{
    const XButtonEvent& event = any.xbutton;
    if (buttonBitOf(event.button) == 0)
        return;
    const bool wasCaptured = captured_;
    // Capture is cleared before mouseUp, so the listener already sees hasCapture false.
    captured_ = false;
    // Without capture, a release outside belongs to whatever is there.
    if (!wasCaptured && !inside(event.x, event.y))
        return;
    const std::shared_ptr<bool> alive = alive_;
    listener_->mouseUp(event.x, event.y, buttonWordForRelease(event.state, event.button));
    if (!*alive)
        return;
    // An exit held back during capture is reported now, after the release, if the pointer ended
    // outside.
    if (leftWhileCaptured_ && !inside(event.x, event.y))
    {
        leftWhileCaptured_ = false;
        tracking_ = false;
        listener_->mouseExited(event.x, event.y, buttonWordForRelease(event.state, event.button));
    }
    leftWhileCaptured_ = false;
}

void X11Window::key(XEvent& any, bool down)
{
    XKeyEvent& event = any.xkey;
    char text[8];
    KeySym typed = NoSymbol;
    // XLookupString applies Shift and Num Lock, so Shift+A gives XK_A; XLookupKeysym with index 0
    // below gives the unshifted XK_a.
    XLookupString(&event, text, sizeof text, &typed, nullptr);
    // Keys are told by their place (the unshifted symbol), keypad keys by what Num Lock makes
    // of them.
    const KeySym place = XLookupKeysym(&event, 0);
    X11Key k;
    // keySym falls back to the unshifted symbol when the lookup found none.
    k.keySym = typed != NoSymbol ? typed : place;
    k.vstKey = vstKeyFromKeySym(isKeypadKeySym(typed) ? typed : place);
    k.modifiers = keyModifiersFromState(event.state);
    k.character = characterOfKeySym(typed);
    const std::shared_ptr<bool> alive = alive_;
    const bool used = down ? listener_->keyDown(k) : listener_->keyUp(k);
    // An unused key goes on to the host, unless the listener destroyed the window.
    if (!used && *alive)
        forwardToTopLevel(any);
}

void X11Window::forwardToTopLevel(XEvent& event)
{
    Display* display = connection_->display();
    Window current = window_;
    Window topLevel = 0;
    // Climbs parents until the window whose parent is the root, which is the host's top-level
    // window; a failed query ends the climb with nothing found.
    for (;;)
    {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, current, &root, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        if (parent == 0 || parent == root)
        {
            // When window_ itself sits directly under the root there is no host window, and
            // nothing is forwarded.
            topLevel = current == window_ ? 0 : current;
            break;
        }
        current = parent;
    }
    if (topLevel == 0)
        return;
    XEvent forwarded;
    forwarded.xkey = event.xkey;
    forwarded.xkey.window = topLevel;
    // The copy is addressed to the top-level window, and subwindow is cleared, because the
    // original pointed at window_.
    forwarded.xkey.subwindow = 0;
    XSendEvent(display, topLevel, True, event.type == KeyPress ? KeyPressMask : KeyReleaseMask, &forwarded);
    XFlush(display);
}

} // namespace Os
