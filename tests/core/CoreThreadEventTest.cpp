#include "CORE/CoreThreadEvent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>

using Core::Threads::ThreadEvent;
using namespace std::chrono_literals;

namespace
{

std::future<void> waitInBackground(ThreadEvent& event)
{
    return std::async(std::launch::async, [&event] { event.wait(); });
}

TEST(ThreadEvent, WaitBlocksUntilSetFromAnotherThread)
{
    ThreadEvent event;
    auto waiter = waitInBackground(event);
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

TEST(ThreadEvent, NameHoldsTheObjectsOwnAddress)
{
    ThreadEvent first;
    ThreadEvent second;
    char expected[64];
    std::snprintf(expected, sizeof(expected), "CoreEvent %p", static_cast<void*>(&first));
    EXPECT_EQ(first.name(), expected);
    EXPECT_NE(first.name(), second.name());
}

} // namespace
