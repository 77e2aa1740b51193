/*
 * Checks CFXStereoDelayLine, a two-channel delay with left and right lengths in samples. Ramps are
 * fed in so each output value shows which input sample it came from. The tests cover pass-through
 * of a new module and agreement of the block and single-sample paths. They also cover linear
 * interpolation of held audio when a length or the sample rate changes, reset keeping lengths and
 * positions, and lengths of zero or below removing a buffer.
 */
#include "dsp/FXStereoDelayLine.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace
{
// Returns n consecutive values starting at from, so ramp(4, 10) is 10, 11, 12, 13; after a delay
// of d the output shows d zeros and then the ramp from its start.
std::vector<float> ramp(int n, float from = 1.0f)
{
    std::vector<float> v(n);
    std::iota(v.begin(), v.end(), from);
    return v;
}
} // namespace

TEST(FXStereoDelayLine, NewModulePassesAudioThrough)
{
    CFXStereoDelayLine d;
    EXPECT_EQ(d.getTag(), 0);
    EXPECT_EQ(d.getSampleRate(), 44100.0f);
    std::vector<float> l = ramp(8), r = ramp(8, 10);
    d.processBlock(l.data(), r.data(), 8);
    EXPECT_EQ(l, ramp(8));
    EXPECT_EQ(r, ramp(8, 10));
    float a = 3, b = 4;
    d.processSample(&a, &b);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 4);
}

TEST(FXStereoDelayLine, BlockDelaysEachChannelByItsLength)
{
    CFXStereoDelayLine d;
    d.setLengths(3, 5);
    std::vector<float> l = ramp(12), r = ramp(12);
    d.processBlock(l.data(), r.data(), 12);
    for (int i = 0; i < 12; ++i)
    {
        // Output i carries input i - 3, whose ramp value is i - 2; for i = 5 that is 3, and
        // indices 0 to 2 read the still-silent buffer.
        EXPECT_EQ(l[i], i < 3 ? 0.0f : static_cast<float>(i - 3 + 1)) << i;
        EXPECT_EQ(r[i], i < 5 ? 0.0f : static_cast<float>(i - 5 + 1)) << i;
    }
}

TEST(FXStereoDelayLine, SampleByDelaysAsMuchAsTheBlock)
{
    CFXStereoDelayLine block, single;
    block.setLengths(4, 2);
    single.setLengths(4, 2);
    std::vector<float> bl = ramp(20), br = ramp(20, 100);
    block.processBlock(bl.data(), br.data(), 20);
    for (int i = 0; i < 20; ++i)
    {
        float l = static_cast<float>(i + 1), r = static_cast<float>(i + 100);
        single.processSample(&l, &r);
        EXPECT_EQ(l, bl[i]) << i;
        EXPECT_EQ(r, br[i]) << i;
    }
}

TEST(FXStereoDelayLine, BlockNeedsBothBuffersSampleDoesNot)
{
    CFXStereoDelayLine d;
    d.setLengths(100, 0);
    std::vector<float> l = ramp(8), r = ramp(8);
    // With a left buffer but none on the right, the block path leaves both channels untouched,
    // while the single-sample call below still delays the left one.
    d.processBlock(l.data(), r.data(), 8);
    EXPECT_EQ(l, ramp(8));
    EXPECT_EQ(r, ramp(8));
    float a = 1, b = 2;
    d.processSample(&a, &b);
    EXPECT_EQ(a, 0.0f); // delayed by 100
    EXPECT_EQ(b, 2.0f); // no buffer: passes
}

TEST(FXStereoDelayLine, ResizeInterpolatesTheHeldAudio)
{
    CFXStereoDelayLine d;
    d.setLengths(4, 4);
    std::vector<float> l = {0, 1, 2, 3}, r = {0, 1, 2, 3};
    d.processBlock(l.data(), r.data(), 4); // the buffers now hold 0, 1, 2, 3, position 0
    d.resizeLeft(8);
    std::vector<float> out(8, 0.0f), dummy(8, 0.0f);
    d.resizeRight(8);
    d.processBlock(out.data(), dummy.data(), 8);
    // Stretching the held 0, 1, 2, 3 over eight samples puts midpoints between neighbours; the
    // last slot has no later sample to lean towards, so it repeats 3.
    const std::vector<float> expected = {0, 0.5f, 1, 1.5f, 2, 2.5f, 3, 3};
    EXPECT_EQ(out, expected);
}

TEST(FXStereoDelayLine, SampleRateChangeScalesTheLengthsWithoutDrift)
{
    CFXStereoDelayLine d;
    d.setLengths(100, 7);
    d.setSampleRate(88200);
    // Doubling the rate doubles each length in samples, so the delay in time stays the same.
    EXPECT_EQ(d.getLeftLength(), 200);
    EXPECT_EQ(d.getRightLength(), 14);
    d.setSampleRate(44100);
    EXPECT_EQ(d.getLeftLength(), 100);
    EXPECT_EQ(d.getRightLength(), 7);
    d.setSampleRate(0); // ignored for the buffers
    EXPECT_EQ(d.getLeftLength(), 100);
}

TEST(FXStereoDelayLine, SampleRateChangeStretchesTheStoredAudio)
{
    CFXStereoDelayLine d;
    d.setLengths(4, 4);
    std::vector<float> l = {0, 2, 4, 6}, r = {0, 2, 4, 6};
    d.processBlock(l.data(), r.data(), 4);
    d.setSampleRate(88200);
    std::vector<float> out(8, 0.0f), dummy(8, 0.0f);
    d.processBlock(out.data(), dummy.data(), 8);
    // The held values 0, 2, 4, 6 spread over eight slots at twice the rate, with the gaps filled
    // by averages and the last value repeated.
    const std::vector<float> expected = {0, 1, 2, 3, 4, 5, 6, 6};
    EXPECT_EQ(out, expected);
}

TEST(FXStereoDelayLine, ResetSilencesButKeepsLengthsAndPositions)
{
    CFXStereoDelayLine d;
    d.setLengths(3, 3);
    std::vector<float> l = ramp(4), r = ramp(4);
    d.processBlock(l.data(), r.data(), 4); // position 1
    d.reset();
    EXPECT_EQ(d.getLeftLength(), 3);
    std::vector<float> in = {7, 8, 9, 10, 11}, in2 = in;
    d.processBlock(in.data(), in2.data(), 5);
    // Reset zeroes the stored audio but keeps the length, so five new samples come out as three
    // zeros followed by the first two inputs.
    const std::vector<float> expected = {0, 0, 0, 7, 8};
    EXPECT_EQ(in, expected);
}

TEST(FXStereoDelayLine, ZeroLengthRemovesTheBuffer)
{
    CFXStereoDelayLine d;
    d.setLengths(5, 5);
    // A negative length acts like zero: both lengths read back as 0 and the audio below passes
    // unchanged.
    d.setLengths(0, -3);
    EXPECT_EQ(d.getLeftLength(), 0);
    EXPECT_EQ(d.getRightLength(), 0);
    float a = 1, b = 2;
    d.processSample(&a, &b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
}
