#include "gui/AnimationTiming.h"

#include "CORE/CoreSystem.h"

#include <algorithm>
#include <cstdint>

namespace
{
// Signed, so that a tick stored after now (or a wrapped counter) counts as no time.
float elapsedSince(unsigned* lastTick)
{
    const uint32_t now = CoreGetTickCount();
    const int32_t elapsed = int32_t(now - *lastTick);
    *lastTick = now;
    return float(elapsed);
}
} // namespace

float getAnimationStep(unsigned* lastTick)
{
    return std::clamp(elapsedSince(lastTick) / 60.0f, 0.0f, 1000.0f);
}

float getAnimationProgress(unsigned* lastTick, float duration)
{
    const float progress = elapsedSince(lastTick) / (60.0f * duration);
    // A zero duration is over at once (and 0/0 must not leak out as NaN).
    if (!(progress >= 0))
        return progress < 0 ? 0.0f : 1.0f;
    return std::min(progress, 1.0f);
}
