#pragma once
// A window of its own on the screen above every other (no window manager frames or moves it),
// for the panels of a popup menu. It shows the pixels it is handed and reports the pointer and
// keys in screen coordinates; while it holds the grab, every pointer and key event of the
// display comes to it. The listener may destroy the window from inside any of its calls: the
// window uses nothing of itself after telling it.

#include "platform/window/X11Connection.h"

#include <cstdint>
#include <vector>

struct _XGC;

namespace Os
{

class IX11PopupListener
{
public:
    virtual void pointerMoved(int rootX, int rootY) = 0;
    virtual void pointerPressed(int rootX, int rootY) = 0;
    virtual void pointerReleased(int rootX, int rootY) = 0;
    // VST 2 key code.
    virtual void keyPressed(std::uint8_t virtualKey) = 0;
    // The grab was taken away (another program, the window manager).
    virtual void grabLost() = 0;

protected:
    ~IX11PopupListener() = default;
};

class X11PopupWindow final : public IX11EventTarget
{
public:
    X11PopupWindow(X11Connection* connection, int x, int y, int width, int height,
                   IX11PopupListener* listener);
    ~X11PopupWindow();
    X11PopupWindow(const X11PopupWindow&) = delete;
    X11PopupWindow& operator=(const X11PopupWindow&) = delete;

    unsigned long handle() const { return window_; }
    void place(int x, int y, int width, int height);
    // The whole window's pixels (blue, green, red, alpha, top-down); kept for exposes.
    void show(const std::uint8_t* pixels, int width, int height, std::int32_t stride);
    // Takes the pointer and the keyboard; false when another program holds them.
    bool grab();
    void ungrab();

    void handleEvent(_XEvent& event) override;

private:
    void present();

    X11Connection* connection_;
    IX11PopupListener* listener_;
    unsigned long window_ = 0;
    _XGC* gc_ = nullptr;
    int width_;
    int height_;
    bool grabbed_ = false;
    std::vector<std::uint8_t> pixels_; // stride width x 4
};

} // namespace Os
