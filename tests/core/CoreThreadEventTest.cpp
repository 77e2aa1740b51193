/*
 * Tests ThreadEvent, a signal whose wait() blocks until set() and which stays set until reset(),
 * so every later waiter passes at once. Each waiter runs through std::async, so tests bound their
 * wait with wait_for instead of hanging.
 */
#include "CORE/CoreThreadEvent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

using Core::Threads::ThreadEvent;
using namespace std::chrono_literals;

namespace
{

std::future<void> waitInBackground(ThreadEvent& event)
{
    // The event is captured by reference. In each test the future is declared after the event, so
    // the future's blocking destructor finishes before the event is destroyed.
    return std::async(std::launch::async, [&event] { event.wait(); });
}

TEST(ThreadEvent, WaitBlocksUntilSetFromAnotherThread)
{
    ThreadEvent event;
    auto waiter = waitInBackground(event);
    // The 120 ms timeout shows the wait really blocks while the event is unset.
    EXPECT_EQ(waiter.wait_for(120ms), std::future_status::timeout);
    event.set();
    EXPECT_EQ(waiter.wait_for(10s), std::future_status::ready);
}

TEST(ThreadEvent, StaysSignalledUntilReset)
{
    ThreadEvent event;
    event.set();
    for (int i = 0; i < 3; ++i)
    {
        auto waiter = waitInBackground(event);
        EXPECT_EQ(waiter.wait_for(10s), std::future_status::ready) << "wait " << i;
    }
    event.reset();
    auto waiter = waitInBackground(event);
    EXPECT_EQ(waiter.wait_for(120ms), std::future_status::timeout);
    event.set();
    EXPECT_EQ(waiter.wait_for(10s), std::future_status::ready);
}

// A waiter may destroy the event the moment wait() returns, while the setting thread is still
// inside set(); the sanitizer build turns a touch of the freed event into a failure.
TEST(ThreadEvent, WaiterMayDestroyTheEventAsSoonAsWaitReturns)
{
    for (int round = 0; round < 500; ++round)
    {
        auto* event = new ThreadEvent;
        std::thread setter([event] { event->set(); });
        event->wait();
        delete event;
        setter.join();
    }
}

TEST(ThreadEvent, NameHoldsTheObjectsOwnAddress)
{
    ThreadEvent first;
    ThreadEvent second;
    char expected[64];
    // The expected name is "CoreEvent " followed by the %p form of the object's own address, so
    // two live events always get different names.
    std::snprintf(expected, sizeof(expected), "CoreEvent %p", static_cast<void*>(&first));
    EXPECT_EQ(first.name(), expected);
    EXPECT_NE(first.name(), second.name());
}

} // namespace
