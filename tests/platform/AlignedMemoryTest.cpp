/*
 * Tests alignedMalloc and alignedFree. A power-of-two alignment over-allocates and stores the raw
 * pointer in the pointer-sized slot just before the returned address. Other alignments give null,
 * and 0 or 1 gives a plain heap block that std::free can release. Sizes that would overflow fail
 * instead of wrapping, and reallocArray and deleteArray are checked as well.
 */
#include "platform/ipp/AlignedMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

// Reads the slot before p with memcpy, because with an alignment such as 2 or 4 that slot need not
// be aligned for a void* load.
void* storedRaw(void* p)
{
    void* raw = nullptr;
    std::memcpy(&raw, static_cast<unsigned char*>(p) - sizeof(void*), sizeof(void*));
    return raw;
}

TEST(AlignedMalloc, PowerOfTwoAlignmentsStoreRawAddressBeforeBlock)
{
    for (std::size_t alignment : {2u, 4u, 8u, 16u, 64u, 4096u})
    {
        SCOPED_TRACE(alignment);
        auto* p = static_cast<unsigned char*>(alignedMalloc(100, alignment));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignment, 0u);
        auto* raw = static_cast<unsigned char*>(storedRaw(p));
        // The usable bytes and the raw slot lie inside the raw block of 100 + alignment + 8.
        EXPECT_GE(p - raw, 8);
        EXPECT_LE(p + 100, raw + 100 + alignment + 8);
        std::memset(p, 0xAB, 100);
        alignedFree(p);
    }
}

TEST(AlignedMalloc, NonPowerOfTwoAlignmentGivesNull)
{
    EXPECT_EQ(alignedMalloc(100, 24), nullptr);
    EXPECT_EQ(alignedMalloc(100, 3), nullptr);
}

TEST(AlignedMalloc, AlignmentZeroOrOneIsPlainHeapBlock)
{
    for (std::size_t alignment : {0u, 1u})
    {
        void* p = alignedMalloc(40, alignment);
        ASSERT_NE(p, nullptr);
        std::memset(p, 1, 40);
        // Allowed because these blocks carry no stored raw pointer.
        std::free(p);
    }
}

TEST(AlignedMalloc, HugeSizeFailsInsteadOfWrapping)
{
    // Adding the alignment and the slot to SIZE_MAX - 4 would wrap past SIZE_MAX, so the call must
    // return null instead.
    EXPECT_EQ(alignedMalloc(SIZE_MAX - 4, 16), nullptr);
}

TEST(AlignedFree, NullDoesNothing)
{
    alignedFree(nullptr);
}

TEST(ReallocArray, ReplacesOldArrayWithNewOne)
{
    void* first = reallocArray(nullptr, 16);
    ASSERT_NE(first, nullptr);
    std::memset(first, 7, 16);
    void* second = reallocArray(first, 64);
    ASSERT_NE(second, nullptr);
    std::memset(second, 9, 64);
    // A negative count gives null.
    EXPECT_EQ(reallocArray(second, -1), nullptr);
    deleteArray(nullptr);
}

} // namespace
