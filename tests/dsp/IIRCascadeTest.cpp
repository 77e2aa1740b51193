#include "dsp/IIRCascade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// A second-order Butterworth low-pass at fc / fs, written straight into a cascade.
void setLowPassSection(CIIRCascade& cascade, int section, double fc, double fs)
{
    // K = tan(π fc / fs) pre-warps the cutoff for the bilinear transform, and dividing by D
    // normalises a0 to 1; the a terms use the sign the recursion subtracts, as the hand trace in
    // DirectFormOneRecursion shows.
    const double K = std::tan(M_PI * fc / fs);
    const double D = 1.0 + std::sqrt(2.0) * K + K * K;
    // The returned arrays are the cascade's own storage, so writes through c change what it
    // computes.
    const auto c = cascade.coefficients();
    c.b0[section] = K * K / D;
    c.b1[section] = 2.0 * K * K / D;
    c.b2[section] = K * K / D;
    c.a1[section] = 2.0 * (K * K - 1.0) / D;
    c.a2[section] = (1.0 - std::sqrt(2.0) * K + K * K) / D;
}

TEST(IIRCascade, NewCascadePassesInputPlusGuard)
{
    CIIRCascade cascade;
    EXPECT_EQ(cascade.capacity(), 12);
    EXPECT_EQ(cascade.activeCount(), 12);
    EXPECT_TRUE(cascade.snapPending());
    const float in[] = {0.5f, -1.0f, 0.0f, 1e-30f};
    float out[4];
    cascade.processBlock(in, out, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], static_cast<float>(static_cast<double>(in[i]) + 1e-19));
    // A capacity of zero or below falls back to 12 sections.
    EXPECT_EQ(CIIRCascade(0).capacity(), 12);
    EXPECT_EQ(CIIRCascade(-4).capacity(), 12);
    EXPECT_EQ(CIIRCascade(3).capacity(), 3);
}

TEST(IIRCascade, SetOrderMapsOrderToSections)
{
    struct Case
    {
        int order;
        int sections;
    };
    // Odd orders round up to whole sections and 24 fills all 12; 25 and -3 are rejected, so the
    // count stays at the 1 section set by setOrder(2) just before.
    for (const Case c :
         {Case{2, 1}, Case{1, 1}, Case{3, 2}, Case{0, 0}, Case{24, 12}, Case{25, 1}, Case{-3, 1}})
    {
        CIIRCascade cascade;
        cascade.setOrder(2);
        cascade.setOrder(c.order);
        EXPECT_EQ(cascade.activeCount(), c.sections) << c.order;
    }
}

TEST(IIRCascade, CopyCoefficientsKeepsOwnCountWhenSourceDoesNotFit)
{
    CIIRCascade big(12);
    for (int i = 0; i < 12; ++i)
        setLowPassSection(big, i, 100.0 * (i + 1), 48000.0);
    CIIRCascade small(4);
    small.setOrder(4); // 2 sections
    // Big's 12 active sections exceed small's capacity of 4, so small keeps its own 2 sections and
    // copies only those, float copies included; section 2 stays zero. Once big drops to 3
    // sections, which fit, small takes that count.
    small.copyCoefficients(big);
    EXPECT_EQ(small.activeCount(), 2);
    EXPECT_EQ(small.coefficients().a1[1], big.coefficients().a1[1]);
    EXPECT_EQ(small.coefficients().a1[2], 0.0); // beyond the active count
    EXPECT_EQ(small.floatCoefficients().a2[1], static_cast<float>(big.coefficients().a2[1]));

    big.setOrder(6);
    small.copyCoefficients(big);
    EXPECT_EQ(small.activeCount(), 3);
}

TEST(IIRCascade, AllPassHasUnitMagnitudeAndSamePoles)
{
    for (double fc : {5.0, 340.0, 12000.0})
    {
        CIIRCascade cascade;
        cascade.setOrder(2);
        setLowPassSection(cascade, 0, fc, 96000.0);
        const auto c = cascade.coefficients();
        const double a1 = c.a1[0], a2 = c.a2[0];
        // makeAllPass keeps the poles and sets the numerator to the reversed denominator, b0 = a2,
        // b1 = a1, b2 = 1, which gives unit magnitude on the unit circle.
        cascade.makeAllPass();
        EXPECT_EQ(c.a1[0], a1);
        EXPECT_EQ(c.a2[0], a2);
        EXPECT_NEAR(c.b0[0], a2, 1e-15);
        EXPECT_NEAR(c.b1[0], a1, 1e-15);
        EXPECT_NEAR(c.b2[0], 1.0, 1e-15);
        EXPECT_EQ(cascade.floatCoefficients().b0[0], static_cast<float>(c.b0[0]));
        std::vector<double> hz;
        for (double f = 1.0; f < 48000.0; f *= 1.3)
            hz.push_back(f);
        std::vector<double> magnitude(hz.size());
        cascade.getMagnitudeResponse(hz.data(), 96000.0, magnitude.data(), static_cast<int>(hz.size()), false,
                                     false);
        // Evaluation near z = 1 limits the check for very low cutoffs, not the filter.
        for (double m : magnitude)
            EXPECT_NEAR(m, 1.0, 1e-9) << fc;
    }
}

TEST(IIRCascade, FirstOrderAllPass)
{
    CIIRCascade cascade(1);
    const auto c = cascade.coefficients();
    c.b0[0] = 0.3, c.b1[0] = 0.3, c.b2[0] = 0.0, c.a1[0] = -0.4, c.a2[0] = 0.0;
    // For a first-order section (a2 = 0) the reversal covers only 1 and a1: b0 = a1 = -0.4, b1 =
    // 1, b2 = 0.
    cascade.makeAllPass();
    EXPECT_DOUBLE_EQ(c.b0[0], -0.4);
    EXPECT_DOUBLE_EQ(c.b1[0], 1.0);
    EXPECT_EQ(c.b2[0], 0.0);
}

TEST(IIRCascade, DirectFormOneRecursion)
{
    CIIRCascade cascade(2);
    const auto c = cascade.coefficients();
    c.b0[0] = 0.5, c.b1[0] = 0.25, c.b2[0] = 0.125, c.a1[0] = -0.5, c.a2[0] = 0.25;
    c.b0[1] = 2.0, c.b1[1] = 0.0, c.b2[1] = 0.0, c.a1[1] = 0.0, c.a2[1] = 0.0;
    // y0 = 0.5; y1 = 0.25 + 0.5*0.5 = 0.5; y2 = 0.125 + 0.5*0.5 - 0.25*0.5 = 0.25; then x2.
    EXPECT_DOUBLE_EQ(cascade.processSample(1.0), 1.0);
    EXPECT_DOUBLE_EQ(cascade.processSample(0.0), 1.0);
    EXPECT_DOUBLE_EQ(cascade.processSample(0.0), 0.5);
    cascade.setOrder(0);
    // Order 0 leaves no active sections, so the sample passes unchanged.
    EXPECT_EQ(cascade.processSample(0.75), 0.75);
}

TEST(IIRCascade, ResetClearsStatesButKeepsDesign)
{
    CIIRCascade used, fresh;
    used.setOrder(4);
    fresh.setOrder(4);
    for (CIIRCascade* cascade : {&used, &fresh})
    {
        setLowPassSection(*cascade, 0, 500.0, 44100.0);
        setLowPassSection(*cascade, 1, 900.0, 44100.0);
    }
    for (int i = 0; i < 50; ++i)
        used.processSample(std::sin(i * 0.3));
    // Clearing the flag first shows that reset sets snapPending again.
    used.setSnapPending(false);
    used.reset();
    EXPECT_TRUE(used.snapPending());
    for (int i = 0; i < 20; ++i)
    {
        const double x = std::cos(i * 0.7);
        // Matching a never-used cascade sample for sample shows that reset clears all history and
        // keeps the coefficients.
        EXPECT_EQ(used.processSample(x), fresh.processSample(x));
    }
}

TEST(IIRCascade, ProcessBlockInPlaceAndEmpty)
{
    CIIRCascade separate, inPlace;
    for (CIIRCascade* cascade : {&separate, &inPlace})
    {
        cascade->setOrder(2);
        setLowPassSection(*cascade, 0, 2000.0, 48000.0);
    }
    std::vector<float> buffer(64), out(64);
    for (int i = 0; i < 64; ++i)
        buffer[i] = static_cast<float>(std::sin(i * 0.9));
    separate.processBlock(buffer.data(), out.data(), 64);
    inPlace.processBlock(buffer.data(), buffer.data(), 64);
    EXPECT_EQ(buffer, out);
    const std::vector<float> before = buffer;
    inPlace.processBlock(buffer.data(), buffer.data(), 0);
    EXPECT_EQ(buffer, before);
}

TEST(IIRCascade, PassThroughRestoresIdentityKeepingStates)
{
    CIIRCascade cascade;
    cascade.setOrder(2);
    setLowPassSection(cascade, 0, 1000.0, 48000.0);
    cascade.processSample(1.0);
    cascade.setPassThrough();
    EXPECT_EQ(cascade.activeCount(), 1);
    EXPECT_EQ(cascade.coefficients().a1[0], 0.0);
    EXPECT_EQ(cascade.floatCoefficients().b0[0], 1.0f);
    // setPassThrough leaves one identity section but keeps the history, here the 1.0 fed in
    // before.
    EXPECT_EQ(cascade.states().x1[0], 1.0);
    EXPECT_EQ(cascade.processSample(0.25), 0.25);
}

TEST(IIRStereoCascade, ResetClearsSecondChannel)
{
    CIIRStereoCascade cascade(2);
    cascade.secondStates().y1[1] = 3.0;
    cascade.secondFloatStates().x2[0] = 2.0f;
    cascade.states().x1[0] = 1.0;
    CIIRCascade& asBase = cascade;
    // Resetting through a base reference must still clear the second channel's double and float
    // states, so reset reaches the stereo version.
    asBase.reset();
    EXPECT_EQ(cascade.secondStates().y1[1], 0.0);
    EXPECT_EQ(cascade.secondFloatStates().x2[0], 0.0f);
    EXPECT_EQ(cascade.states().x1[0], 0.0);
}

TEST(IIRCascade, ButterworthDesignHelperFillsOneSection)
{
    CIIRCascade cascade;
    designButterworthLowPass(cascade, 48000.0, 1000.0, 2);
    EXPECT_EQ(cascade.activeCount(), 1);
    const double dc = 0.0;
    double m = 0.0;
    cascade.getMagnitudeResponse(&dc, 48000.0, &m, 1, false, false);
    EXPECT_NEAR(m, 1.0, 1e-12);
    EXPECT_EQ(cascade.floatCoefficients().a1[0], static_cast<float>(cascade.coefficients().a1[0]));
    // An order whose sections do not fit leaves the cascade alone.
    CIIRCascade small(2);
    // Order 8 needs 4 sections, more than the capacity of 2, so the active count and the default
    // b0 of 1 stay as they were.
    designButterworthLowPass(small, 48000.0, 1000.0, 8);
    EXPECT_EQ(small.activeCount(), 2);
    EXPECT_EQ(small.coefficients().b0[0], 1.0);
}

} // namespace
