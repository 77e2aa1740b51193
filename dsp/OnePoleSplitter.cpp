/*
 * A one-pole low-pass per channel, with the high band taken as the input minus the low band.
 * process runs the split on a Held copy of the states; lowPass runs on the members and adds a
 * denormal offset. Both clear a non-finite state at the end of the block.
 */
#include "dsp/OnePoleSplitter.h"

#include <cmath>

namespace
{
float guardedStep(float state, float input, float coefficient)
{
    const float moved = state + (input - state) * coefficient;
    // The offset is added in double and then rounded back. A state near zero becomes about 1e-19,
    // which is a normal float, while for ordinary values the offset rounds away.
    return static_cast<float>(static_cast<double>(moved) + 1e-19);
}
} // namespace

void COnePoleSplitter::setCutoff(float hz)
{
    // For example, 4410 Hz at 44100 Hz gives 0.2.
    const float coefficient =
        static_cast<float>(static_cast<double>(hz) / (static_cast<double>(m_sampleRate) * 0.5));
    m_coefficient = coefficient < 0.0f ? 0.0f : (coefficient > 1.0f ? 1.0f : coefficient);
}

void COnePoleSplitter::setSampleRate(float fs)
{
    if (!(fs > 0.0f) || !std::isfinite(fs))
        return;
    // Rescaling by the ratio of old to new rate keeps the cutoff in Hz: 0.2 at 44100 becomes 0.1
    // at 88200.
    m_coefficient = static_cast<float>(static_cast<double>(m_coefficient) * m_sampleRate / fs);
    m_sampleRate = fs;
    reset();
}

int COnePoleSplitter::process(const float* inL, const float* inR, float* lowL, float* lowR, float* highL,
                              float* highR, int count)
{
    // The states in registers: the outputs may not alias them.
    Held held = hold();
    for (int i = 0; i < count; ++i)
    {
        const float left = inL[i];
        const float right = inR[i];
        float lowLeft, lowRight;
        held.split(left, right, lowLeft, lowRight);
        lowL[i] = lowLeft;
        highL[i] = left - lowLeft;
        lowR[i] = lowRight;
        highR[i] = right - lowRight;
    }
    release(held);
    return 0;
}

void COnePoleSplitter::lowPass(const float* inL, const float* inR, float* outL, float* outR, int count)
{
    for (int i = 0; i < count; ++i)
    {
        m_stateLeft = guardedStep(m_stateLeft, inL[i], m_coefficient);
        outL[i] = m_stateLeft;
        m_stateRight = guardedStep(m_stateRight, inR[i], m_coefficient);
        outR[i] = m_stateRight;
    }
    m_stateLeft = finiteOrSilence(m_stateLeft);
    m_stateRight = finiteOrSilence(m_stateRight);
}

void COnePoleSplitter::lowPassInPlace(float* left, float* right, int count)
{
    lowPass(left, right, left, right, count);
}

void COnePoleSplitter::reset()
{
    m_stateLeft = 0.0f;
    m_stateRight = 0.0f;
}
