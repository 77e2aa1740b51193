/*
 * Runs one override-redirect window for a popup panel. The constructor creates, registers and maps
 * the window, and show keeps a copy of the pixels sized to the window. present and Expose redraw
 * from that copy, while handleEvent turns pointer, key and unmap events into listener calls in
 * root coordinates. grab must come after the map, and the destructor ungrabs before unregistering
 * so that no grab outlives the window.
 */
#include "platform/window/X11PopupWindow.h"

#include "platform/window/X11Input.h"
#include "platform/window/X11Pixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>

namespace Os
{

X11PopupWindow::X11PopupWindow(X11Connection* connection, int x, int y, int width, int height,
                               IX11PopupListener* listener)
    : connection_(connection), listener_(listener), width_(std::max(width, 1)), height_(std::max(height, 1))
{
    Display* display = connection_->display();
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    // override_redirect keeps the window manager out. A None background leaves the area uncleared
    // before pixels are drawn, and save_under asks the server to keep what lies beneath.
    attributes.override_redirect = True;
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.colormap = DefaultColormap(display, screen);
    attributes.save_under = True;
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            KeyPressMask | StructureNotifyMask;
    window_ = XCreateWindow(display, RootWindow(display, screen), x, y, unsigned(width_), unsigned(height_),
                            0, DefaultDepth(display, screen), InputOutput, DefaultVisual(display, screen),
                            CWOverrideRedirect | CWBackPixmap | CWBorderPixel | CWColormap | CWSaveUnder |
                                CWEventMask,
                            &attributes);
    gc_ = XCreateGC(display, window_, 0, nullptr);
    // From here on the connection's dispatch routes this window's events to handleEvent.
    connection_->registerTarget(window_, this);
    XMapRaised(display, window_);
    XFlush(display);
}

X11PopupWindow::~X11PopupWindow()
{
    ungrab();
    connection_->unregisterTarget(window_);
    XFreeGC(connection_->display(), gc_);
    XDestroyWindow(connection_->display(), window_);
    XFlush(connection_->display());
}

void X11PopupWindow::place(int x, int y, int width, int height)
{
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    XMoveResizeWindow(connection_->display(), window_, x, y, unsigned(width_), unsigned(height_));
    XRaiseWindow(connection_->display(), window_);
}

void X11PopupWindow::show(const std::uint8_t* pixels, int width, int height, std::int32_t stride)
{
    // The copy always has the window's size and is zero-filled. For example, 100 x 40 pixels in an
    // 80 x 50 window copy 40 rows of 80 pixels, and rows 40 to 49 stay at zero bytes.
    pixels_.assign(std::size_t(width_) * std::size_t(height_) * 4, 0);
    for (int y = 0; y < std::min(height, height_); ++y)
        std::memcpy(&pixels_[std::size_t(y) * std::size_t(width_) * 4], pixels + std::ptrdiff_t(y) * stride,
                    std::size_t(std::min(width, width_)) * 4);
    present();
}

void X11PopupWindow::present()
{
    // No shared memory is used here, so the pixels travel over the socket.
    putPixels(connection_->display(), window_, gc_, pixels_.data(), width_, height_, width_ * 4, 0, 0, width_,
              height_);
    XFlush(connection_->display());
}

bool X11PopupWindow::grab()
{
    Display* display = connection_->display();
    // The window must be viewable first.
    XSync(display, False);
    const unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    if (XGrabPointer(display, window_, False, mask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime) !=
        GrabSuccess)
        return false;
    // If the keyboard cannot be taken, the pointer grab is dropped too, so a failed grab holds
    // neither.
    if (XGrabKeyboard(display, window_, False, GrabModeAsync, GrabModeAsync, CurrentTime) != GrabSuccess)
    {
        XUngrabPointer(display, CurrentTime);
        return false;
    }
    grabbed_ = true;
    return true;
}

void X11PopupWindow::ungrab()
{
    if (!grabbed_)
        return;
    // The flag is cleared first, and only a held grab is undone, so a second ungrab or the one in
    // the destructor sends nothing.
    grabbed_ = false;
    XUngrabKeyboard(connection_->display(), CurrentTime);
    XUngrabPointer(connection_->display(), CurrentTime);
    XFlush(connection_->display());
}

void X11PopupWindow::handleEvent(XEvent& event)
{
    switch (event.type)
    {
    case Expose:
        // Only the last Expose of a series redraws, and only after pixels have been shown.
        if (event.xexpose.count == 0 && !pixels_.empty())
            present();
        break;
    case MotionNotify:
        // Queued motion of this window is dropped except for the newest event, which is left in
        // event. A burst of moves therefore gives one report.
        while (XCheckTypedWindowEvent(connection_->display(), window_, MotionNotify, &event))
        {
        }
        listener_->pointerMoved(event.xmotion.x_root, event.xmotion.y_root);
        break;
    case ButtonPress:
        // Wheel buttons and unknown buttons are ignored.
        if (buttonBitOf(event.xbutton.button) != 0)
            listener_->pointerPressed(event.xbutton.x_root, event.xbutton.y_root);
        break;
    case ButtonRelease:
        if (buttonBitOf(event.xbutton.button) != 0)
            listener_->pointerReleased(event.xbutton.x_root, event.xbutton.y_root);
        break;
    case KeyPress:
    {
        char text[8];
        KeySym sym = NoSymbol;
        // XLookupString applies the modifiers, so with Num Lock on, keypad keys come as keypad
        // digits, and without it as cursor keys.
        XLookupString(&event.xkey, text, sizeof text, &sym, nullptr);
        const std::uint8_t code = vstKeyFromKeySym(sym);
        if (code != 0)
            listener_->keyPressed(code);
        break;
    }
    case UnmapNotify:
        if (grabbed_)
            listener_->grabLost();
        break;
    default:
        break;
    }
}

} // namespace Os
