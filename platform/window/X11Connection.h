#pragma once
// The module's one connection to the X server, shared by every window it opens. Events are
// read on the user-interface thread: a user-interface timer (Os::startUiTimer) dispatches what
// is pending, so whatever pumps those timers (the VST 3 run loop, VST 2 idle calls) also drives
// the windows. A run loop that watches file descriptors may call dispatchPending when fd() is
// readable. X errors on this connection (a host window destroyed under us) are swallowed;
// errors of other connections go to the handler that was there before.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// Xlib stays out of this header (its macros clash with other code); these are its own types.
struct _XDisplay;
union _XEvent;

namespace Os
{

// Receives the events of one window.
class IX11EventTarget
{
public:
    virtual void handleEvent(_XEvent& event) = 0;

protected:
    ~IX11EventTarget() = default;
};

class X11SharedPixels;

class X11Connection
{
public:
    // The shared connection (opened on the first call, to $DISPLAY) with one more user; null
    // when no server can be reached. Every acquire is matched by a release.
    static X11Connection* acquire();
    // The connection already open with one more user; null when none is open (nothing is
    // opened here). For run loops that watch fd() only while windows exist.
    static X11Connection* acquireOpen();
    void release();

    _XDisplay* display() const { return display_; }
    int fd() const;
    // The size of the default screen in pixels.
    void screenSize(int* width, int* height) const;
    unsigned long atom(const char* name);

    void registerTarget(unsigned long window, IX11EventTarget* target);
    void unregisterTarget(unsigned long window);

    // Sends everything queued, then hands each pending event to its window's target; answers
    // how many were read.
    int dispatchPending();
    // Waits up to timeoutMs (or until an event arrives), then dispatches what is pending.
    int waitAndDispatch(int timeoutMs);

    // Sends everything queued and waits until the server has handled it; false when the server
    // answered any of it with an error (a window id that names no window).
    bool syncWithoutErrors();

    // Where windows send their pixels through shared memory (made on first use).
    X11SharedPixels* sharedPixels();

    // How many X errors this connection has swallowed; for tests.
    int errorCount() const { return errors_; }
    void countError() { ++errors_; }

private:
    explicit X11Connection(_XDisplay* display);
    ~X11Connection();
    static void onTimer(void* context, std::uintptr_t id);

    _XDisplay* display_;
    int users_ = 0;
    std::uintptr_t timer_ = 0;
    int errors_ = 0;
    std::map<unsigned long, IX11EventTarget*> targets_;
    std::map<std::string, unsigned long> atoms_;
    std::unique_ptr<X11SharedPixels> sharedPixels_;
};

} // namespace Os
