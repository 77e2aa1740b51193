#pragma once
// Periodic calls for GUI objects (animated and polling views). Objects derive from
// CTimerObject and register with the process-wide timer registry at an interval in
// milliseconds. One user-interface timer drives them all: it runs at the interval of the
// registration that started it, lowered whenever a shorter interval registers while it runs
// (it never grows back); each object is called every (its interval / base period) ticks, whole
// division, and at least on every tick. Registration, removal and the calls run on the
// user-interface thread that registered the first object.

#include <cstdint>

namespace Vesk
{

class CTimerObject
{
public:
    CTimerObject() = default;
    CTimerObject(const CTimerObject&) = delete;
    CTimerObject& operator=(const CTimerObject&) = delete;
    // Unregisters the object.
    virtual ~CTimerObject();

    // The periodic work; elapsed is the time since the object's last call or registration.
    virtual void onTimer(int32_t elapsedMs);

    uint32_t getLastTick() const { return lastTick_; }

private:
    friend struct TimerRegistryAccess;
    uint32_t lastTick_ = 0;
};

// Registers the object, or changes its interval (at least 1 ms); callNow calls onTimer (0) at
// once. True when the timer runs afterwards.
bool registerTimer(CTimerObject* object, int32_t intervalMs, bool callNow);
// The object is no longer called; always true. Removing the only object stops the timer.
bool unregisterTimer(CTimerObject* object);
// Stops the timer; clearList also forgets every object.
void stopTimers(bool clearList);
// The smallest registered interval, 0 when none.
int32_t smallestTimerInterval();

// The registry's state, for the window layer and tests.
int32_t timerBasePeriod();
bool isTimerRunning();
// Entries, including those marked removed that the next tick deletes.
uint64_t timerEntryCount();

} // namespace Vesk
