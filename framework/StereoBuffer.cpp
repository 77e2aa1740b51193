/*
 * Stereo pair operations built on small helpers for copying, adding, silence tests and peaks.
 * allocate and release decide whether freeChannels ever runs, so ownership must be kOwned exactly
 * when both pointers came from the float-buffer allocator. Borrowed views only move their
 * pointers.
 */
#include "framework/StereoBuffer.h"

#include "platform/ipp/FloatBuffer.h"
#include "platform/ipp/IppPrimitives.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tarsel
{

namespace
{

bool isSilentSample(float x)
{
    // The square is taken in float, then compared in double.
    return double(x * x) <= 1e-11;
}

bool allSilent(const float* channel, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
    {
        if (!isSilentSample(channel[i]))
            return false;
    }
    return true;
}

void copySamples(float* destination, const float* source, int32_t n)
{
    if (n > 0 && destination != nullptr && source != nullptr)
        std::memcpy(destination, source, size_t(n) * sizeof(float));
}

void addSamples(const float* source, float* destination, int32_t n)
{
    if (destination != nullptr && source != nullptr)
        ipp::addFloatsInPlace(source, destination, n);
}

// Reads channel[0] unconditionally, so n must be at least 1, as updatePeaks checks. Samples from
// -0.8 to 0.5 with an earlier peak of 0.6 give 0.8.
float peakOf(const float* channel, int32_t n, float peak)
{
    float low = channel[0];
    float high = channel[0];
    for (int32_t i = 1; i < n; ++i)
    {
        low = std::min(low, channel[i]);
        high = std::max(high, channel[i]);
    }
    return std::max({peak, std::fabs(high), std::fabs(low)});
}

} // namespace

// Stored as non-const, but marked borrowed, so release never frees them.
StereoBuffer::StereoBuffer(const float* const pair[2], int32_t n)
    : left(const_cast<float*>(pair[0])), right(const_cast<float*>(pair[1])), size(n), ownership(kBorrowed)
{
}

void StereoBuffer::freeChannels()
{
    freeFloatBuffer(left);
    freeFloatBuffer(right);
}

void StereoBuffer::allocate(int32_t n)
{
    // Leaves both pointers null, so the resizes allocate fresh channels; a borrowed view's memory
    // is dropped, not freed.
    release();
    resizeFloatBuffer(&left, n);
    resizeFloatBuffer(&right, n);
    if (n > 0 && (left == nullptr || right == nullptr))
    {
        // Out of memory: an empty pair rather than one with a missing channel.
        ownership = kOwned;
        release();
        return;
    }
    size = std::max(n, 0);
    ownership = kOwned;
}

void StereoBuffer::copyFrom(const StereoBuffer& source, int32_t n)
{
    if (size < n)
    {
        // A view or an empty pair cannot grow; the copy is skipped.
        if (ownership != kOwned)
            return;
        // Growing discards the old samples. An owned pair of 256 asked for 512 is reallocated,
        // then filled by the copy.
        allocate(n);
        if (size < n)
            return;
    }
    copySamples(left, source.left, n);
    copySamples(right, source.right, n);
}

void StereoBuffer::add(const StereoBuffer& source, int32_t n)
{
    addSamples(source.left, left, n);
    addSamples(source.right, right, n);
}

void StereoBuffer::addInto(StereoBuffer& target, int32_t n) const
{
    target.add(*this, n);
}

void StereoBuffer::clear(int32_t n)
{
    // A negative n is passed on unchanged.
    if (n == 0)
        n = size;
    if (left != nullptr)
        ipp::zeroFloats(left, n);
    if (right != nullptr)
        ipp::zeroFloats(right, n);
}

void StereoBuffer::advance(int32_t n)
{
    // Only the pointers move; size still reports the original length.
    if (ownership != kBorrowed)
        return;
    if (left != nullptr)
        left += n;
    if (right != nullptr)
        right += n;
}

bool StereoBuffer::isChannelSilent(int32_t channel, int32_t n) const
{
    // The unsigned cast rejects negative channels and channels above 1 in one comparison.
    if (uint32_t(channel) > 1 || size < n)
        return false;
    const float* samples = channel == 0 ? left : right;
    return samples != nullptr && allSilent(samples, n);
}

bool StereoBuffer::isSilent(int32_t n) const
{
    if (size < n || left == nullptr || right == nullptr)
        return false;
    return allSilent(left, n) && allSilent(right, n);
}

void StereoBuffer::updatePeaks(float* peakLeft, float* peakRight, int32_t n) const
{
    if (n < 1)
        return;
    if (peakLeft != nullptr && left != nullptr)
        *peakLeft = peakOf(left, n, *peakLeft);
    if (peakRight != nullptr && right != nullptr)
        *peakRight = peakOf(right, n, *peakRight);
}

} // namespace Tarsel
