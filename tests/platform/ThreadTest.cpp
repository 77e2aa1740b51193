/*
 * Tests Os::Thread. start runs a routine on a new thread and returns an object the caller releases
 * after use. wait and hasFinished follow the thread's end, and exitCode is the routine's return
 * value. stop ends a thread, which then reports Os::kStoppedThreadExitCode instead.
 */
#include "platform/os/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

using Os::Thread;

namespace
{

std::uint32_t returnSeven(void*)
{
    return 7;
}

std::uint32_t returnSevenWhenStopped(void* parameter)
{
    static_cast<std::atomic<bool>*>(parameter)->store(true);
    // When stopped, the routine's return 7 is never what the test sees; it expects
    // kStoppedThreadExitCode.
    while (!Thread::stopRequestedForCallingThread())
        Thread::sleepFor(std::chrono::seconds(60));
    return 7;
}

TEST(Thread, ExitCodeIsTheRoutinesResult)
{
    Thread* thread = Thread::start(&returnSeven, nullptr, 0);
    ASSERT_NE(thread, nullptr);
    thread->wait();
    EXPECT_TRUE(thread->hasFinished());
    EXPECT_EQ(thread->exitCode(), 7u);
    thread->release();
}

TEST(Thread, AStoppedThreadReportsExitCodeOne)
{
    std::atomic<bool> running{false};
    Thread* thread = Thread::start(&returnSevenWhenStopped, &running, 0);
    ASSERT_NE(thread, nullptr);
    // Waits until the routine has started, so stop reaches it inside its loop.
    while (!running.load())
        Thread::sleepFor(std::chrono::milliseconds(1));
    thread->stop();
    EXPECT_TRUE(thread->hasFinished());
    EXPECT_EQ(thread->exitCode(), Os::kStoppedThreadExitCode);
    thread->release();
}

TEST(Thread, CurrentIsNullOutsideThreadsStartedHere)
{
    // The test's own thread was not started by Thread::start, so no Thread stands for it.
    EXPECT_EQ(Thread::current(), nullptr);
    EXPECT_FALSE(Thread::stopRequestedForCallingThread());
}

} // namespace
