#pragma once
// Waiting for tracks that process on threads of their own: by the work they report, never by a
// guess at how long it takes, so that a loaded machine only makes a test slower.

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <thread>

// Waits until caughtUp(i) holds for every i below count; false, with a failure naming the track,
// when one of them did not get there within stuckAfter (only a deadlock takes that long).
template <typename CaughtUp>
bool waitUntilEveryTrack(size_t count, CaughtUp caughtUp, std::chrono::seconds stuckAfter)
{
    const auto deadline = std::chrono::steady_clock::now() + stuckAfter;
    for (size_t i = 0; i < count; ++i)
    {
        while (!caughtUp(i))
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                ADD_FAILURE() << "track " << i << " made no progress for " << stuckAfter.count() << " s";
                return false;
            }
            std::this_thread::yield();
        }
    }
    return true;
}
