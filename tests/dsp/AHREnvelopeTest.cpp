#include "dsp/AHREnvelope.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace
{
struct EnvelopeRun
{
    std::vector<float> values;
    std::vector<int> stages;

    int countStage(int stage) const
    {
        int n = 0;
        for (int s : stages)
            n += s == stage ? 1 : 0;
        return n;
    }
    int firstOf(int stage) const
    {
        for (size_t i = 0; i < stages.size(); ++i)
            if (stages[i] == stage)
                return static_cast<int>(i);
        return -1;
    }
};

EnvelopeRun runFor(CAHREnvelope& env, int samples)
{
    EnvelopeRun r;
    for (int i = 0; i < samples; ++i)
    {
        r.values.push_back(env.next());
        r.stages.push_back(env.state().stage);
    }
    return r;
}

// The ducking shape: 0 up to 1 and back to 0, glide 4 ms.
void setUpDuckShape(CAHREnvelope& env, float attack, float hold, float release)
{
    env.setParameter(AHRStartPoint, 1.0f);
    env.setParameter(AHRStartLevel, 0.0f);
    env.setParameter(AHRPeakLevel, 1.0f);
    env.setParameter(AHREndLevel, 0.0f);
    env.setParameter(AHRGlideTime, 4.0f);
    env.setParameter(AHRAttackTime, attack);
    env.setParameter(AHRHoldTime, hold);
    env.setParameter(AHRReleaseTime, release);
}
} // namespace

struct StageLengthCase
{
    float sampleRate, tempo, multiplier, attack, hold, release;
    int attackSamples, holdSamples, releaseSamples, beatSamples;
};

class AHREnvelopeStageLengths : public ::testing::TestWithParam<StageLengthCase>
{
};

TEST_P(AHREnvelopeStageLengths, StagesLastTheirTimeInSamples)
{
    const StageLengthCase& c = GetParam();
    CAHREnvelope env;
    env.setSampleRate(c.sampleRate);
    env.setTempo(c.tempo);
    env.setTimeMultiplier(c.multiplier);
    setUpDuckShape(env, c.attack, c.hold, c.release);
    env.start();

    EXPECT_EQ(env.state().beatSamples, c.beatSamples);
    const EnvelopeRun r = runFor(env, c.beatSamples + 2000);
    EXPECT_EQ(r.countStage(AHRAttack), c.attackSamples);
    EXPECT_EQ(r.countStage(AHRHold), c.holdSamples);
    EXPECT_EQ(r.countStage(AHRRelease), c.releaseSamples);
    // The rest stage fills the beat; the glide follows on its last sample at the latest.
    const int glide = r.firstOf(AHRGlide);
    ASSERT_GT(glide, 0);
    EXPECT_NEAR(glide, c.beatSamples, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AHREnvelopeStageLengths,
    ::testing::Values(StageLengthCase{44100, 128, 1, 10, 20, 100, 441, 882, 4410, 20671},
                      // Half the tempo doubles every timed stage and the beat.
                      StageLengthCase{44100, 64, 1, 10, 20, 100, 882, 1764, 8820, 41343},
                      // So does a time multiplier of 2.
                      StageLengthCase{44100, 128, 2, 10, 20, 100, 882, 1764, 8820, 41343},
                      StageLengthCase{48000, 128, 1, 10, 20, 100, 480, 960, 4800, 22500},
                      // A 2 ms attack is lengthened to 4 ms (176.4 samples) after scaling; the
                      // attack's phase overshoot (0.6 / 176.4) carries into the hold's phase.
                      StageLengthCase{44100, 128, 1, 2, 20, 100, 177, 879, 4410, 20671},
                      // ... and at half tempo 2 ms scale to 4 ms anyway.
                      StageLengthCase{44100, 64, 1, 2, 10, 50, 177, 879, 4410, 41343}),
    [](const ::testing::TestParamInfo<StageLengthCase>& info)
    {
        const StageLengthCase& c = info.param;
        return "Rate" + std::to_string(static_cast<int>(c.sampleRate)) + "Tempo" +
               std::to_string(static_cast<int>(c.tempo)) + "Times" +
               std::to_string(static_cast<int>(c.multiplier)) + "Attack" +
               std::to_string(static_cast<int>(c.attack));
    });

TEST(AHREnvelope, RestStageFillsTheBeat)
{
    CAHREnvelope env;
    env.setTempo(128);
    setUpDuckShape(env, 10, 20, 100);
    // 468.75 - 130 ms = 338.75 ms at 44.1 samples per ms.
    EXPECT_NEAR(1.0 / env.state().restRate, 338.75 * 44.1, 1e-6);
}

TEST(AHREnvelope, GlideTimeDoesNotScaleWithTempo)
{
    for (float tempo : {128.0f, 64.0f})
    {
        CAHREnvelope env;
        env.setTempo(tempo);
        setUpDuckShape(env, 10, 20, 100);
        env.start();
        const EnvelopeRun r = runFor(env, 100000);
        // 4 ms at 44.1 kHz, whatever the tempo.
        EXPECT_NEAR(r.countStage(AHRGlide), 176, 1) << tempo;
    }
}

TEST(AHREnvelope, ShortAttackStartsInTheHoldAtThePeak)
{
    CAHREnvelope env;
    env.setTempo(128);
    setUpDuckShape(env, 0.5f, 20, 100);
    env.start();
    EXPECT_EQ(env.state().stage, AHRHold);
    EXPECT_FLOAT_EQ(env.next(), 1.0f);
    EXPECT_FLOAT_EQ(env.snapshotValue(), 1.0f);
}

TEST(AHREnvelope, BeatCutOffEndsALongShapeWithTheGlide)
{
    CAHREnvelope env;
    env.setTempo(128);
    setUpDuckShape(env, 100, 200, 300); // 600 ms > one beat of 468.75 ms
    EXPECT_DOUBLE_EQ(env.state().restRate, 1.0);
    env.start();
    const EnvelopeRun r = runFor(env, 30000);
    const int beat = env.state().beatSamples;
    EXPECT_EQ(r.firstOf(AHRGlide), beat + 1);
    EXPECT_EQ(r.stages[beat], AHRRelease);
    // The glide starts from the release's value and ends at the end level.
    EXPECT_NEAR(r.values[beat + 1], r.values[beat], 0.01f);
    EXPECT_EQ(r.stages.back(), AHROff);
    EXPECT_FLOAT_EQ(r.values.back(), 0.0f);
}

TEST(AHREnvelope, NoteHoldPinsThePeakUntilNoteOff)
{
    CAHREnvelope env;
    env.setTempo(128);
    setUpDuckShape(env, 10, 20, 100);
    env.setNoteHold(true);
    env.start();
    // Far beyond a beat: still holding, the beat cut-off is postponed.
    EnvelopeRun r = runFor(env, 50000);
    EXPECT_EQ(r.stages.back(), AHRHold);
    EXPECT_FLOAT_EQ(r.values.back(), 1.0f);
    env.noteOff();
    const float first = env.next();
    EXPECT_EQ(env.state().stage, AHRRelease);
    EXPECT_LT(first, 1.0f);
    EXPECT_GT(first, 0.99f);
}

TEST(AHREnvelope, StartPointRotatesTheShapeWithinTheBeat)
{
    CAHREnvelope env;
    env.setTempo(128);
    setUpDuckShape(env, 100, 100, 200);
    env.setParameter(AHRStartPoint, 0.75f); // a time offset of 0.25
    env.start();
    // g = 100 ms equals the attack: the restart lies at the attack's end.
    EXPECT_EQ(env.state().stage, AHRAttack);
    EXPECT_FLOAT_EQ(env.state().phase, 1.0f);
    EXPECT_TRUE(env.state().wrapPending);
    EXPECT_FLOAT_EQ(env.snapshotValue(), 1.0f);
    const float first = env.next();
    EXPECT_EQ(env.state().stage, AHRHold);
    EXPECT_FLOAT_EQ(first, 1.0f);

    const EnvelopeRun r = runFor(env, 30000);
    // After the rest stage the attack plays again, until the beat cut-off closes it.
    const int rest = r.firstOf(AHRRest);
    ASSERT_GT(rest, 0);
    int attackAgain = -1;
    for (size_t i = rest; i < r.stages.size(); ++i)
        if (r.stages[i] == AHRAttack)
        {
            attackAgain = static_cast<int>(i);
            break;
        }
    ASSERT_GT(attackAgain, rest);
    EXPECT_LT(r.values[attackAgain], 0.01f);
    EXPECT_EQ(r.firstOf(AHRGlide), env.state().beatSamples); // one sample was stepped before the run
    EXPECT_EQ(r.stages.back(), AHROff);
}

TEST(AHREnvelope, CurvesShapeTheSegments)
{
    struct Case
    {
        float curve, x, y;
    };
    const Case cases[] = {{0, 0.25f, 0.25f},  {1, 0.5f, 0.25f},     {1, 0.25f, 0.0625f},
                          {-1, 0.5f, 0.75f},  {-1, 0.25f, 0.4375f}, {2, 0.5f, 0.125f},
                          {-2, 0.5f, 0.875f}, {3, 1.0f, 1.0f},      {-3, 0.0f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CAHREnvelope::shape(c.x, c.curve), c.y) << c.curve << " " << c.x;

    // The attack of a running envelope follows x squared with curve 1.
    CAHREnvelope env;
    env.setTempo(128);
    setUpDuckShape(env, 10, 20, 100);
    env.setParameter(AHRAttackCurve, 1.0f);
    env.setParameter(AHRReleaseCurve, -1.0f);
    env.start();
    const EnvelopeRun r = runFor(env, 6000);
    const float x = 220.0f / 441.0f;
    EXPECT_NEAR(r.values[220], x * x, 1e-4f);
    // The release with curve -1: 1 + (0 - 1) * (1 - (1 - x)^2).
    const int release = r.firstOf(AHRRelease);
    const float xr = 2205.0f / 4410.0f;
    EXPECT_NEAR(r.values[release + 2205], 1.0f - (1.0f - (1.0f - xr) * (1.0f - xr)), 1e-3f);
}

TEST(AHREnvelope, ChangingTheReleaseMidwayKeepsThePhase)
{
    CAHREnvelope env;
    env.setTempo(128);
    setUpDuckShape(env, 10, 20, 100);
    env.start();
    runFor(env, 441 + 882 + 2205); // halfway through the release
    ASSERT_EQ(env.state().stage, AHRRelease);
    const float phase = env.state().phase;
    env.setParameter(AHRReleaseTime, 200);
    EXPECT_FLOAT_EQ(env.state().phase, phase);
    EXPECT_NEAR(env.state().segmentRate, 1.0 / 8820.0, 1e-9);
    // The remaining half now takes 4410 samples.
    const EnvelopeRun r = runFor(env, 5000);
    EXPECT_NEAR(r.countStage(AHRRelease), 4410, 1);
}

TEST(AHREnvelope, StopMovesToTheEndLevelAfterTheNextSetter)
{
    CAHREnvelope env;
    env.setTempo(128);
    setUpDuckShape(env, 10, 20, 100);
    env.start();
    runFor(env, 600);
    env.stop();
    env.setTempo(128);
    const EnvelopeRun r = runFor(env, 10);
    for (size_t i = 0; i < r.values.size(); ++i)
    {
        EXPECT_EQ(r.stages[i], AHROff);
        EXPECT_FLOAT_EQ(r.values[i], 0.0f);
    }
}

TEST(AHREnvelope, OutOfRangeParameterIndexIsIgnored)
{
    CAHREnvelope env;
    env.setParameter(-1, 5.0f);
    env.setParameter(AHRParamCount, 5.0f);
    for (int i = 0; i < AHRParamCount; ++i)
        EXPECT_EQ(env.parameter(i), 0.0f);
}

TEST(AHREnvelope, TempoOfZeroNeverCutsTheShape)
{
    CAHREnvelope env;
    setUpDuckShape(env, 10, 20, 100);
    env.setTempo(0.0f);
    EXPECT_EQ(env.state().beatSamples, INT_MAX);
}

TEST(AHREnvelope, RenderGivesTheValuesOfNextInBlocksOfAnySize)
{
    // Two envelopes take the same random changes between blocks; one is stepped sample by
    // sample, the other renders blocks of 1, odd, 128 and thousands of samples, so stage ends,
    // cut-offs, pinned holds and restarts land on and inside block edges.
    const float times[] = {0.0f, 0.005f, 0.5f, 2.0f, 10.0f, 50.0f, 300.0f, 1000.0f};
    const float curves[] = {0.0f, 1.5f, -1.0f, 0.3f, -0.0f};
    const float startPoints[] = {1.0f, 0.75f, 0.4f, 0.0f};
    const int blockSizes[] = {1, 2, 3, 7, 64, 128, 501, 5000};
    for (unsigned seed = 1; seed <= 6; ++seed)
    {
        std::mt19937 rng(seed);
        auto pick = [&rng](const auto& table) { return table[rng() % std::size(table)]; };
        CAHREnvelope stepped, rendered;
        for (CAHREnvelope* env : {&stepped, &rendered})
        {
            setUpDuckShape(*env, 10, 50, 200);
            env->setSampleRate(44100);
            env->setTempo(128);
        }
        std::vector<float> expected, actual;
        for (int round = 0; round < 300; ++round)
        {
            const unsigned action = rng() % 10;
            const int index = static_cast<int>(rng() % 6);
            const float time = pick(times), curve = pick(curves), startPoint = pick(startPoints);
            const float tempo = 60.0f + static_cast<float>(rng() % 120);
            const bool hold = rng() % 2 == 0;
            for (CAHREnvelope* env : {&stepped, &rendered})
            {
                switch (action)
                {
                case 0:
                case 1:
                    env->start();
                    break;
                case 2:
                    env->noteOff();
                    break;
                case 3:
                    env->stop(); // the next setter sets up the off segment, or none comes
                    break;
                case 4:
                {
                    const int timed[] = {AHRAttackTime, AHRHoldTime, AHRReleaseTime};
                    env->setParameter(timed[index % 3], time);
                    break;
                }
                case 5:
                    env->setParameter(index % 2 ? AHRAttackCurve : AHRReleaseCurve, curve);
                    env->setParameter(AHRStartPoint, startPoint);
                    break;
                case 6:
                    env->setTempo(tempo);
                    break;
                case 7:
                    env->setNoteHold(hold);
                    break;
                case 8:
                    env->setTimeMultiplier(hold ? 1.0f : 0.5f);
                    env->setSampleRate(index % 2 ? 48000.0f : 44100.0f);
                    break;
                default:
                    break;
                }
            }
            const int n = pick(blockSizes);
            expected.resize(static_cast<size_t>(n));
            actual.assign(static_cast<size_t>(n), -7.0f);
            for (float& v : expected)
                v = stepped.next();
            rendered.render(actual.data(), n);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(actual[static_cast<size_t>(i)], expected[static_cast<size_t>(i)])
                    << "seed " << seed << " round " << round << " sample " << i << " of " << n;
            const AHREnvelopeState& a = rendered.state();
            const AHREnvelopeState& e = stepped.state();
            ASSERT_EQ(a.stage, e.stage) << seed << " " << round;
            ASSERT_EQ(a.phase, e.phase) << seed << " " << round;
            ASSERT_EQ(a.samplesSinceStart, e.samplesSinceStart) << seed << " " << round;
            ASSERT_EQ(rendered.snapshotValue(), stepped.snapshotValue()) << seed << " " << round;
        }
    }
}

TEST(AHREnvelope, RenderLeavesAPinnedHoldWhenAFasterTempoHasEndedTheBeat)
{
    CAHREnvelope stepped, rendered;
    std::vector<float> actual(300);
    for (CAHREnvelope* env : {&stepped, &rendered})
    {
        setUpDuckShape(*env, 10, 50, 200);
        env->setSampleRate(44100);
        env->setTempo(128);
        env->setNoteHold(true);
        env->start();
    }
    for (int i = 0; i < 5000; ++i)
        stepped.next();
    std::vector<float> skipped(5000);
    rendered.render(skipped.data(), 5000);
    ASSERT_EQ(rendered.state().stage, AHRHold);
    // At 2000 BPM the beat is 1323 samples, fewer than the 2646 counted before the pin.
    stepped.setTempo(2000);
    rendered.setTempo(2000);
    rendered.render(actual.data(), 300);
    for (size_t i = 0; i < actual.size(); ++i)
        ASSERT_EQ(actual[i], stepped.next()) << i;
    EXPECT_EQ(rendered.state().stage, AHROff);
    EXPECT_LT(actual[100], 1.0f);
}

TEST(AHREnvelope, CurvesOfOneSquareWithinOneUnitOfThePowerFunction)
{
    // Curves of +-1 square without calling pow. Across a sweep of the floats from 0 to 1,
    // subnormal squares included, the value is the correctly rounded square: the power
    // function's result or, for a few in ten thousand, one unit in the last place from it.
    auto bits = [](float v) { return static_cast<std::int64_t>(std::bit_cast<std::uint32_t>(v)); };
    auto exactSquare = [](float b) { return static_cast<float>(static_cast<double>(b) * b); };
    volatile float two = 2.0f; // read at run time, so that the compiler leaves the calls as they are
    auto power = [&two](float b) { return std::pow(b, two); };
    const std::int64_t one = bits(1.0f);
    int checked = 0, apart = 0;
    for (std::int64_t b = 0; b <= one; b += (b < 0x00800000 ? 4099 : 389))
    {
        const float x = std::bit_cast<float>(static_cast<std::uint32_t>(b));
        const float rising = CAHREnvelope::shape(x, 1.0f);
        ASSERT_EQ(bits(rising), bits(exactSquare(x))) << x;
        ASSERT_LE(std::abs(bits(rising) - bits(power(x))), 1) << x;
        const float falling = CAHREnvelope::shape(x, -1.0f);
        ASSERT_EQ(bits(falling), bits(1.0f - exactSquare(1.0f - x))) << x;
        ASSERT_LE(std::fabs(falling - (1.0f - power(1.0f - x))), 6e-8f) << x;
        apart += rising != power(x);
        ++checked;
    }
    EXPECT_GT(checked, 2000000);
    EXPECT_LT(apart, checked / 1000);
}
