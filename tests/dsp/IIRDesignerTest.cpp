/*
 * Checks CIIRDesigner, which turns a family, a kind, an order, a frequency and a sample rate into
 * biquad sections or into one numerator and denominator polynomial. design() configures a designer
 * and copies its sections into a Design, whose methods evaluate the cascade through
 * cascadeMagnitudeHz or cascadeResponseAt. The main test compares magnitudes with textbook
 * squared-magnitude formulas over a grid of families, kinds, orders, rates and corners. The other
 * tests cover defaults, clamping below Nyquist, per-section normalisation, Chebyshev parity, shelf
 * and peaking levels, ignored settings and agreement between sections and polynomials.
 */
#include "dsp/IIRDesigner.h"
#include "dsp/CascadeResponse.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace
{

// The designer's default level, which DefaultDesignIsBilinearButterworthSection pins at 20
// log10(0.25), about -12.04 dB.
constexpr double kLevelDb = CIIRDesigner::kDefaultLevelDb;

struct Design
{
    int sections = 0;
    // Arrays sized for the largest design and zero-initialised, so sections past the count stay
    // zero.
    std::array<double, CIIRDesigner::kMaxSections> b0{}, b1{}, b2{}, a1{}, a2{};

    double magnitudeDb(double hz, double fs) const
    {
        double out = 0.0;
        cascadeMagnitudeHz(b0.data(), b1.data(), b2.data(), a1.data(), a2.data(), sections, &hz, fs, &out, 1,
                           true, false);
        return out;
    }
    Complex responseAt(Complex z) const
    {
        return cascadeResponseAt(b0.data(), b1.data(), b2.data(), a1.data(), a2.data(), sections, z);
    }
};

Design design(IIRFamily family, IIRKind kind, int order, double frequency, double fs)
{
    CIIRDesigner designer;
    designer.setSampleRate(fs);
    designer.setFamily(family);
    designer.setOrder(order);
    designer.setFrequency(frequency);
    designer.setKind(kind);
    Design result;
    // The count is read from the configured designer so the evaluators know how many entries
    // designSections filled.
    result.sections = designer.sectionCount();
    designer.designSections(result.b0.data(), result.b1.data(), result.b2.data(), result.a1.data(),
                            result.a2.data());
    return result;
}

// Independent reference: the textbook squared-magnitude functions of the three families,
// normalised to -3.0103 dB at x = 1, evaluated through the analog frequency transform of each
// kind on the bilinear transform's frequency axis tan(w / 2).
double chebyshevPolynomialSquared(int n, double x)
{
    // Chebyshev polynomial T_n(x), by the cosine form inside [-1, 1] and the hyperbolic form
    // outside; using |x| there does not matter because only the square is returned.
    const double t =
        std::fabs(x) <= 1.0 ? std::cos(n * std::acos(x)) : std::cosh(n * std::acosh(std::fabs(x)));
    return t * t;
}

double prototypeSquared(IIRFamily family, int n, double x)
{
    switch (family)
    {
    case IIRFamily::Butterworth:
        // Butterworth: at x = 1 this is 1/2, the -3.0103 dB half-power point.
        return 1.0 / (1.0 + std::pow(x * x, n));
    case IIRFamily::Chebyshev1: // 3.0103 dB ripple: epsilon = 1
        // T_n(1) = 1, so this is also 1/2 at x = 1.
        return 1.0 / (1.0 + chebyshevPolynomialSquared(n, x));
    case IIRFamily::Chebyshev2:
    {
        // Stop band at -60 dB from x = h on, where h puts the half-power point at 1.
        const double q = 1e6 - 1.0;
        // With q = 10^6 - 1, x = h gives t2 = T_n(1)^2 / q = 1/q and a power of 1/(q + 1) = 10^-6,
        // which is -60 dB; at x = 1, T_n(h) = √q, so t2 = 1 and the power is 1/2.
        const double h = std::cosh(std::acosh(std::sqrt(q)) / n);
        // At DC h / x is unbounded, and t2 / (1 + t2) tends to 1.
        if (x == 0.0)
            return 1.0;
        const double t2 = chebyshevPolynomialSquared(n, h / x) / q;
        return t2 / (1.0 + t2);
    }
    }
    return 0.0;
}

double referenceDb(IIRFamily family, IIRKind kind, int n, double corner, double hz, double fs)
{
    // Corners are limited to 0.4995 fs, as FrequencyAboveLimitDesignsAtLimit expects of the
    // designer.
    const double clamp = 0.4995 * fs;
    const double warp = std::tan(M_PI * hz / fs);
    double x = 0.0;
    if (kind == IIRKind::LowPass || kind == IIRKind::HighPass)
    {
        const double c = std::tan(M_PI * std::min(corner, clamp) / fs);
        // Low-pass maps the corner to x = 1 and higher frequencies above it; high-pass inverts the
        // ratio.
        x = kind == IIRKind::LowPass ? warp / c : c / warp;
    }
    else
    {
        const double upper = std::min(clamp, corner * M_SQRT2);
        // Band edges sit half an octave either side of the corner; the upper one is clamped and
        // the lower one kept just below it.
        const double lower = std::min(0.999 * upper, corner / M_SQRT2);
        const double wl = std::tan(M_PI * lower / fs);
        const double wh = std::tan(M_PI * upper / fs);
        // Band-pass transform: x is 0 at √(wl wh), -1 at wl and +1 at wh, e.g. w = wh gives wh(wh
        // - wl) / ((wh - wl) wh) = 1; band-stop uses the reciprocal.
        const double bandpassX = (warp * warp - wl * wh) / ((wh - wl) * warp);
        x = kind == IIRKind::BandPass ? bandpassX : 1.0 / bandpassX;
    }
    // Ten times log10, since the prototype returns a power ratio.
    return 10.0 * std::log10(prototypeSquared(family, n, x));
}

std::string familyName(IIRFamily family)
{
    return family == IIRFamily::Butterworth  ? "Butterworth"
           : family == IIRFamily::Chebyshev1 ? "ChebyshevI"
                                             : "ChebyshevII";
}

TEST(IIRDesigner, MagnitudeMatchesAnalyticReference)
{
    const IIRFamily families[] = {IIRFamily::Butterworth, IIRFamily::Chebyshev1, IIRFamily::Chebyshev2};
    const IIRKind kinds[] = {IIRKind::LowPass, IIRKind::HighPass, IIRKind::BandPass, IIRKind::BandStop};
    const double rates[] = {44100.0, 48000.0, 96000.0};
    const double corners[] = {60.0, 1000.0, 5000.0, 15000.0};
    int compared = 0;
    for (IIRFamily family : families)
        for (IIRKind kind : kinds)
            for (int order = 1; order <= 8; ++order)
                for (double fs : rates)
                    for (double corner : corners)
                    {
                        const Design d = design(family, kind, order, corner, fs);
                        double worst = 0.0;
                        double worstHz = 0.0;
                        // Frequencies step by 4.5% from 10 Hz up to Nyquist, about 175 to 195
                        // points per design.
                        for (double hz = 10.0; hz < 0.5 * fs; hz *= 1.045)
                        {
                            const double expected = referenceDb(family, kind, order, corner, hz, fs);
                            // Skip the immediate neighbourhood of transmission zeros.
                            if (expected < -150.0)
                                continue;
                            const double error = std::fabs(d.magnitudeDb(hz, fs) - expected);
                            if (error > worst)
                            {
                                worst = error;
                                worstHz = hz;
                            }
                            ++compared;
                        }
                        ASSERT_LT(worst, 1e-6)
                            << familyName(family) << " kind " << static_cast<int>(kind) << " order " << order
                            << " fs " << fs << " corner " << corner << " at " << worstHz << " Hz";
                    }
    // 3 families × 4 kinds × 8 orders × 3 rates × 4 corners is 1152 designs, so this catches loops
    // that compare only a few points.
    EXPECT_GT(compared, 100000);
}

TEST(IIRDesigner, EveryLowPassFamilyIsHalfPowerAtCorner)
{
    for (IIRFamily family : {IIRFamily::Butterworth, IIRFamily::Chebyshev1, IIRFamily::Chebyshev2})
        for (int order = 1; order <= 8; ++order)
            for (double fs : {44100.0, 96000.0})
            {
                const Design d = design(family, IIRKind::LowPass, order, 2500.0, fs);
                // -3.0103 dB is 10 log10(1/2); each prototype above puts its half-power point at
                // the corner.
                EXPECT_NEAR(d.magnitudeDb(2500.0, fs), -3.0102999566398125, 1e-6)
                    << familyName(family) << " order " << order;
            }
}

TEST(IIRDesigner, DefaultDesignIsBilinearButterworthSection)
{
    CIIRDesigner designer;
    EXPECT_EQ(designer.sampleRate(), 44100.0);
    EXPECT_EQ(designer.frequency(), 1000.0);
    EXPECT_DOUBLE_EQ(designer.lowerEdge(), 1000.0 / std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(designer.upperEdge(), 1000.0 * std::sqrt(2.0));
    EXPECT_EQ(designer.levelDb(), 20.0 * std::log10(0.25));
    EXPECT_EQ(designer.sectionCount(), 1);
    double b0, b1, b2, a1, a2;
    designer.designSections(&b0, &b1, &b2, &a1, &a2);
    // The default is a single section of an order-2 Butterworth low-pass at 1 kHz and 44.1 kHz,
    // matching the bilinear closed form.
    const double K = std::tan(M_PI * 1000.0 / 44100.0);
    const double D = 1.0 + std::sqrt(2.0) * K + K * K;
    EXPECT_NEAR(b0, K * K / D, 1e-15);
    EXPECT_NEAR(b1, 2.0 * K * K / D, 1e-15);
    EXPECT_NEAR(b2, K * K / D, 1e-15);
    EXPECT_NEAR(a1, 2.0 * (K * K - 1.0) / D, 1e-15);
    EXPECT_NEAR(a2, (1.0 - std::sqrt(2.0) * K + K * K) / D, 1e-15);

    double numerator[3], denominator[3];
    designer.designPolynomials(numerator, denominator);
    // For one section the polynomials are that section's coefficients, with a leading denominator
    // term of 1.
    EXPECT_EQ(numerator[0], b0);
    EXPECT_EQ(numerator[1], b1);
    EXPECT_EQ(numerator[2], b2);
    EXPECT_EQ(denominator[0], 1.0);
    EXPECT_EQ(denominator[1], a1);
    EXPECT_EQ(denominator[2], a2);
}

TEST(IIRDesigner, FrequencyAboveLimitDesignsAtLimit)
{
    const Design high = design(IIRFamily::Butterworth, IIRKind::LowPass, 4, 30000.0, 44100.0);
    // 0.4995 × 44100 = 22027.95 Hz; asking for 30 kHz must give bit-identical sections.
    const Design limit = design(IIRFamily::Butterworth, IIRKind::LowPass, 4, 0.4995 * 44100.0, 44100.0);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(high.b0[i], limit.b0[i]);
        EXPECT_EQ(high.a1[i], limit.a1[i]);
        EXPECT_EQ(high.a2[i], limit.a2[i]);
    }
}

TEST(IIRDesigner, BandEdgesAboveLimitAreClamped)
{
    // Centre 40 kHz at 44.1 kHz: both edges lie above 0.4995 fs.
    const double fs = 44100.0;
    const Design d = design(IIRFamily::Butterworth, IIRKind::BandPass, 2, 40000.0, fs);
    const double upper = 0.4995 * fs;
    // A centre of 40 kHz would put the edges near 28.3 and 56.6 kHz; clamped, the upper edge is
    // 22027.95 Hz and the lower one 0.999 of it, and each must sit at half power.
    const double lower = 0.999 * upper;
    EXPECT_NEAR(d.magnitudeDb(upper, fs), -3.0103, 1e-4);
    EXPECT_NEAR(d.magnitudeDb(lower, fs), -3.0103, 1e-4);
}

TEST(IIRDesigner, OrderOneLowPassIsFirstOrderSection)
{
    const Design d = design(IIRFamily::Butterworth, IIRKind::LowPass, 1, 800.0, 48000.0);
    ASSERT_EQ(d.sections, 1);
    EXPECT_EQ(d.b2[0], 0.0);
    EXPECT_EQ(d.a2[0], 0.0);
    EXPECT_DOUBLE_EQ(d.b0[0], d.b1[0]);
    // Order 1 gives a first-order section: no z^-2 terms, equal b0 and b1, and (b0 + b1) / (1 +
    // a1) = 1, the gain at z = 1.
    EXPECT_NEAR((d.b0[0] + d.b1[0]) / (1.0 + d.a1[0]), 1.0, 1e-15);
}

// Magnitude of one section at angular frequency w.
double sectionGain(const Design& d, int i, double w)
{
    double out = 0.0;
    // w is in radians per sample, so 0 is DC and π is Nyquist.
    sectionMagnitude(d.b0[i], d.b1[i], d.b2[i], d.a1[i], d.a2[i], &w, &out, 1, false);
    return out;
}

TEST(IIRDesigner, ButterworthSectionsHaveUnitGainAtReference)
{
    const double fs = 48000.0;
    const double centre = 3000.0;
    const double wl = std::tan(M_PI * centre / M_SQRT2 / fs);
    const double wh = std::tan(M_PI * centre * M_SQRT2 / fs);
    // Geometric centre of the warped band edges, mapped back to radians per sample.
    const double bandCentre = 2.0 * std::atan(std::sqrt(wl * wh));
    struct Case
    {
        IIRKind kind;
        double w;
    };
    // Each section must have unit gain where its kind passes: DC for low-pass and band-stop,
    // Nyquist for high-pass and the band centre for band-pass.
    for (const Case& c : {Case{IIRKind::LowPass, 0.0}, Case{IIRKind::HighPass, M_PI},
                          Case{IIRKind::BandPass, bandCentre}, Case{IIRKind::BandStop, 0.0}})
        for (int order : {3, 4})
        {
            const Design d = design(IIRFamily::Butterworth, c.kind, order, centre, fs);
            for (int i = 0; i < d.sections; ++i)
                EXPECT_NEAR(sectionGain(d, i, c.w), 1.0, 1e-12) << static_cast<int>(c.kind) << " " << i;
        }
}

TEST(IIRDesigner, ChebyshevOneDcGainFollowsOrderParity)
{
    for (int order = 1; order <= 6; ++order)
    {
        const Design d = design(IIRFamily::Chebyshev1, IIRKind::LowPass, order, 1000.0, 44100.0);
        const double dc = d.responseAt({1.0, 0.0}).abs();
        // T_n(0) is 0 for odd n and ±1 for even n, so with epsilon = 1 the DC power is 1 or 1/2,
        // and even orders sit at -3.0103 dB.
        const double expected = order % 2 == 0 ? std::pow(10.0, -3.0102999566398125 / 20.0) : 1.0;
        EXPECT_NEAR(dc, expected, 1e-12) << order;
    }
}

TEST(IIRDesigner, FlatKindGivesIdentitySections)
{
    CIIRDesigner designer;
    designer.setKind(IIRKind::Flat);
    // Order 5 takes three sections, each set to the identity b0 = 1.
    designer.setOrder(5);
    double b0[3], b1[3], b2[3], a1[3], a2[3];
    designer.designSections(b0, b1, b2, a1, a2);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(b0[i], 1.0);
        EXPECT_EQ(b1[i] + b2[i] + a1[i] + a2[i], 0.0);
    }
}

TEST(IIRDesigner, OutOfRangeSettingsAreIgnored)
{
    CIIRDesigner designer;
    // Kind 8, orders 0, -3 and one above kMaxOrder, and rates of 0 and below are all rejected,
    // leaving the defaults.
    designer.setKind(static_cast<IIRKind>(8));
    designer.setOrder(0);
    designer.setOrder(-3);
    designer.setOrder(CIIRDesigner::kMaxOrder + 1);
    designer.setSampleRate(0.0);
    designer.setSampleRate(-48000.0);
    EXPECT_EQ(designer.kind(), IIRKind::LowPass);
    EXPECT_EQ(designer.order(), 2);
    EXPECT_EQ(designer.sampleRate(), 44100.0);
}

// Plateau and corner levels of shelves and the peaking kind. Even Chebyshev orders put one
// plateau at the band-edge level of their ripple: 0.95 of the level for Chebyshev I, 0.05 of
// it for Chebyshev II.
struct PlateauLevels
{
    double shelved; // the plateau at the designer's level
    double flat;    // the plateau at 0 dB
};

PlateauLevels expectedPlateaus(IIRFamily family, int order)
{
    const bool even = order % 2 == 0;
    if (even && family == IIRFamily::Chebyshev1)
        return {0.95 * kLevelDb, 0.0};
    if (even && family == IIRFamily::Chebyshev2)
        return {kLevelDb, 0.05 * kLevelDb};
    return {kLevelDb, 0.0};
}

TEST(IIRDesigner, ShelvesAndPeakingHitTheirLevels)
{
    const double fs = 48000.0;
    const double f = 2000.0;
    const double nearDc = 0.001;
    const double nearNyquist = 0.5 * fs - 0.001;
    const double wl = std::tan(M_PI * f / M_SQRT2 / fs);
    const double wh = std::tan(M_PI * f * M_SQRT2 / fs);
    // The centre that the edges f / √2 and f √2 share on the warped axis, in Hz.
    const double centreHz = std::atan(std::sqrt(wl * wh)) * fs / M_PI;
    for (IIRFamily family : {IIRFamily::Butterworth, IIRFamily::Chebyshev1, IIRFamily::Chebyshev2})
        for (int order = 1; order <= 8; ++order)
        {
            SCOPED_TRACE(familyName(family) + " order " + std::to_string(order));
            const PlateauLevels level = expectedPlateaus(family, order);

            const Design low = design(family, IIRKind::LowShelf, order, f, fs);
            EXPECT_NEAR(low.magnitudeDb(nearDc, fs), level.shelved, 1e-6);
            // The corner sits at half the level in dB, about -6.02 dB for the default.
            EXPECT_NEAR(low.magnitudeDb(f, fs), kLevelDb / 2.0, 1e-6);
            EXPECT_NEAR(low.magnitudeDb(nearNyquist, fs), level.flat, 1e-6);

            const Design high = design(family, IIRKind::HighShelf, order, f, fs);
            EXPECT_NEAR(high.magnitudeDb(nearDc, fs), level.flat, 1e-6);
            EXPECT_NEAR(high.magnitudeDb(f, fs), kLevelDb / 2.0, 1e-6);
            EXPECT_NEAR(high.magnitudeDb(nearNyquist, fs), level.shelved, 1e-6);

            const Design peak = design(family, IIRKind::Peaking, order, f, fs);
            EXPECT_NEAR(peak.magnitudeDb(nearDc, fs), level.flat, 1e-6);
            EXPECT_NEAR(peak.magnitudeDb(centreHz, fs), level.shelved, 1e-6);
            EXPECT_NEAR(peak.magnitudeDb(f / M_SQRT2, fs), kLevelDb / 2.0, 1e-6);
            EXPECT_NEAR(peak.magnitudeDb(f * M_SQRT2, fs), kLevelDb / 2.0, 1e-6);
            EXPECT_NEAR(peak.magnitudeDb(nearNyquist, fs), level.flat, 1e-6);
        }
}

TEST(IIRDesigner, HighShelfExchangeRestoresFamily)
{
    for (IIRFamily family : {IIRFamily::Chebyshev1, IIRFamily::Chebyshev2})
    {
        CIIRDesigner designer;
        designer.setFamily(family);
        designer.setOrder(4);
        designer.setKind(IIRKind::HighShelf);
        Complex poles[4], zeros[4];
        // Computing the roots of a high shelf must leave the prototype reporting the family that
        // was set.
        designer.computeRoots(poles, zeros);
        EXPECT_EQ(designer.prototype().family(), family);
    }
}

TEST(IIRDesigner, PolynomialsEqualProductOfSections)
{
    CIIRDesigner designer;
    designer.setSampleRate(48000.0);
    designer.setFamily(IIRFamily::Chebyshev2);
    designer.setOrder(5);
    designer.setFrequency(3000.0);
    designer.setKind(IIRKind::BandPass);
    const int sections = designer.sectionCount();
    // An order-5 band-pass takes five sections, so each polynomial has 2 × 5 + 1 = 11
    // coefficients.
    ASSERT_EQ(sections, 5);
    Design d;
    d.sections = sections;
    designer.designSections(d.b0.data(), d.b1.data(), d.b2.data(), d.a1.data(), d.a2.data());
    std::vector<double> numerator(2 * sections + 1), denominator(2 * sections + 1);
    designer.designPolynomials(numerator.data(), denominator.data());
    for (double w : {0.1, 0.4, 1.3})
    {
        // z = e^{jw}; both polynomials are summed with coefficient k times z^-k, and their ratio
        // must equal the product of the sections.
        const Complex z = complexExp({0.0, w});
        const Complex q = 1.0 / z;
        Complex num, den, power{1.0};
        for (int k = 0; k <= 2 * sections; ++k)
        {
            num = num + numerator[k] * power;
            den = den + denominator[k] * power;
            power = power * q;
        }
        const Complex expected = d.responseAt(z);
        const Complex actual = num / den;
        EXPECT_NEAR(actual.re, expected.re, 1e-9);
        EXPECT_NEAR(actual.im, expected.im, 1e-9);
    }
}

} // namespace
