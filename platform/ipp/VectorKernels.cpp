#include "platform/ipp/VectorKernels.h"

#include "platform/ipp/IppPrimitives.h"

#include <cmath>

void resampleTable(FloatTable* dst, const FloatTable* src, int check) noexcept
{
    if (src == nullptr || dst == nullptr || check < 0 || dst->length <= 0 || src->length <= 0)
        return;
    const float step = static_cast<float>(src->length) / static_cast<float>(dst->length);
    float position = 0.0f;
    for (int i = 0; i < dst->length; ++i)
    {
        if (position < static_cast<float>(src->length))
            dst->values[i] = src->values[static_cast<int>(position)];
        position += step;
    }
}

float peakOfHalf(const float* x, int n) noexcept
{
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
