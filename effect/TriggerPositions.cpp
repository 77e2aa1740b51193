/*
 * Carries trigger positions from a detecting thread to the effect's audio thread, then holds them
 * until their block comes due. The queue counts head and tail as free-running 32-bit numbers, so
 * their unsigned difference is the fill level even after they wrap. The list keeps the positions
 * that are not yet due and compacts them in place each time takeDue runs.
 */
#include "effect/TriggerPositions.h"

#include <algorithm>

bool CTriggerPositionQueue::push(int64_t position)
{
    const uint32_t t = tail.load(std::memory_order_relaxed);
    // The subtraction stays correct across wrap: tail 2 and head 4294967295 give a difference of
    // 3.
    if (t - head.load(std::memory_order_acquire) >= uint32_t(kCapacity))
        return false;
    // 256 divides 2^32, so t % kCapacity keeps choosing consecutive slots when t wraps to 0.
    slots[t % kCapacity] = position;
    // The release store publishes the slot before the reader can see the new tail.
    tail.store(t + 1, std::memory_order_release);
    return true;
}

int CTriggerPositionQueue::drain(int64_t* out, int max)
{
    uint32_t h = head.load(std::memory_order_relaxed);
    const uint32_t t = tail.load(std::memory_order_acquire);
    int taken = 0;
    while (h != t && taken < max)
        out[taken++] = slots[h++ % kCapacity];
    // Head moves only after the reads, so the writer cannot overwrite a slot that is still being
    // copied.
    head.store(h, std::memory_order_release);
    return taken;
}

void CTriggerPositionQueue::clear()
{
    head.store(tail.load(std::memory_order_acquire), std::memory_order_release);
}

void CTriggerPositionList::add(int64_t position)
{
    if (size == kCapacity)
    {
        std::copy(positions + 1, positions + size, positions);
        --size;
    }
    positions[size++] = position;
}

int CTriggerPositionList::takeDue(int64_t start, int n, int64_t lateLimit, int32_t* offsets)
{
    if (n <= 0)
        return 0;
    const int64_t end = start + int64_t(n);
    int kept = 0;
    int found = 0;
    for (int i = 0; i < size; ++i)
    {
        const int64_t q = positions[i];
        if (q >= end)
        {
            positions[kept++] = q;
            continue;
        }
        if (q < start - lateLimit)
            continue; // too late to mean anything: dropped unfired
        // With start 1000 and lateLimit 64: 950 fires at offset 0, 1010 at offset 10, and 900 is
        // dropped.
        offsets[found++] = q < start ? 0 : int32_t(q - start);
    }
    size = kept;
    std::sort(offsets, offsets + found);
    // Late positions all map to offset 0, so they collapse into a single trigger.
    return int(std::unique(offsets, offsets + found) - offsets);
}
