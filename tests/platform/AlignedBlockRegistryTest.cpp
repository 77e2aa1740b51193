/*
 * Tests AlignedBlockRegistry, which allocates over-sized raw blocks and records each block's raw
 * and user addresses, its sizes and a sequential ID. A release made while a block is retained is
 * held back until the last unretain, which frees the block and zeroes its slot. Unknown or null
 * pointers are ignored, and the destructor frees whatever is still registered.
 */
#include "platform/ipp/AlignedBlockRegistry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{

TEST(AlignedBlockRegistry, AllocateRecordsBlockBehindUserAddress)
{
    AlignedBlockRegistry registry;
    void* first = registry.allocate(100);
    void* second = registry.allocate(10);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    std::memset(first, 0x5A, 100);

    const auto* record = registry.find(first);
    ASSERT_NE(record, nullptr);
    // IDs start at 1 and go up by one for each allocation, so the second block gets ID 2 at index
    // 1.
    EXPECT_EQ(record->id, 1);
    EXPECT_EQ(record->referenceCount, 0);
    EXPECT_EQ(record->requestedSize, 100);
    // A request of 100 bytes gives a raw block of 164 bytes, with the user address 32 bytes past a
    // 16-aligned raw start.
    EXPECT_EQ(record->allocatedSize, 164);
    EXPECT_EQ(static_cast<unsigned char*>(record->raw) + 32, first);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(record->raw) % 16, 0u);
    EXPECT_FALSE(record->releasePending);

    EXPECT_EQ(registry.find(second)->id, 2);
    EXPECT_EQ(registry.indexOf(second), 1);
    EXPECT_EQ(registry.indexOfRaw(registry.find(second)->raw), 1);
}

TEST(AlignedBlockRegistry, ReleaseWhileRetainedIsDeferredToLastUnretain)
{
    AlignedBlockRegistry registry;
    void* block = registry.allocate(32);
    registry.retain(block);
    EXPECT_TRUE(registry.isRetained(block));

    // While the block is retained, release only marks it pending and keeps it registered.
    registry.release(block);
    const auto* record = registry.find(block);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->releasePending);

    // The last unretain carries out the pending release; the slot remains in records() with every
    // field zeroed, so find no longer matches it.
    registry.unretain(block);
    EXPECT_EQ(registry.find(block), nullptr);
    ASSERT_EQ(registry.records().size(), 1u); // the slot stays, zeroed
    const auto& zeroed = registry.records()[0];
    EXPECT_EQ(zeroed.id, 0);
    EXPECT_EQ(zeroed.user, nullptr);
    EXPECT_EQ(zeroed.raw, nullptr);
    EXPECT_EQ(zeroed.allocatedSize, 0);
    EXPECT_FALSE(zeroed.releasePending);
}

TEST(AlignedBlockRegistry, UnretainWithoutPendingReleaseKeepsBlock)
{
    AlignedBlockRegistry registry;
    void* block = registry.allocate(8);
    registry.retain(block);
    // Balanced retain and unretain without a release leave the block alive, and a later release
    // frees it at once.
    registry.unretain(block);
    EXPECT_FALSE(registry.isRetained(block));
    EXPECT_NE(registry.find(block), nullptr);
    registry.release(block);
    EXPECT_EQ(registry.find(block), nullptr);
}

TEST(AlignedBlockRegistry, UnknownAndNullPointersAreNotFoundAndIgnored)
{
    AlignedBlockRegistry registry;
    void* block = registry.allocate(8);
    int stranger = 0;
    // Pointers that were never allocated here, and null, are ignored without touching the existing
    // record.
    registry.release(&stranger);
    registry.retain(&stranger);
    registry.unretain(nullptr);
    EXPECT_EQ(registry.indexOf(&stranger), -1);
    EXPECT_EQ(registry.indexOf(nullptr), -1);
    EXPECT_EQ(registry.indexOfRaw(nullptr), -1);
    EXPECT_FALSE(registry.isRetained(&stranger));
    EXPECT_NE(registry.find(block), nullptr);
    // A negative size gives null and adds no record, so the count stays at 1.
    EXPECT_EQ(registry.allocate(-1), nullptr);
    EXPECT_EQ(registry.records().size(), 1u);
}

TEST(AlignedBlockRegistry, DestructionFreesBlocksStillRegistered)
{
    // Leak checkers in the sanitised build see any block left behind.
    AlignedBlockRegistry registry;
    // One plain block and one retained block with a pending release are still registered when the
    // registry is destroyed.
    registry.allocate(100);
    void* retained = registry.allocate(50);
    registry.retain(retained);
    registry.release(retained);
}

} // namespace
