#pragma once
// Trigger positions: absolute song positions in samples at which an audio trigger was detected,
// handed from the thread that detects them (a Transmitter's audio thread, or the effect's own)
// to the effect's audio thread, which fires each one once in the block whose range reaches it.

#include <atomic>
#include <cstdint>

// A fixed ring with one writer and one reader that never wait for each other. Writers on
// several threads must be serialised by the caller (the effect's instance lock).
class CTriggerPositionQueue
{
public:
    static constexpr int kCapacity = 256;

    // False when the ring is full: the position is dropped.
    // called on the audio thread; no allocation
    bool push(int64_t position);
    // Moves every waiting position into out (up to max); returns how many.
    // called on the audio thread; no allocation
    int drain(int64_t* out, int max);
    // Drops everything waiting. Only on the reading thread.
    void clear();
    // Whether nothing waits; exact only while the writers are held off (the instance lock).
    bool empty() const { return head.load(std::memory_order_acquire) == tail.load(std::memory_order_acquire); }

private:
    int64_t slots[kCapacity] = {};
    std::atomic<uint32_t> head{0}; // next to read
    std::atomic<uint32_t> tail{0}; // next to write
};

// The positions the effect's audio thread holds until they come due; used by that thread only.
class CTriggerPositionList
{
public:
    static constexpr int kCapacity = 256;

    // When full, the oldest position gives way.
    void add(int64_t position);
    int count() const { return size; }
    // Whether a position would come due by the end of the block [start, start + n).
    bool anyBefore(int64_t end) const
    {
        for (int i = 0; i < size; ++i)
            if (positions[i] < end)
                return true;
        return false;
    }
    void clear() { size = 0; }

    // Takes every position up to the end of the block [start, start + n): positions up to
    // lateLimit samples before the block start come due at offset 0, positions inside the block
    // at their offset, older ones are dropped unfired. Writes the distinct offsets in rising
    // order into offsets (room for kCapacity) and returns their number. Later positions stay;
    // an empty block takes nothing.
    // called on the audio thread; no allocation
    int takeDue(int64_t start, int n, int64_t lateLimit, int32_t* offsets);

private:
    int64_t positions[kCapacity] = {};
    int size = 0;
};
