#pragma once
// The frequency axis of the EQ display and the magnitude response of its peaking bands. The axis
// is logarithmic in steps of 2 % from 22 Hz to 22,050 Hz; all axis arithmetic is in single
// precision so that handles, curve points and grid lines fall on the same pixels.

#include <cstdint>

namespace EQDISPLAY
{

// The axis end: the base-1.02 logarithm of 2205 (22,050 Hz / 10).
constexpr float kAxisEnd = 388.76104736328125f;
// The base-1.02 logarithm of 2.2 (22 Hz / 10): the axis start.
constexpr float kAxisStart = 39.815834f;
// ln 1.02
constexpr float kLogStep = 0.0198026095f;
constexpr float kLowestFrequency = 22.0f;
constexpr float kHighestFrequency = 22050.0f;
// The bands' responses are those of filters at this rate, whatever the host's rate.
constexpr float kResponseSampleRate = 96000.0f;
// Band responses within this many dB of 0 count as exactly 0.
constexpr float kResponseZeroSnap = 0.01f;

// The position of f on an axis of the given width, from its left end (frequencies above
// 22,050 Hz sit at the right end).
float frequencyToAxis(float frequency, float width);
// The frequency at a position from the axis's left end.
float axisToFrequency(float position, float width);

// The response in dB of a peaking band (bandwidth in octaves) at each frequency, at
// kResponseSampleRate; frequencies below 10 Hz are designed as 10 Hz.
void peakingResponse(float frequency, float gainDb, float bandwidth, const float* frequencies, float* out,
                     int32_t count);

} // namespace EQDISPLAY
