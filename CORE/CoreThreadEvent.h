#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace Os
{
class ManualResetEvent;
}

namespace Core::Threads
{

// A manual-reset event: signalled from set() until reset(). wait() polls in 50 ms slices.
class ThreadEvent
{
public:
    ThreadEvent();
    virtual ~ThreadEvent();
    ThreadEvent(const ThreadEvent&) = delete;
    ThreadEvent& operator=(const ThreadEvent&) = delete;

    void set();
    void reset();
    // Returns at once while the event is signalled; leaves the signalled state as it is.
    void wait();

    // "CoreEvent %p" with the object's own address, so every live event has its own name.
    const std::string& name() const { return name_; }

private:
    std::unique_ptr<Os::ManualResetEvent> event_;
    std::string name_;
    // The signalled state as other threads may read it at any time; waiting goes through the
    // event, which carries the synchronisation.
    std::atomic<bool> signalled_{false};
};

} // namespace Core::Threads
