#include "CORE/CoreThreadEvent.h"

#include "platform/os/ManualResetEvent.h"

#include <cstdio>
#include <thread>

namespace Core::Threads
{

ThreadEvent::ThreadEvent() : event_(std::make_unique<Os::ManualResetEvent>())
{
    char name[64];
    std::snprintf(name, sizeof(name), "CoreEvent %p", static_cast<void*>(this));
    name_ = name;
}

ThreadEvent::~ThreadEvent() = default;

void ThreadEvent::set()
{
    signalled_.store(true);
    event_->set();
}

void ThreadEvent::reset()
{
    signalled_.store(false);
    event_->reset();
}

void ThreadEvent::wait()
{
    // Always through the underlying event, even when the flag already reads set: set() may still
    // be inside it, and the waiter is free to destroy this object once wait() returns.
    while (!event_->waitFor(std::chrono::milliseconds(50)))
        std::this_thread::yield();
}

} // namespace Core::Threads
