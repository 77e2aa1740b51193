#include "effect/AudioRoadClaim.h"

bool CAudioRoadClaim::enterBlock()
{
    // called on the audio thread; no allocation
    if (owner.load(std::memory_order_relaxed) == kAudio)
        return true;
    int32_t expected = kFree;
    return owner.compare_exchange_strong(expected, kAudio, std::memory_order_acquire) || expected == kAudio;
}

bool CAudioRoadClaim::tryHold()
{
    int32_t expected = kFree;
    return owner.compare_exchange_strong(expected, kHeld, std::memory_order_acquire);
}

void CAudioRoadClaim::release()
{
    owner.store(kFree, std::memory_order_release);
}

void CAudioRoadClaim::stopped()
{
    int32_t expected = kAudio;
    owner.compare_exchange_strong(expected, kFree, std::memory_order_release);
}
