/*
 * Keeps three cascades in step from one Butterworth low-pass design. redesign() designs the first
 * low-pass and copies it into the second and into the all-pass, which makeAllPass() then converts,
 * so every setting change goes through redesign(). The band responses are evaluated per frequency
 * from the cascades and combined as H1 H2 and Ha - H1 H2.
 */
#include "dsp/IIRSplitStage.h"

#include "dsp/CascadeResponse.h"

CIIRSplitStage::CIIRSplitStage(double cutoffHz, int order) : m_cutoff(cutoffHz), m_order(order)
{
    redesign();
}

void CIIRSplitStage::setSampleRate(double fs)
{
    if (!(fs > 0.0) || fs == m_sampleRate)
        return;
    m_sampleRate = fs;
    redesign();
}

void CIIRSplitStage::setCutoff(double hz)
{
    m_cutoff = hz;
    redesign();
}

void CIIRSplitStage::setOrder(int order)
{
    // Order 5 needs (5 + 1) / 2 = 3 sections, and these must fit the cascade's capacity.
    if (order < 1 || (order + 1) / 2 > m_lowPass1.capacity())
        return;
    m_order = order;
    redesign();
}

void CIIRSplitStage::redesign()
{
    designButterworthLowPass(m_lowPass1, m_sampleRate, m_cutoff, m_order);
    // The copies must follow the design so that all three cascades share its poles.
    m_lowPass2.copyCoefficients(m_lowPass1);
    m_allPass.copyCoefficients(m_lowPass1);
    m_allPass.makeAllPass();
}

Complex CIIRSplitStage::lowAt(double w) const
{
    // Starts at 1, so the two Multiply calls leave H1 H2 in h.
    Complex h{1.0, 0.0};
    m_lowPass1.getComplexResponse(&w, &h, 1, ResponseMode::Multiply);
    m_lowPass2.getComplexResponse(&w, &h, 1, ResponseMode::Multiply);
    return h;
}

Complex CIIRSplitStage::highAt(double w) const
{
    Complex allPass;
    m_allPass.getComplexResponse(&w, &allPass, 1, ResponseMode::Store);
    // The subtraction is complex, so the high band depends on the phases of both terms, not only
    // on their magnitudes.
    return allPass - lowAt(w);
}

void CIIRSplitStage::lowMagnitude(const double* hz, double* out, int count, bool dB, bool accumulate) const
{
    if (!accumulate)
        for (int k = 0; k < count; ++k)
            out[k] = dB ? 0.0 : 1.0;
    m_lowPass1.getMagnitudeResponse(hz, m_sampleRate, out, count, dB, true);
    m_lowPass2.getMagnitudeResponse(hz, m_sampleRate, out, count, dB, true);
}

void CIIRSplitStage::lowResponse(const double* hz, Complex* out, int count, bool accumulate) const
{
    for (int k = 0; k < count; ++k)
    {
        const Complex low = lowAt(hzToAngular(hz[k], m_sampleRate));
        out[k] = accumulate ? out[k] * low : low;
    }
}

void CIIRSplitStage::highMagnitude(const double* hz, double* out, int count, bool dB, bool accumulate) const
{
    for (int k = 0; k < count; ++k)
    {
        const double m = highAt(hzToAngular(hz[k], m_sampleRate)).abs();
        if (dB)
            out[k] = accumulate ? out[k] + magnitudeToDb(m) : magnitudeToDb(m);
        else
            out[k] = accumulate ? out[k] * m : m;
    }
}

void CIIRSplitStage::highResponse(const double* hz, Complex* out, int count, bool multiply) const
{
    for (int k = 0; k < count; ++k)
    {
        const Complex high = highAt(hzToAngular(hz[k], m_sampleRate));
        out[k] = multiply ? out[k] * high : high;
    }
}

void CIIRSplitStage::reset()
{
    m_lowPass1.reset();
    m_lowPass2.reset();
    m_allPass.reset();
}
