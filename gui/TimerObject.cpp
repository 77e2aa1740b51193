#include "gui/TimerObject.h"

#include "CORE/CoreMutex.h"
#include "platform/os/TickClock.h"
#include "platform/os/UiTimers.h"

#include <vector>

namespace Vesk
{

struct TimerRegistryAccess
{
    static uint32_t& lastTick(CTimerObject* object) { return object->lastTick_; }
};

namespace
{
struct Entry
{
    CTimerObject* object;
    int32_t interval;
    int32_t countdown;
    int32_t reload;
    bool removed;
};

// Built on first use; stops its timer when the module unloads.
struct Registry
{
    Registry() { CoreMutexCreate(&lock); }
    ~Registry()
    {
        if (timerId != 0)
            Os::killUiTimer(timerId);
        timerId = 0;
        CoreMutexDestroy(&lock);
    }
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    CoreMutex lock = nullptr;
    std::vector<Entry> entries;
    int32_t basePeriod = 0;
    Os::UiTimerId timerId = 0;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

void timerProc(void*, Os::UiTimerId);

void killTimer(Registry& r)
{
    if (r.timerId != 0)
        Os::killUiTimer(r.timerId);
    r.timerId = 0;
}

// A new base period: every countdown starts again from it, and the timer restarts at it.
void startTimer(Registry& r, int32_t period)
{
    r.basePeriod = period;
    for (Entry& entry : r.entries)
        entry.countdown = entry.reload = entry.interval / period;
    r.timerId = Os::startUiTimer(uint32_t(period), &timerProc, nullptr);
}

void timerProc(void*, Os::UiTimerId)
{
    Registry& r = registry();
    // A busy registry skips the tick without advancing any countdown.
    if (!CoreMutexTryLock(&r.lock))
        return;
    if (!r.entries.empty())
    {
        std::erase_if(r.entries, [](const Entry& entry) { return entry.removed; });
        const uint32_t now = Os::tickCount();
        // Indices, not iterators: a call may register objects (appending) or clear the list.
        for (size_t i = 0; i < r.entries.size(); ++i)
        {
            if (r.entries[i].removed || !r.entries[i].object)
                continue;
            if (--r.entries[i].countdown > 0)
                continue;
            CTimerObject* object = r.entries[i].object;
            object->onTimer(int32_t(now - TimerRegistryAccess::lastTick(object)));
            if (r.entries.empty() || i >= r.entries.size())
                break;
            // The call may have emptied the list and registered others in its place.
            Entry& entry = r.entries[i];
            if (entry.object == object && !entry.removed)
            {
                TimerRegistryAccess::lastTick(object) = now;
                entry.countdown = entry.reload;
            }
        }
    }
    CoreMutexUnlock(&r.lock);
}
} // namespace

CTimerObject::~CTimerObject()
{
    unregisterTimer(this);
}

void CTimerObject::onTimer(int32_t) {}

int32_t smallestTimerInterval()
{
    Registry& r = registry();
    CoreMutexHold hold(&r.lock);
    int32_t smallest = 0;
    for (const Entry& entry : r.entries)
    {
        if (smallest == 0 || entry.interval < smallest)
            smallest = entry.interval;
    }
    return smallest;
}

bool registerTimer(CTimerObject* object, int32_t intervalMs, bool callNow)
{
    if (!object)
        return false;
    // Below 1 ms the division by the base period would fail.
    const int32_t interval = intervalMs < 1 ? 1 : intervalMs;
    Registry& r = registry();
    CoreMutexHold hold(&r.lock);
    const int32_t smallest = smallestTimerInterval();
    if (interval < smallest && r.timerId != 0)
    {
        killTimer(r);
        startTimer(r, interval);
    }
    else if (r.timerId == 0)
    {
        startTimer(r, interval);
    }
    // A failed start leaves no timer and a base period to divide by.
    const int32_t base = r.basePeriod > 0 ? r.basePeriod : interval;
    bool found = false;
    for (Entry& entry : r.entries)
    {
        if (entry.object != object)
            continue;
        entry.interval = interval;
        entry.countdown = entry.reload = interval / base;
        entry.removed = false;
        found = true;
        break;
    }
    if (callNow)
        object->onTimer(0);
    TimerRegistryAccess::lastTick(object) = Os::tickCount();
    if (!found)
        r.entries.push_back({object, interval, interval / base, interval / base, false});
    return r.timerId != 0;
}

bool unregisterTimer(CTimerObject* object)
{
    Registry& r = registry();
    if (r.entries.empty())
        return true;
    if (r.entries.size() > 1)
    {
        // Marked only: the next tick deletes them, so a walk under way is never disturbed.
        for (Entry& entry : r.entries)
        {
            if (entry.object == object)
                entry.removed = true;
        }
        return true;
    }
    if (r.entries.front().object == object)
    {
        CoreMutexHold hold(&r.lock);
        killTimer(r);
        r.entries.clear();
    }
    return true;
}

void stopTimers(bool clearList)
{
    Registry& r = registry();
    CoreMutexHold hold(&r.lock);
    killTimer(r);
    if (clearList)
        r.entries.clear();
}

int32_t timerBasePeriod()
{
    return registry().basePeriod;
}

bool isTimerRunning()
{
    return registry().timerId != 0;
}

uint64_t timerEntryCount()
{
    return registry().entries.size();
}

} // namespace Vesk
