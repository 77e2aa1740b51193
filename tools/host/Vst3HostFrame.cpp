/*
 * Serves a VST 3 view as both its plug frame and its Linux run loop. The view registers
 * file-descriptor handlers and timers, and the host calls turn on each pass of its user-interface
 * loop. Each turn polls the descriptors without waiting and fires the timers that are due. Each
 * registration holds a reference, given back on unregistering or when the frame is destroyed, and
 * resize requests are refused.
 */
#include "Vst3HostFrame.h"

#include <poll.h>

#include <algorithm>

namespace host
{

Vst3HostFrame::~Vst3HostFrame()
{
    for (const Handler& h : handlers)
        h.handler->release();
    for (const Timer& t : timers)
        t.handler->release();
}

Vst3::tresult Vst3HostFrame::queryInterface(const Vst3::TUID iid, void** obj)
{
    if (!obj)
        return Vst3::kInvalidArgument;
    // Hands out either the frame or the run-loop face of this object and adds a reference for the
    // caller.
    if (Vst3::FUnknown::iid.matches(iid) || Vst3::IPlugFrame::iid.matches(iid))
        *obj = static_cast<Vst3::IPlugFrame*>(this);
    else if (Vst3::Linux::IRunLoop::iid.matches(iid))
        *obj = static_cast<Vst3::Linux::IRunLoop*>(this);
    else
    {
        *obj = nullptr;
        return Vst3::kNoInterface;
    }
    addRef();
    return Vst3::kResultOk;
}

Vst3::tresult Vst3HostFrame::resizeView(Vst3::IPlugView*, Vst3::ViewRect*)
{
    return Vst3::kResultFalse;
}

Vst3::tresult Vst3HostFrame::registerEventHandler(Vst3::Linux::IEventHandler* handler,
                                                  Vst3::Linux::FileDescriptor fd)
{
    if (!handler || fd < 0)
        return Vst3::kInvalidArgument;
    handler->addRef();
    // Registering the same handler twice gives two entries; each unregister removes the first
    // match and releases one reference.
    handlers.push_back({handler, fd});
    return Vst3::kResultOk;
}

Vst3::tresult Vst3HostFrame::unregisterEventHandler(Vst3::Linux::IEventHandler* handler)
{
    const auto found = std::find_if(handlers.begin(), handlers.end(),
                                    [&](const Handler& h) { return h.handler == handler; });
    if (found == handlers.end())
        return Vst3::kInvalidArgument;
    handlers.erase(found);
    handler->release();
    return Vst3::kResultOk;
}

Vst3::tresult Vst3HostFrame::registerTimer(Vst3::Linux::ITimerHandler* handler,
                                           Vst3::Linux::TimerInterval milliseconds)
{
    if (!handler || milliseconds == 0)
        return Vst3::kInvalidArgument;
    handler->addRef();
    const Clock::duration interval = std::chrono::milliseconds(milliseconds);
    // The first firing comes one interval from now, and a zero interval is refused above.
    timers.push_back({handler, interval, Clock::now() + interval});
    return Vst3::kResultOk;
}

Vst3::tresult Vst3HostFrame::unregisterTimer(Vst3::Linux::ITimerHandler* handler)
{
    const auto found =
        std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.handler == handler; });
    if (found == timers.end())
        return Vst3::kInvalidArgument;
    timers.erase(found);
    handler->release();
    return Vst3::kResultOk;
}

void Vst3HostFrame::turn()
{
    // Handlers may unregister themselves or others while called: work from copies, and call
    // only those still registered.
    const std::vector<Handler> readable = handlers;
    for (const Handler& h : readable)
    {
        // A zero timeout makes poll only test readiness, so turn never blocks on a descriptor.
        pollfd watched{h.fd, POLLIN, 0};
        const bool registered = std::any_of(handlers.begin(), handlers.end(),
                                            [&](const Handler& now) { return now.handler == h.handler; });
        if (registered && poll(&watched, 1, 0) > 0)
            h.handler->onFDIsSet(h.fd);
    }
    const Clock::time_point now = Clock::now();
    std::vector<Vst3::Linux::ITimerHandler*> due;
    for (Timer& t : timers)
    {
        if (now < t.due)
            continue;
        // Rescheduling from now rather than from the old due time means a late turn fires once
        // instead of catching up. For example, a 16 ms timer checked 40 ms late fires once, and
        // its next firing is due 16 ms later.
        t.due = now + t.interval;
        due.push_back(t.handler);
    }
    // Due timers are gathered before any runs, so a handler that registers or drops timers inside
    // onTimer cannot disturb the scan, and a dropped one is skipped.
    for (Vst3::Linux::ITimerHandler* handler : due)
    {
        const bool registered =
            std::any_of(timers.begin(), timers.end(), [&](const Timer& t) { return t.handler == handler; });
        if (registered)
            handler->onTimer();
    }
}

} // namespace host
