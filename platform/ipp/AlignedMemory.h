#pragma once

// Aligned heap blocks that remember their raw address in the 8 bytes just before the aligned
// address, so that they can be released from the aligned address alone; and two byte-array
// helpers over new[].

#include <cstddef>

// alignment 0 or 1: a plain heap block of `size` bytes (release it with std::free, not
// alignedFree); alignment not a power of two, or allocation failure: null; otherwise an address
// aligned to `alignment` with at least `size` usable bytes.
void* alignedMalloc(std::size_t size, std::size_t alignment) noexcept;

// Releases a block from alignedMalloc (alignment of 2 or more); nothing for null.
void alignedFree(void* p) noexcept;

// Deletes an array made by reallocArray; nothing for null.
void deleteArray(void* p) noexcept;

// Deletes `old` (an array from reallocArray, or null) and returns a new uninitialised array of
// `bytes` bytes; the contents are not kept. Null when bytes < 0 or the allocation fails.
void* reallocArray(void* old, int bytes) noexcept;
