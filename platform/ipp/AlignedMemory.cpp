/*
 * Over-allocates from malloc, rounds up to the alignment so that at least a pointer's worth of
 * bytes lies below the result, and stores the malloc pointer there so alignedFree can recover it.
 * The array helpers wrap new[] and delete[].
 */
#include "platform/ipp/AlignedMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
constexpr std::size_t kRawSlot = sizeof(void*);
}

void* alignedMalloc(std::size_t size, std::size_t alignment) noexcept
{
    if (alignment <= 1)
        return std::malloc(size);
    if ((alignment & (alignment - 1)) != 0)
        return nullptr;
    // Keeps size + alignment + kRawSlot from wrapping around SIZE_MAX.
    if (size > SIZE_MAX - alignment - kRawSlot)
        return nullptr;
    void* raw = std::malloc(size + alignment + kRawSlot);
    if (raw == nullptr)
        return nullptr;
    const auto rawAddress = reinterpret_cast<std::uintptr_t>(raw);
    // Example: raw 0x1008, alignment 16, slot 8: 0x1008 + 16 + 8 = 0x1020, already aligned; the
    // pointer goes at 0x1018, still inside the block.
    const std::uintptr_t aligned = (rawAddress + alignment + kRawSlot) & ~(std::uintptr_t{alignment} - 1);
    auto* result = reinterpret_cast<unsigned char*>(aligned);
    // Small alignments may leave the slot unaligned for a pointer: copy bytes.
    std::memcpy(result - kRawSlot, &raw, kRawSlot);
    return result;
}

void alignedFree(void* p) noexcept
{
    if (p == nullptr)
        return;
    void* raw = nullptr;
    std::memcpy(&raw, static_cast<unsigned char*>(p) - kRawSlot, kRawSlot);
    std::free(raw);
}

void deleteArray(void* p) noexcept
{
    delete[] static_cast<unsigned char*>(p);
}

void* reallocArray(void* old, int bytes) noexcept
{
    // The old array is deleted first, so when the new allocation fails the caller holds neither.
    deleteArray(old);
    if (bytes < 0)
        return nullptr;
    return new (std::nothrow) unsigned char[static_cast<std::size_t>(bytes)];
}
