/*
 * Implements the aligned allocator over std::aligned_alloc and std::free, and the two float loops
 * the signal layer uses.
 */
#include "platform/ipp/IppPrimitives.h"

#include <cstdint>
#include <cstdlib>

namespace ipp
{

void* mallocBytes(std::ptrdiff_t bytes) noexcept
{
    if (bytes < 1)
        return nullptr;
    // aligned_alloc wants a size that is a whole number of alignments.
    const auto size = static_cast<std::size_t>(bytes);
    // Example: 100 bytes become 128. If the addition wraps, the result is smaller than size, and
    // the check below returns null.
    const std::size_t rounded = (size + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
    if (rounded < size)
        return nullptr;
    return std::aligned_alloc(kBlockAlignment, rounded);
}

float* mallocFloats(std::ptrdiff_t count) noexcept
{
    if (count < 1 || static_cast<std::size_t>(count) > SIZE_MAX / sizeof(float))
        return nullptr;
    return static_cast<float*>(mallocBytes(count * static_cast<std::ptrdiff_t>(sizeof(float))));
}

void freeBlock(void* block) noexcept
{
    // std::free releases blocks from aligned_alloc, and freeing null does nothing.
    std::free(block);
}

void zeroFloats(float* dst, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        dst[i] = 0.0f;
}

void addFloatsInPlace(const float* src, float* srcDst, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        srcDst[i] += src[i];
}

} // namespace ipp
