#pragma once

// Small float array kernels, written as plain loops for the compiler to vectorise.

// A float array and its length, as the table resampler reads and writes it.
struct FloatTable
{
    float* values = nullptr;
    int length = 0;
};

// Stretches or squeezes src into dst by nearest-lower lookup: dst[i] = src[trunc(i * step)]
// with step = src.length / dst.length; entries whose position falls past src stay unchanged.
// Nothing happens when src or dst is null or `check` is negative.
void resampleTable(FloatTable* dst, const FloatTable* src, int check) noexcept;

// The largest magnitude among the first (n + 1) / 2 values; 0 for n < 1.
// Called on the audio thread; no allocation.
float peakOfHalf(const float* x, int n) noexcept;

// a[i] = (a[i] + b[i]) * 0.5. Called on the audio thread; no allocation.
void averageInto(float* a, const float* b, int n) noexcept;

// dst[i] += src[i] * gain; returns dst. Called on the audio thread; no allocation.
float* addScaled(float* dst, const float* src, int n, float gain) noexcept;

// dst[i] = a[i] + b[i]; nothing for n < 1. Called on the audio thread; no allocation.
void addBuffers(float* dst, const float* a, const float* b, int n) noexcept;

// Lowers *low to the smallest and raises *high to the largest of the n values, in the vector
// unit. Only a strictly smaller (larger) value moves a bound, so a non-number never becomes one
// and never displaces one; among equal values (+0 and -0) either may be kept. Nothing for n < 1.
// Called on the audio thread; no allocation.
void widenRange(const float* x, int n, float* low, float* high) noexcept;
