#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Os
{

// An event that stays signalled from set() until reset(), releasing every waiter meanwhile.
class ManualResetEvent
{
public:
    ManualResetEvent() = default;
    ManualResetEvent(const ManualResetEvent&) = delete;
    ManualResetEvent& operator=(const ManualResetEvent&) = delete;

    void set();
    void reset();
    bool isSet() const;
    // True when the event was signalled before the time ran out.
    bool waitFor(std::chrono::milliseconds timeout) const;
    void wait() const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool signalled_ = false;
};

} // namespace Os
