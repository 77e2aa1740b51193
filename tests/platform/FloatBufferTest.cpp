/*
 * Tests that resizeFloatBuffer gives 64-byte aligned storage, zeroed on every resize and released
 * to null for counts below one, and that freeFloatBuffer accepts null. Also tests that
 * ipp::mallocBytes aligns to kBlockAlignment and that mallocBytes and mallocFloats return null for
 * sizes below one or too large to allocate.
 */
#include "platform/ipp/FloatBuffer.h"
#include "platform/ipp/IppPrimitives.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{

TEST(ResizeFloatBuffer, GivesZeroedSixtyFourByteAlignedBuffer)
{
    float* buffer = nullptr;
    for (int count : {1, 3, 17, 1000})
    {
        SCOPED_TRACE(count);
        // Each resize starts from the buffer left by the previous one, which the loop then fills
        // with 1.5.
        resizeFloatBuffer(&buffer, count);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer) % 64, 0u);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(buffer[i], 0.0f);
        for (int i = 0; i < count; ++i)
            buffer[i] = 1.5f; // the next resize must start silent again
    }
    freeFloatBuffer(buffer);
}

TEST(ResizeFloatBuffer, CountBelowOneReleasesAndLeavesNull)
{
    for (int count : {0, -5})
    {
        float* buffer = nullptr;
        resizeFloatBuffer(&buffer, 8);
        ASSERT_NE(buffer, nullptr);
        // A count of 0 or below frees the buffer and sets the pointer to null.
        resizeFloatBuffer(&buffer, count);
        EXPECT_EQ(buffer, nullptr);
    }
}

TEST(FreeFloatBuffer, NullDoesNothing)
{
    freeFloatBuffer(nullptr);
}

TEST(IppMalloc, BytesAreAlignedAndSizeBelowOneIsNull)
{
    for (std::ptrdiff_t bytes : {1, 63, 64, 65, 4097})
    {
        void* block = ipp::mallocBytes(bytes);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % ipp::kBlockAlignment, 0u);
        ipp::freeBlock(block);
    }
    // A size of zero bytes or a negative float count gives null.
    EXPECT_EQ(ipp::mallocBytes(0), nullptr);
    EXPECT_EQ(ipp::mallocFloats(-1), nullptr);
    // PTRDIFF_MAX floats would need more bytes than ptrdiff_t can hold, so the call returns null
    // instead of wrapping.
    EXPECT_EQ(ipp::mallocFloats(PTRDIFF_MAX), nullptr);
}

} // namespace
