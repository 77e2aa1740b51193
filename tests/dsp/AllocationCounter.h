#pragma once

// Counts, on the current thread while a scope is open, the calls that the audio thread must not
// make. The test executables that link AllocationCounter.cpp replace the global allocation
// functions; outside sanitizer builds (which intercept these themselves) it also interposes the C
// allocator and the blocking pthread mutex lock.

#include <cstddef>

// Global operator new calls.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    std::size_t count() const;
};

// Operator new, the C allocator and blocking mutex locks.
class AudioThreadWatch
{
public:
    // Whether this build sees the C allocator and the locks (not under the sanitizers).
    static const bool kSeesCAllocatorAndLocks;

    AudioThreadWatch();
    ~AudioThreadWatch();
    AudioThreadWatch(const AudioThreadWatch&) = delete;
    AudioThreadWatch& operator=(const AudioThreadWatch&) = delete;

    std::size_t allocations() const;
    int locks() const;

private:
    AllocationCounter newCalls_;
};
