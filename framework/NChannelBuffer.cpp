#include "framework/NChannelBuffer.h"

#include "platform/ipp/FloatBuffer.h"
#include "platform/ipp/IppPrimitives.h"

#include <algorithm>
#include <cstring>

namespace Tarsel
{

CNChannelBuffer::CNChannelBuffer()
{
    CoreMutexCreate(&lock);
}

CNChannelBuffer::~CNChannelBuffer()
{
    release();
    CoreMutexDestroy(&lock);
}

void CNChannelBuffer::release()
{
    for (float*& channel : channels)
        freeFloatBuffer(channel);
    channels.clear();
    capacity = 0;
}

void CNChannelBuffer::resize(int32_t length, int32_t count)
{
    release();
    length = std::max(length, 0);
    channels.assign(size_t(std::max(count, 0)), nullptr);
    for (float*& channel : channels)
    {
        resizeFloatBuffer(&channel, length);
        if (length > 0 && channel == nullptr)
        {
            release(); // out of memory: no channels rather than a missing one
            return;
        }
    }
    capacity = length;
}

int32_t CNChannelBuffer::limited(int32_t n) const
{
    return std::clamp(n, 0, capacity);
}

void CNChannelBuffer::clear()
{
    for (float* channel : channels)
        ipp::zeroFloats(channel, capacity);
}

void CNChannelBuffer::clearHead(int32_t n)
{
    for (float* channel : channels)
        ipp::zeroFloats(channel, limited(n));
}

void CNChannelBuffer::clearRange(int32_t start, int32_t n)
{
    start = limited(start);
    n = std::min(std::max(n, 0), capacity - start);
    for (float* channel : channels)
        ipp::zeroFloats(channel + start, n);
}

void CNChannelBuffer::copyFrom(const float* const* source, int32_t count, int32_t n)
{
    if (source == nullptr || limited(n) == 0)
        return;
    const size_t used = std::min(channels.size(), size_t(std::max(count, 0)));
    for (size_t i = 0; i < used; ++i)
    {
        if (source[i] != nullptr)
            std::memcpy(channels[i], source[i], size_t(limited(n)) * sizeof(float));
    }
}

void CNChannelBuffer::copyTo(float* const* destination, int32_t count, int32_t n) const
{
    if (destination == nullptr || limited(n) == 0)
        return;
    const size_t used = std::min(channels.size(), size_t(std::max(count, 0)));
    for (size_t i = 0; i < used; ++i)
    {
        if (destination[i] != nullptr)
            std::memcpy(destination[i], channels[i], size_t(limited(n)) * sizeof(float));
    }
}

bool CNChannelBuffer::tryLock()
{
    return CoreMutexTryLock(&lock);
}

void CNChannelBuffer::unlock()
{
    CoreMutexUnlock(&lock);
}

} // namespace Tarsel
