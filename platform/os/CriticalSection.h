#pragma once

#include <mutex>

namespace Os
{

// A re-entrant lock that spins briefly before it sleeps, as a Windows critical section with a
// spin count does: the locks it serves are mostly held for a handful of instructions.
class CriticalSection
{
public:
    explicit CriticalSection(unsigned spinCount) : spinCount_(spinCount) {}
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void lock();
    // Never blocks; succeeds when the lock is free or already held by the calling thread.
    bool tryLock() { return mutex_.try_lock(); }
    void unlock() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
    unsigned spinCount_;
};

} // namespace Os
