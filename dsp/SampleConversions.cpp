/*
 * Sample-level helpers for 16-bit conversion, scaled add, linear and windowed-sinc resampling,
 * ramps and reversal. Each function stands alone and keeps no state between calls.
 */
#include "dsp/SampleConversions.h"

#include "dsp/VectorOps.h"
#include "platform/ipp/VectorKernels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void floatToInt16(const float* src, std::int16_t* dst, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // The product is formed in float and then widened. For example, 0.5 gives 16384, and -1.0
        // gives -32768, which is clamped to -32767, so -32768 is never written.
        const double v = src[i] * 32768.0f;
        if (v < -32767.0)
            dst[i] = -32767;
        else if (v > 32767.0)
            dst[i] = 32767;
        else
            dst[i] = static_cast<std::int16_t>(v);
    }
}

void int16ToFloat(const std::int16_t* src, float* dst, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = src[i] * 3.0518509e-05f;
}

void addScaled(const float* src, float gain, float* dst, int count)
{
    if (gain == 0.0f)
        return;
    // Delegates to the overload that takes dst first and gain last.
    addScaled(dst, src, count, gain);
}

void resampleLinear(const float* src, int srcCount, float* dst, int dstCount)
{
    if (srcCount < 1 || dstCount < 1)
        return;
    if (srcCount == dstCount)
    {
        vectorCopy(src, dst, dstCount);
        return;
    }
    // The read position moves by srcCount / dstCount per output. Going from 4 to 8 samples gives a
    // step of 0.5, so dst[1] lies halfway between src[0] and src[1]. At the last output, k = 3 has
    // no right neighbour, so src[3] is held.
    const float step = static_cast<float>(srcCount) / static_cast<float>(dstCount);
    double p = 0.0;
    for (int i = 0; i < dstCount; ++i, p += step)
    {
        const int k = static_cast<int>(p);
        const float f = static_cast<float>(p - k);
        const float a = src[k];
        const float b = k + 1 < srcCount ? src[k + 1] : a;
        dst[i] = a + f * (b - a);
    }
}

void resampleSinc(const float* src, int srcCount, float* dst, int dstCount, int halfWidth)
{
    if (srcCount < 1 || dstCount < 1)
        return;
    if (srcCount == dstCount)
    {
        vectorCopy(src, dst, dstCount);
        return;
    }
    // With no taps the window would divide by zero.
    halfWidth = std::max(halfWidth, 1);
    const float step = static_cast<float>(srcCount) / static_cast<float>(dstCount);
    float absStep = std::fabs(step);
    if (absStep == 0.0f)
        absStep = 1e-25f;
    const float pi = 3.1415927f;
    // Upsampling keeps the full band. Downsampling narrows it to pi / step, and the kernel sin(cut
    // x) / (pi x) then peaks at 1 / step, for example 0.5 when going from 8 to 4 samples.
    const float cut = std::min(1.0f, 1.0f / absStep) * pi;
    // The window 0.5 + 0.5 cos(pi x / halfWidth) falls to 0 at x = plus or minus halfWidth.
    const float window = static_cast<float>(std::numbers::pi / halfWidth);
    double p = 0.0;
    for (int i = 0; i < dstCount; ++i, p += step)
    {
        int k = static_cast<int>(p);
        float f = static_cast<float>(p - k);
        // p - k is below 1 in double but can round to 1.0f in float; when it does, the index moves
        // on to the next sample.
        if (f >= 1.0f)
        {
            k += 1;
            f -= 1.0f;
        }
        if (f == 0.0f)
            f = 1e-25f; // keeps the centre tap away from 0 / 0
        float sum = 0.0f;
        for (int n = -halfWidth; n <= halfWidth; ++n)
        {
            const int index = k + n;
            // Taps past either end are skipped, as if the source were zero there.
            if (index < 0 || index >= srcCount)
                continue;
            const float x = static_cast<float>(n) - f;
            const float w = 0.5f + 0.5f * std::cos(window * x);
            const float s = std::sin(cut * x) / (x * pi);
            sum += src[index] * w * s;
        }
        dst[i] = sum;
    }
}

namespace
{
// Calls apply(i, value) along the ramp start, start + d, ... with d = (end - start) / count.
template <typename Apply> void ramp(float start, float end, int count, Apply apply)
{
    if (count < 1)
        return;
    // The value is built by repeated adding, so float rounding can drift from the exact ramp. For
    // example, 0 to 1 over 4 samples gives 0, 0.25, 0.5, 0.75.
    const float increment = (end - start) / static_cast<float>(count);
    float value = start;
    for (int i = 0; i < count; ++i, value += increment)
        apply(i, value);
}
} // namespace

void fillRamp(float* dst, float start, float end, int count)
{
    ramp(start, end, count, [dst](int i, float value) { dst[i] = value; });
}

void applyGainRamp(float* dst, float start, float end, int count)
{
    ramp(start, end, count, [dst](int i, float value) { dst[i] *= value; });
}

void reverseInt32(const std::int32_t* src, std::int32_t* dst, int count)
{
    if (count < 1)
        return;
    // When the arrays are the same, the copy loop would overwrite values not yet read, so that
    // case reverses in place.
    if (src == dst)
    {
        std::reverse(dst, dst + count);
        return;
    }
    for (int i = 0; i < count; ++i)
        dst[count - 1 - i] = src[i];
}
