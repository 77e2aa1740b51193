/*
 * Tests the steps that turn an analog low-pass prototype into digital sections. Frequency
 * transforms give low-pass, high-pass, band-pass and band-stop roots, the bilinear map moves the
 * roots onto the z-plane, and roots are then grouped into second- or first-order sections. The
 * sections can have their gains normalised or be multiplied out into numerator and denominator
 * polynomials. Roots pass through caller-owned arrays from one call to the next, and an infinite
 * zero ends up at z = -1.
 */
#include "dsp/IIRTransforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kFs = 48000.0;

// A second-order Butterworth pair with infinite zeros, as the designer arranges it.
struct PrototypePair
{
    // The poles lie on radius 1 at angles ±3π/4.
    Complex P[2] = {{-M_SQRT1_2, M_SQRT1_2}, {-M_SQRT1_2, -M_SQRT1_2}};
    Complex Z[2] = {{kInf, 0.0}, {kInf, 0.0}};
};

TEST(IIRTransforms, LowpassKeepsZerosAtNyquist)
{
    PrototypePair proto;
    Complex poles[2], zeros[2];
    // Low-pass scaling keeps the infinite zeros infinite. The bilinear map then puts both at z =
    // -1, so the unnormalised numerator (1 + z^-1)^2 has coefficients 1, 2, 1.
    lowpassToLowpass(proto.P, proto.Z, poles, zeros, 2, 5000.0);
    EXPECT_TRUE(zeros[0].isInfinite());
    bilinearTransform(poles, 2, zeros, 2, kFs);
    double b0, b1, b2, a1, a2;
    rootsToSections(poles, zeros, 2, &b0, &b1, &b2, &a1, &a2);
    EXPECT_EQ(b0, 1.0);
    EXPECT_EQ(b1, 2.0);
    EXPECT_EQ(b2, 1.0);
}

TEST(IIRTransforms, HighpassPutsZerosAtDc)
{
    PrototypePair proto;
    Complex poles[2], zeros[2];
    // Each infinite zero becomes a zero at s = 0, which the bilinear map sends to z = 1. The
    // numerator is then b0 (1 - z^-1)^2.
    lowpassToHighpass(proto.P, proto.Z, poles, zeros, 2, 5000.0);
    EXPECT_EQ(zeros[0], Complex{});
    bilinearTransform(poles, 2, zeros, 2, kFs);
    double b0, b1, b2, a1, a2;
    rootsToSections(poles, zeros, 2, &b0, &b1, &b2, &a1, &a2);
    EXPECT_EQ(b1, -2.0 * b0);
    EXPECT_EQ(b2, b0);
}

TEST(IIRTransforms, BandpassGroupsConjugatesAndZeros)
{
    PrototypePair proto;
    Complex poles[4], zeros[4];
    // Each prototype root yields two roots. The infinite zeros come first, followed by a pair at
    // DC, and each pole pair lands as conjugates in adjacent slots.
    lowpassToBandpass(proto.P, proto.Z, poles, zeros, 2, 3000.0, 9000.0);
    EXPECT_TRUE(zeros[0].isInfinite());
    EXPECT_TRUE(zeros[1].isInfinite());
    EXPECT_EQ(zeros[2], Complex{});
    EXPECT_EQ(zeros[3], Complex{});
    for (int pair : {0, 2})
    {
        EXPECT_NEAR(poles[pair].re, poles[pair + 1].re, 1e-9);
        EXPECT_NEAR(poles[pair].im, -poles[pair + 1].im, 1e-9);
    }
    // Each pole solves s^2 - B P s + W2 = 0 for its prototype root.
    const Complex s = poles[0];
    // B = 9000 - 3000 = 6000 and W2 = 3000 * 9000 = 27e6. The residual is judged relative to W2.
    const Complex residual = s * s - Complex{6000.0} * proto.P[0] * s + Complex{27e6};
    EXPECT_LT(residual.abs(), 1e-6 * 27e6);
    // After the map, infinite zeros sit at -1 and DC zeros at +1.
    bilinearTransform(poles, 4, zeros, 4, kFs);
    EXPECT_EQ(zeros[0], Complex(-1.0, 0.0));
    EXPECT_EQ(zeros[2], Complex(1.0, 0.0));
}

TEST(IIRTransforms, BandstopZerosSitOnCircleAtCentre)
{
    PrototypePair proto;
    Complex poles[4], zeros[4];
    // The edges are prewarped as 2 fs tan(π f / fs). After the bilinear map the notch zeros then
    // land on the unit circle at the angle of the edges' geometric centre.
    const double low = 2.0 * kFs * std::tan(M_PI * 2000.0 / kFs);
    const double high = 2.0 * kFs * std::tan(M_PI * 8000.0 / kFs);
    lowpassToBandstop(proto.P, proto.Z, poles, zeros, 2, low, high);
    bilinearTransform(poles, 4, zeros, 4, kFs);
    const double centre = 2.0 * std::atan(std::sqrt(low * high) / (2.0 * kFs));
    for (const Complex& z : zeros)
    {
        EXPECT_NEAR(z.abs(), 1.0, 1e-12);
        EXPECT_NEAR(std::fabs(z.arg()), centre, 1e-12);
    }
    EXPECT_NEAR(zeros[0].im, -zeros[1].im, 1e-12);
}

TEST(IIRTransforms, BilinearMapsImaginaryAxisOntoUnitCircle)
{
    const double omega = 0.7;
    // s = 0 must map to z = 1, and s = j 2 fs tan(ω/2) must map to e^{jω}. The zero array may be
    // null when its count is 0.
    Complex poles[2] = {{0.0, 0.0}, {0.0, 2.0 * kFs * std::tan(omega / 2.0)}};
    bilinearTransform(poles, 2, nullptr, 0, kFs);
    EXPECT_EQ(poles[0], Complex(1.0, 0.0));
    EXPECT_NEAR(poles[1].re, std::cos(omega), 1e-14);
    EXPECT_NEAR(poles[1].im, std::sin(omega), 1e-14);
}

TEST(IIRTransforms, ThreeRootsGiveOneSecondAndOneFirstOrderSection)
{
    const Complex poles[] = {{0.5, 0.3}, {0.5, -0.3}, {0.2, 0.0}};
    const Complex zeros[] = {{-1.0, 0.0}, {-1.0, 0.0}, {-1.0, 0.0}};
    double b0[2], b1[2], b2[2], a1[2], a2[2];
    // The pair 0.5 ± 0.3j gives a1 = -1 and a2 = 0.25 + 0.09 = 0.34, and the double zero at -1
    // gives b1 = 2. The real pole 0.2 with one zero becomes (1 + z^-1) / (1 - 0.2 z^-1).
    rootsToSections(poles, zeros, 3, b0, b1, b2, a1, a2);
    EXPECT_DOUBLE_EQ(a1[0], -1.0);
    EXPECT_DOUBLE_EQ(a2[0], 0.34);
    EXPECT_DOUBLE_EQ(b1[0], 2.0);
    EXPECT_EQ(b0[1], 1.0);
    EXPECT_EQ(b1[1], 1.0);
    EXPECT_EQ(b2[1], 0.0);
    EXPECT_EQ(a1[1], -0.2);
    EXPECT_EQ(a2[1], 0.0);

    double r0[2], r1[2], r2[2], s1[2], s2[2];
    // Each entry here is a pair representative. With the flag set, the last entry is taken as a
    // real root, so 0.5 - 0.3j gives a1 = -0.5 from its real part alone and a2 = 0.
    representativesToSections(poles, 2, zeros, 2, r0, r1, r2, s1, s2, false);
    EXPECT_DOUBLE_EQ(s1[0], -1.0);
    EXPECT_DOUBLE_EQ(s2[0], 0.34);
    representativesToSections(poles, 2, zeros, 2, r0, r1, r2, s1, s2, true);
    EXPECT_DOUBLE_EQ(s1[1], -0.5);
    EXPECT_EQ(s2[1], 0.0);
}

TEST(IIRTransforms, NormalizedSectionsHaveUnitGainAtReference)
{
    double b0[] = {1.0, 0.3}, b1[] = {2.0, -0.4}, b2[] = {1.0, 0.9};
    const double a1[] = {-1.2, 0.1}, a2[] = {0.5, 0.2};
    // With reference 0, each section is rescaled so that its gain at z = 1, the ratio of its
    // coefficient sums, has magnitude 1.
    normalizeSectionGains(b0, b1, b2, a1, a2, 0.0, 2, 1.0);
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(std::fabs(b0[i] + b1[i] + b2[i]), std::fabs(1.0 + a1[i] + a2[i]), 1e-15);
}

TEST(IIRTransforms, SectionsMultiplyIntoPolynomials)
{
    const double b0[] = {1.0, 2.0}, b1[] = {2.0, 0.5}, b2[] = {1.0, -1.0};
    const double a1[] = {-0.5, 0.1}, a2[] = {0.25, 0.3};
    double numerator[5], denominator[5];
    // Two sections multiply into degree-4 polynomials with five coefficients each, in ascending
    // powers.
    sectionsToPolynomials(2, b0, b1, b2, a1, a2, numerator, denominator);
    // (1 + 2x + x^2)(2 + 0.5x - x^2) and (1 - 0.5x + 0.25x^2)(1 + 0.1x + 0.3x^2)
    const double expectedNum[] = {2.0, 4.5, 2.0, -1.5, -1.0};
    const double expectedDen[] = {1.0, -0.4, 0.5, -0.125, 0.075};
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_NEAR(numerator[k], expectedNum[k], 1e-15) << k;
        EXPECT_NEAR(denominator[k], expectedDen[k], 1e-15) << k;
    }
    // With no sections, both polynomials are the constant 1.
    sectionsToPolynomials(0, b0, b1, b2, a1, a2, numerator, denominator);
    EXPECT_EQ(numerator[0], 1.0);
    EXPECT_EQ(denominator[0], 1.0);
}

} // namespace
