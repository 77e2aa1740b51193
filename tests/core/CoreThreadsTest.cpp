/*
 * Exercises the C-style thread API: creating a thread from a routine, a parameter and a priority;
 * waiting on, joining, closing and killing its handle; stop requests; and sleeping. Each routine
 * receives its state through a void* and returns a uint32. The test and the thread share state
 * only through events, atomics or futures. The kill tests show that CoreKillThread cuts short a
 * long CoreSleepMs. They also show it ends a blocking recv on a socket registered with
 * CoreSetThreadSocket.
 */
#include "CORE/CoreThreads.h"
#include "CORE/CoreThreadEvent.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>

using Core::Threads::ThreadEvent;
using namespace std::chrono_literals;

namespace
{

// handleStored holds the routine back until the creating thread has stored the handle that
// CoreCreateThread returned; without it the routine could read the initial nullptr.
struct SelfInspection
{
    ThreadEvent handleStored;
    CoreThreadHandle handle = nullptr;
    bool isOtherFromInside = true;
    bool joinedItself = false;
};

std::uint32_t inspectItself(void* parameter)
{
    auto* state = static_cast<SelfInspection*>(parameter);
    state->handleStored.wait();
    // Seen from inside the thread itself, the handle must not count as another thread.
    state->isOtherFromInside = CoreIsOtherThread(&state->handle);
    CoreJoinThread(&state->handle); // its own thread: must return at once
    state->joinedItself = true;
    return 0;
}

TEST(CoreThreads, JoinOnTheCallingThreadReturnsAtOnce)
{
    SelfInspection state;
    state.handle = CoreCreateThread(&inspectItself, &state, 0);
    ASSERT_NE(state.handle, nullptr);
    // From the creating thread the same handle does count as another thread; the handle is closed
    // only after the join below.
    EXPECT_TRUE(CoreIsOtherThread(&state.handle));
    state.handleStored.set();
    CoreJoinThread(&state.handle);
    EXPECT_FALSE(state.isOtherFromInside);
    EXPECT_TRUE(state.joinedItself);
    CoreCloseHandle(state.handle);
}

std::uint32_t countTo(void* parameter)
{
    auto* counter = static_cast<std::atomic<int>*>(parameter);
    for (int i = 0; i < 1000; ++i)
        counter->fetch_add(1);
    return 0;
}

TEST(CoreThreads, WaitForHandleReturnsAfterTheRoutine)
{
    // Priority 0 is included alongside the named levels, and every level must run the routine to
    // completion.
    for (int priority :
         {kCoreThreadPriorityLowest, kCoreThreadPriorityBelowNormal, 0, kCoreThreadPriorityAboveNormal})
    {
        std::atomic<int> counter{0};
        CoreThreadHandle thread = CoreCreateThread(&countTo, &counter, priority);
        ASSERT_NE(thread, nullptr);
        // kCoreWaitObject0 is expected once the routine has ended. The counter is read only after
        // the wait, so a full 1000 shows the wait did not return early.
        EXPECT_EQ(CoreWaitForHandle(thread), kCoreWaitObject0);
        EXPECT_EQ(counter.load(), 1000) << "priority " << priority;
        CoreCloseHandle(thread);
    }
}

TEST(CoreThreads, NullHandles)
{
    CoreThreadHandle none = nullptr;
    // A null handle makes waiting fail and counts as another thread. Join, close and kill return
    // without effect, and creating a thread without a routine yields null.
    EXPECT_EQ(CoreWaitForHandle(none), kCoreWaitFailed);
    EXPECT_TRUE(CoreIsOtherThread(&none));
    CoreJoinThread(&none);
    CoreCloseHandle(none);
    CoreKillThread(none);
    EXPECT_EQ(CoreCreateThread(nullptr, nullptr, 0), nullptr);
}

TEST(CoreThreads, ClosingTheHandleLeavesTheThreadRunning)
{
    std::promise<void> release;
    std::promise<void> finished;
    // gates lives on the test's stack and is still used after the handle is closed. The wait on
    // finished keeps it alive until the routine is done with it.
    struct Gates
    {
        std::shared_future<void> release;
        std::promise<void>* finished;
    } gates{release.get_future().share(), &finished};
    CoreThreadHandle thread = CoreCreateThread(
        [](void* parameter) -> std::uint32_t
        {
            auto* g = static_cast<Gates*>(parameter);
            g->release.wait();
            g->finished->set_value();
            return 0;
        },
        &gates, 0);
    ASSERT_NE(thread, nullptr);
    CoreCloseHandle(thread);
    release.set_value();
    EXPECT_EQ(finished.get_future().wait_for(10s), std::future_status::ready);
}

std::uint32_t sleepUntilStopped(void* parameter)
{
    auto* rounds = static_cast<std::atomic<int>*>(parameter);
    // The loop checks for a stop request once per round. With a sixty-second sleep, the thread can
    // end within ten seconds only if the kill interrupts the sleep.
    while (!CoreThreadStopRequested())
    {
        rounds->fetch_add(1);
        CoreSleepMs(60000);
    }
    return 0;
}

TEST(CoreThreads, KillEndsASleepingThread)
{
    std::atomic<int> rounds{0};
    CoreThreadHandle thread = CoreCreateThread(&sleepUntilStopped, &rounds, 0);
    ASSERT_NE(thread, nullptr);
    // Waiting for the first round makes sure the kill arrives while the thread is inside its
    // sleep.
    while (rounds.load() == 0)
        CoreSleepMs(1);
    auto kill = std::async(std::launch::async, [thread] { CoreKillThread(thread); });
    EXPECT_EQ(kill.wait_for(10s), std::future_status::ready) << "the sixty-second sleep was not cut short";
    // A count still at 1 shows the loop did not go round again once the kill had returned.
    EXPECT_EQ(rounds.load(), 1);
}

struct BlockedReader
{
    int socket;
    ThreadEvent reading;
    // 99 cannot be mistaken for recv's results of 0 or -1, so an unchanged value shows recv never
    // returned.
    ssize_t received = 99;
};

std::uint32_t readUntilShutDown(void* parameter)
{
    auto* reader = static_cast<BlockedReader*>(parameter);
    reader->reading.set();
    char byte;
    reader->received = recv(reader->socket, &byte, 1, 0);
    return 0;
}

TEST(CoreThreads, KillShutsDownTheThreadsSocket)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    BlockedReader reader{pair[0], {}, 99};
    CoreThreadHandle thread = CoreCreateThread(&readUntilShutDown, &reader, kCoreThreadPriorityLowest);
    ASSERT_NE(thread, nullptr);
    // The socket is registered with the thread so that the kill can shut it down; recv then
    // returns 0, as the check below expects.
    CoreSetThreadSocket(thread, pair[0]);
    reader.reading.wait();
    auto kill = std::async(std::launch::async, [thread] { CoreKillThread(thread); });
    EXPECT_EQ(kill.wait_for(10s), std::future_status::ready) << "the blocking recv was not ended";
    EXPECT_EQ(reader.received, 0);
    // The test created both ends of the pair, so it closes both.
    close(pair[0]);
    close(pair[1]);
}

TEST(CoreThreads, SleepOfZeroOrLessReturnsAtOnceAndPositiveSleepsAtLeastThatLong)
{
    // Zero and negative times must return at once; the five-second bound turns a hang into a
    // failure.
    for (int milliseconds : {0, -1, -1000000})
    {
        auto sleeper = std::async(std::launch::async, [milliseconds] { CoreSleepMs(milliseconds); });
        EXPECT_EQ(sleeper.wait_for(5s), std::future_status::ready) << milliseconds;
    }
    const auto start = std::chrono::steady_clock::now();
    CoreSleepMs(30);
    // The steady clock cannot go backwards, so the elapsed time it measures must be at least the
    // 30 ms requested.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}

} // namespace
