#pragma once
// The channel a Transmitter publishes its audio on: one stereo block and the number of valid
// samples while a block notification runs.

#include "effect/SharedChannel.h"
#include "framework/StereoBuffer.h"

#include <atomic>
#include <cstdint>

class CSharedAudioChannel : public CSharedChannel
{
public:
    CSharedAudioChannel() = default;

    // The current block, owned by the channel. Listeners read it during a block notification.
    Tarsel::StereoBuffer* getBuffer() { return &block; }
    // Grows the block to n samples when it holds fewer, then zeroes the whole block.
    // called on the audio thread; allocates only when the block grows
    void prepare(int32_t n);
    // called on the audio thread; no allocation
    void setSampleCount(int32_t n) { sampleCount.store(n, std::memory_order_relaxed); }
    int32_t getSampleCount() const { return sampleCount.load(std::memory_order_relaxed); }

private:
    Tarsel::StereoBuffer block;
    std::atomic<int32_t> sampleCount{0};
};
