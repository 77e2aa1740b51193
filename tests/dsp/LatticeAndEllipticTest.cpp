/*
 * Tests conversion between lattice reflection coefficients and direct-form polynomials in both
 * directions. It also tests the elliptic helpers: Landen sequences, the complete integrals K and
 * K', sn and cd, and their inverses. The arguments of sn and cd are in units of the quarter
 * period, so u = 1 means K.
 */
#include "dsp/EllipticFunctions.h"
#include "dsp/LatticeConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

TEST(LatticeConversion, ReflectionRoundTrip)
{
    const double k[] = {2.5, 0.3, -0.6, 0.45, -0.2};
    double p[5];
    // The leading entry passes through as p[0] unchanged. The step-up uses k[1] to k[4], and the
    // step-down recovers all five.
    reflectionToPolynomial(k, 4, p);
    EXPECT_EQ(p[0], 2.5);
    double back[5];
    polynomialToReflection(p, 4, back);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(back[i], k[i], 1e-14) << i;
}

TEST(LatticeConversion, SecondOrderStepUp)
{
    // A(z) = 1 + k1 (1 + k2) z^-1 + k2 z^-2
    const double k[] = {1.0, 0.5, 0.25};
    double p[3];
    reflectionToPolynomial(k, 2, p);
    // With k1 = 0.5 and k2 = 0.25: p1 = 0.5 * 1.25 and p2 = 0.25.
    EXPECT_DOUBLE_EQ(p[1], 0.5 * 1.25);
    EXPECT_DOUBLE_EQ(p[2], 0.25);
    double k0[1];
    // At order 0 only the leading coefficient is copied.
    polynomialToReflection(p, 0, k0);
    EXPECT_EQ(k0[0], 1.0);
}

TEST(EllipticFunctions, LandenSequenceFallsFromFirstStep)
{
    double v[kLandenSteps];
    landenSequence(0.5, kLandenSteps, v);
    // The first term is (k / (1 + k'))^2 with k' = sqrt(1 - k^2) = sqrt 0.75, and each later term
    // is smaller.
    const double first = 0.5 / (1.0 + std::sqrt(0.75));
    EXPECT_DOUBLE_EQ(v[0], first * first);
    for (int i = 1; i < kLandenSteps; ++i)
        EXPECT_LT(v[i], v[i - 1]);
    // At k = 1, k' is 0, so the first term is 1 and the next one is 0.
    landenSequence(1.0, 3, v);
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(v[1], 0.0);
}

TEST(EllipticFunctions, CompleteIntegrals)
{
    double K = 0, Kp = 0;
    // K(0) = π/2 with K' infinite, and the two swap at k = 1.
    ellipticK(0.0, &K, &Kp, kLandenSteps);
    EXPECT_DOUBLE_EQ(K, M_PI / 2);
    EXPECT_TRUE(std::isinf(Kp));
    ellipticK(1.0, &K, &Kp, kLandenSteps);
    EXPECT_TRUE(std::isinf(K));
    EXPECT_DOUBLE_EQ(Kp, M_PI / 2);
    // K(k = 0.5) and K(k' = sqrt(0.75)) from tables of the complete elliptic integral.
    ellipticK(0.5, &K, &Kp, kLandenSteps);
    EXPECT_NEAR(K, 1.685750354812596, 1e-13);
    EXPECT_NEAR(Kp, 2.156515647499643, 1e-13);
}

TEST(EllipticFunctions, SnAndCdAreSineAndCosineForZeroModulus)
{
    for (double u : {0.1, 0.5, 0.9})
    {
        // At modulus 0, sn and cd reduce to sin and cos of uπ/2.
        EXPECT_NEAR(ellipticSn(u, 0.0).re, std::sin(u * M_PI / 2), 1e-14);
        EXPECT_NEAR(ellipticCd(u, 0.0).re, std::cos(u * M_PI / 2), 1e-14);
    }
}

TEST(EllipticFunctions, InverseUndoesForward)
{
    for (double k : {0.3, 0.8})
        for (double u : {0.2, 0.6})
        {
            const Complex cd = ellipticCd(u, k);
            const Complex back = inverseEllipticCd(cd, k);
            EXPECT_NEAR(back.re, u, 1e-9) << k;
            EXPECT_NEAR(back.im, 0.0, 1e-9);
            const Complex sn = ellipticSn(u, k);
            EXPECT_NEAR(inverseEllipticSn(sn, k).re, u, 1e-9);
        }
    // sn(K) = 1: the quarter period.
    EXPECT_NEAR(ellipticSn(1.0, 0.6).re, 1.0, 1e-12);
    // At modulus 1 the inverses return fixed values, 0 for cd and 1 for sn.
    EXPECT_EQ(inverseEllipticCd({0.3, 0.0}, 1.0), Complex{});
    EXPECT_EQ(inverseEllipticSn({0.3, 0.0}, 1.0), Complex(1.0, 0.0));
}

} // namespace
