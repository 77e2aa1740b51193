/*
 * Tests CSplitter, a stereo crossover built on CIIRCascade filters. Its low band runs each channel
 * twice through a Butterworth low-pass, and its high band is the matching all-pass minus that low
 * band, so the bands sum to an all-pass of the input. A cutoff change glides: every period + 1
 * samples the current cutoff moves halfway to the clamped target until it is within 1 Hz, and
 * reset jumps straight there. The tests compare bit for bit with reference cascades and check
 * glide timing, aliased buffers, denormals, allocation and recovery from non-finite input.
 */
#include "AllocationCounter.h"
#include "BadSampleRecovery.h"

#include "dsp/Splitter.h"
#include "framework/StereoBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{

// Four separate output buffers, one per band and channel, each sized to the block.
struct Bands
{
    std::vector<float> lowL, lowR, highL, highR;
    explicit Bands(int n) : lowL(n), lowR(n), highL(n), highR(n) {}
};

// Processes one whole block from sample 0 into the Bands buffers.
void run(CSplitter& splitter, const std::vector<float>& left, const std::vector<float>& right, Bands& out,
         int count)
{
    splitter.process(left.data(), right.data(), out.lowL.data(), out.lowR.data(), out.highL.data(),
                     out.highR.data(), count);
}

// Runs `count` samples of silence one at a time and records every change of the cutoff.
std::vector<int> glideStepIndices(CSplitter& splitter, int count)
{
    std::vector<int> steps;
    float in = 0.0f, a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        // Comparing the cutoff before and after each one-sample call finds the exact sample on
        // which a redesign happened.
        const float before = splitter.currentCutoff();
        splitter.process(&in, &in, &a, &b, &c, &d, 1);
        if (splitter.currentCutoff() != before)
            steps.push_back(i);
    }
    return steps;
}

TEST(Splitter, ConstructionDesignsAt340Hz)
{
    CSplitter splitter;
    // A new splitter designs at 340 Hz with no glide pending, at 44.1 kHz, with one active section
    // in each cascade.
    EXPECT_EQ(splitter.currentCutoff(), 340.0f);
    EXPECT_EQ(splitter.targetCutoff(), 340.0f);
    EXPECT_EQ(splitter.glidePeriod(), 128);
    EXPECT_EQ(splitter.getTag(), 0);
    EXPECT_EQ(splitter.getSampleRate(), 44100.0f);
    EXPECT_EQ(splitter.leftLowPass().activeCount(), 1);
    EXPECT_EQ(splitter.leftAllPass().activeCount(), 1);
}

TEST(Splitter, BandsSumToAllPassAndMeetAtMinusSixDb)
{
    // Four rates and four cutoffs from 20 Hz to 18 kHz, with the frequency stepping up by 5 %
    // until Nyquist.
    for (float fs : {44100.0f, 48000.0f, 88200.0f, 96000.0f})
        for (float cutoff : {20.0f, 340.0f, 3041.0f, 18000.0f})
        {
            CSplitter splitter;
            splitter.setSampleRate(fs);
            splitter.setCutoff(cutoff);
            // reset makes the current cutoff jump to the target, so the cascades are read at the
            // cutoff under test.
            splitter.reset();
            const CIIRCascade& lowPass = splitter.leftLowPass();
            const CIIRCascade& allPass = splitter.leftAllPass();
            for (double hz = 1.0; hz < fs / 2; hz *= 1.05)
            {
                const double w = hzToAngular(hz, fs);
                // low starts at 1 and is multiplied by the low-pass response twice, because the
                // low band runs the cascade twice; the all-pass response is stored fresh.
                Complex low{1.0}, all;
                lowPass.getComplexResponse(&w, &low, 1, ResponseMode::Multiply);
                lowPass.getComplexResponse(&w, &low, 1, ResponseMode::Multiply);
                allPass.getComplexResponse(&w, &all, 1, ResponseMode::Store);
                const Complex high = all - low;
                // With high = all - low, low + high is the all-pass alone, whose magnitude must be
                // 1 at every frequency.
                ASSERT_NEAR((low + high).abs(), 1.0, 1e-9) << fs << " " << cutoff << " " << hz;
            }
            const double w = hzToAngular(cutoff, fs);
            Complex low{1.0}, all;
            lowPass.getComplexResponse(&w, &low, 1, ResponseMode::Multiply);
            lowPass.getComplexResponse(&w, &low, 1, ResponseMode::Multiply);
            allPass.getComplexResponse(&w, &all, 1, ResponseMode::Store);
            // At the cutoff each band sits at -6.02 dB, half amplitude, twice the -3 dB of one
            // Butterworth pass.
            EXPECT_NEAR(magnitudeToDb(low.abs()), -6.0206, 1e-4) << fs << " " << cutoff;
            EXPECT_NEAR(magnitudeToDb((all - low).abs()), -6.0206, 1e-4) << fs << " " << cutoff;
        }
}

TEST(Splitter, ProcessedBandsAddUpToAllPassOfInput)
{
    CSplitter splitter;
    splitter.setCutoff(1500.0f);
    splitter.reset();
    const int n = 2048;
    std::vector<float> left(n), right(n);
    for (int i = 0; i < n; ++i)
    {
        left[i] = static_cast<float>(std::sin(i * 0.05) + 0.5 * std::sin(i * 0.9));
        // The right channel gets an impulse, which the mirrored run below reuses.
        right[i] = i == 0 ? 1.0f : 0.0f;
    }
    Bands out(n);
    run(splitter, left, right, out, n);

    CIIRCascade reference;
    designButterworthLowPass(reference, 44100.0, 1500.0, 2);
    reference.makeAllPass();
    for (int i = 0; i < n; ++i)
    {
        // The reference adds the same 1e-19 offset to its input, and 2e-6 covers the float
        // outputs.
        const double allPass = reference.processSample(static_cast<double>(left[i]) + 1e-19);
        ASSERT_NEAR(out.lowL[i] + out.highL[i], allPass, 2e-6) << i;
    }
    // Left and right run through their own, identical filters.
    CSplitter impulse;
    impulse.setCutoff(1500.0f);
    impulse.reset();
    Bands mirrored(n);
    // Swapping the inputs into a second splitter sends the right impulse through its left filters,
    // and the results must match the right outputs exactly.
    run(impulse, right, left, mirrored, n);
    EXPECT_EQ(mirrored.lowL, out.lowR);
    EXPECT_EQ(mirrored.highL, out.highR);
}

TEST(Splitter, BandsAreTheCascadesToTheBitInBlocksOfAnySizeAndThroughGlides)
{
    const int n = 1500;
    std::vector<float> left(n), right(n);
    for (int i = 0; i < n; ++i)
    {
        left[i] = static_cast<float>(std::sin(i * 0.07) + 0.3 * std::sin(i * 1.3));
        right[i] = static_cast<float>(std::cos(i * 0.011) - 0.5 * std::sin(i * 2.1));
    }
    // Steady: each channel is the low-pass twice and the all-pass, sample by sample.
    CSplitter splitter;
    splitter.setCutoff(900.0f);
    splitter.reset();
    Bands out(n);
    run(splitter, left, right, out, n);
    for (const bool isLeft : {true, false})
    {
        CIIRCascade lowPass1, lowPass2, allPass;
        designButterworthLowPass(lowPass1, 44100.0, 900.0, 2);
        designButterworthLowPass(lowPass2, 44100.0, 900.0, 2);
        designButterworthLowPass(allPass, 44100.0, 900.0, 2);
        allPass.makeAllPass();
        const std::vector<float>& in = isLeft ? left : right;
        for (int i = 0; i < n; ++i)
        {
            // The 1e-19 goes in before the first low-pass and again between the two, and high is
            // the all-pass minus the low value in double before rounding; the splitter must follow
            // that same order to match to the bit.
            const double v = static_cast<double>(in[i]) + 1e-19;
            const double low = lowPass2.processSample(lowPass1.processSample(v) + 1e-19);
            const double high = allPass.processSample(v) - low;
            ASSERT_EQ(isLeft ? out.lowL[i] : out.lowR[i], static_cast<float>(low)) << isLeft << " " << i;
            ASSERT_EQ(isLeft ? out.highL[i] : out.highR[i], static_cast<float>(high)) << isLeft << " " << i;
        }
    }
    // Gliding: blocks of any size give what one sample at a time gives, as the states carry over.
    for (const int block : {1, 7, 128, n})
    {
        // At 5000 Hz both splitters glide from 340 Hz during the run, so redesigns fall inside
        // blocks and at their edges.
        CSplitter single, blocked;
        for (CSplitter* s : {&single, &blocked})
            s->setCutoff(5000.0f);
        Bands one(n), many(n);
        float* outputs[4] = {one.lowL.data(), one.lowR.data(), one.highL.data(), one.highR.data()};
        for (int i = 0; i < n; ++i)
            single.process(&left[i], &right[i], outputs[0] + i, outputs[1] + i, outputs[2] + i, outputs[3] + i, 1);
        for (int i = 0; i < n; i += block)
        {
            // The last block may be shorter than the rest.
            const int count = std::min(block, n - i);
            blocked.process(&left[i], &right[i], &many.lowL[i], &many.lowR[i], &many.highL[i], &many.highR[i],
                            count);
        }
        EXPECT_EQ(many.lowL, one.lowL) << block;
        EXPECT_EQ(many.lowR, one.lowR) << block;
        EXPECT_EQ(many.highL, one.highL) << block;
        EXPECT_EQ(many.highR, one.highR) << block;
        // The glide must end at the same cutoff, so block size does not shift when redesigns
        // happen.
        EXPECT_EQ(blocked.currentCutoff(), single.currentCutoff()) << block;
    }
}

TEST(Splitter, ConstantInputSettlesInLowBand)
{
    CSplitter splitter;
    const int n = 44100;
    // One second of constant 0.25 on both channels: the low band settles to it, and the high band,
    // all-pass minus low, settles to 0.
    std::vector<float> dc(n, 0.25f);
    Bands out(n);
    run(splitter, dc, dc, out, n);
    EXPECT_NEAR(out.lowL[n - 1], 0.25f, 1e-6);
    EXPECT_NEAR(out.highL[n - 1], 0.0f, 1e-6);
    EXPECT_NEAR(out.lowR[n - 1], 0.25f, 1e-6);
}

TEST(Splitter, OutputsMayShareMemoryWithInput)
{
    CSplitter separate, inPlace;
    const int n = 256;
    std::vector<float> left(n), right(n);
    for (int i = 0; i < n; ++i)
    {
        left[i] = static_cast<float>(std::sin(i * 0.3));
        right[i] = static_cast<float>(std::cos(i * 0.2));
    }
    Bands out(n);
    run(separate, left, right, out, n);
    std::vector<float> highL(n), highR(n);
    // The low outputs overwrite the inputs as they are read, and must still equal the separate
    // run.
    inPlace.process(left.data(), right.data(), left.data(), right.data(), highL.data(), highR.data(), n);
    EXPECT_EQ(left, out.lowL);
    EXPECT_EQ(right, out.lowR);
    EXPECT_EQ(highL, out.highL);
}

TEST(Splitter, SplitsStereoBuffersWithLowSharingInput)
{
    const int n = 128;
    std::vector<float> left(n), right(n);
    for (int i = 0; i < n; ++i)
    {
        left[i] = static_cast<float>(std::sin(i * 0.2));
        right[i] = static_cast<float>(std::sin(i * 0.05));
    }
    CSplitter reference, buffered;
    Bands expected(n);
    run(reference, left, right, expected, n);

    Tarsel::StereoBuffer signal, high;
    // signal borrows the caller's arrays, so the low band written into it lands in left and right.
    signal.borrow(left.data(), right.data(), n);
    high.allocate(n);
    buffered.process(signal, signal, high, n);
    EXPECT_EQ(left, expected.lowL);
    EXPECT_EQ(right, expected.lowR);
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(high.getLeft()[i], expected.highL[i]);
}

TEST(Splitter, GlidePeriodsFollowSampleRate)
{
    struct Case
    {
        float fs;
        int period;
    };
    // Each period is 128 × fs / 44100 cut down to an integer: 96000 gives 278.6, so 278.
    for (const Case c : {Case{44100.0f, 128}, Case{48000.0f, 139}, Case{88200.0f, 256}, Case{96000.0f, 278}})
    {
        CSplitter splitter;
        splitter.setSampleRate(c.fs);
        EXPECT_EQ(splitter.glidePeriod(), c.period);
        splitter.setCutoff(10000.0f);
        // 30 × (period + 1) samples must hold at least 10 steps of the glide from 340 to 10000 Hz.
        const std::vector<int> steps = glideStepIndices(splitter, 30 * (c.period + 1));
        ASSERT_GE(steps.size(), 10u) << c.fs;
        // The first redesign comes at sample index period, and the rest every period + 1 samples:
        // 128, 257, 386 at 44.1 kHz.
        EXPECT_EQ(steps[0], c.period);
        for (std::size_t k = 1; k < steps.size(); ++k)
            EXPECT_EQ(steps[k] - steps[k - 1], c.period + 1) << c.fs << " step " << k;
    }
}

TEST(Splitter, GlideHalvesDistanceUntilWithinOneHertz)
{
    CSplitter splitter;
    splitter.setCutoff(10000.0f);
    float expected = 340.0f;
    std::vector<float> visited;
    float in = 0.0f, a, b, c, d;
    for (int i = 0; i < 4000; ++i)
    {
        const float before = splitter.currentCutoff();
        splitter.process(&in, &in, &a, &b, &c, &d, 1);
        if (splitter.currentCutoff() != before)
        {
            // Each redesign moves halfway to the target, computed in double with a 1e-24 offset
            // and rounded to float once; EXPECT_EQ needs the splitter to match that exactly.
            expected = static_cast<float>(static_cast<double>(expected) + 1e-24 +
                                          static_cast<double>(10000.0f - expected) * 0.5);
            EXPECT_EQ(splitter.currentCutoff(), expected);
            visited.push_back(expected);
        }
    }
    // The 9660 Hz gap from 340 to 10000 Hz halves to about 1.18 Hz after 13 steps and 0.59 Hz
    // after 14, and 14 × 129 is 1806 samples.
    EXPECT_EQ(visited.size(), 14u); // about 1800 samples at 44.1 kHz
    EXPECT_LE(std::fabs(splitter.currentCutoff() - 10000.0f), 1.0f);
}

TEST(Splitter, NoGlideWithinOneHertz)
{
    // 340.8 Hz is less than 1 Hz from the starting 340 Hz, so no glide starts and the counter
    // stays at 0.
    for (float target : {340.0f, 340.8f})
    {
        CSplitter splitter;
        splitter.setCutoff(target);
        glideStepIndices(splitter, 1000);
        EXPECT_EQ(splitter.currentCutoff(), 340.0f);
        EXPECT_EQ(splitter.glideCounter(), 0);
    }
}

TEST(Splitter, CutoffClampsAtEveryRedesign)
{
    CSplitter low;
    low.setCutoff(3.0f);
    glideStepIndices(low, 20000);
    // A 3 Hz target is clamped to 5 Hz at each redesign.
    EXPECT_EQ(low.currentCutoff(), 5.0f);
    // Still more than 1 Hz from the target: a clamped step every period + 1 samples.
    std::vector<int> restarts;
    float in = 0.0f, a, b, c, d;
    for (int i = 0; i < 1000; ++i)
    {
        low.process(&in, &in, &a, &b, &c, &d, 1);
        // The counter returns to 0 at each redesign, and since 5 Hz stays 2 Hz from the 3 Hz
        // target, redesigns keep coming every 129 samples.
        if (low.glideCounter() == 0)
            restarts.push_back(i);
    }
    ASSERT_GE(restarts.size(), 7u);
    for (std::size_t k = 1; k < restarts.size(); ++k)
        EXPECT_EQ(restarts[k] - restarts[k - 1], 129);
    EXPECT_EQ(low.currentCutoff(), 5.0f);

    CSplitter high;
    high.setCutoff(30000.0f);
    glideStepIndices(high, 5000);
    // At 44.1 kHz the upper clamp is 21829.5 Hz, which is 0.495 of the sample rate.
    EXPECT_EQ(high.currentCutoff(), 21829.5f);

    CSplitter nan;
    // A NaN target ends at 5 Hz once reset jumps to it.
    nan.setCutoff(std::nanf(""));
    nan.reset();
    EXPECT_EQ(nan.currentCutoff(), 5.0f);
}

TEST(Splitter, SampleRateChangeKeepsStatesAndResetJumps)
{
    CSplitter splitter;
    splitter.setCutoff(2000.0f);
    float in = 1.0f, a, b, c, d;
    for (int i = 0; i < 10; ++i)
        splitter.process(&in, &in, &a, &b, &c, &d, 1);
    const int counter = splitter.glideCounter();
    // A rate change recomputes the period to 139 but keeps the counter and the filter states, so
    // the filter still rings.
    splitter.setSampleRate(48000.0f);
    EXPECT_EQ(splitter.glidePeriod(), 139);
    EXPECT_EQ(splitter.glideCounter(), counter);
    in = 0.0f;
    splitter.process(&in, &in, &a, &b, &c, &d, 1);
    EXPECT_NE(a, 0.0f); // the filter still rings from before
    splitter.reset();
    EXPECT_EQ(splitter.currentCutoff(), 2000.0f);
    splitter.process(&in, &in, &a, &b, &c, &d, 1);
    // After reset the states are clear, so silence gives almost exactly zero; the tolerance allows
    // for the tiny input offset.
    EXPECT_NEAR(a, 0.0f, 1e-17f);

    // Zero, negative and NaN rates are ignored, and 48000 stays.
    for (float bad : {0.0f, -48000.0f, std::nanf("")})
    {
        splitter.setSampleRate(bad);
        EXPECT_EQ(splitter.getSampleRate(), 48000.0f);
    }
}

TEST(Splitter, EmptyBlockChangesNothing)
{
    CSplitter splitter;
    splitter.setCutoff(5000.0f);
    // A zero-length block with null pointers reads no buffer and does not advance the glide
    // counter.
    splitter.process(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(splitter.glideCounter(), 0);
    EXPECT_EQ(splitter.currentCutoff(), 340.0f);
}

TEST(Splitter, SilenceAfterSignalLeavesNoDenormalStates)
{
    CSplitter splitter;
    const int n = 1 << 16;
    std::vector<float> input(n, 0.0f);
    input[0] = 1.0f;
    Bands out(n);
    // Eight blocks of 65536 samples, an impulse and then silence, long enough for an unguarded
    // tail to reach subnormals.
    for (int block = 0; block < 8; ++block)
    {
        run(splitter, input, input, out, n);
        input[0] = 0.0f;
    }
    for (float v : {out.lowL.back(), out.highL.back(), out.lowR.back()})
        EXPECT_NE(std::fpclassify(v), FP_SUBNORMAL);
    const CIIRCascade& lowPass = splitter.leftLowPass();
    // The designed coefficients must be normal too, not only the outputs.
    EXPECT_EQ(std::fpclassify(lowPass.coefficients().b0[0]), FP_NORMAL);
}

TEST(Splitter, AudioThreadOperationsDoNotAllocate)
{
    CSplitter splitter;
    splitter.setSampleRate(96000.0f);
    const int n = 1024;
    std::vector<float> left(n, 0.5f), right(n, -0.5f);
    Bands out(n);
    std::size_t allocations = 0;
    {
        // The counter sees allocations made while it is alive, which covers cutoff changes, glides
        // toward three targets, reset and a rate change.
        AllocationCounter counter;
        for (float target : {20.0f, 22049.0f, 1000.0f})
        {
            splitter.setCutoff(target);
            for (int block = 0; block < 8; ++block)
                run(splitter, left, right, out, n); // glides: a redesign every 279 samples
        }
        splitter.reset();
        splitter.setSampleRate(44100.0f);
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0u);
    // The counter itself works.
    AllocationCounter counter;
    ::operator delete(::operator new(16));
    EXPECT_EQ(counter.count(), 1u);
}

} // namespace

TEST(Splitter, AChannelThatMetANonFiniteSampleStartsAgainFromSilence)
{
    // The factory hands out splitters through unique_ptr, so this adapter takes one by reference.
    auto split = [](std::unique_ptr<CSplitter>& splitter, const badsamples::StereoBlock& in)
    {
        badsamples::StereoBlock low, high;
        splitter->process(in.left.data(), in.right.data(), low.left.data(), low.right.data(),
                          high.left.data(), high.right.data(), badsamples::kBlock);
        return badsamples::bothBands(low, high);
    };
    badsamples::expectRecoveryFromBadSamples([] { return std::make_unique<CSplitter>(); }, split);
}
