/*
 * These tests check the cascade frequency-response helpers against a direct product of each
 * section's transfer function at w radians per sample. TwoSections stores each coefficient as a
 * two-element array, so the second section is reached by offsetting all five pointers by one. The
 * tests cover the store, multiply and add modes, magnitudes in dB with a -200 dB floor, Hz inputs
 * at a given rate, and the array conversion helpers.
 */
#include "dsp/CascadeResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

struct Identity
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

// Two arbitrary stable sections, listed per coefficient.
struct TwoSections
{
    double b0[2] = {0.2, 1.1}, b1[2] = {0.4, -0.3}, b2[2] = {0.2, 0.05};
    double a1[2] = {-0.9, 0.4}, a2[2] = {0.3, 0.1};
};

Complex directResponse(const TwoSections& c, double w)
{
    Complex h{1.0};
    for (int i = 0; i < 2; ++i)
    {
        // Each section is (b0 + b1·q + b2·q²) / (1 + a1·q + a2·q²) with q = e^{-jw}, and the
        // cascade multiplies them.
        const Complex q = complexExp({0.0, -w});
        h = h * ((Complex{c.b0[i]} + c.b1[i] * q + c.b2[i] * q * q) /
                 (Complex{1.0} + c.a1[i] * q + c.a2[i] * q * q));
    }
    return h;
}

TEST(CascadeResponse, ModesStoreMultiplyAddOrLeaveAlone)
{
    const TwoSections c;
    const double w[] = {0.0, 0.5, 2.0, M_PI};
    Complex stored[4], multiplied[4], added[4], untouched[4];
    for (int k = 0; k < 4; ++k)
        multiplied[k] = added[k] = untouched[k] = Complex{2.0, -1.0};
    cascadeResponse(c.b0, c.b1, c.b2, c.a1, c.a2, 2, w, stored, 4, ResponseMode::Store);
    cascadeResponseMultiply(c.b0, c.b1, c.b2, c.a1, c.a2, 2, w, multiplied, 4);
    cascadeResponseAdd(c.b0, c.b1, c.b2, c.a1, c.a2, 2, w, added, 4);
    // An out-of-range mode value must leave the output exactly as it was.
    cascadeResponse(c.b0, c.b1, c.b2, c.a1, c.a2, 2, w, untouched, 4, static_cast<ResponseMode>(3));
    for (int k = 0; k < 4; ++k)
    {
        const Complex h = directResponse(c, w[k]);
        EXPECT_NEAR((stored[k] - h).abs(), 0.0, 1e-14);
        EXPECT_NEAR((multiplied[k] - Complex{2.0, -1.0} * h).abs(), 0.0, 1e-14);
        EXPECT_NEAR((added[k] - (Complex{2.0, -1.0} + h)).abs(), 0.0, 1e-14);
        EXPECT_EQ(untouched[k], Complex(2.0, -1.0));
    }
}

TEST(CascadeResponse, IdentitySectionIsOneEverywhere)
{
    const Identity s;
    const double w[] = {0.0, 1.0, 3.0};
    Complex h[3];
    cascadeResponse(&s.b0, &s.b1, &s.b2, &s.a1, &s.a2, 1, w, h, 3, ResponseMode::Store);
    double dB[3];
    // An identity section must give exactly 1 and exactly 0 dB, with no rounding.
    cascadeMagnitude(&s.b0, &s.b1, &s.b2, &s.a1, &s.a2, 1, w, dB, 3, true, false);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(h[k], Complex(1.0, 0.0));
        EXPECT_EQ(dB[k], 0.0);
    }
    // No sections at all: the product is 1.
    EXPECT_EQ(cascadeResponseAt(&s.b0, &s.b1, &s.b2, &s.a1, &s.a2, 0, {0.3, 0.4}), Complex(1.0, 0.0));
}

TEST(CascadeResponse, SectionMagnitudeOfZeroNumeratorIsFloor)
{
    const double w[] = {0.2, 1.5};
    double out[2];
    // An all-zero numerator gives the -200 dB floor instead of minus infinity.
    sectionMagnitude(0, 0, 0, -0.5, 0.2, w, out, 2, true);
    EXPECT_EQ(out[0], -200.0);
    EXPECT_EQ(out[1], -200.0);
    const TwoSections c;
    sectionMagnitude(c.b0[1], c.b1[1], c.b2[1], c.a1[1], c.a2[1], w, out, 2, false);
    TwoSections second;
    // The second section is set to the identity, so directResponse returns the first section
    // alone; the false flag asks for a linear magnitude.
    second.b0[0] = 1, second.b1[0] = 0, second.b2[0] = 0, second.a1[0] = 0, second.a2[0] = 0;
    EXPECT_NEAR(out[1], directResponse(second, w[1]).abs(), 1e-14);
}

TEST(CascadeResponse, AccumulatedDbSumsCascadesAndFloors)
{
    const TwoSections c;
    const double hz[] = {100.0, 5000.0, 20000.0};
    const double fs = 48000.0;
    double first[3], second[3], sum[3];
    cascadeMagnitudeHz(c.b0, c.b1, c.b2, c.a1, c.a2, 1, hz, fs, first, 3, true, false);
    cascadeMagnitudeHz(c.b0 + 1, c.b1 + 1, c.b2 + 1, c.a1 + 1, c.a2 + 1, 1, hz, fs, second, 3, true, false);
    for (int k = 0; k < 3; ++k)
        sum[k] = first[k];
    // With accumulation on, the second cascade's dB is added onto the first's, since the dB of a
    // product is the sum of the dBs.
    cascadeMagnitudeHz(c.b0 + 1, c.b1 + 1, c.b2 + 1, c.a1 + 1, c.a2 + 1, 1, hz, fs, sum, 3, true, true);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(sum[k], first[k] + second[k], 1e-12);

    // A zero numerator gives minus infinity, floored at -200 after accumulating.
    const double zero = 0.0, one = 1.0;
    double floored[1] = {-10.0};
    // -10 dB plus minus infinity gives minus infinity, which is then floored to -200.
    cascadeMagnitudeHz(&zero, &zero, &zero, &zero, &zero, 1, hz, fs, floored, 1, true, true);
    EXPECT_EQ(floored[0], -200.0);
    double linear[1] = {3.0};
    // A unity section leaves 3.0 unchanged, so linear accumulation does not add the magnitude:
    // adding it would give 4.
    cascadeMagnitudeHz(&one, &zero, &zero, &zero, &zero, 1, hz, fs, linear, 1, false, true);
    EXPECT_EQ(linear[0], 3.0);
}

TEST(CascadeResponse, ArrayHelpers)
{
    const Complex values[] = {{3.0, 4.0}, {0.0, 0.0}, {-1.0, 0.0}};
    double magnitudes[3], phases[3];
    complexMagnitudes(values, magnitudes, 3);
    // A zero value has phase 0, and -1 has phase π.
    complexPhases(values, phases, 3);
    EXPECT_EQ(magnitudes[0], 5.0);
    EXPECT_EQ(phases[1], 0.0);
    EXPECT_DOUBLE_EQ(phases[2], M_PI);

    double levels[] = {10.0, 1e-12, 1.0};
    // 1e-12 lies below the 1e-6 floor, so it becomes 20·log10(1e-6) = -120 dB.
    magnitudesToDb(levels, 3, 1e-6);
    EXPECT_NEAR(levels[0], 20.0, 1e-12);
    EXPECT_NEAR(levels[1], -120.0, 1e-9);
    EXPECT_EQ(levels[2], 0.0);

    const double hz[] = {22049.0, 22050.0, 22051.0, 30000.0};
    double out[] = {1, 2, 3, 4};
    // At 44.1 kHz, exactly 22050 keeps its value; only frequencies strictly above Nyquist are
    // overwritten, and a count of 0 touches nothing.
    fillAboveNyquist(hz, out, 4, 44100.0, -100.0);
    EXPECT_EQ(out[0], 1.0);
    EXPECT_EQ(out[1], 2.0);
    EXPECT_EQ(out[2], -100.0);
    EXPECT_EQ(out[3], -100.0);
    fillAboveNyquist(hz, out, 0, 44100.0, 7.0);
    EXPECT_EQ(out[0], 1.0);
}

} // namespace
