/*
 * A stereo two-band split whose cutoff glides toward a target. setCutoff stores the target
 * atomically, glideStep halves the remaining distance once per glide period, and redesign rebuilds
 * all six cascades from one Butterworth low-pass design. process passes the per-sample low and
 * high bands from processEach to the output arrays.
 */
#include "dsp/Splitter.h"

#include "framework/StereoBuffer.h"

#include <cmath>

namespace
{
constexpr int kCrossoverOrder = 2;
} // namespace

CSplitter::CSplitter()
{
    redesign();
}

void CSplitter::setCutoff(float hz)
{
    m_targetCutoff.store(hz, std::memory_order_relaxed);
}

void CSplitter::setSampleRate(float fs)
{
    if (!(fs > 0.0f) || !std::isfinite(fs))
        return;
    CFX_Module::setSampleRate(fs);
    // Scales the period with the rate, so at 88200 Hz it is twice the 44100 Hz value; the int cast
    // truncates.
    m_glidePeriod = static_cast<int>(static_cast<float>(kGlidePeriodAt44100) / (44100.0f / fs));
    redesign();
}

void CSplitter::reset()
{
    m_leftAllPass.reset();
    m_leftLowPass2.reset();
    m_leftLowPass1.reset();
    m_rightAllPass.reset();
    m_rightLowPass2.reset();
    m_rightLowPass1.reset();
    // Jumps straight to the target with no glide.
    m_currentCutoff = targetCutoff();
    redesign();
}

void CSplitter::redesign()
{
    // The negated test also sends a NaN cutoff to the floor.
    if (!(m_currentCutoff >= kMinimumCutoff))
        m_currentCutoff = kMinimumCutoff;
    // Clamped to 99% of half the sample rate, for example 23760 Hz at 48000 Hz.
    const double limit = static_cast<double>(sampleRate_ * 0.5f) * 0.99;
    if (static_cast<double>(m_currentCutoff) > limit)
        m_currentCutoff = static_cast<float>(limit);

    designButterworthLowPass(m_leftLowPass2, sampleRate_, m_currentCutoff, kCrossoverOrder);
    // All six cascades start from the left second low-pass design, so both channels and both
    // low-pass stages share coefficients; the all-passes come from the same design.
    m_leftLowPass1.copyCoefficients(m_leftLowPass2);
    m_rightLowPass2.copyCoefficients(m_leftLowPass2);
    m_rightLowPass1.copyCoefficients(m_leftLowPass2);
    m_leftAllPass.copyCoefficients(m_leftLowPass2);
    m_leftAllPass.makeAllPass();
    m_rightAllPass.copyCoefficients(m_leftLowPass2);
    m_rightAllPass.makeAllPass();
}

void CSplitter::process(const float* inL, const float* inR, float* lowL, float* lowR, float* highL,
                        float* highR, int count)
{
    processEach(inL, inR, count,
                [=](int i, Double2 low, Double2 high)
                {
                    highL[i] = static_cast<float>(high[0]);
                    lowL[i] = static_cast<float>(low[0]);
                    highR[i] = static_cast<float>(high[1]);
                    lowR[i] = static_cast<float>(low[1]);
                });
}

void CSplitter::restartIfNotFinite(CIIRCascade& lowPass1, CIIRCascade& lowPass2, CIIRCascade& allPass)
{
    // A non-finite state would keep the channel silent for good.
    if (lowPass1.hasFiniteStates() && lowPass2.hasFiniteStates() && allPass.hasFiniteStates())
        return;
    lowPass1.reset();
    lowPass2.reset();
    allPass.reset();
}

bool CSplitter::glideStep()
{
    // The cutoff moves once every m_glidePeriod + 1 calls. Going from 1000 Hz toward 2000 Hz gives
    // 1500, then 1750, then 1875; true reports that it moved.
    if (m_glideCounter + 1 > m_glidePeriod)
    {
        m_glideCounter = 0;
        const float distance = targetCutoff() - m_currentCutoff;
        m_currentCutoff =
            static_cast<float>(static_cast<double>(m_currentCutoff) + 1e-24 + static_cast<double>(distance) * 0.5);
        return true;
    }
    ++m_glideCounter;
    return false;
}

void CSplitter::process(const Tarsel::StereoBuffer& in, Tarsel::StereoBuffer& low, Tarsel::StereoBuffer& high,
                        int count)
{
    process(in.getLeft(), in.getRight(), low.getLeft(), low.getRight(), high.getLeft(), high.getRight(),
            count);
}
