#pragma once
// Waiting for tracks that process on threads of their own: by the work they report, never by a
// guess at how long it takes, so that a loaded machine only makes a test slower.

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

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

// Waits until every track (each telling the blocks it has finished) has finished at least one more
// block than now; false when one of them made no progress for stuckAfter.
template <typename TrackType>
bool waitForEveryTrack(const std::vector<std::unique_ptr<TrackType>>& tracks, std::chrono::seconds stuckAfter)
{
    std::vector<int64_t> before;
    for (const auto& track : tracks)
        before.push_back(track->blocks());
    return waitUntilEveryTrack(
        tracks.size(), [&](size_t i) { return tracks[i]->blocks() > before[i]; }, stuckAfter);
}
