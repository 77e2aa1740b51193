#pragma once
// A child window inside a host's X11 window, the screen side of an editor frame. It shows
// pixels it is handed (32-bit, bytes blue, green, red, alpha, rows top-down) and turns the
// server's events into the GUI library's mouse, wheel, key, leave and paint calls on its
// listener. Coordinates are window pixels with the origin at the window's top-left.

#include "platform/window/X11Connection.h"
#include "platform/window/X11Input.h"

#include <cstdint>
#include <memory>

struct _XGC;

namespace Os
{

class XdndTarget;
class IXdndListener;

struct X11Key
{
    std::uint8_t vstKey = 0;    // VST 2 key code, 0 for keys without one
    std::uint8_t modifiers = 0; // Shift 1, Alt 2, Control 8
    char32_t character = 0;     // the typed character, 0 for none
    unsigned long keySym = 0;
};

class IX11WindowListener
{
public:
    // The area needs its pixels shown again (showPixels).
    virtual void paint(int x, int y, int width, int height) = 0;
    // Answers the GUI library's mouse result; 1 (handled) captures the mouse until the release.
    virtual int mouseDown(double x, double y, std::int32_t buttons) = 0;
    virtual void mouseUp(double x, double y, std::int32_t buttons) = 0;
    virtual void mouseMoved(double x, double y, std::int32_t buttons) = 0;
    virtual void mouseExited(double x, double y, std::int32_t buttons) = 0;
    // Modifiers as button-word bits (Shift 0x10, Control 0x20, Alt 0x40).
    virtual void wheel(double x, double y, float distance, std::int32_t modifiers) = 0;
    // True when the key was used; an unused key is passed on to the host's top-level window.
    virtual bool keyDown(const X11Key& key) = 0;
    virtual bool keyUp(const X11Key& key) = 0;
    // The window lost the keyboard focus.
    virtual void focusLost() {}

protected:
    ~IX11WindowListener() = default;
};

class X11Window final : public IX11EventTarget
{
public:
    // Creates and maps the window inside the parent (an X11 window id) at (0, 0); without a
    // server or with a parent of 0 the object stays without a window (isOpen false) and every
    // call does nothing.
    X11Window(unsigned long parent, int width, int height, IX11WindowListener* listener);
    ~X11Window();
    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

    bool isOpen() const { return window_ != 0; }
    unsigned long handle() const { return window_; }
    X11Connection* connection() const { return connection_; }

    // Copies the area (window pixels) of the pixels to the screen; the pixels start at the
    // window's top-left. Parts outside the pixels or the window are left alone.
    void showPixels(const std::uint8_t* pixels, int pixelsWidth, int pixelsHeight, std::int32_t stride, int x,
                    int y, int width, int height);
    // While held, what showPixels sends waits in the connection's queue; letting go sends it all
    // at once (a frame's areas in one write).
    void holdPixels(bool held);
    // Has the area painted again soon (through the listener's paint).
    void invalidate(int x, int y, int width, int height);
    void resize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    // The window's top-left on the screen; false without a window.
    bool screenPosition(int* x, int* y) const;
    // The pointer relative to the window and the button word; false without a window.
    bool pointer(int* x, int* y, std::int32_t* buttons) const;
    void setCursor(int cursorType);
    bool hasCapture() const { return captured_; }

    // Accepts files and text dragged from other programs (XDND); events go to the listener.
    void acceptDrops(IXdndListener* listener);
    XdndTarget* dropTarget() const { return dropTarget_.get(); }

    void handleEvent(_XEvent& event) override;

private:
    void buttonPress(_XEvent& event);
    void buttonRelease(_XEvent& event);
    void key(_XEvent& event, bool down);
    void forwardToTopLevel(_XEvent& event);
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    X11Connection* connection_ = nullptr;
    unsigned long window_ = 0;
    IX11WindowListener* listener_;
    int width_;
    int height_;
    _XGC* gc_ = nullptr;
    unsigned long cursor_ = 0;
    int cursorType_ = 0;
    bool captured_ = false;
    bool tracking_ = false;
    bool leftWhileCaptured_ = false;
    int exposeLeft_ = 0, exposeTop_ = 0, exposeRight_ = 0, exposeBottom_ = 0;
    bool exposePending_ = false;
    bool pixelsHeld_ = false;
    bool pixelsQueued_ = false; // shown while held, not yet sent
    DoubleClickDetector doubleClicks_;
    std::unique_ptr<XdndTarget> dropTarget_;
    // False once the window is destroyed: a listener may destroy it from inside a handler.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The Unicode character a key symbol types, 0 for none.
char32_t characterOfKeySym(unsigned long keySym);

} // namespace Os
