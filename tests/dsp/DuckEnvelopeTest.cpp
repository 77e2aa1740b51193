/*
 * Tests CDuckEnvelope, which turns an attack-hold-release shape into a per-sample gain, multiplies
 * both channels by it and writes 1 - 2·gain as a display value. A trigger starts a raised-cosine
 * crossfade at its offset and restarts the shape look-ahead samples later, mixing away from the
 * snapshot level. Offsets beyond a block carry into the next block. Parameters are read every 23rd
 * sample, with small changes gliding by tenths, and a one-pole average of the gain feeds a meter.
 * ReferenceDuck restates all of this one sample at a time, and randomized runs must match it bit
 * for bit at any block size.
 */
#include "dsp/DuckEnvelope.h"
#include "dsp/AHREnvelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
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
    void SetUp() override { setUp(env); }

    // Shared with tests that build a second envelope, so both start from identical settings.
    // Attack 10 lasts 441 samples at this rate, as the tests below show. reset() comes last so the
    // settings apply at once instead of gliding.
    static void setUp(CDuckEnvelope& e)
    {
        e.setSampleRate(44100);
        e.setTempo(128);
        e.setParameter(DuckAttackTime, 10);
        e.setParameter(DuckAttackCurve, 0);
        e.setParameter(DuckHoldTime, 300);
        e.setParameter(DuckReleaseTime, 100);
        e.setParameter(DuckReleaseCurve, 0);
        e.setParameter(DuckStrength, 1);
        e.setParameter(DuckBandVolume, 1);
        e.setLookAhead(5);
        e.reset();
    }

    std::vector<float> gains(int n) { return gainsOf(env, n); }

    std::vector<float> gainsOf(CDuckEnvelope& e, int n)
    {
        Block b(n);
        e.process(b.left.data(), b.right.data(), b.display.data(), n);
        for (int i = 0; i < n; ++i)
        {
            EXPECT_EQ(b.left[i], b.right[i]);
            // Gain 0 must show as 1 and gain 1 as -1.
            EXPECT_FLOAT_EQ(b.display[i], 1.0f - 2.0f * b.left[i]);
        }
        return b.left;
    }

    // Restart once and run into the hold: the envelope stands at 1 (gain 0) and the
    // snapshot at the attack's start (0).
    void runIntoHold()
    {
        env.trigger(0);
        // The restart lands at sample 5 after the look-ahead, and the 441-sample linear attack
        // ends near sample 446, so the block ends in the hold with the envelope at 1.
        gains(1000);
    }

    CDuckEnvelope env;
};
} // namespace

TEST_F(DuckEnvelopeTest, CrossfadeRunsOverTheLookAheadThenRestarts)
{
    runIntoHold();
    // With look-ahead 5 the crossfade starts at 10 and the restart comes at 15; until then the
    // hold keeps the gain at 0.
    env.trigger(10);
    const std::vector<float> g = gains(20);
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(g[i], 0.0f) << i;
    // gain = 1 - b while the envelope holds at 1 and the new one begins at 0; b follows
    // 0.5 - 0.5 cos(pi x) (a polynomial cosine, good to a few 1e-5) for x = 0.8 .. 0.
    const float expectedWeights[] = {0.905f, 0.655f, 0.345f, 0.095f, 0.0f};
    for (int k = 0; k < 5; ++k)
    {
        // The fade weight drops by 1/5 before its first use, so sample 10 already sees x = 0.8 and
        // sample 14 reaches 0. With envelope 1 and snapshot 0 the gain is 1 - b, e.g. 1 - (0.5 +
        // 0.5·cos(0.2π)) ≈ 0.095 at sample 10.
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
    // The block ends after two fade samples (x = 0.8, 0.6). The next block resumes at x = 0.4,
    // reaches 0 at its sample 2, and the restart at 15 falls on its sample 3.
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
    // The second trigger overwrites the first: the fade starts at 20 and the restart comes at 25,
    // and nothing happens at 10 or 15.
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
    // Cancelling drops the pending restart but not the running fade. That ramp reaches b = 0 at
    // sample 2 of the next block, which with snapshot 0 leaves gain 1.
    env.cancelTrigger();
    const std::vector<float> g = gains(40);
    // The ramp ends at b = 0 and stays there: gain = 1 - snapshot level.
    for (int i = 3; i < 40; ++i)
        EXPECT_FLOAT_EQ(g[i], 1.0f) << i;
}

TEST_F(DuckEnvelopeTest, LookAheadOfZeroRestartsAtTheTriggerWithoutCrossfade)
{
    // Set before runIntoHold, so even its first trigger restarts without a fade.
    env.setLookAhead(0);
    runIntoHold();
    env.trigger(3);
    const std::vector<float> g = gains(10);
    EXPECT_FLOAT_EQ(g[2], 0.0f);
    EXPECT_FLOAT_EQ(g[3], 1.0f);
    // No fade is started when the look-ahead is 0, so no 1/look-ahead step is formed and every
    // gain stays finite. The weight stays 1 and the gain follows the new shape alone.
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
    // The lowest gain is (1 - strength·velocity)·volume, e.g. (1 - 1·0.5)·1 = 0.5 and (1 - 0)·0.25
    // = 0.25; the highest is the volume.
    const Case cases[] = {{0.0f, 1.0f, 1.0f, 1.0f},
                          {1.0f, 0.5f, 1.0f, 0.5f},
                          {0.5f, 1.0f, 1.0f, 0.5f},
                          {1.0f, 1.0f, 0.5f, 0.0f},
                          {0.0f, 1.0f, 0.25f, 0.25f}};
    for (const Case& c : cases)
    {
        // SetUp() restores the settings and resets before each case; the velocity set afterwards
        // is taken at the trigger.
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
    // The first block reads the parameters at its first sample, and reads then follow every 23
    // samples.
    gains(30); // first read done; settled at volume 1
    // 0.9985 differs from the current value by 0.0015, inside the (0.001, 0.002] band that glides.
    // Each read moves a tenth of the remaining gap: 1 → 0.99985 → 0.999715 → 0.9995935 →
    // 0.99948415. That last gap of 0.00098415 is under 0.001, so the next read closes it at once.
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
    // Note hold keeps the envelope at full depth until noteOff gives the release a sample.
    env.setNoteHold(true);
    env.trigger(0);
    const std::vector<float> held = gains(30000); // longer than a beat
    EXPECT_FLOAT_EQ(held.back(), 0.0f);
    env.noteOff(7);
    const std::vector<float> g = gains(12);
    EXPECT_FLOAT_EQ(g[6], 0.0f);
    // The release begins on the note-off sample itself: sample 6 is still 0 and sample 7 already
    // rises.
    EXPECT_GT(g[7], 0.0f);
    EXPECT_GT(g[8], g[7]);
}

TEST_F(DuckEnvelopeTest, AverageGainApproachesTheGainByOnePercentPerSample)
{
    EXPECT_EQ(env.getAverageGain(), 0.0f);
    gains(100);
    // Each sample moves the average 1% of the way from 0 toward gain 1, so after 100 samples it is
    // 1 - 0.99^100 ≈ 0.634.
    EXPECT_NEAR(env.getAverageGain(), 1.0 - std::pow(0.99, 100), 1e-5);
    env.reset();
    EXPECT_EQ(env.getAverageGain(), 0.0f);
}

// While no meter shows it the average stands still; the gains are the same either way.
TEST_F(DuckEnvelopeTest, AverageStandsStillWhileOffAndTheGainsDoNotChange)
{
    // A copy taken after SetUp starts from the same settings and state, so the two must give equal
    // gains.
    CDuckEnvelope averaged = env;
    gains(50);
    gainsOf(averaged, 50);
    const float before = env.getAverageGain();
    env.setAveraging(false);
    env.trigger(10);
    averaged.trigger(10);
    EXPECT_EQ(gains(200), gainsOf(averaged, 200));
    // With averaging off the average keeps its old value, while the copy that kept averaging has
    // moved.
    EXPECT_EQ(env.getAverageGain(), before);
    EXPECT_NE(averaged.getAverageGain(), before);
    env.setAveraging(true);
    gains(10);
    EXPECT_NE(env.getAverageGain(), before);
}

TEST_F(DuckEnvelopeTest, EmptyBlockChangesNothing)
{
    runIntoHold();
    env.trigger(2);
    float dummy = 5.0f;
    // A zero-length block returns before touching the buffers or counting down the pending
    // trigger, so the fade still starts at sample 2 below.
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

TEST_F(DuckEnvelopeTest, AfterResetTheFirstTriggerPlaysAsOnANewEnvelope)
{
    // With no attack a restart begins at the peak, so the last restart's level (1) is not a new
    // envelope's (0): a reset must forget it, or the first crossfade after it aims elsewhere.
    env.setParameter(DuckAttackTime, 0);
    runIntoHold();
    env.reset();
    env.trigger(10);
    CDuckEnvelope fresh;
    setUp(fresh);
    fresh.setParameter(DuckAttackTime, 0);
    fresh.reset();
    fresh.trigger(10);
    // Identical gains for 400 samples show that the reset left nothing of the earlier restart
    // behind.
    EXPECT_EQ(gains(400), gainsOf(fresh, 400));
}

TEST_F(DuckEnvelopeTest, TimeOffsetStartsPartWayThroughTheShape)
{
    // Attack 10, hold 300, release 100: an offset of 0.5 lands in the hold at the peak.
    env.setTimeOffset(0.5f);
    env.trigger(0);
    // The restart falls at sample 5 after the look-ahead and goes straight to the peak, so the
    // gain is 0 from there on.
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
    // Gain 0 in the hold silences both channels whatever their values, and the display shows 1.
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
        // Both members of each pair get note hold and a look-ahead of 141 at 48 kHz, with opposite
        // attack and release curves.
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
            // Every ninth block triggers with a velocity cycling from 0.3 to 0.6. The offset
            // equals the block number, so for blocks 108 and 117 it lies past the 100-sample block
            // and carries over.
            if (block % 9 == 0)
            {
                env->setVelocity(0.3f + 0.05f * float(block % 7));
                env->trigger(block % 150);
            }
            if (block % 13 == 0)
                env->noteOff(40);
            // Strength 0.9 to 0.9015 is a gap of 0.0015, inside the gliding band.
            if (block == 60)
                env->setParameter(DuckStrength, 0.9015f); // a glide by tenths
        }
        // Member A is checked against renderGains on its own, and member B against processing a
        // band of ones.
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
    // A zero-length pair render leaves both averages unchanged.
    CDuckEnvelope::renderGainPair(pairA, gainsA.data(), pairB, gainsB.data(), 0);
    EXPECT_EQ(pairA.getAverageGain(), aloneA.getAverageGain());
}

namespace
{
// The ducking envelope stepped one sample at a time in the plainest form, for comparison.
class ReferenceDuck
{
public:
    // Time targets start at 0 and all others at 1, and the envelope shape rises from 0 to a peak
    // of 1 and ends at 0.
    ReferenceDuck()
    {
        for (int i = 0; i < DuckParamCount; ++i)
            target[i] = i == DuckAttackTime || i == DuckHoldTime || i == DuckReleaseTime ? 0.0f : 1.0f;
        envelope.setParameter(AHRStartLevel, 0.0f);
        envelope.setParameter(AHRPeakLevel, 1.0f);
        envelope.setParameter(AHREndLevel, 0.0f);
        envelope.setParameter(AHRGlideTime, 4.0f);
        envelope.setTempo(tempo);
        envelope.setTimeMultiplier(1.0f);
        envelope.setSampleRate(44100.0f);
    }

    void setParameter(int index, float value) { target[index] = value; }
    void setTempo(float bpm)
    {
        tempo = bpm;
        envelope.setTempo(bpm);
        // A counter of 22 makes the very next sample a parameter read (22 + 1 > 22), so a tempo
        // change is followed at once by a read.
        readCounter = 22;
    }
    void trigger(int offset)
    {
        fadePosition = offset;
        // The restart lands look-ahead samples after the fade starts, with a negative look-ahead
        // counting as 0. A later trigger overwrites both positions.
        restartPosition = offset + std::max(lookAhead, 0);
    }
    void reset()
    {
        // Clearing initialised makes the next read hand every parameter on. Forgetting the
        // restarts makes the next crossfade aim as it would on a new envelope.
        initialised = false;
        envelope.stop();
        envelope.setTempo(tempo);
        envelope.forgetRestarts();
        fadeActive = false;
        restartPosition = noteOffPosition = fadePosition = -1;
        average = 0.0;
        float depth = 0.0f, volume = 0.0f;
        // Targets are copied straight into the working values, so settings made before reset apply
        // without a glide.
        for (int i = 0; i < DuckParamCount; ++i)
            current[i] = target[i];
        for (int i : {DuckAttackCurve, DuckHoldTime, DuckReleaseTime, DuckReleaseCurve})
            handOn(i, depth, volume);
    }

    // Each sample runs these steps in order: a parameter read on every 23rd sample, a due restart,
    // a due note-off, one envelope step, a due fade start, the fade weight, the mixed gain, the
    // countdown of the positions and the average update.
    float nextGain(float& depth, float& volume)
    {
        if (++readCounter > 22)
        {
            for (int i = 0; i < DuckParamCount; ++i)
            {
                const float before = current[i];
                const double d = static_cast<double>(target[i]) - current[i];
                // Only gaps in (0.001, 0.002] glide by a tenth; smaller and larger gaps are taken
                // whole, so a gap of 0.5 jumps in one read.
                if (std::fabs(d) > 0.001 && std::fabs(d) <= 0.002)
                    current[i] = static_cast<float>(current[i] + 1e-19 + 0.1 * d);
                else
                    current[i] = target[i];
                // Only changed values reach the envelope, except on the first read after a reset,
                // when every value does.
                if (current[i] != before || !initialised)
                    handOn(i, depth, volume);
            }
            readCounter = 0;
            initialised = true;
        }
        if (restartPosition == 0)
        {
            fadeActive = false;
            envelope.start();
        }
        if (noteOffPosition == 0)
            envelope.noteOff();
        const float e = envelope.next();
        // The fade start comes after the envelope step and also takes the pending velocity. Depth
        // therefore changes on the fade sample even when a look-ahead of 0 starts no fade.
        if (fadePosition == 0)
        {
            if (lookAhead > 0)
            {
                fadeStep = 1.0f / static_cast<float>(lookAhead);
                fadeRemaining = lookAhead;
                fadePositionValue = 1.0f;
                fadeActive = true;
            }
            appliedVelocity = pendingVelocity;
            depth = current[DuckStrength] * appliedVelocity;
        }
        float b = 1.0f;
        if (fadeActive)
        {
            // Once fadeRemaining has gone below 0 the weight is pinned at 0; before that, max()
            // keeps the stepped weight from going negative.
            fadePositionValue = fadeRemaining < 0 ? 0.0f : std::max(0.0f, fadePositionValue - fadeStep);
            fadeRemaining -= 1;
            const float x = static_cast<float>(std::numbers::pi * static_cast<double>(fadePositionValue));
            const float t = x * x;
            // A polynomial in t = x² standing in for cos x on 0 ≤ x ≤ π, so b = 0.5 - 0.5 cos x
            // runs from 1 at x = π down to 0 at x = 0.
            const float c =
                1.0f +
                t * (-0.5f + t * (0.04166664f + t * (-0.0013888397f + t * (2.47609e-5f - 2.605e-7f * t))));
            b = std::clamp(0.5f - 0.5f * c, 0.0f, 1.0f);
        }
        const float s = envelope.snapshotValue();
        // b weights the new shape (1 - e) against the snapshot level (1 - s), and depth scales how
        // much of that mix ducks the signal. Depth 0 gives exactly volume; depth 1 with e = 1 and
        // b = 1 gives 0.
        const float gain = (1.0f - depth + ((1.0f - e) * b + (1.0f - b) * (1.0f - s)) * depth) * volume;
        // Positions count down once per sample to -1 and stay there, so each is 0 on exactly one
        // sample.
        for (int* p : {&restartPosition, &noteOffPosition, &fadePosition})
            if (*p >= 0)
                --*p;
        average += (gain - average) * 0.01;
        return gain;
    }

    void process(float* left, float* right, float* display, int count)
    {
        if (count <= 0)
            return;
        if (!initialised)
            readCounter = 50000;
        float depth = current[DuckStrength] * appliedVelocity;
        float volume = current[DuckBandVolume];
        for (int i = 0; i < count; ++i)
        {
            const float gain = nextGain(depth, volume);
            left[i] *= gain;
            right[i] *= gain;
            display[i] = 1.0f - 2.0f * gain;
        }
    }

    CAHREnvelope envelope;
    float pendingVelocity = 1.0f;
    int lookAhead = -1;
    int restartPosition = -1, noteOffPosition = -1, fadePosition = -1;
    double average = 0.0; // the exact one-pole of the gains

private:
    // Parameters other than strength and volume go to the envelope through a table indexed by the
    // duck index. This requires duck indices 0 to 4 to be attack time, attack curve, hold, release
    // time and release curve, in that order.
    void handOn(int index, float& depth, float& volume)
    {
        static constexpr int kEnvelopeParam[] = {AHRAttackTime, AHRAttackCurve, AHRHoldTime, AHRReleaseTime,
                                                 AHRReleaseCurve};
        if (index == DuckStrength)
            depth = appliedVelocity * current[index];
        else if (index == DuckBandVolume)
            volume = current[index];
        else
            envelope.setParameter(kEnvelopeParam[index], current[index]);
    }

    // current holds the values in use and target the requested ones; each read moves current
    // toward target.
    float current[DuckParamCount] = {};
    float target[DuckParamCount] = {};
    int readCounter = 22;
    float appliedVelocity = 1.0f;
    float tempo = 10.0f;
    bool initialised = false;
    bool fadeActive = false;
    float fadeStep = 1.0f / 150.0f;
    int fadeRemaining = 150;
    float fadePositionValue = 1.0f;
};
} // namespace

TEST(DuckEnvelopeRuns, BlocksOfAnySizeGiveTheSamplesOfThePlainPerSampleLoop)
{
    // Random settings, glides, triggers (inside, at the edge of and beyond the block),
    // note-offs, cancels and resets; blocks of 1, odd, 23, 128 and thousands of samples, so that
    // every event lands on and inside the runs. Gains, display values and samples must agree to
    // the bit; the meter average is the exact one-pole of the gains.
    const int blockSizes[] = {1, 2, 3, 7, 22, 23, 24, 64, 127, 128, 129, 500, 4096};
    const float times[] = {0.0f, 0.5f, 3.0f, 10.0f, 40.0f, 150.0f, 600.0f};
    const float curves[] = {0.0f, 1.0f, -1.0f, 2.5f, -8.0f};
    const int lookAheads[] = {0, 1, 5, 205};
    for (unsigned seed = 1; seed <= 8; ++seed)
    {
        std::mt19937 rng(seed);
        auto pick = [&rng](const auto& table) { return table[rng() % std::size(table)]; };
        CDuckEnvelope env;
        ReferenceDuck ref;
        env.setSampleRate(44100);
        ref.envelope.setSampleRate(44100);
        for (int i = 0; i < DuckParamCount; ++i)
        {
            // Strength and volume start at 0.8, and every other parameter at 20.
            env.setParameter(i, i == DuckStrength || i == DuckBandVolume ? 0.8f : 20.0f);
            ref.setParameter(i, i == DuckStrength || i == DuckBandVolume ? 0.8f : 20.0f);
        }
        env.setTempo(128);
        ref.setTempo(128);
        env.setLookAhead(205);
        ref.lookAhead = 205;
        env.reset();
        ref.reset();
        std::vector<float> left, right, display, refLeft, refRight, refDisplay, gains;
        for (int round = 0; round < 400; ++round)
        {
            const int n = pick(blockSizes);
            const unsigned action = rng() % 12;
            // Offsets run up to n + 39, so triggers and note-offs also land past the block's end.
            const int offset = static_cast<int>(rng() % static_cast<unsigned>(n + 40));
            const int index = static_cast<int>(rng() % DuckParamCount);
            // Curves are drawn from the curve table and times from the time table, while strength
            // and volume take values from 0 to 0.999.
            float value = index == DuckAttackCurve || index == DuckReleaseCurve ? pick(curves) : pick(times);
            if (index == DuckStrength || index == DuckBandVolume)
                value = static_cast<float>(rng() % 1000) / 1000.0f;
            switch (action)
            {
            // A quarter of the rounds trigger, each with a fresh velocity between 0 and 1.
            case 0:
            case 1:
            case 2:
            {
                const float velocity = static_cast<float>(rng() % 128) / 127.0f;
                env.setVelocity(velocity);
                ref.pendingVelocity = velocity;
                env.trigger(offset);
                ref.trigger(offset);
                break;
            }
            case 3:
                env.noteOff(offset);
                ref.noteOffPosition = offset;
                break;
            case 4:
                env.setParameter(index, value);
                ref.setParameter(index, value);
                break;
            case 5:
                // A small change glides by tenths over several reads.
                env.setParameter(DuckBandVolume, 0.8015f);
                ref.setParameter(DuckBandVolume, 0.8015f);
                env.setParameter(DuckStrength, 0.7985f);
                ref.setParameter(DuckStrength, 0.7985f);
                break;
            case 6:
            {
                const int lookAhead = pick(lookAheads);
                env.setLookAhead(lookAhead);
                ref.lookAhead = lookAhead;
                break;
            }
            case 7:
            {
                const bool hold = rng() % 2 == 0;
                env.setNoteHold(hold);
                ref.envelope.setNoteHold(hold);
                const float offsetFraction = static_cast<float>(rng() % 4) / 4.0f;
                env.setTimeOffset(offsetFraction);
                // The reference expresses a time offset f as an envelope start point of 1 - f.
                ref.envelope.setParameter(AHRStartPoint, 1.0f - offsetFraction);
                break;
            }
            case 8:
            {
                const float tempo = 70.0f + static_cast<float>(rng() % 110);
                env.setTempo(tempo);
                ref.setTempo(tempo);
                break;
            }
            case 9:
                env.cancelTrigger();
                // Cancelling clears both pending positions but leaves a running fade alone.
                ref.restartPosition = ref.fadePosition = -1;
                break;
            case 10:
                if (rng() % 4 == 0)
                {
                    env.reset();
                    ref.reset();
                }
                break;
            default:
                break;
            }
            left.assign(static_cast<size_t>(n), 0.5f);
            right.assign(static_cast<size_t>(n), -0.25f);
            display.assign(static_cast<size_t>(n), 9.0f);
            refLeft = left;
            refRight = right;
            refDisplay = display;
            env.process(left.data(), right.data(), display.data(), n);
            ref.process(refLeft.data(), refRight.data(), refDisplay.data(), n);
            for (size_t i = 0; i < static_cast<size_t>(n); ++i)
            {
                ASSERT_EQ(left[i], refLeft[i]) << "seed " << seed << " round " << round << " sample " << i;
                ASSERT_EQ(right[i], refRight[i]) << "seed " << seed << " round " << round << " sample " << i;
                ASSERT_EQ(display[i], refDisplay[i])
                    << "seed " << seed << " round " << round << " sample " << i;
            }
            ASSERT_NEAR(env.getAverageGain(), ref.average, 1e-6) << "seed " << seed << " round " << round;
        }
    }
}

TEST(DuckEnvelopeRuns, AverageSettlesExactlyOnASteadyGain)
{
    // The old single-precision step could stall up to 50 units in the last place short of it.
    CDuckEnvelope env;
    env.setParameter(DuckBandVolume, 0.7f);
    env.reset();
    // After 6000 samples at a steady gain of 0.7, the remaining 0.99^6000 of the starting gap is
    // far below float resolution, so the average must equal 0.7f exactly.
    std::vector<float> left(6000, 1.0f), right(6000, 1.0f), display(6000);
    env.process(left.data(), right.data(), display.data(), 6000);
    EXPECT_EQ(env.getAverageGain(), 0.7f);
}
