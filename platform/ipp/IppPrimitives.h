#pragma once

// The few vector-library primitives the signal layer stands on: a 64-byte aligned allocator and
// plain float loops. They stand in for the vendor library the original used; any routine giving
// the same results serves.

#include <cstddef>

namespace ipp
{

// Every block is aligned to this many bytes (a cache line; enough for any vector width).
inline constexpr std::size_t kBlockAlignment = 64;

// A 64-byte aligned block of `bytes` bytes, uninitialised; null when bytes < 1 or on failure.
void* mallocBytes(std::ptrdiff_t bytes) noexcept;
// A 64-byte aligned block of `count` floats, uninitialised; null when count < 1 or on failure.
float* mallocFloats(std::ptrdiff_t count) noexcept;
// Releases a block from mallocBytes or mallocFloats; nothing for null.
void freeBlock(void* block) noexcept;

// dst[i] = 0 for i < count; called on the audio thread; no allocation.
void zeroFloats(float* dst, int count) noexcept;
// srcDst[i] += src[i] for i < count; called on the audio thread; no allocation.
void addFloatsInPlace(const float* src, float* srcDst, int count) noexcept;

} // namespace ipp
