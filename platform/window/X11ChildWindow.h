#pragma once
// A plain window inside a host's X11 window that shows nothing of its own: the container an
// editor's frame window goes into, so that destroying it takes whatever the editor left inside.

#include <cstdint>

namespace Os
{

class X11Connection;

class X11ChildWindow
{
public:
    // Creates and maps a child of width x height at (0, 0) of the parent (an X11 window id) on
    // the shared connection, filled with the background colour (0xRRGGBB). Without a server, or
    // when the parent is no window of it, the object stays without a window (isOpen false).
    X11ChildWindow(unsigned long parent, int width, int height, std::uint32_t background);
    ~X11ChildWindow();
    X11ChildWindow(const X11ChildWindow&) = delete;
    X11ChildWindow& operator=(const X11ChildWindow&) = delete;

    bool isOpen() const { return window_ != 0; }
    // False when no X server could be reached at all (as opposed to a parent it does not know).
    bool reachedServer() const { return reachedServer_; }
    unsigned long handle() const { return window_; }

private:
    X11Connection* connection_ = nullptr;
    unsigned long window_ = 0;
    bool reachedServer_ = false;
};

} // namespace Os
