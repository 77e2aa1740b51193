#include "dsp/AHRModuleCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
// Sets the times, renders on this thread and lets the next samples swap the table in (a sample
// skips the swap while a background render holds the lock).
void shape(CAHRModuleCache& cache, float attack, float hold, float release)
{
    cache.setAttackTime(attack);
    cache.setHoldTime(hold);
    cache.setReleaseTime(release);
    cache.renderNow();
    while (cache.hasPendingTable())
    {
        EXPECT_EQ(cache.next(), 0.0f); // not playing yet
        std::this_thread::yield();
    }
}

// The first played value, polled until it is the peak or two seconds have passed: the worker
// renders in the background and the audio side swaps only when no render holds the lock.
float firstValueOnceSettled(CAHRModuleCache& cache)
{
    float first = 0.0f;
    for (int tries = 0; tries < 2000 && first < 1.0f; ++tries)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        cache.next();
        cache.trigger();
        first = cache.next();
    }
    return first;
}

std::vector<float> play(CAHRModuleCache& cache, int samples)
{
    std::vector<float> v;
    for (int i = 0; i < samples; ++i)
        v.push_back(cache.next());
    return v;
}
} // namespace

TEST(AHRModuleCache, SilentUntilTriggered)
{
    CAHRModuleCache cache;
    EXPECT_EQ(cache.next(), 0.0f);
    EXPECT_FALSE(cache.isPlaying());
}

TEST(AHRModuleCache, PlaysTheWholeTableThenStops)
{
    // At 2048 points per second: attack 512 points, hold 512, release 1024.
    CAHRModuleCache cache;
    shape(cache, 250, 250, 500);
    cache.trigger();
    const std::vector<float> v = play(cache, 2100);
    EXPECT_FLOAT_EQ(v[0], 0.0f);
    EXPECT_FLOAT_EQ(v[256], 0.5f);
    EXPECT_FLOAT_EQ(v[700], 1.0f);
    // The second half of the table: the release, not the attack again.
    EXPECT_NEAR(v[1500], 1.0f - 476.0f / 1024.0f, 1e-6f);
    EXPECT_NEAR(v[2047], 1.0f / 1024.0f, 1e-6f);
    for (int i = 1024; i < 2048; ++i)
        EXPECT_LE(v[i], v[i - 1]) << i;
    EXPECT_FALSE(cache.isPlaying());
    for (int i = 2048; i < 2100; ++i)
        EXPECT_EQ(v[i], 0.0f) << i;
    EXPECT_FLOAT_EQ(cache.getStartValue(), 0.0f);
}

TEST(AHRModuleCache, SustainPausesAtTheEndOfTheAttackUntilNoteOff)
{
    CAHRModuleCache cache;
    cache.setSampleRate(2048); // host samples and table points alike
    cache.setNoteHold(1);
    shape(cache, 100, 100, 100); // attack of 204.8 host samples and 205 table points
    cache.trigger();
    std::vector<float> v = play(cache, 600);
    const float paused = v[300];
    EXPECT_GT(paused, 0.99f);
    EXPECT_EQ(v[599], paused);
    cache.noteOff();
    v = play(cache, 1000);
    EXPECT_LT(v.back(), paused);
    // restart plays from the start without pausing.
    cache.restart();
    v = play(cache, 1000);
    EXPECT_LT(v.back(), 0.5f);
}

TEST(AHRModuleCache, WorkerRendersWhatTheSettersAsk)
{
    CAHRModuleCache cache;
    cache.setAttackTime(0); // starts at the peak
    cache.setHoldTime(500);
    cache.setReleaseTime(100);
    // The worker renders in the background.
    EXPECT_EQ(firstValueOnceSettled(cache), 1.0f);
}

TEST(AHRModuleCache, SettersWhilePlayingNeverDisturbTheAudioSide)
{
    // A setter thread keeps asking for renders while the audio side plays; the audio side
    // never waits and every value it reads is a level of one of the two shapes (0 .. 1).
    CAHRModuleCache cache;
    std::atomic<bool> done{false};
    std::thread setter(
        [&]
        {
            for (int i = 0; i < 300; ++i)
            {
                cache.setAttackTime(i % 2 ? 50.0f : 400.0f);
                cache.setReleaseTime(i % 3 ? 100.0f : 600.0f);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            done = true;
        });
    int samples = 0;
    while (!done)
    {
        if (samples % 2048 == 0)
            cache.trigger();
        const float v = cache.next();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        ++samples;
    }
    setter.join();
    // Quiet again: the last shape ends up in the table (the audio side swaps it in as soon as
    // no render holds the lock).
    cache.setAttackTime(0);
    cache.setHoldTime(0);
    cache.setReleaseTime(0);
    EXPECT_EQ(firstValueOnceSettled(cache), 1.0f);
}
