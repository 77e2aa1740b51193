/*
 * Checks GainRamp, a gain that moves 0.5% of the remaining distance to its target on each sample,
 * and CrossfadeRamp, which blends two stereo signals under the same glide. The glide is traced
 * exactly against a float recurrence. Other tests cover the settled case, jumpToTarget, the power
 * channel scaled by the squared gain, empty blocks and the three mix modes. Peaks are the largest
 * positive output per channel until cleared, so negative and NaN samples never raise them.
 */
#include "dsp/GainRamp.h"
#include "framework/StereoBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

struct Stereo
{
    std::vector<float> left, right;
    Stereo(int n, float l, float r) : left(n, l), right(n, r) {}
};

TEST(GainRamp, NewRampLeavesAudioAndRecordsExtremes)
{
    GainRamp ramp;
    std::vector<float> left{0.5f, -0.75f, 0.25f}, right{-0.1f, 0.2f, 0.9f};
    const auto l0 = left, r0 = right;
    ramp.processStereo(left.data(), right.data(), 3);
    EXPECT_EQ(left, l0);
    EXPECT_EQ(right, r0);
    float peakL = 0, peakR = 0;
    ramp.getPeaks(&peakL, &peakR);
    // The peak is the largest signed value, not the largest magnitude: left gives 0.5 although
    // -0.75 is present.
    EXPECT_EQ(peakL, 0.5f);
    EXPECT_EQ(peakR, 0.9f);
    ramp.resetPeaks();
    ramp.getPeaks(&peakL, &peakR);
    EXPECT_EQ(peakL + peakR, 0.0f);
}

TEST(GainRamp, GlidesByHalfAPercentOfTheDistance)
{
    GainRamp ramp;
    ramp.setTarget(0.5f);
    Stereo s(1000, 1.0f, -1.0f);
    ramp.processStereo(s.left.data(), s.right.data(), 1000);
    // The gain steps before the first sample is scaled: 1 + (0.5 - 1) × 0.005 = 0.9975, and with
    // an input of 1 the output equals the gain.
    EXPECT_FLOAT_EQ(s.left[0], 0.9975f);
    EXPECT_FLOAT_EQ(s.right[0], -0.9975f);
    float expected = 1.0f;
    for (int i = 0; i < 1000; ++i)
    {
        // Each step is computed in double and rounded to float, and the exact ASSERT_EQ requires
        // the ramp to round the same way at every sample.
        expected =
            static_cast<float>(static_cast<double>(expected) + static_cast<double>(0.5f - expected) * 0.005);
        ASSERT_EQ(s.left[i], expected) << i;
    }
    EXPECT_EQ(ramp.current(), expected);
    // A third of the distance left after about 220 samples, 1/100 after about 920.
    EXPECT_NEAR(s.left[219] - 0.5f, 0.5f / 3.0f, 0.002f);
    EXPECT_NEAR(s.left[919] - 0.5f, 0.005f, 0.0002f);
}

TEST(GainRamp, StereoBufferOperationsUseBothChannels)
{
    Tarsel::StereoBuffer buffer, power;
    buffer.allocate(2);
    power.allocate(2);
    for (int i = 0; i < 2; ++i)
    {
        buffer.getLeft()[i] = 1.0f;
        buffer.getRight()[i] = -2.0f;
        power.getLeft()[i] = 1.0f;
    }
    GainRamp ramp;
    ramp.setTarget(0.5f);
    // Only the first frame is processed; right gives -2 × 0.9975 = -1.995, which is negative, so
    // the right peak stays 0.
    ramp.processStereo(buffer, 1);
    EXPECT_FLOAT_EQ(buffer.getLeft()[0], 0.9975f);
    EXPECT_FLOAT_EQ(buffer.getRight()[0], -1.995f);
    EXPECT_EQ(buffer.getLeft()[1], 1.0f); // count respected
    float peakL = 0, peakR = 0;
    ramp.getPeaks(&peakL, &peakR);
    EXPECT_FLOAT_EQ(peakL, 0.9975f);
    EXPECT_EQ(peakR, 0.0f);
    ramp.processStereoAndPower(buffer, power, 2);
    // The left power is scaled by the squared gain, which is below 1 while the gain glides towards
    // 0.5; the right power channel stays at 0.
    EXPECT_LT(power.getLeft()[0], 1.0f);
    EXPECT_EQ(power.getRight()[0], 0.0f);
}

TEST(GainRamp, SettledRampMultipliesByTargetExactly)
{
    GainRamp ramp;
    ramp.setTarget(1.00005f); // within 1e-4 of the current gain
    Stereo s(4, 0.3f, 0.7f);
    ramp.processStereoNoPeaks(s.left.data(), s.right.data(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(s.left[i], 0.3f * 1.00005f);
        EXPECT_EQ(s.right[i], 0.7f * 1.00005f);
    }
    // Within the settling distance the output uses the target directly, while current() still
    // reports the unmoved gain of 1.
    EXPECT_EQ(ramp.current(), 1.0f);
}

TEST(GainRamp, NegativeBlockLeavesMaximaAtZero)
{
    GainRamp ramp;
    Stereo s(8, -0.4f, -0.9f);
    ramp.processStereo(s.left.data(), s.right.data(), 8);
    float peakL = 1, peakR = 1;
    ramp.getPeaks(&peakL, &peakR);
    EXPECT_EQ(peakL, 0.0f);
    EXPECT_EQ(peakR, 0.0f);
}

TEST(GainRamp, JumpToTargetEndsGlide)
{
    GainRamp ramp;
    ramp.setTarget(2.0f);
    Stereo warm(4, 1.0f, 1.0f);
    ramp.processStereo(warm.left.data(), warm.right.data(), 4);
    // After four gliding samples, jumpToTarget sets the gain to 2 and clears the peaks, so every
    // mono sample becomes 0.25 × 2.
    ramp.jumpToTarget();
    float peakL = 1, peakR = 1;
    ramp.getPeaks(&peakL, &peakR);
    EXPECT_EQ(peakL, 0.0f);
    std::vector<float> mono(16, 0.25f);
    ramp.processMono(mono.data(), 16);
    for (float v : mono)
        EXPECT_EQ(v, 0.5f);
}

TEST(GainRamp, PowerChannelGetsSquaredGain)
{
    GainRamp unity;
    Stereo s(4, 0.5f, 0.5f);
    std::vector<float> power(4, 0.3f);
    unity.processStereoAndPower(s.left.data(), s.right.data(), power.data(), 4);
    EXPECT_EQ(s.left[0], 0.5f);
    EXPECT_EQ(power[0], 0.3f);

    GainRamp twice;
    twice.setTarget(2.0f);
    twice.jumpToTarget();
    twice.processStereoAndPower(s.left.data(), s.right.data(), power.data(), 4);
    EXPECT_EQ(s.left[3], 1.0f);
    EXPECT_EQ(s.right[3], 1.0f);
    // At gain 2 the audio doubles from 0.5 to 1, and the power channel takes the square: 0.3 × 4 =
    // 1.2.
    EXPECT_FLOAT_EQ(power[3], 1.2f);
}

TEST(GainRamp, EmptyBlockKeepsGlideState)
{
    GainRamp ramp;
    ramp.setTarget(0.0f);
    // A count of 0 reads no samples, so a null buffer is passed, and the gain does not move
    // towards 0.
    ramp.processMono(nullptr, 0);
    EXPECT_EQ(ramp.current(), 1.0f);
}

TEST(CrossfadeRamp, MixesSettledAndGliding)
{
    Stereo a(3, 1.0f, 1.0f), b(3, 0.5f, 0.5f);
    CrossfadeRamp dual;
    dual.setTarget(0.5f);
    // The first block glides from 1 towards 0.5.
    dual.mixLinear(a.left.data(), a.right.data(), b.left.data(), b.right.data(), 1);
    // mixLinear writes a × g + b × (1 - g) into a, with g after its first step: 1 × 0.9975 + 0.5 ×
    // 0.0025.
    EXPECT_FLOAT_EQ(a.left[0], 0.9975f + 0.5f * 0.0025f);
    EXPECT_FLOAT_EQ(dual.current(), 0.9975f);

    CrossfadeRamp settled;
    Stereo c(2, 0.25f, 0.25f), d(2, 0.5f, -0.5f);
    settled.mixLinearLeftInverted(c.left.data(), c.right.data(), d.left.data(), d.right.data(), 2);
    EXPECT_EQ(c.left[0], 0.25f); // g = 1: b does not enter
    EXPECT_EQ(c.right[0], 0.25f);

    // Near 0.5 the dual mix adds both signals at (almost) full level. Float steps of 0.005 of
    // the distance stall a few ulps short of the target, so the ramp keeps that last value.
    CrossfadeRamp half;
    half.setTarget(0.5f);
    Stereo silenceA(20000, 0.0f, 0.0f), silenceB(20000, 0.0f, 0.0f);
    half.mixDualLinear(silenceA.left.data(), silenceA.right.data(), silenceB.left.data(),
                       silenceB.right.data(), 20000);
    EXPECT_NEAR(half.current(), 0.5f, 1e-5f);
    Stereo e(2, 0.25f, -0.25f), f(2, 0.5f, 0.5f);
    half.mixDualLinear(e.left.data(), e.right.data(), f.left.data(), f.right.data(), 2);
    // Each output is a + b at nearly full level: 0.25 + 0.5 and -0.25 + 0.5.
    EXPECT_NEAR(e.left[0], 0.75f, 1e-4f);
    EXPECT_NEAR(e.right[0], 0.25f, 1e-4f);
}

} // namespace

TEST(GainRamp, SettledExtremesMatchTheSampleBySampleRuleWithNonNumbersAndZeros)
{
    // The settled path takes extremes in vector lanes; against the rule applied sample by sample,
    // over blocks that leave a remainder after the lanes.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> left = {0.5f, nan, -0.0f, 0.25f, -0.75f, 0.9f, nan, -0.1f, 0.3f, 0.0f, -0.95f};
    const std::vector<float> right = {-0.0f, 0.0f, nan, nan, -0.0f, 0.0f, -0.0f, -0.2f, nan, -0.3f, -0.0f};
    // These counts leave different remainders after the vector lanes, and 11 uses every value.
    for (int count : {3, 4, 7, 11})
    {
        GainRamp ramp;
        ramp.setTarget(0.5f);
        ramp.jumpToTarget();
        std::vector<float> l = left, r = right;
        ramp.processStereo(l.data(), r.data(), count);
        float maxLeft = 0.0f, maxRight = 0.0f;
        for (size_t i = 0; i < size_t(count); ++i)
        {
            // The reference scales by 0.5 and keeps a maximum that starts at 0 and changes only
            // for a strictly greater value, so NaN and both signed zeros never change it.
            const float x = left[i] * 0.5f, y = right[i] * 0.5f;
            if (x > maxLeft)
                maxLeft = x;
            if (y > maxRight)
                maxRight = y;
            // NaN inputs stay NaN, which never compares equal, so that case is matched with isnan.
            EXPECT_TRUE(l[i] == x || (std::isnan(l[i]) && std::isnan(x)));
        }
        float peakLeft = -1.0f, peakRight = -1.0f;
        ramp.getPeaks(&peakLeft, &peakRight);
        EXPECT_EQ(peakLeft, std::fabs(maxLeft)) << count;
        EXPECT_EQ(peakRight, std::fabs(maxRight)) << count;
    }
}
