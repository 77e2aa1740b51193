/*
 * Tests a crossover stage built from a cutoff and an order. Its low and high outputs, given either
 * as complex responses or as magnitudes, must sum to an all-pass and must each sit at -6.02 dB at
 * the cutoff. A sample-rate change redesigns the filters while keeping their states, and that
 * behaviour is checked through the coefficients and states of the stage's filters.
 */
#include "dsp/IIRSplitStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// Each step multiplies by 1.1, stopping before to. The argument from must be positive, or the loop
// never ends.
std::vector<double> logFrequencies(double from, double to)
{
    std::vector<double> hz;
    for (double f = from; f < to; f *= 1.1)
        hz.push_back(f);
    return hz;
}

TEST(IIRSplitStage, BandsSumToAllPass)
{
    for (int order : {1, 2, 3, 4})
    {
        CIIRSplitStage stage(1200.0, order);
        stage.setSampleRate(48000.0);
        const auto hz = logFrequencies(1.0, 24000.0);
        const int n = static_cast<int>(hz.size());
        std::vector<Complex> low(n), high(n);
        stage.lowResponse(hz.data(), low.data(), n, false);
        stage.highResponse(hz.data(), high.data(), n, false);
        // At every frequency the complex low and high responses add to magnitude 1.
        for (int k = 0; k < n; ++k)
            EXPECT_NEAR((low[k] + high[k]).abs(), 1.0, 1e-12) << order << " " << hz[k];
        const double dc = 0.0;
        double lowDc = 0.0, highDc = 0.0;
        // DC passes fully through the low band and not at all through the high band.
        stage.lowMagnitude(&dc, &lowDc, 1, false, false);
        stage.highMagnitude(&dc, &highDc, 1, false, false);
        EXPECT_NEAR(lowDc, 1.0, 1e-12);
        EXPECT_NEAR(highDc, 0.0, 1e-12);
    }
}

TEST(IIRSplitStage, MagnitudesMatchResponses)
{
    CIIRSplitStage stage(500.0, 2);
    const auto hz = logFrequencies(20.0, 20000.0);
    const int n = static_cast<int>(hz.size());
    std::vector<Complex> low(n), high(n);
    // highLinear starts at 2.0 because the last flag multiplies the magnitude into the existing
    // value, which is checked below as 2|H|.
    std::vector<double> lowDb(n), highDb(n), highLinear(n, 2.0);
    stage.lowResponse(hz.data(), low.data(), n, false);
    stage.highResponse(hz.data(), high.data(), n, false);
    // The fourth argument selects dB output. The low band's dB is floored at -200, and the
    // expected value mirrors that floor.
    stage.lowMagnitude(hz.data(), lowDb.data(), n, true, false);
    stage.highMagnitude(hz.data(), highDb.data(), n, true, false);
    stage.highMagnitude(hz.data(), highLinear.data(), n, false, true);
    for (int k = 0; k < n; ++k)
    {
        EXPECT_NEAR(lowDb[k], std::max(-200.0, 20.0 * std::log10(low[k].abs())), 1e-9);
        EXPECT_NEAR(highDb[k], 20.0 * std::log10(high[k].abs()), 1e-9);
        EXPECT_NEAR(highLinear[k], 2.0 * high[k].abs(), 1e-12);
    }
    // Linkwitz-Riley: both bands -6.02 dB at the cutoff.
    const double cutoff = 500.0;
    double atCutoff[2];
    stage.lowMagnitude(&cutoff, &atCutoff[0], 1, true, false);
    stage.highMagnitude(&cutoff, &atCutoff[1], 1, true, false);
    EXPECT_NEAR(atCutoff[0], -6.0206, 1e-4);
    EXPECT_NEAR(atCutoff[1], -6.0206, 1e-4);
}

TEST(IIRSplitStage, SampleRateChangeRules)
{
    CIIRSplitStage stage(1000.0, 2);
    const double a1 = stage.lowPass1().coefficients().a1[0];
    // None of these three rates changes the coefficients. Zero and negative rates are ignored.
    for (double fs : {44100.0, 0.0, -1.0})
    {
        stage.setSampleRate(fs);
        EXPECT_EQ(stage.lowPass1().coefficients().a1[0], a1);
    }
    // One sample leaves nonzero state in the second low-pass, so the test can show that the
    // redesign at 96 kHz keeps it.
    stage.lowPass2().processSample(1.0);
    stage.setSampleRate(96000.0);
    EXPECT_NE(stage.lowPass1().coefficients().a1[0], a1);
    // Both low-pass filters carry the same coefficients after the redesign.
    EXPECT_EQ(stage.lowPass2().coefficients().a1[0], stage.lowPass1().coefficients().a1[0]);
    EXPECT_NE(stage.lowPass2().states().x1[0], 0.0); // states carry over a redesign
    stage.reset();
    EXPECT_EQ(stage.lowPass2().states().x1[0], 0.0);
}

} // namespace
