/*
 * Checks the analog low-pass prototype designer. A fresh object already holds a second-order
 * Butterworth design. The setters for order, family, mode, gain and stop level mark the design for
 * redesign, and update or getRoots then yields the new roots. Results are read as counts, as
 * tables holding one root per conjugate pair with any real root last, and as a complex response or
 * magnitude at a normalised frequency.
 */
#include "dsp/IIRPrototype.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// Pole radii below are this value raised to -1/order, so order 2 gives radius kJustBelowOne^-0.5,
// just above 1.
constexpr double kJustBelowOne = 0.9999999999999998;

// Each part is bounded separately by the tolerance, not the complex distance.
void expectComplexNear(Complex actual, Complex expected, double tolerance)
{
    EXPECT_NEAR(actual.re, expected.re, tolerance);
    EXPECT_NEAR(actual.im, expected.im, tolerance);
}

TEST(IIRPrototype, NewPrototypeHoldsSecondOrderButterworth)
{
    const CIIRPrototype prototype;
    // A fresh design needs no update. Its first pole lies on radius r at angle 3π/4, and its
    // missing zero reads as infinite.
    const double r = std::pow(kJustBelowOne, -0.5);
    EXPECT_FALSE(prototype.needsRedesign());
    EXPECT_EQ(prototype.poleCount(), 2);
    EXPECT_EQ(prototype.zeroCount(), 0);
    EXPECT_EQ(prototype.pairCount(), 1);
    EXPECT_FALSE(prototype.hasRealRoot());
    expectComplexNear(prototype.poleTable()[0], {-r * std::sin(M_PI / 4), r * std::cos(M_PI / 4)}, 1e-16);
    EXPECT_TRUE(prototype.zeroTable()[0].isInfinite());
}

TEST(IIRPrototype, ButterworthOrderThreeHasRealPoleLast)
{
    CIIRPrototype prototype;
    // Changing the order only sets the flag. getRoots then returns order-3 roots, one pair
    // representative followed by the real pole, so two-element arrays suffice.
    prototype.setOrder(3);
    EXPECT_TRUE(prototype.needsRedesign());
    Complex poles[2], zeros[2];
    prototype.getRoots(poles, zeros);
    const double r = std::pow(kJustBelowOne, -1.0 / 3);
    expectComplexNear(poles[0], {-r * std::sin(M_PI / 6), r * std::cos(M_PI / 6)}, 1e-15);
    expectComplexNear(poles[1], {-r, 0.0}, 1e-15);
    EXPECT_TRUE(zeros[0].isInfinite());
    EXPECT_TRUE(zeros[1].isInfinite());

    // H(j) = 1 / ((j + r)(j - p)(j - conj p))
    const Complex j{0.0, 1.0};
    // The expected value has numerator 1, so response() must apply no gain scaling to the
    // prototype.
    const Complex expected = 1.0 / ((j + Complex{r}) * (j - poles[0]) * (j - poles[0].conj()));
    expectComplexNear(prototype.response(j), expected, 1e-15);
}

TEST(IIRPrototype, ChebyshevOnePolesFromRipple)
{
    CIIRPrototype prototype;
    prototype.setFamily(IIRFamily::Chebyshev1);
    Complex poles[1], zeros[1];
    // The default order is 2, so one pair representative fills each array.
    prototype.getRoots(poles, zeros);
    // With this exponent 10^x - 1 is 1, so e is 1 and b is asinh(1)/2.
    const double e = 1.0 / std::sqrt(std::pow(10.0, 0.30102999566398125) - 1.0);
    // j cos(pi/4 - j asinh(e) / 2)
    const double b = std::asinh(e) / 2.0;
    expectComplexNear(poles[0], {-std::sin(M_PI / 4) * std::sinh(b), std::cos(M_PI / 4) * std::cosh(b)},
                      1e-15);
    // The prototype is not gain-normalised. Relative to the ripple's top (T2 = 0 at 1/sqrt 2)
    // the corner and DC both sit at the bottom, -3.0103 dB.
    const double top = prototype.magnitudeAt(M_SQRT1_2);
    EXPECT_NEAR(prototype.magnitudeAt(1.0) / top, std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(prototype.magnitudeAt(0.0) / top, std::sqrt(0.5), 1e-12);
}

TEST(IIRPrototype, ChebyshevTwoOddOrderCountsAndRealPole)
{
    CIIRPrototype prototype;
    prototype.setFamily(IIRFamily::Chebyshev2);
    prototype.setOrder(5);
    prototype.update();
    // Order 5 gives two pairs and one real pole. Only the pairs carry finite zeros, so there are
    // four zeros, and the real root's slot at index 2 holds an infinite zero.
    EXPECT_EQ(prototype.poleCount(), 5);
    EXPECT_EQ(prototype.zeroCount(), 4);
    EXPECT_TRUE(prototype.zeroTable()[2].isInfinite());
    // q = 10^(60/10) - 1 sets the -60 dB stop-band level checked below.
    const double q = 1e6 - 1.0;
    // g is asinh(sqrt q) / (5π/2), so sinh(gπ/2) is sinh(asinh(sqrt q)/5). h is the stop-band
    // edge, found from cosh(acosh(x)/5), and the real pole is -h divided by that sinh.
    const double g = std::log(std::sqrt(q + 1.0) + std::sqrt(q)) / (5 * M_PI / 2);
    const double x = std::sqrt(q) / kJustBelowOne;
    const double h = std::cosh(std::acosh(x) / 5);
    EXPECT_NEAR(prototype.poleTable()[2].re, -h / std::sinh(g * M_PI / 2), 1e-12);
    // Relative to DC (not normalised): -3.0103 dB at the corner, -60 dB at the stop-band edge h
    // and never above that beyond it.
    const double dc = prototype.magnitudeAt(0.0);
    EXPECT_NEAR(prototype.magnitudeAt(1.0) / dc, std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(prototype.magnitudeAt(h) / dc, 0.001, 1e-12);
    // Frequencies step by 7% up to 50 h. The 1e-9 slack lets stop-band ripple peaks touch -60 dB
    // without failing on rounding.
    for (double w = h; w < 50.0 * h; w *= 1.07)
        EXPECT_LE(prototype.magnitudeAt(w) / dc, 0.001 * (1 + 1e-9)) << w;
}

TEST(IIRPrototype, ShelfModeWithInfiniteStopLevelRunsFilterRoutine)
{
    CIIRPrototype prototype;
    prototype.setOrder(4);
    prototype.setMode(PrototypeMode::Shelf);
    prototype.setGainDb(-12.0);
    // An infinite stop level makes the shelf use the plain filter design: four Butterworth poles,
    // no zeros and the half-power point at 1.
    prototype.setStopLevelDb(-std::numeric_limits<double>::infinity());
    prototype.update();
    EXPECT_EQ(prototype.poleCount(), 4);
    EXPECT_EQ(prototype.zeroCount(), 0);
    EXPECT_NEAR(prototype.magnitudeAt(1.0), std::sqrt(0.5), 1e-12);
}

TEST(IIRPrototype, ShelfPlateausAndEqualLevels)
{
    CIIRPrototype prototype;
    prototype.setOrder(3);
    prototype.setMode(PrototypeMode::Shelf);
    prototype.setGainDb(-12.0);
    prototype.update();
    EXPECT_EQ(prototype.poleCount(), 3);
    // The shelf reaches the full -12 dB at DC, half of it in dB at the corner, and 0 dB far above.
    EXPECT_NEAR(20 * std::log10(prototype.magnitudeAt(0.0)), -12.0, 1e-9);
    EXPECT_NEAR(20 * std::log10(prototype.magnitudeAt(1.0)), -6.0, 1e-9);
    EXPECT_NEAR(20 * std::log10(prototype.magnitudeAt(1e6)), 0.0, 1e-6);

    // A gain this small leaves no roots at all, so the magnitude is exactly 1 everywhere.
    prototype.setGainDb(0.0005);
    prototype.update();
    EXPECT_EQ(prototype.poleCount(), 0);
    EXPECT_EQ(prototype.zeroCount(), 0);
    EXPECT_EQ(prototype.magnitudeAt(0.3), 1.0);
}

TEST(IIRPrototype, RedesignFlagRules)
{
    CIIRPrototype prototype;
    prototype.setOrder(2);
    // Setting the order it already has leaves the flag clear, while setMode below sets it.
    EXPECT_FALSE(prototype.needsRedesign());
    prototype.setMode(PrototypeMode::Filter);
    EXPECT_TRUE(prototype.needsRedesign());
    prototype.update();
    prototype.setGainDb(0.0);
    EXPECT_FALSE(prototype.needsRedesign());
    // NaN never compares equal, so the gain setter takes it as a change.
    prototype.setGainDb(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(prototype.needsRedesign());
    prototype.update();
    // The setter accepts an out-of-range family, but update then computes nothing and the flag
    // stays set.
    prototype.setFamily(static_cast<IIRFamily>(9));
    prototype.update();
    EXPECT_TRUE(prototype.needsRedesign()); // unknown family computes nothing
    // An order above kMaxOrder is ignored, and the order stays 2.
    prototype.setOrder(CIIRPrototype::kMaxOrder + 1);
    EXPECT_EQ(prototype.order(), 2);
}

TEST(IIRPrototype, FindFrequencyLocatesHalfPowerPoint)
{
    const CIIRPrototype prototype;
    EXPECT_NEAR(prototype.findFrequency(1.0 / std::sqrt(2.0), 0.1, 10.0), 1.0, 0.0001);
    // A bracket this narrow yields its exact midpoint, (2 + 2.00001) / 2, even though the
    // magnitude there is not 0.5.
    EXPECT_EQ(prototype.findFrequency(0.5, 2.0, 2.00001), 2.000005);
}

} // namespace
