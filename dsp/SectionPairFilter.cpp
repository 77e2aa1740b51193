/*
 * Runs two second-order sections that share b0, b1 and a1 in series. It works either as two passes
 * over the block or as both sections per sample with the result added into dst. The arithmetic is
 * in double and the histories are stored in float.
 */
#include "dsp/SectionPairFilter.h"

namespace
{
// Keeps the states out of the denormal range.
constexpr double kInputOffset = 1e-19;
constexpr double kOutputOffset = 1e-23;
} // namespace

void SectionPairFilter::setCoefficients(float b0, float b1, float a1, float a2First, float a2Second,
                                        float gainFirst, float gainSecond)
{
    b0_ = b0;
    b1_ = b1;
    a1_ = a1;
    a2First_ = a2First;
    a2Second_ = a2Second;
    gainFirst_ = gainFirst;
    gainSecond_ = gainSecond;
}

void SectionPairFilter::reset()
{
    first_ = {};
    second_ = {};
}

double SectionPairFilter::section(State& s, double x, float a2, float gain) const
{
    // b0 multiplies both x and x2, taking the place of b2. The histories are read widened from
    // float, so the float-rounded x and y stored below are what later samples see.
    const double y = gain * (b0_ * (x + s.x2) + b1_ * static_cast<double>(s.x1) -
                             a1_ * static_cast<double>(s.y1) - a2 * static_cast<double>(s.y2));
    s.x2 = s.x1;
    s.x1 = static_cast<float>(x);
    s.y2 = s.y1;
    s.y1 = static_cast<float>(y);
    return y;
}

void SectionPairFilter::pass(const float* src, float* dst, int count, State& s, float a2, float gain)
{
    for (int i = 0; i < count; ++i)
        dst[i] = static_cast<float>(section(s, src[i] + kInputOffset, a2, gain));
}

void SectionPairFilter::processTo(const float* src, float* dst, int count)
{
    pass(src, dst, count, first_, a2First_, gainFirst_);
    // This pass runs in place over dst, where each sample is read before it is written.
    pass(dst, dst, count, second_, a2Second_, gainSecond_);
}

void SectionPairFilter::processInPlace(float* buffer, int count)
{
    processTo(buffer, buffer, count);
}

void SectionPairFilter::processAdd(const float* src, float* dst, int count)
{
    for (int i = 0; i < count; ++i)
    {
        // Here the offset is added after each section instead of to the input.
        const double y1 = section(first_, src[i], a2First_, gainFirst_) + kOutputOffset;
        const double y2 = section(second_, static_cast<float>(y1), a2Second_, gainSecond_) + kOutputOffset;
        dst[i] += static_cast<float>(y2);
    }
}
