/*
 * Tests the free functions behind the EQ display: the mapping between frequency and the log
 * frequency axis, for a given width in pixels, and the dB response of a peaking band evaluated at
 * a list of frequencies. The axis tests check its ends, its clamp above 22050 Hz, its even spacing
 * per 2 % step and the round trip through the inverse mapping. The response tests check the gain
 * at the centre, the fall-off, the exact zero at 0 dB and the 10 Hz floor on the centre frequency.
 */
#include "editor/EQResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace EQDISPLAY;

TEST(EQResponseTest, TheAxisRunsFrom22HzAtTheLeftTo22050HzAtTheRight)
{
    EXPECT_NEAR(frequencyToAxis(22.0f, 570.0f), 0.0f, 1e-3f);
    EXPECT_NEAR(frequencyToAxis(22050.0f, 570.0f), 570.0f, 1e-2f);
    // Frequencies above the right end are clamped to it, not placed past the width.
    EXPECT_EQ(frequencyToAxis(40000.0f, 570.0f), frequencyToAxis(22050.0f, 570.0f));
    // One 2 % step of the axis is a fixed share of the width.
    const float step = frequencyToAxis(1020.0f, 570.0f) - frequencyToAxis(1000.0f, 570.0f);
    // The axis is linear in 2 % steps from kAxisStart to kAxisEnd, so each step is the width
    // divided by the step count.
    EXPECT_NEAR(step, 570.0f / (kAxisEnd - kAxisStart), 1e-3f);
    for (float f : {22.0f, 100.0f, 1000.0f, 12345.0f, 22050.0f})
        EXPECT_NEAR(axisToFrequency(frequencyToAxis(f, 285.0f), 285.0f) / f, 1.0f, 1e-4f);
}

TEST(EQResponseTest, APeakingBandHasItsGainAtItsCentreFrequency)
{
    struct Case
    {
        float frequency;
        float gain;
        float width;
    };
    const Case cases[] = {
        {1000.0f, 6.0f, 0.5f}, {40.0f, -10.0f, 1.8f}, {18000.0f, 10.0f, 0.1f}, {440.0f, -3.5f, 1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.frequency);
        float at = 0.0f;
        // The centre frequency itself is passed as a single-element frequency list.
        peakingResponse(c.frequency, c.gain, c.width, &c.frequency, &at, 1);
        EXPECT_NEAR(at, c.gain, 1e-3f);
        // Two octaves away from a narrow band the response has fallen back towards 0 dB.
        const float far[] = {c.frequency / 4.0f, c.frequency * 4.0f};
        float away[2];
        peakingResponse(c.frequency, c.gain, c.width, far, away, 2);
        for (float v : away)
            EXPECT_LT(std::fabs(v), std::fabs(c.gain));
    }
}

TEST(EQResponseTest, ABandAtZeroGainIsExactlyZeroEverywhere)
{
    std::vector<float> frequencies;
    for (float f = 22.0f; f < 22050.0f; f *= 1.3f)
        frequencies.push_back(f);
    // Filled with 1 so that the exact zeros can only come from the writes that `peakingResponse`
    // makes.
    std::vector<float> response(frequencies.size(), 1.0f);
    peakingResponse(1000.0f, 0.0f, 1.0f, frequencies.data(), response.data(), int32_t(frequencies.size()));
    for (float v : response)
        EXPECT_EQ(v, 0.0f);
}

TEST(EQResponseTest, FrequenciesBelowTenHertzAreDesignedAtTenHertz)
{
    const float at[] = {10.0f, 30.0f};
    float low[2];
    float ten[2];
    // A centre of 2 Hz must give exactly the same response as a centre of 10 Hz at every
    // frequency.
    peakingResponse(2.0f, 6.0f, 1.0f, at, low, 2);
    peakingResponse(10.0f, 6.0f, 1.0f, at, ten, 2);
    EXPECT_EQ(low[0], ten[0]);
    EXPECT_EQ(low[1], ten[1]);
}
