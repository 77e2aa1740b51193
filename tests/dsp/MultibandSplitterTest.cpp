/*
 * Runs an impulse through the multiband splitter in eight configurations. Each band's output is
 * checked against the splitter's own reported magnitude, and the bands together must sum to an
 * all-pass. Further tests cover stereo routing, linking, reset and empty blocks. process works in
 * place on eight buffers: buffers 0 and 1 carry the left and right inputs, and band b writes its
 * left and right outputs to buffers 2b and 2b+1. bandCount is 2, plus one for each of bands 2 and
 * 3 that is enabled.
 */
#include "dsp/MultibandSplitter.h"
#include "dsp/FFTRoutines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr int kLength = 8192;
constexpr double kRate = 44100.0;

// low and high enable bands 2 and 3, and doublePrecision picks the processing precision.
struct Config
{
    bool low, high, doublePrecision;
};

// The eight outputs of a block in which the inputs are left and right.
struct Outputs
{
    std::vector<float> ch[8];
    explicit Outputs(const std::vector<float>& left, const std::vector<float>& right)
    {
        ch[0] = left;
        ch[1] = right;
        // Unused buffers start at 123, so the test can see that process zeroes every output it
        // doesn't fill.
        for (int c = 2; c < 8; ++c)
            ch[c].assign(left.size(), 123.0f);
    }
    void run(CMultibandSplitter& s)
    {
        float* const channels[8] = {ch[0].data(), ch[1].data(), ch[2].data(), ch[3].data(),
                                    ch[4].data(), ch[5].data(), ch[6].data(), ch[7].data()};
        // process returns the number of frames handled, which here is the whole block.
        EXPECT_EQ(s.process(channels, static_cast<int>(ch[0].size())), static_cast<int>(ch[0].size()));
    }
};

std::vector<float> impulse()
{
    std::vector<float> v(kLength, 0.0f);
    v[0] = 1.0f;
    return v;
}

// |DFT| of a real signal at bins 1 .. n/2 - 1 (the packed spectrum, undone of its 1/n).
std::vector<double> magnitudes(std::vector<float> x)
{
    const int n = static_cast<int>(x.size());
    // realFFT packs bin k's real and imaginary parts at 2k and 2k+1 and scales by 1/n, which the
    // factor n undoes. Bin 0 stays 0.
    realFFT(x.data(), n);
    std::vector<double> m(n / 2, 0.0);
    for (int k = 1; k < n / 2; ++k)
        m[k] = std::hypot(x[2 * k], x[2 * k + 1]) * n;
    return m;
}

void configure(CMultibandSplitter& s, const Config& c)
{
    s.setSampleRate(kRate);
    s.setEnabled(2, c.low);
    s.setEnabled(3, c.high);
    s.setDoublePrecision(c.doublePrecision);
    // reset follows the settings, so every run starts from cleared states.
    s.reset();
}
} // namespace

class MultibandSplitterConfigs : public ::testing::TestWithParam<Config>
{
};

TEST_P(MultibandSplitterConfigs, BandsMatchTheirMagnitudesAndSumToAnAllPass)
{
    const Config c = GetParam();
    CMultibandSplitter s;
    configure(s, c);
    Outputs out(impulse(), std::vector<float>(kLength, 0.0f));
    out.run(s);
    const int bands = s.bandCount();
    ASSERT_EQ(bands, 2 + c.low + c.high);
    // Single precision gets a looser tolerance.
    const double tolerance = c.doublePrecision ? 1e-4 : 2e-3;

    std::vector<double> freq(kLength / 2);
    for (int k = 0; k < kLength / 2; ++k)
        freq[k] = k * kRate / kLength;
    std::vector<float> sum(kLength, 0.0f);
    for (int b = 0; b < bands; ++b)
    {
        // The left output of band b, against the band's reported linear magnitude.
        const std::vector<double> measured = magnitudes(out.ch[2 * b]);
        std::vector<double> expected(kLength / 2);
        // The false flag requests linear magnitudes to match the FFT of each band's impulse
        // response. Every seventh bin is checked.
        s.getBandMagnitude(freq.data(), expected.data(), kLength / 2, b, false);
        for (int k = 1; k < kLength / 2; k += 7)
            ASSERT_NEAR(measured[k], expected[k], tolerance) << "band " << b << " bin " << k;
        for (int i = 0; i < kLength; ++i)
        {
            sum[i] += out.ch[2 * b][i];
            // With the right input silent, every right output must stay silent.
            ASSERT_LT(std::fabs(out.ch[2 * b + 1][i]), 1e-12f) << "right output of band " << b;
        }
    }
    // Buffers past the last band must be overwritten with zeros.
    for (int c2 = 2 * bands; c2 < 8; ++c2)
        for (float v : out.ch[c2])
            ASSERT_EQ(v, 0.0f) << "unused output " << c2;
    const std::vector<double> total = magnitudes(sum);
    // The summed band impulses must have unit magnitude at every bin.
    for (int k = 1; k < kLength / 2; ++k)
        ASSERT_NEAR(total[k], 1.0, tolerance) << "bin " << k;
}

TEST_P(MultibandSplitterConfigs, RightInputGoesToTheRightOutputs)
{
    const Config c = GetParam();
    CMultibandSplitter s;
    configure(s, c);
    Outputs out(std::vector<float>(kLength, 0.0f), impulse());
    out.run(s);
    std::vector<float> sum(kLength, 0.0f);
    for (int b = 0; b < s.bandCount(); ++b)
        for (int i = 0; i < kLength; ++i)
        {
            ASSERT_LT(std::fabs(out.ch[2 * b][i]), 1e-12f);
            sum[i] += out.ch[2 * b + 1][i];
        }
    const std::vector<double> total = magnitudes(sum);
    for (int k = 1; k < kLength / 2; k += 5)
        ASSERT_NEAR(total[k], 1.0, c.doublePrecision ? 1e-4 : 2e-3);
}

// Each of the four band layouts runs in both double and single precision.
INSTANTIATE_TEST_SUITE_P(All, MultibandSplitterConfigs,
                         ::testing::Values(Config{false, false, true}, Config{true, false, true},
                                           Config{false, true, true}, Config{true, true, true},
                                           Config{false, false, false}, Config{true, false, false},
                                           Config{false, true, false}, Config{true, true, false}),
                         [](const ::testing::TestParamInfo<Config>& info)
                         {
                             const Config& c = info.param;
                             // Builds the test name from the flags, so {true, false, true} gives
                             // LowSplitDouble.
                             return std::string(c.low ? "Low" : "") + (c.high ? "High" : "") +
                                    (!c.low && !c.high ? "TwoBands" : "Split") +
                                    (c.doublePrecision ? "Double" : "Single");
                         });

TEST(MultibandSplitter, LinkedNeverReadsTheRightInput)
{
    CMultibandSplitter s;
    configure(s, {true, true, true});
    s.setLinked(true);
    std::vector<float> left(512);
    for (int i = 0; i < 512; ++i)
        left[i] = static_cast<float>(std::sin(i * 0.1));
    // A NaN right input would spread into any output that read it. In linked mode every output
    // stays finite, and each right output copies the left.
    Outputs out(left, std::vector<float>(512, std::numeric_limits<float>::quiet_NaN()));
    out.run(s);
    for (int b = 0; b < 4; ++b)
        for (int i = 0; i < 512; ++i)
        {
            ASSERT_TRUE(std::isfinite(out.ch[2 * b][i]));
            ASSERT_EQ(out.ch[2 * b + 1][i], out.ch[2 * b][i]);
        }
}

TEST(MultibandSplitter, BandMagnitudeMarksMissingBandsAndClamps)
{
    CMultibandSplitter s;
    configure(s, {false, false, true});
    const double freq[] = {100.0, 1000.0, 22050.0, 30000.0};
    double out[4];
    // Band 3 is disabled here, so every frequency reads -100 dB, as does band -1 below.
    s.getBandMagnitude(freq, out, 4, 3, true);
    for (double v : out)
        EXPECT_EQ(v, -100.0);
    s.getBandMagnitude(freq, out, 4, 0, true);
    EXPECT_NEAR(out[0], 0.0, 0.01);     // pass band
    EXPECT_NEAR(out[1], -6.0206, 0.01); // each band is -6 dB at its crossover
    // The low-pass zero at half the rate reads the -150 dB floor, while frequencies above half the
    // rate read -100.
    EXPECT_EQ(out[2], -150.0);          // the low-pass zero at half the rate, clamped
    EXPECT_EQ(out[3], -100.0);          // above half the rate
    s.getBandMagnitude(freq, out, 4, 1, true);
    EXPECT_NEAR(out[1], -6.0206, 0.01);
    EXPECT_EQ(out[0] < -30.0, true);
    s.getBandMagnitude(freq, out, 4, -1, true);
    EXPECT_EQ(out[0], -100.0);
}

TEST(MultibandSplitter, ResetClearsTheStates)
{
    CMultibandSplitter fresh, used;
    configure(fresh, {true, true, true});
    configure(used, {true, true, true});
    std::vector<float> noise(4096);
    for (int i = 0; i < 4096; ++i)
        noise[i] = static_cast<float>(std::sin(i * 0.37) * std::cos(i * 0.011));
    Outputs warmUp(noise, noise);
    warmUp.run(used);
    // After reset, the used splitter must match a fresh one sample for sample.
    used.reset();
    Outputs a(impulse(), impulse()), b(impulse(), impulse());
    a.run(fresh);
    b.run(used);
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(a.ch[c], b.ch[c]) << c;
}

TEST(MultibandSplitter, EmptyBlockDoesNothing)
{
    CMultibandSplitter s;
    float* const none[8] = {};
    // With zero or negative counts, nothing is read from the null buffers, and process returns the
    // count it was given.
    EXPECT_EQ(s.process(none, 0), 0);
    EXPECT_EQ(s.process(none, -3), -3);
}
