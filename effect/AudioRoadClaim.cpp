/*
 * Keeps the road's owner in one atomic that compare-and-swap steps change: the audio thread moves
 * it between kAudio and kResting, and other threads take kHeld from kFree or kResting.
 */
#include "effect/AudioRoadClaim.h"

bool CAudioRoadClaim::enterBlock()
{
    // called on the audio thread; no allocation
    int32_t expected = owner.load(std::memory_order_relaxed);
    if (expected == kAudio)
        return true;
    if (expected == kResting && owner.compare_exchange_strong(expected, kAudio, std::memory_order_acquire))
        return true;
    expected = kFree;
    // A failed swap writes the current owner into expected, so a road already at kAudio still
    // enters, while a held road makes the block return false.
    return owner.compare_exchange_strong(expected, kAudio, std::memory_order_acquire) || expected == kAudio;
}

void CAudioRoadClaim::leaveBlock()
{
    // called on the audio thread; no allocation
    int32_t expected = kAudio;
    owner.compare_exchange_strong(expected, kResting, std::memory_order_release);
}

bool CAudioRoadClaim::tryHold()
{
    int32_t expected = kFree;
    return owner.compare_exchange_strong(expected, kHeld, std::memory_order_acquire);
}

bool CAudioRoadClaim::tryHoldBetweenBlocks()
{
    int32_t expected = kResting;
    return owner.compare_exchange_strong(expected, kHeld, std::memory_order_acquire) || tryHold();
}

void CAudioRoadClaim::release()
{
    owner.store(kFree, std::memory_order_release);
}

void CAudioRoadClaim::stopped()
{
    for (int32_t expected : {kAudio, kResting})
    {
        // Only the audio thread's two states are freed, so a road held by another thread stays
        // held.
        if (owner.compare_exchange_strong(expected, kFree, std::memory_order_release))
            return;
    }
}
