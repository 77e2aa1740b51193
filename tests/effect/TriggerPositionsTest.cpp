/*
 * Tests CTriggerPositionList and CTriggerPositionQueue. The list holds absolute 64-bit sample
 * positions. takeDue answers, in ascending order, the block offsets of positions due in [start,
 * start + n), gives offset 0 to positions up to lateLimit samples before start, drops older ones
 * unfired, keeps later ones, and removes what it fires. The queue is a fixed ring that refuses a
 * push when full and drains in push order, across a writer thread and a reader thread.
 */
#include "effect/TriggerPositions.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{

std::vector<int32_t> takeDue(CTriggerPositionList& list, int64_t start, int n, int64_t lateLimit)
{
    // Sized to the list's capacity so takeDue can write every offset, then shrunk to the count it
    // returns.
    std::vector<int32_t> offsets(CTriggerPositionList::kCapacity);
    offsets.resize(size_t(list.takeDue(start, n, lateLimit, offsets.data())));
    return offsets;
}

} // namespace

TEST(TriggerPositionList, DueOffsetsLateRuleAndPruning)
{
    struct Case
    {
        const char* what;
        std::vector<int64_t> stored;
        std::vector<int32_t> offsets;
        int remaining;
    };
    // Block [10000, 10256), late limit 512.
    const Case cases[] = {
        {"inside the block, at their offsets", {10000, 10100, 10255}, {0, 100, 255}, 0},
        {"after the block: kept", {10256, 20000}, {}, 2},
        {"300 late fires at the block start", {9700}, {0}, 0},
        {"exactly the limit late still fires", {9488}, {0}, 0},
        {"600 late is dropped unfired", {9400}, {}, 0},
        {"late and on-time positions share offset 0", {9900, 9950, 10000, 10007}, {0, 7}, 0},
        {"unsorted input comes out in order", {10200, 10010, 10100}, {10, 100, 200}, 0},
    };
    // In the block [10000, 10256) with limit 512: 9700 is 300 late and fires at 0; 9488 is exactly
    // 512 late and still fires; 9400 is 600 late and is dropped. 9900, 9950 and 10000 all map to
    // offset 0 and come out once.
    for (const Case& c : cases)
    {
        CTriggerPositionList list;
        for (int64_t q : c.stored)
            list.add(q);
        EXPECT_EQ(takeDue(list, 10000, 256, 512), c.offsets) << c.what;
        // The remaining count shows that fired and dropped positions are removed, while those at
        // or after 10256 stay.
        EXPECT_EQ(list.count(), c.remaining) << c.what;
    }
}

TEST(TriggerPositionList, APositionFiresOnce)
{
    CTriggerPositionList list;
    list.add(9900);
    EXPECT_EQ(takeDue(list, 10000, 256, 512), std::vector<int32_t>{0});
    // Still within two blocks of the next block start, but consumed.
    EXPECT_TRUE(takeDue(list, 10256, 256, 512).empty());
}

TEST(TriggerPositionList, EmptyBlockTakesNothingAndFullListDropsTheOldest)
{
    CTriggerPositionList list;
    list.add(5);
    // A zero-length block takes nothing, even position 5 that is long past, and leaves it stored.
    EXPECT_TRUE(takeDue(list, 100, 0, 0).empty());
    EXPECT_EQ(list.count(), 1);

    list.clear();
    for (int i = 0; i < CTriggerPositionList::kCapacity + 10; ++i)
        list.add(int64_t(i));
    // Adding kCapacity + 10 positions evicts the 10 oldest, so the list stays full at kCapacity.
    EXPECT_EQ(list.count(), CTriggerPositionList::kCapacity);
    // Positions 0 to 9 gave way; 10 is now the oldest.
    EXPECT_EQ(takeDue(list, 10, 1, 0), std::vector<int32_t>{0});
}

TEST(TriggerPositionList, SixtyFourBitPositionsBeyondThirteenHours)
{
    const int64_t start = int64_t(3) << 32; // far past what 32 bits hold
    CTriggerPositionList list;
    list.add(start + 17);
    // Position start + 17 still yields offset 17 when start lies far beyond the 32-bit range.
    EXPECT_EQ(takeDue(list, start, 64, 128), std::vector<int32_t>{17});
}

TEST(TriggerPositionQueue, FullRingDropsAndOrderIsKept)
{
    CTriggerPositionQueue queue;
    for (int i = 0; i < CTriggerPositionQueue::kCapacity; ++i)
        ASSERT_TRUE(queue.push(i));
    // After kCapacity pushes the ring is full, and the next push is refused.
    EXPECT_FALSE(queue.push(999));
    std::vector<int64_t> out(CTriggerPositionQueue::kCapacity + 1);
    // Room for kCapacity + 1 values still drains only kCapacity, in the order pushed.
    ASSERT_EQ(queue.drain(out.data(), int(out.size())), CTriggerPositionQueue::kCapacity);
    for (int i = 0; i < CTriggerPositionQueue::kCapacity; ++i)
        ASSERT_EQ(out[size_t(i)], i);
    EXPECT_TRUE(queue.push(1000));
    queue.clear();
    EXPECT_EQ(queue.drain(out.data(), int(out.size())), 0);
}

TEST(TriggerPositionQueue, WriterAndReaderOnTwoThreadsLoseNothingWhileThereIsRoom)
{
    CTriggerPositionQueue queue;
    constexpr int64_t kCount = 100000;
    std::thread writer(
        [&]
        {
            for (int64_t i = 0; i < kCount;)
            {
                // On a full ring the writer yields and retries the same value, so every value is
                // pushed exactly once.
                if (queue.push(i))
                    ++i;
                else
                    std::this_thread::yield();
            }
        });
    std::vector<int64_t> chunk(64);
    int64_t expected = 0;
    while (expected < kCount)
    {
        const int got = queue.drain(chunk.data(), int(chunk.size()));
        for (int i = 0; i < got; ++i)
            ASSERT_EQ(chunk[size_t(i)], expected++);
    }
    writer.join();
}
