#include "dsp/VectorOps.h"

#include <cstring>

void vectorMax(const float* src, int count, float* maxOut)
{
    if (count < 1)
        return;
    float m = src[0];
    for (int i = 1; i < count; ++i)
        m = src[i] > m ? src[i] : m;
    *maxOut = m;
}

void vectorMin(const float* src, int count, float* minOut)
{
    if (count < 1)
        return;
    float m = src[0];
    for (int i = 1; i < count; ++i)
        m = src[i] < m ? src[i] : m;
    *minOut = m;
}

void vectorCopy(const float* src, float* dst, int count)
{
    if (count < 1)
        return;
    std::memmove(dst, src, static_cast<size_t>(count) * sizeof(float));
}
