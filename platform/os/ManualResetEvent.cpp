#include "platform/os/ManualResetEvent.h"

namespace Os
{

void ManualResetEvent::set()
{
    // Notify while holding the lock: a waiter can only return, and destroy the event, after
    // set() has let go of it.
    std::lock_guard<std::mutex> guard(mutex_);
    signalled_ = true;
    changed_.notify_all();
}

void ManualResetEvent::reset()
{
    std::lock_guard<std::mutex> guard(mutex_);
    signalled_ = false;
}

bool ManualResetEvent::isSet() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return signalled_;
}

bool ManualResetEvent::waitFor(std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return signalled_; });
}

void ManualResetEvent::wait() const
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return signalled_; });
}

} // namespace Os
