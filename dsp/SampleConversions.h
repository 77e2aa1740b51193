#pragma once

#include <cstdint>

// Sample utilities of the signal layer: 16-bit conversions, a scaled add, two resamplers, ramps
// and an array reversal. A count of 0 does nothing everywhere.

// src x 32768, truncated toward zero and clamped to -32767 .. 32767.
void floatToInt16(const float* src, std::int16_t* dst, std::uint32_t count);
// src x 3.0518509e-05 (the float nearest 1/32767): -32768 gives -1.0000305.
void int16ToFloat(const std::int16_t* src, float* dst, int count);
// dst[i] += src[i] x gain; a gain of exactly 0 leaves dst untouched (even where src is NaN).
void addScaled(const float* src, float gain, float* dst, int count);

// Linear interpolation from srcCount to dstCount samples; equal counts copy.
void resampleLinear(const float* src, int srcCount, float* dst, int dstCount);
// Hann-windowed sinc with halfWidth taps each side (at least 1); equal counts copy.
void resampleSinc(const float* src, int srcCount, float* dst, int dstCount, int halfWidth);

// start, start + d, ..., start + (count - 1) d with d = (end - start) / count.
void fillRamp(float* dst, float start, float end, int count);
// dst[i] x= the values of fillRamp.
void applyGainRamp(float* dst, float start, float end, int count);

// dst[count - 1 - i] = src[i]; src and dst may be the same array.
void reverseInt32(const std::int32_t* src, std::int32_t* dst, int count);
