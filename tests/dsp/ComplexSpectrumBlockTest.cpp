/*
 * Checks ComplexSpectrumBlock end to end. Samples written into channel 0 of its input are windowed
 * and analysed into per-bin magnitudes, and the window matches the Blackman formula. analyse()
 * does nothing while another caller holds the input lock. A length the block refuses leaves it at
 * size 0 with no magnitude channel.
 */
#include "dsp/ComplexSpectrumBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <thread>

TEST(ComplexSpectrumBlock, WindowedMagnitudesOfASine)
{
    const int n = 256;
    ComplexSpectrumBlock block(n);
    ASSERT_EQ(block.getSize(), n);
    float* in = block.getInput().getChannel(0);
    for (int i = 0; i < n; ++i)
        in[i] = static_cast<float>(std::cos(2 * std::numbers::pi * 32 * i / n));
    block.analyse();
    const float* m = block.getMagnitudes().getChannel(0);
    // The window's mean (about 0.42) times the half amplitude of the cosine, at bins 32 and n - 32.
    EXPECT_NEAR(m[32], 0.21f, 0.005f);
    EXPECT_NEAR(m[n - 32], 0.21f, 0.005f);
    EXPECT_LT(m[0], 1e-3f);
    EXPECT_LT(m[100], 1e-4f);
}

TEST(ComplexSpectrumBlock, WindowIsTheStandardBlackman)
{
    const int n = 64;
    for (int i : {0, 10, 31, 63})
    {
        const double a = 2 * std::numbers::pi * i / (n - 1);
        EXPECT_NEAR(ComplexSpectrumBlock::blackman(i, n), 0.42 - 0.5 * std::cos(a) + 0.08 * std::cos(2 * a),
                    1e-6);
    }
}

TEST(ComplexSpectrumBlock, SkipsWhileTheInputIsLockedAndAnalysesNothingOfABadSize)
{
    ComplexSpectrumBlock block(64);
    block.getInput().getChannel(0)[32] = 1.0f; // where the window is near 1
    ASSERT_TRUE(block.getInput().tryLock());
    bool skipped = false;
    std::thread other(
        [&]
        {
            block.analyse(); // the lock is held elsewhere: nothing happens
            skipped = block.getMagnitudes().getChannel(0)[5] == 0.0f;
        });
    other.join();
    block.getInput().unlock();
    EXPECT_TRUE(skipped);
    block.analyse();
    EXPECT_GT(block.getMagnitudes().getChannel(0)[5], 0.0f);

    // Unlike 64 and 256, a length of 100 is refused.
    ComplexSpectrumBlock bad(100);
    EXPECT_EQ(bad.getSize(), 0);
    bad.analyse();
    EXPECT_EQ(bad.getMagnitudes().getChannel(0), nullptr);
}
