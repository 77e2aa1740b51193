#pragma once
// What the download tests share: a callback that records the downloader's events, and a folder
// of their own whose every entry, hidden ones included, can be listed.

#include "LocalServers.h"
#include "core/TempFolder.h"
#include "update/SimpleHTTPDownloader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

struct RecordedEvents
{
    std::mutex mutex;
    std::condition_variable told;
    std::vector<int> events;
    std::vector<float> fractions;
    int confirmAnswer = 1;

    static int callback(void* self, int event, int, float fraction, int)
    {
        auto* recorded = static_cast<RecordedEvents*>(self);
        std::lock_guard<std::mutex> guard(recorded->mutex);
        recorded->events.push_back(event);
        recorded->fractions.push_back(fraction);
        recorded->told.notify_all();
        return event == kDownloadConfirm ? recorded->confirmAnswer : 0;
    }
    std::vector<int> list()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return events;
    }
    int count(int event)
    {
        std::lock_guard<std::mutex> guard(mutex);
        return int(std::count(events.begin(), events.end(), event));
    }
    // False when the event has not come within the time.
    bool waitFor(int event, std::chrono::milliseconds time)
    {
        std::unique_lock<std::mutex> guard(mutex);
        return told.wait_for(guard, time,
                             [&] { return std::find(events.begin(), events.end(), event) != events.end(); });
    }
    // Progress only grows, stays a fraction and comes before the end.
    void expectProgressInOrder()
    {
        std::lock_guard<std::mutex> guard(mutex);
        float last = 0.0f;
        for (size_t i = 0; i < events.size(); ++i)
        {
            if (events[i] != kDownloadProgress)
                continue;
            EXPECT_GE(fractions[i], last);
            EXPECT_LE(fractions[i], 1.0f);
            last = fractions[i];
        }
    }
};

// The names in a folder, sorted; hidden partial files show too.
inline std::vector<std::string> entriesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class DownloaderTest : public ::testing::Test
{
protected:
    std::string destination(const std::string& name = "setup.exe") { return folder / name; }
    std::vector<std::string> entries() { return entriesIn(folder.path()); }

    TempFolder folder;
    RecordedEvents recorded;
};
