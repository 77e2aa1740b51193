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
    // Only the timers that run when the pass starts take part: one started by a callback waits
    // for a later pass. One pass runs at a time, so its lists are kept from pass to pass: a
    // host's idle call allocates nothing.
    static std::vector<UiTimerId> waiting;
    static std::vector<UiTimerId> ran;
    waiting.clear();
    ran.clear();
    {
        std::lock_guard<std::mutex> guard(gLock);
        for (const Timer& timer : gTimers)
            waiting.push_back(timer.id);
    }
    // Each timer runs at most once a pass, also when it fell due while the pass ran; a host that
    // idles many editors in one round thus finds nothing due after the first.
    for (;;)
    {
        const std::uint32_t now = tickCount();
        UiTimerId next = 0;
        UiTimerProc proc = nullptr;
        void* context = nullptr;
        {
            std::lock_guard<std::mutex> guard(gLock);
            for (auto id = waiting.begin(); id != waiting.end() && next == 0;)
            {
                const auto it = findTimer(*id);
                if (it == gTimers.end())
                    id = waiting.erase(id); // killed by an earlier callback of this pass
                else if (isDue(it->due, now))
                {
                    next = *id;
                    proc = it->proc;
                    context = it->context;
                    waiting.erase(id);
                }
                else
                    ++id;
            }
        }
        if (next == 0)
            break;
        // The lock is not held during callbacks, which may start or kill timers.
        proc(context, next);
        ran.push_back(next);
    }
    // The periods count from the end of the pass: a pass that took longer than a period is not
    // followed at once by another, and the user-interface thread gets a period to itself.
    const std::uint32_t end = tickCount();
    std::lock_guard<std::mutex> guard(gLock);
    for (const UiTimerId id : ran)
    {
        const auto it = findTimer(id);
        if (it != gTimers.end())
            it->due = end + it->period;
    }
    return int(ran.size());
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
