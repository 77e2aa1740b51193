#include "dsp/DuckEnvelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
// A band of ones: after processing, the left channel holds the gain of every sample.
struct Block
{
    std::vector<float> left, right, display;
    explicit Block(int n) : left(n, 1.0f), right(n, 1.0f), display(n, 0.0f) {}
};

class DuckEnvelopeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env.setSampleRate(44100);
        env.setTempo(128);
        env.setParameter(DuckAttackTime, 10);
        env.setParameter(DuckAttackCurve, 0);
        env.setParameter(DuckHoldTime, 300);
        env.setParameter(DuckReleaseTime, 100);
        env.setParameter(DuckReleaseCurve, 0);
        env.setParameter(DuckStrength, 1);
        env.setParameter(DuckBandVolume, 1);
        env.setLookAhead(5);
        env.reset();
    }

    std::vector<float> gains(int n)
    {
        Block b(n);
        env.process(b.left.data(), b.right.data(), b.display.data(), n);
        for (int i = 0; i < n; ++i)
        {
            EXPECT_EQ(b.left[i], b.right[i]);
            EXPECT_FLOAT_EQ(b.display[i], 1.0f - 2.0f * b.left[i]);
        }
        return b.left;
    }

    // Restart once and run into the hold: the envelope stands at 1 (gain 0) and the
    // snapshot at the attack's start (0).
    void runIntoHold()
    {
        env.trigger(0);
        gains(1000);
    }

    CDuckEnvelope env;
};
} // namespace

TEST_F(DuckEnvelopeTest, CrossfadeRunsOverTheLookAheadThenRestarts)
{
    runIntoHold();
    env.trigger(10);
    const std::vector<float> g = gains(20);
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(g[i], 0.0f) << i;
    // gain = 1 - b while the envelope holds at 1 and the new one begins at 0; b follows
    // 0.5 - 0.5 cos(pi x) (a polynomial cosine, good to a few 1e-5) for x = 0.8 .. 0.
    const float expectedWeights[] = {0.905f, 0.655f, 0.345f, 0.095f, 0.0f};
    for (int k = 0; k < 5; ++k)
    {
        const double x = 0.8 - 0.2 * k;
        EXPECT_NEAR(1.0f - g[10 + k], 0.5 - 0.5 * std::cos(std::numbers::pi * x), 5e-5) << k;
        EXPECT_NEAR(1.0f - g[10 + k], expectedWeights[k], 5e-4f) << k;
    }
    // The restart at 15 begins the attack at 0: gain 1, then falling by 1/441 per sample.
    EXPECT_FLOAT_EQ(g[15], 1.0f);
    EXPECT_NEAR(g[16], 1.0f - 1.0f / 441.0f, 1e-6f);
}

TEST_F(DuckEnvelopeTest, RestartCarriesIntoTheNextBlock)
{
    runIntoHold();
    env.trigger(10);
    const std::vector<float> first = gains(12);
    EXPECT_NEAR(first[10], 1.0f - 0.904508f, 5e-5f);
    EXPECT_NEAR(first[11], 1.0f - 0.654508f, 5e-5f);
    const std::vector<float> next = gains(6);
    EXPECT_NEAR(next[0], 1.0f - 0.345492f, 5e-5f);
    EXPECT_NEAR(next[2], 1.0f, 1e-6f);
    // Restart at sample 3 of this block.
    EXPECT_FLOAT_EQ(next[3], 1.0f);
    EXPECT_NEAR(next[4], 1.0f - 1.0f / 441.0f, 1e-6f);
}

TEST_F(DuckEnvelopeTest, OnlyTheLastOfTwoPendingTriggersCounts)
{
    runIntoHold();
    env.trigger(10);
    env.trigger(20);
    const std::vector<float> g = gains(30);
    for (int i = 0; i < 20; ++i)
        EXPECT_FLOAT_EQ(g[i], 0.0f) << i;
    EXPECT_NEAR(1.0f - g[20], 0.904508f, 5e-5f);
    EXPECT_FLOAT_EQ(g[25], 1.0f);
}

TEST_F(DuckEnvelopeTest, CancelledRestartHoldsTheSnapshotLevelWithoutABlip)
{
    runIntoHold();
    env.trigger(10);
    gains(12); // the crossfade has started
    env.cancelTrigger();
    const std::vector<float> g = gains(40);
    // The ramp ends at b = 0 and stays there: gain = 1 - snapshot level.
    for (int i = 3; i < 40; ++i)
        EXPECT_FLOAT_EQ(g[i], 1.0f) << i;
}

TEST_F(DuckEnvelopeTest, LookAheadOfZeroRestartsAtTheTriggerWithoutCrossfade)
{
    env.setLookAhead(0);
    runIntoHold();
    env.trigger(3);
    const std::vector<float> g = gains(10);
    EXPECT_FLOAT_EQ(g[2], 0.0f);
    EXPECT_FLOAT_EQ(g[3], 1.0f);
    for (float v : g)
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_NEAR(g[4], 1.0f - 1.0f / 441.0f, 1e-6f);
}

TEST_F(DuckEnvelopeTest, StrengthAndVelocityScaleTheDepth)
{
    struct Case
    {
        float strength, velocity, volume, lowestGain;
    };
    const Case cases[] = {{0.0f, 1.0f, 1.0f, 1.0f},
                          {1.0f, 0.5f, 1.0f, 0.5f},
                          {0.5f, 1.0f, 1.0f, 0.5f},
                          {1.0f, 1.0f, 0.5f, 0.0f},
                          {0.0f, 1.0f, 0.25f, 0.25f}};
    for (const Case& c : cases)
    {
        SetUp();
        env.setParameter(DuckStrength, c.strength);
        env.setParameter(DuckBandVolume, c.volume);
        env.setVelocity(c.velocity);
        env.trigger(0);
        const std::vector<float> g = gains(20000);
        EXPECT_NEAR(*std::min_element(g.begin(), g.end()), c.lowestGain, 1e-6f) << c.strength;
        EXPECT_NEAR(*std::max_element(g.begin(), g.end()), c.volume, 1e-6f) << c.strength;
    }
}

TEST_F(DuckEnvelopeTest, SmallChangesGlideByATenthPerReadLargeOnesJump)
{
    gains(30); // first read done; settled at volume 1
    env.setParameter(DuckBandVolume, 0.9985f);
    const std::vector<float> g = gains(23 * 6);
    // The new value shows from the next read on, then moves on every 23rd sample.
    std::vector<float> steps;
    for (float v : g)
        if (steps.empty() || v != steps.back())
            steps.push_back(v);
    const float expected[] = {1.0f, 0.99985f, 0.999715f, 0.9995935f, 0.99948415f, 0.9985f};
    ASSERT_EQ(steps.size(), std::size(expected));
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_NEAR(steps[i], expected[i], 2e-7f) << i;
    const int firstChange = static_cast<int>(std::find(g.begin(), g.end(), steps[1]) - g.begin());
    EXPECT_EQ(std::find(g.begin(), g.end(), steps[2]) - g.begin(), firstChange + 23);

    // A change of 0.5 is taken whole at the next read: no value in between.
    env.setParameter(DuckBandVolume, 0.4985f);
    const std::vector<float> jump = gains(23);
    EXPECT_FLOAT_EQ(jump.back(), 0.4985f);
    for (float v : jump)
        EXPECT_TRUE(v == 0.9985f || v == 0.4985f) << v;
}

TEST_F(DuckEnvelopeTest, NoteOffEndsAPinnedHoldAtItsSample)
{
    env.setNoteHold(true);
    env.trigger(0);
    const std::vector<float> held = gains(30000); // longer than a beat
    EXPECT_FLOAT_EQ(held.back(), 0.0f);
    env.noteOff(7);
    const std::vector<float> g = gains(12);
    EXPECT_FLOAT_EQ(g[6], 0.0f);
    EXPECT_GT(g[7], 0.0f);
    EXPECT_GT(g[8], g[7]);
}

TEST_F(DuckEnvelopeTest, AverageGainApproachesTheGainByOnePercentPerSample)
{
    EXPECT_EQ(env.getAverageGain(), 0.0f);
    gains(100);
    EXPECT_NEAR(env.getAverageGain(), 1.0 - std::pow(0.99, 100), 1e-5);
    env.reset();
    EXPECT_EQ(env.getAverageGain(), 0.0f);
}

TEST_F(DuckEnvelopeTest, EmptyBlockChangesNothing)
{
    runIntoHold();
    env.trigger(2);
    float dummy = 5.0f;
    env.process(&dummy, &dummy, &dummy, 0);
    EXPECT_EQ(dummy, 5.0f);
    const std::vector<float> g = gains(3);
    EXPECT_NEAR(1.0f - g[2], 0.904508f, 5e-5f); // the trigger offset did not move
}

TEST_F(DuckEnvelopeTest, AfterResetTheGainIsTheBandVolume)
{
    runIntoHold();
    env.setParameter(DuckBandVolume, 0.7f);
    env.reset();
    for (float v : gains(2000))
        EXPECT_FLOAT_EQ(v, 0.7f);
}

TEST_F(DuckEnvelopeTest, TimeOffsetStartsPartWayThroughTheShape)
{
    // Attack 10, hold 300, release 100: an offset of 0.5 lands in the hold at the peak.
    env.setTimeOffset(0.5f);
    env.trigger(0);
    const std::vector<float> g = gains(10);
    EXPECT_FLOAT_EQ(g[5], 0.0f);
    EXPECT_FLOAT_EQ(g[9], 0.0f);
}

TEST_F(DuckEnvelopeTest, BandBufferFormDucksBothChannels)
{
    runIntoHold();
    float left[4] = {1, 1, 1, 1}, right[4] = {2, 2, 2, 2}, display[4];
    Tarsel::StereoBuffer band;
    band.borrow(left, right, 4);
    env.process(band, display, 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(left[i], 0.0f); // in the hold at full depth
        EXPECT_FLOAT_EQ(right[i], 0.0f);
        EXPECT_FLOAT_EQ(display[i], 1.0f);
    }
}

TEST(DuckEnvelopePair, RenderingTwoTogetherMatchesEachAlone)
{
    // Two differently set envelopes with triggers, note-offs and a parameter glide: the paired
    // gains, the band form and the averages agree to the bit.
    auto setUp = [](CDuckEnvelope& env, float attack, float curve)
    {
        env.setSampleRate(48000);
        env.setTempo(123);
        env.setLookAhead(141);
        env.setParameter(DuckAttackTime, attack);
        env.setParameter(DuckAttackCurve, curve);
        env.setParameter(DuckHoldTime, 30);
        env.setParameter(DuckReleaseTime, 200);
        env.setParameter(DuckReleaseCurve, -curve);
        env.setParameter(DuckStrength, 0.9f);
        env.setNoteHold(true);
        env.reset();
    };
    CDuckEnvelope pairA, pairB, aloneA, aloneB;
    setUp(pairA, 12, 2.5f);
    setUp(aloneA, 12, 2.5f);
    setUp(pairB, 0, 1.0f);
    setUp(aloneB, 0, 1.0f);
    std::vector<float> gainsA(100), gainsB(100), refA(100), refB(100), left(100), right(100);
    for (int block = 0; block < 120; ++block)
    {
        for (CDuckEnvelope* env : {&pairA, &pairB, &aloneA, &aloneB})
        {
            if (block % 9 == 0)
            {
                env->setVelocity(0.3f + 0.05f * float(block % 7));
                env->trigger(block % 150);
            }
            if (block % 13 == 0)
                env->noteOff(40);
            if (block == 60)
                env->setParameter(DuckStrength, 0.9015f); // a glide by tenths
        }
        CDuckEnvelope::renderGainPair(pairA, gainsA.data(), pairB, gainsB.data(), 100);
        aloneA.renderGains(refA.data(), 100);
        std::fill(left.begin(), left.end(), 1.0f);
        std::fill(right.begin(), right.end(), 1.0f);
        std::vector<float> display(100);
        aloneB.process(left.data(), right.data(), display.data(), 100);
        for (int i = 0; i < 100; ++i)
        {
            ASSERT_EQ(gainsA[size_t(i)], refA[size_t(i)]) << block << " " << i;
            ASSERT_EQ(gainsB[size_t(i)], left[size_t(i)]) << block << " " << i;
            ASSERT_EQ(1.0f - 2.0f * gainsB[size_t(i)], display[size_t(i)]);
        }
        ASSERT_EQ(pairA.getAverageGain(), aloneA.getAverageGain());
        ASSERT_EQ(pairB.getAverageGain(), aloneB.getAverageGain());
    }
    CDuckEnvelope::renderGainPair(pairA, gainsA.data(), pairB, gainsB.data(), 0);
    EXPECT_EQ(pairA.getAverageGain(), aloneA.getAverageGain());
}
