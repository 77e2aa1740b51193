// The cached envelope's tables shared by three threads: a setter thread that changes the shape
// and renders, the cache's own worker, and the audio side that plays and swaps tables in. Under
// ThreadSanitizer (make test-thread) a render writing a table that the audio side already reads
// is reported as a race.

#include "dsp/AHRModuleCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

TEST(AHRModuleCacheStress, RendersAndPlaybackShareNoTable)
{
    CAHRModuleCache cache;
    cache.setSampleRate(2048); // one table point per sample: a trigger plays the whole table
    std::atomic<bool> done{false};
    std::thread setter(
        [&]
        {
            for (int i = 0; i < 400; ++i)
            {
                cache.setAttackTime(i % 2 ? 0.0f : 600.0f);
                cache.setReleaseTime(i % 3 ? 150.0f : 900.0f);
                if (i % 4 == 0)
                    cache.renderNow();
                std::this_thread::yield();
            }
            done = true;
        });

    int samples = 0;
    while (!done.load() || samples < 20000)
    {
        if (samples % 2048 == 0)
            cache.trigger();
        const float value = cache.next();
        ASSERT_GE(value, 0.0f) << samples;
        ASSERT_LE(value, 1.0f) << samples;
        const float start = cache.getStartValue();
        ASSERT_TRUE(start == 0.0f || start == 1.0f) << samples; // attack 600 ms or 0
        ++samples;
    }
    setter.join();
}

} // namespace
