/*
 * Tests CoreMutex as a recursive lock. The thread that holds it may lock or try-lock it again, and
 * each acquisition needs its own unlock before another thread can take it. Many threads
 * incrementing under the lock lose no updates. Probes from other threads run on a thread that is
 * joined at once, so the test thread itself never blocks.
 */
#include "CORE/CoreMutex.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{

// Runs a try-lock on a new thread and joins it before returning, so the result shows only whether
// a thread other than the owner could take the mutex at that moment. A successful probe unlocks at
// once, which leaves the mutex state unchanged for the caller.
bool tryLockFromOtherThread(CoreMutex* mutex)
{
    bool taken = false;
    std::thread other(
        [&]
        {
            taken = CoreMutexTryLock(mutex);
            if (taken)
                CoreMutexUnlock(mutex);
        });
    other.join();
    return taken;
}

TEST(CoreMutex, OwnerTryLockSucceedsAndNeedsItsOwnUnlock)
{
    CoreMutex mutex;
    CoreMutexCreate(&mutex);
    CoreMutexLock(&mutex);
    EXPECT_TRUE(CoreMutexTryLock(&mutex));
    EXPECT_FALSE(tryLockFromOtherThread(&mutex));
    CoreMutexUnlock(&mutex);
    EXPECT_FALSE(tryLockFromOtherThread(&mutex)) << "one unlock must not release a lock taken twice";
    CoreMutexUnlock(&mutex);
    EXPECT_TRUE(tryLockFromOtherThread(&mutex));
    CoreMutexDestroy(&mutex);
}

TEST(CoreMutex, NestedLocksByTheOwnerDoNotDeadlock)
{
    CoreMutex mutex;
    CoreMutexCreate(&mutex);
    CoreMutexLock(&mutex);
    CoreMutexLock(&mutex);
    CoreMutexUnlock(&mutex);
    CoreMutexUnlock(&mutex);
    EXPECT_TRUE(tryLockFromOtherThread(&mutex));
    CoreMutexDestroy(&mutex);
}

TEST(CoreMutex, LockExcludesOtherThreads)
{
    CoreMutex mutex;
    CoreMutexCreate(&mutex);
    long counter = 0;
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < kRounds; ++i)
                {
                    CoreMutexLock(&mutex);
                    // Reading into a local and writing back splits the increment into two steps.
                    // Without exclusion, interleaved threads would lose updates and the count
                    // would fall short of 4 * 20000 = 80000.
                    const long seen = counter;
                    counter = seen + 1;
                    CoreMutexUnlock(&mutex);
                }
            });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counter, long(kThreads) * kRounds);
    CoreMutexDestroy(&mutex);
}

} // namespace
