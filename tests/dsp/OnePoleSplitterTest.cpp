/*
 * Tests COnePoleSplitter, a stereo one-pole filter. Its low band follows state + (input - state) ×
 * k on each channel, and its high band is the input minus the low band. k comes from the cutoff
 * over half the sample rate. The tests check that mapping and its clamping, the recursion sample
 * by sample, rescaling and state clearing on a rate change, the small guard that lowPass and
 * lowPassInPlace add, and recovery after non-finite input.
 */
#include "BadSampleRecovery.h"

#include "dsp/OnePoleSplitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

struct Split
{
    std::vector<float> lowL, lowR, highL, highR;
    explicit Split(int n) : lowL(n), lowR(n), highL(n), highR(n) {}
};

TEST(OnePoleSplitter, CoefficientIsLinearInCutoff)
{
    COnePoleSplitter splitter;
    // Before any setCutoff the coefficient is 1, so the low band copies the input, and the next
    // test relies on that.
    EXPECT_EQ(splitter.coefficient(), 1.0f);
    struct Case
    {
        float hz;
        float coefficient;
    };
    // k is hz / 22050 at the default rate, clamped to [0, 1]: 11025 gives 0.5, negative cutoffs
    // give 0, and anything from 22050 up gives 1; the 1000 Hz case divides in double and rounds
    // once, so EXPECT_EQ needs the same rounding from the splitter.
    for (const Case c : {Case{0.0f, 0.0f}, Case{-5.0f, 0.0f}, Case{11025.0f, 0.5f}, Case{22050.0f, 1.0f},
                         Case{40000.0f, 1.0f}, Case{1000.0f, static_cast<float>(1000.0 / 22050.0)}})
    {
        splitter.setCutoff(c.hz);
        EXPECT_EQ(splitter.coefficient(), c.coefficient) << c.hz;
    }
}

TEST(OnePoleSplitter, ZeroCutoffHoldsStateAndFullCutoffPassesAll)
{
    COnePoleSplitter splitter;
    std::vector<float> in{0.5f, -0.25f, 1.0f};
    Split out(3);
    splitter.process(in.data(), in.data(), out.lowL.data(), out.lowR.data(), out.highL.data(),
                     out.highR.data(), 3);
    // With k = 1 the state jumps to each input, so low equals the input, high is exactly zero, and
    // the state ends at the last input, 1.0.
    EXPECT_EQ(out.lowL, in);
    EXPECT_EQ(out.highL, std::vector<float>(3, 0.0f));

    // k = 0 stops the state from moving, so each high sample becomes the input minus that 1.0.
    splitter.setCutoff(0.0f);
    splitter.process(in.data(), in.data(), out.lowL.data(), out.lowR.data(), out.highL.data(),
                     out.highR.data(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(out.lowL[i], 1.0f); // frozen at the last state
        EXPECT_EQ(out.highL[i], in[i] - 1.0f);
    }
}

TEST(OnePoleSplitter, LowPlusHighIsInputAndStepsFollowRecursion)
{
    COnePoleSplitter splitter;
    splitter.setCutoff(2000.0f);
    const float k = splitter.coefficient();
    std::vector<float> left{1.0f, 0.0f, 0.5f, -1.0f}, right{0.0f, 1.0f, 0.0f, 0.0f};
    Split out(4);
    EXPECT_EQ(splitter.process(left.data(), right.data(), out.lowL.data(), out.lowR.data(), out.highL.data(),
                               out.highR.data(), 4),
              0);
    float state = 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        // The reference recursion runs in float like the splitter, so the comparisons can be
        // exact.
        state = state + (left[i] - state) * k;
        EXPECT_EQ(out.lowL[i], state);
        EXPECT_EQ(out.highL[i], left[i] - state);
    }
    // The right impulse comes one sample late: lowR is 0 at index 0 and (1 - 0) × k at index 1
    // while the left state already differs, so each channel keeps its own state.
    EXPECT_EQ(out.lowR[0], 0.0f);
    EXPECT_EQ(out.lowR[1], k);
}

TEST(OnePoleSplitter, SampleRateChangeKeepsCutoffAndClearsStates)
{
    COnePoleSplitter splitter;
    splitter.setCutoff(1000.0f);
    const float before = splitter.coefficient();
    std::vector<float> in(4, 1.0f), low(4), high(4);
    splitter.process(in.data(), in.data(), low.data(), low.data(), high.data(), high.data(), 4);
    splitter.setSampleRate(88200.0f);
    // Doubling the rate halves k, 1000 / 44100 instead of 1000 / 22050; FLOAT_EQ allows for the
    // two divisions rounding differently.
    EXPECT_FLOAT_EQ(splitter.coefficient(), before / 2.0f);
    std::vector<float> zero(1, 0.0f), outL(1), outR(1);
    splitter.lowPass(zero.data(), zero.data(), outL.data(), outR.data(), 1);
    EXPECT_EQ(outL[0], static_cast<float>(1e-19)); // the state was cleared
    // A non-positive rate is ignored, and 88200 stays.
    splitter.setSampleRate(0.0f);
    EXPECT_EQ(splitter.sampleRate(), 88200.0f);
}

TEST(OnePoleSplitter, LowPassVariantsAddDenormalGuard)
{
    COnePoleSplitter splitter;
    splitter.setCutoff(500.0f);
    // At 500 Hz k is about 0.0227, so an unguarded impulse tail would shrink by (1 - k)^20000, far
    // below the smallest float; the guard keeps the last sample positive and normal.
    std::vector<float> left(20000, 0.0f), right(20000, 0.0f);
    left[0] = right[0] = 1.0f;
    std::vector<float> copyL = left, copyR = right;
    std::vector<float> outL(20000), outR(20000);
    splitter.lowPass(left.data(), right.data(), outL.data(), outR.data(), 20000);
    EXPECT_NE(std::fpclassify(outL.back()), FP_SUBNORMAL);
    EXPECT_GT(outL.back(), 0.0f);

    // A second splitter with the same cutoff starts from the same zero states, so its in-place
    // result must match bit for bit.
    COnePoleSplitter inPlace;
    inPlace.setCutoff(500.0f);
    inPlace.lowPassInPlace(copyL.data(), copyR.data(), 20000);
    EXPECT_EQ(copyL, outL);
    EXPECT_EQ(copyR, outR);
}

// Adapters that give the shared recovery check one block through process or through lowPass behind
// the same signature.
badsamples::StereoBlock splitBlock(COnePoleSplitter& splitter, const badsamples::StereoBlock& in)
{
    badsamples::StereoBlock low, high;
    splitter.process(in.left.data(), in.right.data(), low.left.data(), low.right.data(), high.left.data(),
                     high.right.data(), badsamples::kBlock);
    return badsamples::bothBands(low, high);
}

badsamples::StereoBlock lowPassBlock(COnePoleSplitter& splitter, const badsamples::StereoBlock& in)
{
    badsamples::StereoBlock out;
    splitter.lowPass(in.left.data(), in.right.data(), out.left.data(), out.right.data(), badsamples::kBlock);
    return out;
}

TEST(OnePoleSplitter, AChannelThatMetANonFiniteSampleStartsAgainFromSilence)
{
    auto makeSplitter = []
    {
        COnePoleSplitter splitter;
        splitter.setCutoff(700.0f);
        return splitter;
    };
    // The check runs once for the split path and once for the low-pass-only path, with splitters
    // the factory sets to 700 Hz.
    badsamples::expectRecoveryFromBadSamples(makeSplitter, splitBlock);
    badsamples::expectRecoveryFromBadSamples(makeSplitter, lowPassBlock);
}

} // namespace
