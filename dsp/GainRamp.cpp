/*
 * Applies smoothed gains to audio blocks. Every GainRamp process method goes through the same
 * choice: while isMoving reports a glide, run advances m_current one glideStep per sample and
 * passes each sample's gain to a small lambda; once settled, one constant gain covers the whole
 * block. processStereo also keeps the running minimum and maximum of its output in members, which
 * getPeaks reads and resetPeaks or jumpToTarget clear. CrossfadeRamp glides its mix position the
 * same way, and the StereoBuffer overloads only pass on the channel pointers.
 */
#include "dsp/GainRamp.h"

#include "framework/StereoBuffer.h"
#include "platform/ipp/VectorKernels.h"

#include <cmath>

namespace
{
// Moves current by 0.005 of the remaining distance, worked in double and rounded back to float;
// from 0 towards 1 the first steps give 0.005, then 0.009975, so the gap shrinks by the same
// factor each sample and is never closed exactly.
float glideStep(float current, float target)
{
    return static_cast<float>(static_cast<double>(current) +
                              static_cast<double>(target - current) * GainRamp::kGlideRate);
}

// Lowers min or raises max to the sample; returns the sample.
float widen(float sample, float& min, float& max)
{
    if (sample < min)
        min = sample;
    if (sample > max)
        max = sample;
    return sample;
}

// One channel by a constant gain, on its own so that the vectoriser takes it.
void scale(float* samples, int count, float gain)
{
    for (int i = 0; i < count; ++i)
        samples[i] *= gain;
}

void scale(const float* from, float* to, int count, float gain)
{
    for (int i = 0; i < count; ++i)
        to[i] = from[i] * gain;
}

// Limits a gain to the range 0 to 1; zero and negative values give 0.
float clampUnit(float gain)
{
    return gain <= 0.0f ? 0.0f : (gain > 1.0f ? 1.0f : gain);
}
} // namespace

bool GainRamp::isMoving() const
{
    // The glide counts as finished once current is within 1e-4 of target; for example, target 1
    // with current 0.99995 is already settled and takes the constant-gain path.
    return std::fabs(static_cast<double>(m_target) - 1e-19 - static_cast<double>(m_current)) >= 1e-4;
}

float GainRamp::shapeTerm(float gain) const
{
    // An extra term added to the glided gain: a positive curve scales the distance below m_ceiling
    // and a negative one the distance above m_floor. With curve 0.5, ceiling 1 and gain 0.6 the
    // term is 0.2, so 0.8 is applied; with curve 0 and finite values the term is 0.
    return m_curve > 0.0f ? (m_ceiling - gain) * m_curve : (gain - m_floor) * m_curve;
}

// Calls apply(i, gain) for each sample with the gain of that sample.
template <typename Apply> void GainRamp::run(int count, Apply apply)
{
    if (isMoving())
    {
        float current = m_current;
        for (int i = 0; i < count; ++i)
        {
            current = glideStep(current, m_target);
            apply(i, shapeTerm(current) + current);
        }
        // Stored back so that the next block continues the glide from the value this block
        // reached.
        m_current = current;
    }
    else
    {
        // Settled: one gain for the whole block, built from the stored current value and the
        // target.
        const float gain = shapeTerm(m_current) + m_target;
        for (int i = 0; i < count; ++i)
            apply(i, gain);
    }
}

void GainRamp::processStereo(float* left, float* right, int count)
{
    // The extremes in locals: the samples may not alias them, so they stay in registers.
    float minLeft = m_minLeft;
    float maxLeft = m_maxLeft;
    float minRight = m_minRight;
    float maxRight = m_maxRight;
    if (!isMoving())
    {
        // Settled: a constant gain, and extremes taken lane by lane in the vector unit (the
        // maximum's sign of zero aside, which getPeaks clears, the same values).
        const float gain = shapeTerm(m_current) + m_target;
        scale(left, count, gain);
        scale(right, count, gain);
        widenRange(left, count, &minLeft, &maxLeft);
        widenRange(right, count, &minRight, &maxRight);
    }
    else
    {
        run(count,
            [&](int i, float gain)
            {
                left[i] = widen(left[i] * gain, minLeft, maxLeft);
                right[i] = widen(right[i] * gain, minRight, maxRight);
            });
    }
    m_minLeft = minLeft;
    m_maxLeft = maxLeft;
    m_minRight = minRight;
    m_maxRight = maxRight;
}

void GainRamp::processStereoNoPeaks(float* left, float* right, int count)
{
    processStereoNoPeaks(left, right, left, right, count);
}

void GainRamp::processStereoNoPeaks(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                    int count)
{
    if (!isMoving())
    {
        // Settled: the constant gain run() would apply.
        const float gain = shapeTerm(m_current) + m_target;
        // When input and output are the same channel the in-place loop is used; otherwise the
        // copying loop reads from the input channel and writes the output channel.
        if (inLeft == outLeft)
            scale(outLeft, count, gain);
        else
            scale(inLeft, outLeft, count, gain);
        if (inRight == outRight)
            scale(outRight, count, gain);
        else
            scale(inRight, outRight, count, gain);
        return;
    }
    run(count,
        [&](int i, float gain)
        {
            outLeft[i] = inLeft[i] * gain;
            outRight[i] = inRight[i] * gain;
        });
}

void GainRamp::processMono(float* samples, int count)
{
    run(count, [&](int i, float gain) { samples[i] *= gain; });
}

void GainRamp::processStereoAndPower(float* left, float* right, float* power, int count)
{
    // Settled exactly at unity leaves all three buffers untouched and skips the per-sample work.
    if (m_target == 1.0f && !isMoving())
        return;
    run(count,
        [&](int i, float gain)
        {
            left[i] *= gain;
            right[i] *= gain;
            // Power goes as amplitude squared, so a sample scaled by gain has its power scaled by
            // gain times gain.
            power[i] *= gain * gain;
        });
}

// Only the maxima are reported. m_maxLeft and m_maxRight start at 0 and only rise, and fabs clears
// the sign of a negative zero.
void GainRamp::getPeaks(float* left, float* right) const
{
    *left = std::fabs(m_maxLeft);
    *right = std::fabs(m_maxRight);
}

void GainRamp::resetPeaks()
{
    m_minLeft = m_maxLeft = m_minRight = m_maxRight = 0.0f;
}

void GainRamp::jumpToTarget()
{
    m_current = m_target;
    resetPeaks();
}

// Calls mix(i, g) for each sample with the crossfade position of that sample.
template <typename Mix> void CrossfadeRamp::run(unsigned count, Mix mix)
{
    // Has a finer settle threshold than GainRamp (1e-6) and no shape term, so the position passed
    // to mix is the glided value itself.
    if (static_cast<double>(std::fabs(m_target - m_current)) >= 1e-6)
    {
        float current = m_current;
        for (unsigned i = 0; i < count; ++i)
        {
            current = glideStep(current, m_target);
            mix(i, current);
        }
        m_current = current;
    }
    else
    {
        for (unsigned i = 0; i < count; ++i)
            mix(i, m_target);
    }
}

void CrossfadeRamp::mixLinear(float* aL, float* aR, const float* bL, const float* bR, unsigned count)
{
    run(count,
        [&](unsigned i, float g)
        {
            aL[i] = aL[i] * g + bL[i] * (1.0f - g);
            aR[i] = aR[i] * g + bR[i] * (1.0f - g);
        });
}

void CrossfadeRamp::mixDualLinear(float* aL, float* aR, const float* bL, const float* bR, unsigned count)
{
    run(count,
        [&](unsigned i, float g)
        {
            // At g = 0.5 both gains are 1; at g = 0.25, ga = 0.5 and gb = 1, since 1.5 is clamped,
            // so each side stays at full level over its own half of the range.
            const float ga = clampUnit(2.0f * g);
            const float gb = clampUnit(2.0f * (1.0f - g));
            aL[i] = aL[i] * ga + bL[i] * gb;
            aR[i] = aR[i] * ga + bR[i] * gb;
        });
}

void CrossfadeRamp::mixLinearLeftInverted(float* aL, float* aR, const float* bL, const float* bR,
                                          unsigned count)
{
    run(count,
        [&](unsigned i, float g)
        {
            // The left channel subtracts b and the right channel adds it, so b arrives with
            // opposite polarity in the two channels.
            aL[i] = aL[i] * g - bL[i] * (1.0f - g);
            aR[i] = aR[i] * g + bR[i] * (1.0f - g);
        });
}

void GainRamp::processStereo(Tarsel::StereoBuffer& buffer, int count)
{
    processStereo(buffer.getLeft(), buffer.getRight(), count);
}

void GainRamp::processStereoNoPeaks(Tarsel::StereoBuffer& buffer, int count)
{
    processStereoNoPeaks(buffer.getLeft(), buffer.getRight(), count);
}

void GainRamp::processStereoAndPower(Tarsel::StereoBuffer& buffer, Tarsel::StereoBuffer& power, int count)
{
    // Only power's left channel is scaled; its right channel is not passed on.
    processStereoAndPower(buffer.getLeft(), buffer.getRight(), power.getLeft(), count);
}

void CrossfadeRamp::mixLinear(Tarsel::StereoBuffer& a, const Tarsel::StereoBuffer& b, unsigned count)
{
    mixLinear(a.getLeft(), a.getRight(), b.getLeft(), b.getRight(), count);
}

void CrossfadeRamp::mixDualLinear(Tarsel::StereoBuffer& a, const Tarsel::StereoBuffer& b, unsigned count)
{
    mixDualLinear(a.getLeft(), a.getRight(), b.getLeft(), b.getRight(), count);
}

void CrossfadeRamp::mixLinearLeftInverted(Tarsel::StereoBuffer& a, const Tarsel::StereoBuffer& b,
                                          unsigned count)
{
    mixLinearLeftInverted(a.getLeft(), a.getRight(), b.getLeft(), b.getRight(), count);
}
