#pragma once
// N owned float channels of one capacity, with a lock of their own for hand-over between the
// audio thread and the user-interface thread (the side that must not wait uses tryLock).

#include "CORE/CoreMutex.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tarsel
{

class CNChannelBuffer
{
public:
    CNChannelBuffer();
    virtual ~CNChannelBuffer();
    CNChannelBuffer(const CNChannelBuffer&) = delete;
    CNChannelBuffer& operator=(const CNChannelBuffer&) = delete;

    // Frees every channel; count and capacity become 0.
    void release();
    // Replaces all channels by `channels` zeroed ones of `length` samples.
    void resize(int32_t length, int32_t channels);
    // called on the audio thread; no allocation
    void clear();
    // Zeroes the first n samples of every channel (at most the capacity).
    void clearHead(int32_t n);
    // Zeroes n samples from start in every channel, both limited to the capacity.
    void clearRange(int32_t start, int32_t n);
    // Copies n samples of source[i] into channel i for i < min(count, channels); n is limited to
    // the capacity. called on the audio thread; no allocation
    void copyFrom(const float* const* source, int32_t channels, int32_t n);
    // The other way. called on the audio thread; no allocation
    void copyTo(float* const* destination, int32_t channels, int32_t n) const;

    // Never waits. called on the audio thread; no allocation
    bool tryLock();
    void unlock();

    // The channel array (null when there are no channels) and its size.
    float** getChannels() { return channels.empty() ? nullptr : channels.data(); }
    float* getChannel(int32_t index) const
    {
        return index >= 0 && std::size_t(index) < channels.size() ? channels[std::size_t(index)] : nullptr;
    }
    int32_t getChannelCount() const { return int32_t(channels.size()); }
    int32_t getCapacity() const { return capacity; }

private:
    int32_t limited(int32_t n) const;

    std::vector<float*> channels;
    int32_t capacity = 0;
    CoreMutex lock = nullptr;
};

} // namespace Tarsel
