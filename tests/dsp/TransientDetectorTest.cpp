#include "dsp/TransientDetector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <random>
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

namespace
{
// The detector written as plainly as possible: the whole peak ring is scanned on every sample.
class ReferenceDetector
{
public:
    ReferenceDetector()
    {
        fast.setTimes(0.1f, 50.0f, 3.0f);
        slow.setTimes(100.0f, 60.0f, 0.0f);
        ring.assign(441, 0.0f);
    }

    void setSampleRate(float hz)
    {
        holdOff = static_cast<int>(std::trunc(75.0f * hz * 0.001));
        const int length = std::max(1, static_cast<int>(std::trunc(10.0f * hz * 0.001)));
        ring.assign(static_cast<size_t>(length), 0.0f);
        if (writeIndex >= length)
            writeIndex = 0;
        fast.setSampleRate(hz);
        slow.setSampleRate(hz);
    }
    void setSensitivity(float setting) { sensitivity = setting * 0.65f; }
    void reset()
    {
        since = holdOff;
        std::fill(ring.begin(), ring.end(), 0.0f);
        writeIndex = 0;
        fast.reset();
        slow.reset();
    }
    // True where a transient fires.
    bool step(float left, float right)
    {
        const float floor = CTransientDetector::kLevelFloor;
        ring[static_cast<size_t>(writeIndex)] = std::max({std::fabs(left), std::fabs(right), floor});
        writeIndex = (writeIndex + 1) % static_cast<int>(ring.size());
        const float m = *std::max_element(ring.begin(), ring.end());
        const float f = fast.step(m);
        const float s = slow.step(m);
        const float ratio = f > floor ? std::max(0.0f, f - s) / f : 0.0f;
        ++since;
        if (since > holdOff && ratio > 1.0f - sensitivity)
        {
            since = 0;
            return true;
        }
        return false;
    }

    CEnvelopeFollower fast, slow;

private:
    std::vector<float> ring;
    int writeIndex = 0;
    int holdOff = 0;
    int since = 0;
    float sensitivity = 1.0f;
};

// Noise at a slowly wandering level with sudden hits of random size, gap and decay.
std::vector<float> transientRich(std::mt19937& rng, int n, float hz)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> x(static_cast<size_t>(n));
    float hitLevel = 0.0f;
    int untilHit = 0;
    float decay = 0.999f;
    float floorLevel = 0.01f;
    for (float& v : x)
    {
        if (--untilHit <= 0)
        {
            hitLevel = unit(rng);
            untilHit = static_cast<int>(hz * (0.02f + 0.3f * unit(rng)));
            decay = 1.0f - 0.01f * unit(rng);
        }
        floorLevel = std::clamp(floorLevel + 0.001f * (unit(rng) - 0.5f), 0.0f, 0.2f);
        v = (unit(rng) * 2.0f - 1.0f) * (floorLevel + hitLevel);
        hitLevel *= decay;
    }
    return x;
}

std::vector<float> whiteNoise(std::mt19937& rng, int n)
{
    std::uniform_real_distribution<float> level(-1.0f, 1.0f);
    std::vector<float> x(static_cast<size_t>(n));
    for (float& v : x)
        v = level(rng);
    return x;
}

// Feeds left/right to both in random blocks, the way the effect scans, and compares hits and
// follower values after every call. Returns the number of hits.
int compareWithReference(CTransientDetector& d, ReferenceDetector& ref, const std::vector<float>& left,
                         const std::vector<float>& right, std::mt19937& rng)
{
    std::uniform_int_distribution<int> blockSize(1, 700);
    const int n = static_cast<int>(left.size());
    int hits = 0;
    int position = 0;
    while (position < n)
    {
        const int count = std::min(n - position, blockSize(rng));
        const int r = d.detect(left.data() + position, right.data() + position, count);
        const int analysed = r < 0 ? count : r + 1;
        int refHit = -1;
        for (int i = 0; i < analysed && refHit < 0; ++i)
            if (ref.step(left[static_cast<size_t>(position + i)], right[static_cast<size_t>(position + i)]))
                refHit = i;
        EXPECT_EQ(r, refHit) << "at " << position;
        EXPECT_EQ(d.fastFollower().value(), ref.fast.value()) << "at " << position;
        EXPECT_EQ(d.slowFollower().value(), ref.slow.value()) << "at " << position;
        if (r != refHit || d.fastFollower().value() != ref.fast.value())
            return -1;
        hits += r >= 0;
        position += analysed;
    }
    return hits;
}
} // namespace

TEST(TransientDetector, MatchesAFullScanOfThePeakRing)
{
    struct Case
    {
        float hz;
        float seconds;
        float sensitivity;
    };
    const Case cases[] = {
        {8000, 4, 1.0f}, {22050, 3, 0.9f}, {44100, 3, 0.6f}, {48000, 2, 1.0f}, {96000, 1, 0.8f}};
    std::mt19937 rng(17);
    for (const Case& c : cases)
    {
        CTransientDetector d;
        ReferenceDetector ref;
        d.setSampleRate(c.hz);
        ref.setSampleRate(c.hz);
        d.setSensitivity(c.sensitivity);
        ref.setSensitivity(c.sensitivity);
        d.reset();
        ref.reset();
        const int n = static_cast<int>(c.hz * c.seconds);
        const std::vector<float> rich = transientRich(rng, n, c.hz);
        std::vector<float> other = transientRich(rng, n, c.hz);
        EXPECT_GT(compareWithReference(d, ref, rich, other, rng), 5) << c.hz;
        // White noise at full scale, one side silent: the maximum changes on most samples.
        const std::vector<float> noise = whiteNoise(rng, n / 2);
        const std::vector<float> silent(noise.size(), 0.0f);
        EXPECT_GE(compareWithReference(d, ref, silent, noise, rng), 0) << c.hz;
    }
}

TEST(TransientDetector, MatchesAFullScanAcrossRateChanges)
{
    // Rate changes without a reset rebuild the ring zeroed and keep the write position where
    // it fits: the longer ring, then a shorter one than the write position, then back.
    std::mt19937 rng(5);
    CTransientDetector d;
    ReferenceDetector ref;
    d.setSensitivity(0.9f);
    ref.setSensitivity(0.9f);
    const float rates[] = {44100, 96000, 22050, 8000, 44100, 192000, 44100};
    bool first = true;
    for (float hz : rates)
    {
        d.setSampleRate(hz);
        ref.setSampleRate(hz);
        if (first)
        {
            d.reset();
            ref.reset();
            first = false;
        }
        const int n = static_cast<int>(hz * 0.4f) + 37;
        const std::vector<float> left = transientRich(rng, n, hz);
        const std::vector<float> right = transientRich(rng, n, hz);
        EXPECT_GE(compareWithReference(d, ref, left, right, rng), 0) << hz;
    }
}

TEST(BufferMaxEnvelope, MaximumOfTheLastValuesForEveryRingLength)
{
    // Rising and falling runs longer than the ring, values below the zeros it starts with,
    // ties and NaN (never the largest; -infinity when nothing else is in the window).
    struct Case
    {
        float hz;
        int length;
    };
    const Case cases[] = {{100, 1}, {200, 2}, {300, 3}, {1000, 10}, {44100, 441}};
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (const Case& c : cases)
    {
        CBufferMaxEnvelope ring;
        ring.setSampleRate(c.hz);
        ASSERT_EQ(ring.lengthSamples(), c.length);
        std::vector<float> history(static_cast<size_t>(c.length), 0.0f); // the zeroed ring
        std::vector<float> input;
        for (int i = 0; i < 3 * c.length + 5; ++i)
            input.push_back(static_cast<float>(i)); // rising
        for (int i = 0; i < 3 * c.length + 5; ++i)
            input.push_back(-static_cast<float>(i)); // falling, below the zeros
        for (int i = 0; i < 4000; ++i)
            input.push_back(i % 7 == 0 ? std::nanf("") : (i % 3 ? unit(rng) : 0.25f)); // ties and NaN
        for (size_t i = 0; i < input.size(); ++i)
        {
            history.push_back(input[i]);
            float expected = -INFINITY;
            for (size_t k = history.size() - static_cast<size_t>(c.length); k < history.size(); ++k)
                if (!std::isnan(history[k]))
                    expected = std::max(expected, history[k]);
            ASSERT_EQ(ring.push(input[i]), expected) << c.length << " " << i;
        }
        // A rate change keeps the write position; the zeroed slots before it still count.
        ring.setSampleRate(c.hz);
        history.assign(static_cast<size_t>(c.length), 0.0f);
        for (int i = 0; i < 2 * c.length + 3; ++i)
        {
            const float v = -1.0f - static_cast<float>(i % 5);
            history.push_back(v);
            const float expected = *std::max_element(history.end() - c.length, history.end());
            ASSERT_EQ(ring.push(v), expected) << c.length << " after the rate change, " << i;
        }
        ring.reset();
        EXPECT_EQ(ring.push(-1.0f), c.length == 1 ? -1.0f : 0.0f);
    }
}

TEST(TransientDetector, NanSamplesCountAsSilenceOnEitherSide)
{
    CTransientDetector d;
    makeReady(d);
    std::vector<float> left = constant(3000, 0.0f), right = constant(3000, 0.0f);
    for (int i = 0; i < 500; ++i)
        left[static_cast<size_t>(i) * 3] = std::nanf("");
    for (int i = 2000; i < 3000; ++i)
        right[static_cast<size_t>(i)] = 0.6f;
    EXPECT_EQ(d.detect(left.data(), right.data(), 3000), 2000);
    EXPECT_FALSE(std::isnan(d.fastFollower().value()));
    EXPECT_FALSE(std::isnan(d.slowFollower().value()));
}

TEST(TransientDetector, InfiniteSamplesCountAsSilenceOnEitherSide)
{
    // An infinite level held by the followers would keep the detector from ever firing again.
    CTransientDetector d;
    makeReady(d);
    std::vector<float> left = constant(6000, 0.0f), right = constant(6000, 0.0f);
    left[100] = std::numeric_limits<float>::infinity();
    right[101] = -std::numeric_limits<float>::infinity();
    for (int i = 5000; i < 6000; ++i)
        left[static_cast<size_t>(i)] = 0.6f;
    EXPECT_EQ(d.detect(left.data(), right.data(), 6000), 5000);
    EXPECT_TRUE(std::isfinite(d.fastFollower().value()));
    EXPECT_TRUE(std::isfinite(d.slowFollower().value()));
}
