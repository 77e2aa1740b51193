/*
 * Max and min seed both bounds with the first element and let widenRange pass over the rest. The
 * copy uses memmove, so the source and destination may overlap.
 */
#include "dsp/VectorOps.h"

#include "platform/ipp/VectorKernels.h"

#include <cstring>

void vectorMax(const float* src, int count, float* maxOut)
{
    if (count < 1)
        return;
    float low = src[0];
    float high = src[0];
    widenRange(src + 1, count - 1, &low, &high);
    *maxOut = high;
}

void vectorMin(const float* src, int count, float* minOut)
{
    if (count < 1)
        return;
    float low = src[0];
    float high = src[0];
    widenRange(src + 1, count - 1, &low, &high);
    *minOut = low;
}

void vectorCopy(const float* src, float* dst, int count)
{
    if (count < 1)
        return;
    std::memmove(dst, src, static_cast<size_t>(count) * sizeof(float));
}
