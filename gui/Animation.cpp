/*
 * Measures progress from the tick count read at start and at each getProgress call. isFinished
 * uses only the last reading, so getProgress must run before it.
 */
#include "gui/Animation.h"

#include "platform/os/TickClock.h"

#include <algorithm>

namespace Vesk
{

void Vesk_Animation::start()
{
    start_ = now_ = Os::tickCount();
}

float Vesk_Animation::getProgress()
{
    now_ = Os::tickCount();
    if (duration <= 0)
        return 1.0f;
    // Wrap-around difference: the tick count may wrap between start and now.
    int64_t elapsed = int64_t(uint32_t(now_ - start_));
    // In a loop, 250 ms into a 100 ms duration keeps 50, which gives a progress of 0.5.
    if (loop)
        elapsed %= duration;
    elapsed = std::clamp<int64_t>(elapsed, 0, duration);
    const float progress = float(elapsed) / float(duration);
    return std::clamp(progress, 0.0f, 1.0f);
}

bool Vesk_Animation::isFinished() const
{
    if (loop)
        return false;
    return int64_t(uint32_t(now_ - start_)) > int64_t(duration);
}

} // namespace Vesk
