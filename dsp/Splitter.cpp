#include "dsp/Splitter.h"

#include "framework/StereoBuffer.h"

#include <cmath>

namespace
{
constexpr double kDenormalGuard = 1e-19;
constexpr int kCrossoverOrder = 2;

// Two double lanes, left and right. Each lane does exactly the operations of the scalar code, in
// the same order, so the results agree with it to the bit.
using Double2 = double __attribute__((vector_size(16)));

// The left and right cascades of one filter (every design leaves one section in each), held as two lanes for a run of
// samples: the states stay in registers and both channels are computed by the same instructions.
// Same arithmetic, in the same order, as CIIRCascade::processSample.
struct HeldSectionPair
{
    Double2 b0, b1, b2, a1, a2;
    Double2 x1, x2, y1, y2;

    HeldSectionPair(CIIRCascade& left, CIIRCascade& right)
    {
        const CIIRCascade::Coefficients<double> l = left.coefficients();
        const CIIRCascade::Coefficients<double> r = right.coefficients();
        const CIIRCascade::States<double> ls = left.states();
        const CIIRCascade::States<double> rs = right.states();
        b0 = Double2{l.b0[0], r.b0[0]};
        b1 = Double2{l.b1[0], r.b1[0]};
        b2 = Double2{l.b2[0], r.b2[0]};
        a1 = Double2{l.a1[0], r.a1[0]};
        a2 = Double2{l.a2[0], r.a2[0]};
        x1 = Double2{ls.x1[0], rs.x1[0]};
        x2 = Double2{ls.x2[0], rs.x2[0]};
        y1 = Double2{ls.y1[0], rs.y1[0]};
        y2 = Double2{ls.y2[0], rs.y2[0]};
    }

    void storeStates(CIIRCascade& left, CIIRCascade& right) const
    {
        const CIIRCascade::States<double> ls = left.states();
        const CIIRCascade::States<double> rs = right.states();
        ls.x1[0] = x1[0];
        ls.x2[0] = x2[0];
        ls.y1[0] = y1[0];
        ls.y2[0] = y2[0];
        rs.x1[0] = x1[1];
        rs.x2[0] = x2[1];
        rs.y1[0] = y1[1];
        rs.y2[0] = y2[1];
    }

    Double2 processSample(Double2 v)
    {
        const Double2 y = b0 * v - a1 * y1 - a2 * y2 + b1 * x1 + b2 * x2;
        x2 = x1;
        x1 = v;
        y2 = y1;
        y1 = y;
        return y;
    }
};
} // namespace

// The crossover's six filters held for a run of samples.
struct CSplitter::HeldFilters
{
    HeldSectionPair lowPass1, lowPass2, allPass;
};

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
    HeldFilters f = holdFilters();
    const Double2 guard = {kDenormalGuard, kDenormalGuard};
    for (int i = 0; i < count; ++i)
    {
        if (gliding && glideStep())
        {
            releaseFilters(f);
            redesign();
            f = holdFilters();
        }
        const Double2 in = Double2{static_cast<double>(inL[i]), static_cast<double>(inR[i])} + guard;
        const Double2 low = f.lowPass2.processSample(f.lowPass1.processSample(in) + guard);
        const Double2 allPass = f.allPass.processSample(in);
        const Double2 high = allPass - low;
        highL[i] = static_cast<float>(high[0]);
        lowL[i] = static_cast<float>(low[0]);
        highR[i] = static_cast<float>(high[1]);
        lowR[i] = static_cast<float>(low[1]);
    }
    releaseFilters(f);
    restartIfNotFinite(m_leftLowPass1, m_leftLowPass2, m_leftAllPass);
    restartIfNotFinite(m_rightLowPass1, m_rightLowPass2, m_rightAllPass);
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

CSplitter::HeldFilters CSplitter::holdFilters()
{
    return HeldFilters{HeldSectionPair(m_leftLowPass1, m_rightLowPass1),
                       HeldSectionPair(m_leftLowPass2, m_rightLowPass2),
                       HeldSectionPair(m_leftAllPass, m_rightAllPass)};
}

void CSplitter::releaseFilters(const HeldFilters& f)
{
    f.lowPass1.storeStates(m_leftLowPass1, m_rightLowPass1);
    f.lowPass2.storeStates(m_leftLowPass2, m_rightLowPass2);
    f.allPass.storeStates(m_leftAllPass, m_rightAllPass);
}

void CSplitter::process(const Tarsel::StereoBuffer& in, Tarsel::StereoBuffer& low, Tarsel::StereoBuffer& high,
                        int count)
{
    process(in.getLeft(), in.getRight(), low.getLeft(), low.getRight(), high.getLeft(), high.getRight(),
            count);
}
