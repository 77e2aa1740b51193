#include "platform/os/UiTimers.h"

#include "platform/os/TickClock.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace Os
{
namespace
{
struct Timer
{
    UiTimerId id;
    std::uint32_t period;
    std::uint32_t due;
    UiTimerProc proc;
    void* context;
};

// Constant-initialised: timers may be started from any static initialiser.
std::mutex gLock;
std::vector<Timer> gTimers;
UiTimerId gLastId = 0;
std::atomic<bool> gPumping{false};

// Ticks wrap after 49.7 days: compare by signed distance.
bool isDue(std::uint32_t due, std::uint32_t now)
{
    return std::int32_t(now - due) >= 0;
}

std::vector<Timer>::iterator findTimer(UiTimerId id)
{
    return std::find_if(gTimers.begin(), gTimers.end(), [id](const Timer& t) { return t.id == id; });
}
} // namespace

UiTimerId startUiTimer(std::uint32_t periodMs, UiTimerProc proc, void* context)
{
    if (!proc)
        return 0;
    const std::uint32_t period = std::max<std::uint32_t>(periodMs, 1);
    const std::uint32_t now = tickCount();
    std::lock_guard<std::mutex> guard(gLock);
    do
        ++gLastId;
    while (gLastId == 0 || findTimer(gLastId) != gTimers.end());
    gTimers.push_back({gLastId, period, now + period, proc, context});
    return gLastId;
}

bool killUiTimer(UiTimerId id)
{
    std::lock_guard<std::mutex> guard(gLock);
    const auto it = findTimer(id);
    if (it == gTimers.end())
        return false;
    gTimers.erase(it);
    return true;
}

int pumpUiTimers()
{
    bool expected = false;
    if (!gPumping.compare_exchange_strong(expected, true))
        return 0;
    struct PumpDone
    {
        ~PumpDone() { gPumping.store(false); }
    } done;
    const std::uint32_t now = tickCount();
    std::vector<UiTimerId> due;
    {
        std::lock_guard<std::mutex> guard(gLock);
        for (const Timer& timer : gTimers)
        {
            if (isDue(timer.due, now))
                due.push_back(timer.id);
        }
    }
    // The lock is not held during callbacks, which may start or kill timers.
    int delivered = 0;
    for (const UiTimerId id : due)
    {
        UiTimerProc proc = nullptr;
        void* context = nullptr;
        {
            std::lock_guard<std::mutex> guard(gLock);
            const auto it = findTimer(id);
            if (it == gTimers.end())
                continue; // killed by an earlier callback of this pump
            it->due = now + it->period;
            proc = it->proc;
            context = it->context;
        }
        proc(context, id);
        ++delivered;
    }
    return delivered;
}

std::int32_t msUntilNextUiTimer()
{
    const std::uint32_t now = tickCount();
    std::lock_guard<std::mutex> guard(gLock);
    std::int32_t next = -1;
    for (const Timer& timer : gTimers)
    {
        const std::int32_t wait = std::max<std::int32_t>(std::int32_t(timer.due - now), 0);
        if (next < 0 || wait < next)
            next = wait;
    }
    return next;
}

std::size_t runningUiTimerCount()
{
    std::lock_guard<std::mutex> guard(gLock);
    return gTimers.size();
}

} // namespace Os
