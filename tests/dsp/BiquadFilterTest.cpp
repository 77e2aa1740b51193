/*
 * These tests check CBiquadFilter's coefficient design against expected levels and check its block
 * processing. Most design tests read the stored float coefficients and evaluate the transfer
 * function in double through magnitudeAt, so the response is measured without running samples.
 * designed() builds a filter with a single design call at the rate a new filter starts with. The
 * processing tests feed impulses, sines and noise through process, the StereoBuffer overload and
 * processCascade. The last test drives both a single filter and a cascaded pair through the shared
 * bad-sample recovery check.
 */
#include "BadSampleRecovery.h"

#include "dsp/BiquadFilter.h"
#include "framework/StereoBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{

// The tests treat this as the rate of a filter whose rate was never set. The clamps expected
// below, 22050 Hz and fs / 2 - 50 = 22000 Hz, follow from that rate.
constexpr float kFs = 44100.0f;

// |H(e^{jw})| of the stored float coefficients, evaluated in double.
double magnitudeAt(const CBiquadFilter& filter, double hz)
{
    const auto c = filter.coefficients();
    // q = e^{-jw} with w = 2π·hz / fs, taken from the filter's own rate. For example, hz = fs / 4
    // gives q = -j. The denominator has a0 = 1, and a1 and a2 carry a plus sign.
    const std::complex<double> q = std::polar(1.0, -2.0 * M_PI * hz / filter.sampleRate());
    const std::complex<double> num = double(c.b0) + double(c.b1) * q + double(c.b2) * q * q;
    const std::complex<double> den = 1.0 + double(c.a1) * q + double(c.a2) * q * q;
    return std::abs(num / den);
}

double toDb(double m)
{
    return 20.0 * std::log10(m);
}

CBiquadFilter designed(BiquadType type, float hz, float width, float gainDb, bool bandwidth)
{
    CBiquadFilter filter;
    filter.design(type, hz, width, gainDb, bandwidth);
    return filter;
}

TEST(BiquadFilter, NewFilterIsSilent)
{
    CBiquadFilter filter;
    std::vector<float> in{1.0f, 0.5f, -0.5f}, out(3, 9.0f);
    // The output is prefilled with 9, so a call that left it untouched would fail; a new filter
    // must actually write zeros.
    filter.process(in.data(), in.data(), out.data(), out.data(), 3);
    EXPECT_EQ(out, std::vector<float>(3, 0.0f));
}

TEST(BiquadFilter, CookbookLevelsAtCentreFrequency)
{
    const double f0 = 1000.0;
    const double Q = 0.7;
    struct Case
    {
        BiquadType type;
        double expectedAtF0;
    };
    // By the cookbook, low-pass, high-pass and the skirt-gain band-pass reach |H| = Q at f0, while
    // the 0 dB-peak band-pass and the all-pass reach 1.
    for (const Case c :
         {Case{BiquadType::LowPass, Q}, Case{BiquadType::HighPass, Q}, Case{BiquadType::BandPassSkirt, Q},
          Case{BiquadType::BandPass, 1.0}, Case{BiquadType::AllPass, 1.0}})
    {
        const CBiquadFilter filter =
            designed(c.type, static_cast<float>(f0), static_cast<float>(Q), 0.0f, false);
        EXPECT_NEAR(magnitudeAt(filter, f0), c.expectedAtF0, 1e-5) << static_cast<int>(c.type);
    }
    const CBiquadFilter notch = designed(BiquadType::Notch, 1000.0f, 0.98f, 0.0f, false);
    EXPECT_LT(magnitudeAt(notch, f0), 1e-4);
    EXPECT_NEAR(magnitudeAt(notch, 20.0), 1.0, 1e-3);
}

TEST(BiquadFilter, PeakingHitsItsGainAtCentre)
{
    // Single-precision coefficients limit the match, most for narrow bands at low frequencies.
    struct Case
    {
        float hz;
        double toleranceDb;
    };
    // 5 gains × 3 bandwidths × 4 centres make 60 designs. Each must also stay within 0.05 dB of
    // flat at 1 Hz, far below its band.
    for (float gainDb : {-10.0f, -3.0f, 0.0f, 4.5f, 10.0f})
        for (float bandwidth : {0.1f, 0.5f, 1.8f})
            for (const Case c :
                 {Case{40.0f, 0.02}, Case{440.0f, 5e-4}, Case{3500.0f, 5e-4}, Case{18000.0f, 5e-4}})
            {
                const CBiquadFilter eq = designed(BiquadType::Peaking, c.hz, bandwidth, gainDb, true);
                EXPECT_NEAR(toDb(magnitudeAt(eq, c.hz)), gainDb, c.toleranceDb) << c.hz << " " << bandwidth;
                EXPECT_NEAR(toDb(magnitudeAt(eq, 1.0)), 0.0, 0.05);
            }
}

TEST(BiquadFilter, ShelvesReachGainAndHalfAtCorner)
{
    const float gainDb = 8.0f;
    const CBiquadFilter low = designed(BiquadType::LowShelf, 1000.0f, 0.707f, gainDb, false);
    EXPECT_NEAR(toDb(magnitudeAt(low, 0.0)), gainDb, 1e-4);
    EXPECT_NEAR(toDb(magnitudeAt(low, 1000.0)), gainDb / 2.0, 1e-4);
    EXPECT_NEAR(toDb(magnitudeAt(low, kFs / 2.0)), 0.0, 1e-4);
    const CBiquadFilter high = designed(BiquadType::HighShelf, 1000.0f, 0.707f, gainDb, false);
    EXPECT_NEAR(toDb(magnitudeAt(high, 0.0)), 0.0, 1e-4);
    EXPECT_NEAR(toDb(magnitudeAt(high, 1000.0)), gainDb / 2.0, 1e-4);
    EXPECT_NEAR(toDb(magnitudeAt(high, kFs / 2.0)), gainDb, 1e-4);
}

TEST(BiquadFilter, AllPassHasUnitMagnitudeEverywhere)
{
    const CBiquadFilter filter = designed(BiquadType::AllPass, 2500.0f, 2.0f, 0.0f, false);
    // The frequency steps by ×1.2 from 5 Hz up to Nyquist, giving about 46 points.
    for (double hz = 5.0; hz < kFs / 2; hz *= 1.2)
        EXPECT_NEAR(magnitudeAt(filter, hz), 1.0, 1e-6) << hz;
}

TEST(BiquadFilter, DesignFrequencyIsClamped)
{
    // 5 Hz designs at 10 Hz; 22040 Hz at 44.1 kHz designs at fs / 2 - 50.
    struct Case
    {
        float requested;
        float effective;
    };
    // The stored frequency keeps the request, but comparing a1 and b0 bit for bit with a design at
    // the effective frequency shows the clamp.
    for (const Case c : {Case{5.0f, 10.0f}, Case{22040.0f, 22000.0f}})
    {
        const CBiquadFilter a = designed(BiquadType::LowPass, c.requested, 0.7f, 0.0f, false);
        const CBiquadFilter b = designed(BiquadType::LowPass, c.effective, 0.7f, 0.0f, false);
        EXPECT_EQ(a.frequency(), c.requested);
        EXPECT_EQ(a.coefficients().a1, b.coefficients().a1);
        EXPECT_EQ(a.coefficients().b0, b.coefficients().b0);
    }
}

TEST(BiquadFilter, SetFrequencyStoresClampedValue)
{
    CBiquadFilter filter = designed(BiquadType::LowPass, 1000.0f, 0.7f, 0.0f, false);
    // Unlike design, setFrequency stores the clamped value, limited to [1, fs / 2]: 0.5 becomes 1
    // and 30000 becomes 22050.
    filter.setFrequency(0.5f);
    EXPECT_EQ(filter.frequency(), 1.0f);
    filter.setFrequency(30000.0f);
    EXPECT_EQ(filter.frequency(), 22050.0f);
}

TEST(BiquadFilter, SetWidthByType)
{
    CBiquadFilter lowPass = designed(BiquadType::LowPass, 1000.0f, 0.7f, 0.0f, false);
    lowPass.setWidth(0.5f);
    // A low-pass stores 0.49 for a requested 0.5, while a peaking filter with bandwidth width
    // keeps 0.5 exactly.
    EXPECT_FLOAT_EQ(lowPass.width(), 0.49f);
    CBiquadFilter peaking = designed(BiquadType::Peaking, 1000.0f, 0.7f, 3.0f, true);
    peaking.setWidth(0.5f);
    EXPECT_EQ(peaking.width(), 0.5f);
}

TEST(BiquadFilter, NoWidthGivesNonFiniteOrUnstableCoefficients)
{
    const BiquadType types[] = {BiquadType::LowPass,  BiquadType::HighPass, BiquadType::BandPassSkirt,
                                BiquadType::BandPass, BiquadType::Notch,    BiquadType::AllPass,
                                BiquadType::Peaking,  BiquadType::LowShelf, BiquadType::HighShelf};
    // 9 types × 2 width modes × 10 widths make 180 cases, including zero, negative and NaN widths.
    // Each must leave a positive width and finite, stable coefficients.
    for (BiquadType type : types)
        for (bool bandwidth : {false, true})
            for (float width : {0.0f, 0.1f, 0.5f, 0.98f, 1.0f, 1.02f, 1.8f, 5.0f, -1.0f, std::nanf("")})
            {
                CBiquadFilter filter = designed(type, 1000.0f, 0.7f, 6.0f, bandwidth);
                filter.setWidth(width);
                EXPECT_GT(filter.width(), 0.0f);
                const auto c = filter.coefficients();
                for (float v : {c.b0, c.b1, c.b2, c.a1, c.a2})
                    ASSERT_TRUE(std::isfinite(v)) << static_cast<int>(type) << " width " << width;
                // Poles inside the unit circle: |a2| < 1 and |a1| < 1 + a2.
                EXPECT_LT(std::fabs(c.a2), 1.0f);
                EXPECT_LT(std::fabs(c.a1), 1.0f + c.a2);
            }
}

TEST(BiquadFilter, ZeroGainPeakingPassesSignal)
{
    // A 0 dB peaking filter is an identity up to rounding, so in-place processing must return the
    // input.
    CBiquadFilter eq = designed(BiquadType::Peaking, 440.0f, 0.5f, 0.0f, true);
    std::vector<float> left(256), right(256);
    for (int i = 0; i < 256; ++i)
    {
        left[i] = static_cast<float>(std::sin(i * 0.1));
        right[i] = static_cast<float>(std::cos(i * 0.37));
    }
    const auto l0 = left, r0 = right;
    eq.process(left.data(), right.data(), left.data(), right.data(), 256); // in place
    for (int i = 0; i < 256; ++i)
    {
        // Float rounding recirculates through the poles: a few ulps times the resonance.
        EXPECT_NEAR(left[i], l0[i], 1e-4f);
        EXPECT_NEAR(right[i], r0[i], 1e-4f);
    }
}

TEST(BiquadFilter, FiltersStereoBufferInPlace)
{
    CBiquadFilter pointers = designed(BiquadType::Peaking, 3500.0f, 0.5f, 6.0f, true);
    // Two identical designs, one fed raw pointers and one fed a StereoBuffer used as both input
    // and output, must agree bit for bit.
    CBiquadFilter buffers = designed(BiquadType::Peaking, 3500.0f, 0.5f, 6.0f, true);
    Tarsel::StereoBuffer pair;
    pair.allocate(64);
    std::vector<float> left(64), right(64);
    for (int i = 0; i < 64; ++i)
    {
        pair.getLeft()[i] = left[i] = static_cast<float>(std::sin(i * 0.4));
        pair.getRight()[i] = right[i] = static_cast<float>(i % 7) * 0.1f;
    }
    pointers.process(left.data(), right.data(), left.data(), right.data(), 64);
    buffers.process(pair, pair, 64);
    for (int i = 0; i < 64; ++i)
    {
        ASSERT_EQ(pair.getLeft()[i], left[i]);
        ASSERT_EQ(pair.getRight()[i], right[i]);
    }
}

TEST(BiquadFilter, RedesignKeepsStatesAndResetClearsThem)
{
    CBiquadFilter filter = designed(BiquadType::LowPass, 1000.0f, 0.7f, 0.0f, false);
    std::vector<float> impulse{1.0f}, out(1);
    filter.process(impulse.data(), impulse.data(), out.data(), out.data(), 1);
    filter.setFrequency(2000.0f);
    std::vector<float> zero{0.0f};
    // A nonzero output for a zero input after setFrequency shows that the impulse's state survived
    // the redesign; after reset the state is empty.
    filter.process(zero.data(), zero.data(), out.data(), out.data(), 1);
    EXPECT_GT(out[0], 0.0f);
    filter.reset();
    filter.process(zero.data(), zero.data(), out.data(), out.data(), 1);
    EXPECT_NEAR(out[0], 0.0f, 1e-18f);
}

TEST(BiquadFilter, SilenceAfterSignalStaysNormal)
{
    CBiquadFilter filter = designed(BiquadType::HighPass, 100.0f, 0.7f, 0.0f, false);
    std::vector<float> buffer(1 << 16, 0.0f);
    buffer[0] = 1.0f;
    // Eight 65536-sample blocks of decay after one impulse, then a ninth block about 590k samples
    // in, which must hold no subnormal value.
    for (int block = 0; block < 8; ++block)
    {
        filter.process(buffer.data(), buffer.data(), buffer.data(), buffer.data(), 1 << 16);
        std::fill(buffer.begin(), buffer.end(), 0.0f);
    }
    filter.process(buffer.data(), buffer.data(), buffer.data(), buffer.data(), 1 << 16);
    for (float v : buffer)
        ASSERT_NE(std::fpclassify(v), FP_SUBNORMAL);
}

TEST(BiquadFilter, UpdateAppliesDirectlyWrittenGainAndRate)
{
    CBiquadFilter eq = designed(BiquadType::Peaking, 1000.0f, 1.0f, 0.0f, true);
    eq.setGainDb(6.0f);
    eq.setSampleRate(96000.0f);
    // magnitudeAt already uses the new 96 kHz rate, but the old 0 dB coefficients are flat, so 0
    // dB is read at any frequency until update() runs.
    EXPECT_NEAR(toDb(magnitudeAt(eq, 1000.0)), 0.0, 1e-6); // not yet recomputed
    eq.update();
    EXPECT_NEAR(toDb(magnitudeAt(eq, 1000.0)), 6.0, 1e-4);
}

const float kHostRates[] = {8000.0f,  11025.0f, 16000.0f,  22050.0f,  32000.0f,  44100.0f, 48000.0f,
                            88200.0f, 96000.0f, 176400.0f, 192000.0f, 352800.0f, 384000.0f};

// The larger pole radius of the stored float coefficients, in double.
double largestPoleRadius(const CBiquadFilter& filter)
{
    // The poles are the roots of z² + a1·z + a2; the complex square root covers both real and
    // conjugate pairs. For example, a1 = -1 and a2 = 0.5 give 0.5 ± 0.5j, a radius of about 0.707.
    const auto c = filter.coefficients();
    const double a1 = c.a1;
    const double a2 = c.a2;
    const std::complex<double> root = std::sqrt(std::complex<double>(a1 * a1 - 4.0 * a2));
    return std::max(std::abs((-a1 + root) / 2.0), std::abs((-a1 - root) / 2.0));
}

double loudestDb(const CBiquadFilter& filter)
{
    double loudest = 0.0;
    // The loop samples 2001 frequencies from 0 to Nyquist inclusive, in steps of fs / 4000.
    for (int k = 0; k <= 2000; ++k)
        loudest = std::max(loudest, magnitudeAt(filter, filter.sampleRate() * 0.5 * k / 2000.0));
    return toDb(loudest);
}

TEST(BiquadFilter, TheEffectsDesignsAreFiniteAndStableAtEveryRate)
{
    // The EQ bands at the corners of their frequency, bandwidth and gain ranges, and the notch
    // crossover's two filters at the ends of the split frequency's range, set as the effect sets
    // them. Float coefficients hold the lowest frequencies at the highest rates only roughly: a
    // 40 Hz cut overshoots 0 dB by about 1 dB at 384 kHz, the 22 Hz low-pass its peak by 1 dB.
    struct Design
    {
        BiquadType type;
        float hz;
        float width;
        float gainDb;
        bool widthIsBandwidth;
        double loudestDb;
    };
    std::vector<Design> designs;
    // 2 × 2 × 3 = 12 peaking designs, each allowed max(gain, 0) + 1.5 dB: a 10 dB boost may reach
    // 11.5 dB, and a cut may reach 1.5 dB. With the four LP/HP designs that makes 16, run at 13
    // rates.
    for (float hz : {40.0f, 18000.0f})
        for (float width : {0.1f, 1.8f})
            for (float gainDb : {-10.0f, 0.0f, 10.0f})
                designs.push_back(
                    {BiquadType::Peaking, hz, width, gainDb, true, std::max(gainDb, 0.0f) + 1.5});
    for (float hz : {22.0f, 22050.0f})
        for (BiquadType type : {BiquadType::LowPass, BiquadType::HighPass})
            designs.push_back({type, hz, 0.98f, 0.0f, false, 3.0});
    for (float fs : kHostRates)
        for (const Design& d : designs)
        {
            SCOPED_TRACE(testing::Message() << "type " << int(d.type) << ", " << d.hz << " Hz, width "
                                            << d.width << ", " << d.gainDb << " dB at " << fs << " Hz");
            CBiquadFilter filter;
            filter.setSampleRate(fs);
            // Each filter is designed at 1000 Hz and then moved with setFrequency, so the target
            // is reached through the setter's clamp and redesign path.
            filter.design(d.type, 1000.0f, d.width, d.gainDb, d.widthIsBandwidth);
            filter.setFrequency(d.hz);
            const auto c = filter.coefficients();
            for (float v : {c.b0, c.b1, c.b2, c.a1, c.a2})
                ASSERT_TRUE(std::isfinite(v));
            EXPECT_LT(largestPoleRadius(filter), 1.0);
            EXPECT_LT(loudestDb(filter), d.loudestDb);
        }
}

TEST(BiquadFilter, ABandTooWideForTheRateIsTheWidestTheRateHolds)
{
    // 18 kHz designs at 7950 Hz at 16 kHz, so near Nyquist that the cookbook would stretch both
    // bands past what float coefficients hold: both become the widest band that is held, which
    // still has its gain at its centre. At 44.1 kHz the two bands stay as they were asked.
    auto eq = [](float fs, float bandwidth)
    {
        CBiquadFilter filter;
        filter.setSampleRate(fs);
        filter.design(BiquadType::Peaking, 18000.0f, bandwidth, 10.0f, true);
        return filter;
    };
    const CBiquadFilter narrower = eq(16000.0f, 1.3f);
    const CBiquadFilter wider = eq(16000.0f, 1.8f);
    // Equal b0 and a2 at 16 kHz show that the two bandwidths collapsed to one design; at 44.1 kHz
    // their a2 values must differ.
    EXPECT_EQ(narrower.coefficients().b0, wider.coefficients().b0);
    EXPECT_EQ(narrower.coefficients().a2, wider.coefficients().a2);
    EXPECT_NEAR(toDb(magnitudeAt(wider, 7950.0)), 10.0, 0.05);
    EXPECT_NE(eq(44100.0f, 1.3f).coefficients().a2, eq(44100.0f, 1.8f).coefficients().a2);
}

} // namespace

TEST(BiquadFilter, CascadeMatchesTwoPassesToTheBit)
{
    auto makePair = [](CBiquadFilter& a, CBiquadFilter& b)
    {
        a.design(BiquadType::Peaking, 900.0f, 0.7f, 8.0f, true);
        b.design(BiquadType::Peaking, 5000.0f, 1.3f, -6.0f, true);
    };
    CBiquadFilter a1, b1, a2, b2;
    makePair(a1, b1);
    makePair(a2, b2);
    std::vector<float> l1(300), r1(300);
    for (size_t i = 0; i < l1.size(); ++i)
    {
        // A unit bump at sample 17 adds an impulse to the left channel's sine.
        l1[i] = std::sin(float(i) * 0.3f) + (i == 17 ? 1.0f : 0.0f);
        r1[i] = std::cos(float(i) * 0.11f);
    }
    std::vector<float> l2 = l1, r2 = r1;
    // Three 100-sample blocks, so the state of both filters must carry across block boundaries in
    // the cascade exactly as it does in two separate passes.
    for (int block = 0; block < 3; ++block)
    {
        CBiquadFilter::processCascade(a1, b1, l1.data() + block * 100, r1.data() + block * 100, 100);
        a2.process(l2.data() + block * 100, r2.data() + block * 100, l2.data() + block * 100, r2.data() + block * 100, 100);
        b2.process(l2.data() + block * 100, r2.data() + block * 100, l2.data() + block * 100, r2.data() + block * 100, 100);
    }
    EXPECT_EQ(l1, l2);
    EXPECT_EQ(r1, r2);
}

TEST(BiquadFilter, AChannelThatMetANonFiniteSampleStartsAgainFromSilence)
{
    using badsamples::StereoBlock;
    auto filterBlock = [](CBiquadFilter& filter, const StereoBlock& in)
    {
        StereoBlock out;
        filter.process(in.left.data(), in.right.data(), out.left.data(), out.right.data(),
                       badsamples::kBlock);
        return out;
    };
    // Each check runs 3 bad values × 3 positions = 9 cases.
    badsamples::expectRecoveryFromBadSamples(
        [] { return designed(BiquadType::LowPass, 2000.0f, 0.7f, 0.0f, false); }, filterBlock);

    // Both filters of a cascade, as the EQ runs them.
    struct Pair
    {
        CBiquadFilter first = designed(BiquadType::Peaking, 900.0f, 0.7f, 8.0f, true);
        CBiquadFilter second = designed(BiquadType::Peaking, 5000.0f, 1.3f, -6.0f, true);
    };
    auto cascadeBlock = [](Pair& pair, const StereoBlock& in)
    {
        // processCascade works in place, so the input is copied and the copy is filtered.
        StereoBlock out = in;
        CBiquadFilter::processCascade(pair.first, pair.second, out.left.data(), out.right.data(),
                                      badsamples::kBlock);
        return out;
    };
    badsamples::expectRecoveryFromBadSamples([] { return Pair(); }, cascadeBlock);
}
