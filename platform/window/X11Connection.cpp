#include "platform/window/X11Connection.h"

#include "platform/os/UiTimers.h"
#include "platform/window/X11SharedPixels.h"

#include <X11/Xlib.h>

#include <poll.h>

namespace Os
{
namespace
{
X11Connection* gConnection = nullptr;
XErrorHandler gPreviousHandler = nullptr;
constexpr std::uint32_t kPumpPeriodMs = 10;
int onXError(Display* display, XErrorEvent* error)
{
    if (gConnection != nullptr && display == gConnection->display())
    {
        gConnection->countError();
        return 0;
    }
    return gPreviousHandler ? gPreviousHandler(display, error) : 0;
}
} // namespace

X11Connection::X11Connection(Display* display) : display_(display) {}

X11Connection::~X11Connection()
{
    sharedPixels_.reset(); // detached while the display is still open
    XCloseDisplay(display_);
}

X11SharedPixels* X11Connection::sharedPixels()
{
    if (!sharedPixels_)
        sharedPixels_ = std::make_unique<X11SharedPixels>(this);
    return sharedPixels_.get();
}

X11Connection* X11Connection::acquire()
{
    if (gConnection == nullptr)
    {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return nullptr;
        gConnection = new X11Connection(display);
        gPreviousHandler = XSetErrorHandler(&onXError);
        gConnection->timer_ = startUiTimer(kPumpPeriodMs, &X11Connection::onTimer, gConnection);
    }
    ++gConnection->users_;
    return gConnection;
}

X11Connection* X11Connection::acquireOpen()
{
    if (gConnection == nullptr)
        return nullptr;
    ++gConnection->users_;
    return gConnection;
}

void X11Connection::release()
{
    if (--users_ > 0)
        return;
    killUiTimer(timer_);
    XSync(display_, False);
    // Put the host's handler back unless someone replaced ours in the meantime.
    XErrorHandler ours = XSetErrorHandler(gPreviousHandler);
    if (ours != &onXError)
        XSetErrorHandler(ours);
    gConnection = nullptr;
    delete this;
}

void X11Connection::onTimer(void* context, std::uintptr_t)
{
    static_cast<X11Connection*>(context)->dispatchPending();
}

bool X11Connection::syncWithoutErrors()
{
    const int errorsBefore = errors_;
    XSync(display_, False);
    return errors_ == errorsBefore;
}

int X11Connection::fd() const
{
    return ConnectionNumber(display_);
}

void X11Connection::screenSize(int* width, int* height) const
{
    *width = DisplayWidth(display_, DefaultScreen(display_));
    *height = DisplayHeight(display_, DefaultScreen(display_));
}

unsigned long X11Connection::atom(const char* name)
{
    auto found = atoms_.find(name);
    if (found != atoms_.end())
        return found->second;
    const Atom value = XInternAtom(display_, name, False);
    atoms_.emplace(name, value);
    return value;
}

void X11Connection::registerTarget(unsigned long window, IX11EventTarget* target)
{
    targets_[window] = target;
}

void X11Connection::unregisterTarget(unsigned long window)
{
    targets_.erase(window);
}

int X11Connection::dispatchPending()
{
    // A handler that runs a loop of its own (a popup menu) dispatches from inside; events read
    // there are handed out there. XPending sends what is buffered before it reads: no flush of
    // our own, which would read the connection once more (this runs at every host idle).
    int count = 0;
    while (XPending(display_) > 0)
    {
        XEvent event;
        XNextEvent(display_, &event);
        ++count;
        if (sharedPixels_ && sharedPixels_->takeCompletion(event))
            continue;
        auto found = targets_.find(event.xany.window);
        if (found != targets_.end())
            found->second->handleEvent(event);
    }
    return count;
}

int X11Connection::waitAndDispatch(int timeoutMs)
{
    XFlush(display_);
    if (XPending(display_) == 0)
    {
        pollfd watched{fd(), POLLIN, 0};
        poll(&watched, 1, timeoutMs);
    }
    return dispatchPending();
}

} // namespace Os
