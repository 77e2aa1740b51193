#include "dsp/Splitter.h"

#include "framework/StereoBuffer.h"

#include <cmath>

namespace
{
constexpr double kDenormalGuard = 1e-19;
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
    m_currentCutoff = targetCutoff();
    redesign();
}

void CSplitter::redesign()
{
    // The negated test also sends a NaN cutoff to the floor.
    if (!(m_currentCutoff >= kMinimumCutoff))
        m_currentCutoff = kMinimumCutoff;
    const double limit = static_cast<double>(sampleRate_ * 0.5f) * 0.99;
    if (static_cast<double>(m_currentCutoff) > limit)
        m_currentCutoff = static_cast<float>(limit);

    designButterworthLowPass(m_leftLowPass2, sampleRate_, m_currentCutoff, kCrossoverOrder);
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
    if (count <= 0)
        return;
    // The glide decision is taken once per block.
    const bool gliding = std::fabs(m_currentCutoff - targetCutoff()) > 1.0f;
    for (int i = 0; i < count; ++i)
    {
        if (gliding)
        {
            if (m_glideCounter + 1 > m_glidePeriod)
            {
                m_glideCounter = 0;
                const float distance = targetCutoff() - m_currentCutoff;
                m_currentCutoff = static_cast<float>(static_cast<double>(m_currentCutoff) + 1e-24 +
                                                     static_cast<double>(distance) * 0.5);
                redesign();
            }
            else
            {
                ++m_glideCounter;
            }
        }
        const double left = static_cast<double>(inL[i]) + kDenormalGuard;
        const double right = static_cast<double>(inR[i]) + kDenormalGuard;

        const double lowLeft =
            m_leftLowPass2.processSample(m_leftLowPass1.processSample(left) + kDenormalGuard);
        const double allPassLeft = m_leftAllPass.processSample(left);
        highL[i] = static_cast<float>(allPassLeft - lowLeft);
        lowL[i] = static_cast<float>(lowLeft);

        const double lowRight =
            m_rightLowPass2.processSample(m_rightLowPass1.processSample(right) + kDenormalGuard);
        const double allPassRight = m_rightAllPass.processSample(right);
        highR[i] = static_cast<float>(allPassRight - lowRight);
        lowR[i] = static_cast<float>(lowRight);
    }
}

void CSplitter::process(const Tarsel::StereoBuffer& in, Tarsel::StereoBuffer& low, Tarsel::StereoBuffer& high,
                        int count)
{
    process(in.getLeft(), in.getRight(), low.getLeft(), low.getRight(), high.getLeft(), high.getRight(),
            count);
}
