#pragma once
// Stands in for the tick clock while it exists: time moves only when a test moves it.

#include "platform/os/TickClock.h"

#include <cstdint>

class ManualTickClock
{
public:
    explicit ManualTickClock(std::uint32_t start = 0)
    {
        now_ = start;
        Os::setTickSource(&ManualTickClock::read);
    }
    ~ManualTickClock() { Os::setTickSource(nullptr); }
    ManualTickClock(const ManualTickClock&) = delete;
    ManualTickClock& operator=(const ManualTickClock&) = delete;

    void set(std::uint32_t now) { now_ = now; }
    void advance(std::uint32_t ms) { now_ += ms; }
    std::uint32_t now() const { return now_; }

private:
    static std::uint32_t read() { return now_; }
    static inline std::uint32_t now_ = 0;
};
