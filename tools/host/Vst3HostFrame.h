#pragma once
// The host's frame around a VST 3 editor view, with the run loop a Linux host offers through it:
// views register handlers for file descriptors (called when the descriptor is readable) and
// timers (called once their interval has passed), and the host runs them on its user-interface
// thread, one turn at a time.

#include "platform/vst3/Vst3ViewInterfaces.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace host
{

class Vst3HostFrame final : public Vst3::IPlugFrame, public Vst3::Linux::IRunLoop
{
public:
    Vst3HostFrame() = default;
    // Lets go of any handler a view left registered.
    ~Vst3HostFrame();
    Vst3HostFrame(const Vst3HostFrame&) = delete;
    Vst3HostFrame& operator=(const Vst3HostFrame&) = delete;

    Vst3::tresult queryInterface(const Vst3::TUID iid, void** obj) override;
    // Owned by the host: the counts only show the balance.
    uint32_t addRef() override { return ++references; }
    uint32_t release() override { return --references; }

    // The host's window keeps its size.
    Vst3::tresult resizeView(Vst3::IPlugView* view, Vst3::ViewRect* newSize) override;

    Vst3::tresult registerEventHandler(Vst3::Linux::IEventHandler* handler,
                                       Vst3::Linux::FileDescriptor fd) override;
    Vst3::tresult unregisterEventHandler(Vst3::Linux::IEventHandler* handler) override;
    Vst3::tresult registerTimer(Vst3::Linux::ITimerHandler* handler,
                                Vst3::Linux::TimerInterval milliseconds) override;
    Vst3::tresult unregisterTimer(Vst3::Linux::ITimerHandler* handler) override;

    // Calls the handlers whose descriptors are readable, then the timers that are due.
    void turn();
    size_t handlerCount() const { return handlers.size(); }
    size_t timerCount() const { return timers.size(); }

private:
    using Clock = std::chrono::steady_clock;
    struct Handler
    {
        Vst3::Linux::IEventHandler* handler;
        Vst3::Linux::FileDescriptor fd;
    };
    struct Timer
    {
        Vst3::Linux::ITimerHandler* handler;
        Clock::duration interval;
        Clock::time_point due;
    };

    std::vector<Handler> handlers;
    std::vector<Timer> timers;
    uint32_t references = 1;
};

} // namespace host
