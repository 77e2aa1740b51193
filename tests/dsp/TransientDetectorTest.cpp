#include "dsp/TransientDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <vector>

namespace
{
// A mono signal given to both inputs.
std::vector<int> scan(CTransientDetector& d, const std::vector<float>& x)
{
    // The way the effect scans a block: after each hit, call again with the rest.
    std::vector<int> hits;
    int position = 0;
    const int n = static_cast<int>(x.size());
    while (position < n)
    {
        const int r = d.detect(x.data() + position, x.data() + position, n - position);
        if (r < 0)
            break;
        hits.push_back(position + r);
        position += r + 1;
    }
    return hits;
}

std::vector<float> constant(int n, float level)
{
    return std::vector<float>(n, level);
}

// Appends `samples` of level to x.
void append(std::vector<float>& x, int samples, float level)
{
    x.insert(x.end(), samples, level);
}

void makeReady(CTransientDetector& d, float sensitivity = 1.0f)
{
    d.setSampleRate(44100);
    d.setSensitivity(sensitivity);
    d.reset();
}
} // namespace

TEST(TransientDetector, Constants)
{
    CTransientDetector d;
    EXPECT_EQ(d.holdOffSamples(), 0); // until the first rate is set
    EXPECT_FLOAT_EQ(d.threshold(), 0.0f);
    EXPECT_EQ(d.peaks().lengthSamples(), 441);
    d.setSampleRate(44100);
    EXPECT_EQ(d.holdOffSamples(), 3307);
    EXPECT_EQ(d.peaks().lengthSamples(), 441);
    EXPECT_EQ(d.fastFollower().holdSamples(), 132);
    EXPECT_EQ(d.slowFollower().holdSamples(), 0);
    // 0.1 ms in single precision lies just above 0.1 and gets an exponential coefficient.
    EXPECT_NEAR(d.fastFollower().attackCoefficient(), 0.352, 0.001);
    EXPECT_NEAR(d.fastFollower().releaseCoefficient(), std::exp(-4.605170185988091 / (50 * 44.1)), 1e-7);
    EXPECT_NEAR(d.slowFollower().attackCoefficient(), std::exp(-4.605170185988091 / (100 * 44.1)), 1e-7);
    EXPECT_NEAR(d.slowFollower().releaseCoefficient(), std::exp(-4.605170185988091 / (60 * 44.1)), 1e-7);
    EXPECT_FLOAT_EQ(CTransientDetector::kLevelFloor, 0.00031622776f);
    EXPECT_EQ(CEnvelopeFollower::coefficient(0.05f, 44100), 0.0f);
    // A follower covers all but 1 % of a step in its time.
    EXPECT_NEAR(std::pow(CEnvelopeFollower::coefficient(10, 48000), 480.0), 0.01, 1e-6);
    d.setSensitivity(0.5f);
    EXPECT_FLOAT_EQ(d.threshold(), 1.0f - 0.325f);
    d.setSampleRate(96000);
    EXPECT_EQ(d.holdOffSamples(), 7200);
    EXPECT_EQ(d.peaks().lengthSamples(), 960);
    EXPECT_EQ(d.fastFollower().holdSamples(), 288);
}

TEST(TransientDetector, SilenceNeverFires)
{
    CTransientDetector d;
    makeReady(d);
    const std::vector<float> silence = constant(44100, 0.0f);
    EXPECT_EQ(d.detect(silence.data(), silence.data(), 44100), -1);
    EXPECT_EQ(d.detect(silence.data(), silence.data(), 44100), -1);
}

TEST(TransientDetector, StepFiresOnItsFirstSample)
{
    CTransientDetector d;
    makeReady(d);
    std::vector<float> x = constant(4000, 0.0f);
    append(x, 2000, 0.5f);
    EXPECT_EQ(scan(d, x), std::vector<int>{4000});
}

TEST(TransientDetector, SensitivitySetsHowFarFastMustStandAboveSlow)
{
    // After a long settle at `from`, a step to 1 gives a ratio just under 1 - from.
    struct Case
    {
        float from, setting;
        bool fires;
    };
    const Case cases[] = {{0.5f, 1.0f, true}, {0.5f, 0.8f, true},  {0.5f, 0.7f, false}, {0.5f, 0.5f, false},
                          {0.2f, 0.5f, true}, {0.2f, 0.3f, false}, {0.0f, 0.0f, false}, {0.0f, 0.01f, true}};
    for (const Case& c : cases)
    {
        CTransientDetector d;
        makeReady(d, c.setting);
        std::vector<float> settle = constant(44100, c.from);
        scan(d, settle); // fires at its start; the rest settles both followers
        const std::vector<float> step = constant(100, 1.0f);
        EXPECT_EQ(d.detect(step.data(), step.data(), 100), c.fires ? 0 : -1) << c.from << " " << c.setting;
    }
}

TEST(TransientDetector, HitsWithinTheHoldOffDoNotFire)
{
    // At setting 0.5 the decaying tail of the second hit stays below the threshold when the
    // hold-off ends, so only the two hits outside it fire.
    CTransientDetector d;
    makeReady(d, 0.5f);
    std::vector<float> x = constant(1000, 0.0f);
    auto hit = [&x]()
    {
        append(x, 44, 0.8f); // 1 ms
    };
    hit();                      // at 1000
    append(x, 2205 - 44, 0.0f); // the next one 50 ms later
    hit();                      // at 3205: inside 75 ms
    append(x, 4410 - 44, 0.0f);
    hit(); // at 7615: 150 ms after the first
    append(x, 2000, 0.0f);
    EXPECT_EQ(scan(d, x), (std::vector<int>{1000, 7615}));
}

TEST(TransientDetector, ResetLetsAHitFireAtOnce)
{
    CTransientDetector d;
    makeReady(d);
    std::vector<float> x = constant(500, 0.0f);
    append(x, 100, 0.9f);
    EXPECT_EQ(scan(d, x), std::vector<int>{500});
    d.reset();
    const std::vector<float> hit = constant(64, 0.9f);
    EXPECT_EQ(d.detect(hit.data(), hit.data(), 64), 0);
}

TEST(TransientDetector, AnalysesOnlyUpToTheHit)
{
    // Scanning in blocks, calling again after every hit, finds exactly what sample-by-sample
    // feeding finds: nothing after a hit was analysed before the next call.
    std::vector<float> x;
    for (int burst = 0; burst < 8; ++burst)
    {
        append(x, 1500 + 700 * burst, 0.0f);
        append(x, 30, 0.3f + 0.08f * burst);
    }
    CTransientDetector blockwise;
    makeReady(blockwise, 0.9f);
    CTransientDetector single;
    makeReady(single, 0.9f);
    std::vector<int> hitsBlockwise, hitsSingle;
    const int n = static_cast<int>(x.size());
    for (int start = 0; start < n; start += 64)
    {
        std::vector<float> block(x.begin() + start, x.begin() + std::min(n, start + 64));
        for (int hit : scan(blockwise, block))
            hitsBlockwise.push_back(start + hit);
    }
    for (int i = 0; i < n; ++i)
        if (single.detect(&x[i], &x[i], 1) == 0)
            hitsSingle.push_back(i);
    EXPECT_GE(hitsSingle.size(), 4u);
    EXPECT_EQ(hitsBlockwise, hitsSingle);
}

TEST(TransientDetector, ShorterRingKeepsTheWritePositionInside)
{
    CTransientDetector d;
    d.setSampleRate(96000);
    d.reset();
    const std::vector<float> quiet = constant(900, 0.0f);
    d.detect(quiet.data(), quiet.data(), 900);
    EXPECT_EQ(d.peaks().writeIndex(), 900);
    d.setSampleRate(44100);
    EXPECT_LT(d.peaks().writeIndex(), d.peaks().lengthSamples());
    d.reset();
    std::vector<float> x = constant(1000, 0.0f);
    append(x, 500, 0.7f);
    EXPECT_EQ(scan(d, x), std::vector<int>{1000});
}

TEST(TransientDetector, FailedRingAllocationLeavesItInertUntilARateWorks)
{
    CTransientDetector d;
    makeReady(d);
    EXPECT_THROW(d.setSampleRate(1e15f), std::bad_alloc);
    EXPECT_FALSE(d.peaks().hasRing());
    d.reset();
    std::vector<float> x = constant(1000, 0.0f);
    append(x, 500, 0.7f);
    EXPECT_EQ(d.detect(x.data(), x.data(), static_cast<int>(x.size())), -1);
    d.setSampleRate(44100);
    d.reset();
    EXPECT_EQ(scan(d, x), std::vector<int>{1000});
}

TEST(TransientDetector, EmptyBlockAndSilentStereoSides)
{
    CTransientDetector d;
    makeReady(d);
    EXPECT_EQ(d.detect(nullptr, nullptr, 0), -1);
    EXPECT_EQ(d.detect(nullptr, nullptr, -5), -1);
    // A hit on the right channel alone counts.
    std::vector<float> left = constant(2000, 0.0f), right = constant(2000, 0.0f);
    for (int i = 1200; i < 2000; ++i)
        right[i] = -0.6f;
    EXPECT_EQ(d.detect(left.data(), right.data(), 2000), 1200);
}

TEST(EnvelopeFollower, JumpsHoldsThenFollows)
{
    CEnvelopeFollower f;
    f.setSampleRate(1000);
    f.setTimes(0.05f, 10.0f, 3.0f); // attack 0 (instant), release over 10 samples, hold 3
    EXPECT_EQ(f.holdSamples(), 3);
    EXPECT_EQ(f.step(1.0f), 1.0f);
    EXPECT_EQ(f.step(0.0f), 1.0f);
    EXPECT_EQ(f.step(0.0f), 1.0f);
    // Hold over: release toward 0 with the 10 ms coefficient.
    const float c = CEnvelopeFollower::coefficient(10.0f, 1000);
    EXPECT_FLOAT_EQ(f.step(0.0f), c);
    EXPECT_FLOAT_EQ(f.step(0.0f), c * c);
    f.reset();
    EXPECT_EQ(f.value(), 0.0f);
}
