/*
 * Maps frequencies to and from positions on the display's base-1.02 logarithmic axis, and computes
 * a peaking band's dB curve. It does so by designing the effect's biquad at a fixed rate and
 * evaluating its magnitude at each frequency given.
 */
#include "editor/EQResponse.h"

#include "dsp/BiquadFilter.h"
#include "dsp/CascadeResponse.h"

#include <algorithm>
#include <cmath>

namespace EQDISPLAY
{

float frequencyToAxis(float frequency, float width)
{
    const float f = std::min(frequency, kHighestFrequency);
    // Gives the number of 2 % steps above 22 Hz, scaled to the width. 22 Hz gives 0 and 22,050 Hz
    // gives width. Frequencies below 22 Hz are not clamped and come out negative.
    return width / (kAxisEnd - kAxisStart) * (std::log(0.1f * f) / kLogStep - kAxisStart);
}

float axisToFrequency(float position, float width)
{
    // The inverse: 22 Hz times 1.02 raised to the step count, so position 0 gives 22 Hz.
    return kLowestFrequency * std::pow(1.02f, position * (kAxisEnd - kAxisStart) / width);
}

void peakingResponse(float frequency, float gainDb, float bandwidth, const float* frequencies, float* out,
                     int32_t count)
{
    // The effect's own filter design, so the curve shows what the EQ does.
    CBiquadFilter filter;
    filter.setSampleRate(kResponseSampleRate);
    filter.design(BiquadType::Peaking, frequency, bandwidth, gainDb, true);
    const CBiquadFilter::Coefficients c = filter.coefficients();
    for (int32_t j = 0; j < count; ++j)
    {
        const double w = hzToAngular(double(frequencies[j]), double(kResponseSampleRate));
        const double magnitude = sectionMagnitudeAt(c.b0, c.b1, c.b2, c.a1, c.a2, w);
        const float db = float(magnitudeToDb(magnitude));
        // Values within the snap of 0 dB are set to exactly 0, so a flat band adds nothing to the
        // summed curve.
        out[j] = std::fabs(db) < kResponseZeroSnap ? 0.0f : db;
    }
}

} // namespace EQDISPLAY
