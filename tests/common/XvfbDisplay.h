#pragma once
// A private X server for one test: Xvfb on a display number it picks itself, DISPLAY pointing
// at it while the object lives, a connection of the test's own, and synthetic input through the
// XTEST extension (loaded at run time).

#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

class XvfbDisplay
{
public:
    // screen: Xvfb's WIDTHxHEIGHTxDEPTH of screen 0.
    explicit XvfbDisplay(const char* screen = "800x600x24");
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // Why the server is missing (empty when it runs).
    const std::string& failure() const { return failure_; }
    bool running() const { return display_ != nullptr; }
    Display* display() const { return display_; }
    Window root() const { return DefaultRootWindow(display_); }

    // A mapped top-level window of the test's connection (a host's editor window).
    Window createTopLevel(int x, int y, int width, int height, long eventMask = 0);
    // The window's children as the server has them once every request of this connection is done.
    std::vector<Window> childrenOf(Window window) const;

    // Real input as a user gives it; false without the XTEST extension.
    bool hasInput() const;
    // Why a test that gives real input cannot run here (no server, no XTEST); empty when it can.
    std::string inputMissing() const;
    void movePointer(int rootX, int rootY);
    void button(unsigned button, bool press);
    void key(unsigned long keySym, bool press);
    void tap(unsigned long keySym);

    // True when the window's top-left width x height pixels on the screen are the 32-bit pixels
    // (bytes blue, green, red, alpha; rows stride bytes apart; alpha not compared).
    bool windowShows(Window window, const unsigned char* pixels, int width, int height, int stride) const;

    // Repeats pump (which dispatches the module's events) until done answers true or about
    // twenty seconds have passed; answers done's last answer. Generous, as a machine busy with
    // other work may leave the server or the module unscheduled for seconds.
    bool pumpUntil(const std::function<void()>& pump, const std::function<bool()>& done);

private:
    int pid_ = -1;
    Display* display_ = nullptr;
    std::string previousDisplay_;
    bool hadDisplay_ = false;
    std::string failure_;
    void* xtest_ = nullptr;
};
