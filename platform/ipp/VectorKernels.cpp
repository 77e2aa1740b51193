/*
 * Plain-loop kernels for the signal layer, plus a range finder that uses four-float vector types.
 * The range finder loads values into 16-byte lanes with memcpy, compares them lane-wise in two
 * accumulator pairs and folds the four lanes into one at the end.
 */
#include "platform/ipp/VectorKernels.h"

#include "platform/ipp/IppPrimitives.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace
{

using FloatLanes = float __attribute__((vector_size(16)));

FloatLanes loadLanes(const float* x)
{
    FloatLanes lanes;
    // memcpy lets x sit on any float boundary; a direct load of the vector type would assume
    // 16-byte alignment.
    std::memcpy(&lanes, x, sizeof(lanes));
    return lanes;
}

} // namespace

void resampleTable(FloatTable* dst, const FloatTable* src, int check) noexcept
{
    if (src == nullptr || dst == nullptr || check < 0 || dst->length <= 0 || src->length <= 0)
        return;
    // Example: src 3 and dst 6 give step 0.5 and src indices 0, 0, 1, 1, 2, 2; src 6 and dst 3
    // give step 2 and indices 0, 2, 4.
    const float step = static_cast<float>(src->length) / static_cast<float>(dst->length);
    float position = 0.0f;
    for (int i = 0; i < dst->length; ++i)
    {
        // Float rounding can carry position up to src->length on the last entries; those are
        // skipped rather than read past src.
        if (position < static_cast<float>(src->length))
            dst->values[i] = src->values[static_cast<int>(position)];
        position += step;
    }
}

float peakOfHalf(const float* x, int n) noexcept
{
    // n = 5 takes 3 values and n = 4 takes 2.
    const int half = (n + 1) / 2;
    float largestSquare = 0.0f;
    for (int i = 0; i < half; ++i)
        largestSquare = std::fmax(largestSquare, x[i] * x[i]);
    return std::sqrt(largestSquare);
}

void averageInto(float* a, const float* b, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        a[i] = (a[i] + b[i]) * 0.5f;
}

float* addScaled(float* dst, const float* src, int n, float gain) noexcept
{
    // A gain of exactly 1 uses the plain add primitive; any other gain multiplies each element.
    if (gain == 1.0f)
    {
        ipp::addFloatsInPlace(src, dst, n);
        return dst;
    }
    for (int i = 0; i < n; ++i)
        dst[i] = src[i] * gain + dst[i];
    return dst;
}

void addBuffers(float* dst, const float* a, const float* b, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = a[i] + b[i];
}

void widenRange(const float* x, int n, float* low, float* high) noexcept
{
    float lo = *low;
    float hi = *high;
    // Fewer than four values cannot fill one lane load, so they go through the scalar loop.
    if (n < 4)
    {
        for (int i = 0; i < n; ++i)
        {
            lo = x[i] < lo ? x[i] : lo;
            hi = x[i] > hi ? x[i] : hi;
        }
        *low = lo;
        *high = hi;
        return;
    }
    // Two pairs of accumulators, so that consecutive comparisons do not wait for each other.
    FloatLanes low0 = {lo, lo, lo, lo};
    FloatLanes high0 = {hi, hi, hi, hi};
    FloatLanes low1 = low0;
    FloatLanes high1 = high0;
    int i = 0;
    // Each pass takes 8 values; for n = 11 one pass covers 0 .. 7 and leaves i = 8.
    for (; i + 8 <= n; i += 8)
    {
        const FloatLanes a = loadLanes(x + i);
        const FloatLanes b = loadLanes(x + i + 4);
        low0 = a < low0 ? a : low0;
        high0 = a > high0 ? a : high0;
        low1 = b < low1 ? b : low1;
        high1 = b > high1 ? b : high1;
    }
    // The last four values once more, whether or not some were taken already: a value seen twice
    // changes neither bound.
    for (const int at : {i < n - 4 ? i : n - 4, n - 4})
    {
        const FloatLanes a = loadLanes(x + at);
        low1 = a < low1 ? a : low1;
        high1 = a > high1 ? a : high1;
    }
    low0 = low1 < low0 ? low1 : low0;
    high0 = high1 > high0 ? high1 : high0;
    // Across the lanes: halves, then neighbours.
    FloatLanes swapped = __builtin_shufflevector(low0, low0, 2, 3, 0, 1);
    low0 = swapped < low0 ? swapped : low0;
    swapped = __builtin_shufflevector(low0, low0, 1, 0, 3, 2);
    low0 = swapped < low0 ? swapped : low0;
    swapped = __builtin_shufflevector(high0, high0, 2, 3, 0, 1);
    high0 = swapped > high0 ? swapped : high0;
    swapped = __builtin_shufflevector(high0, high0, 1, 0, 3, 2);
    high0 = swapped > high0 ? swapped : high0;
    *low = low0[0];
    *high = high0[0];
}
