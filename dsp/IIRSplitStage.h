#pragma once

// One band split of three cascades: two identical Butterworth low-passes in series give the
// low band (a Linkwitz-Riley low-pass), the all-pass with the same poles minus the low band
// gives the high band, so the two bands always add up to an all-pass of the input.

#include "dsp/Complex.h"
#include "dsp/IIRCascade.h"

class CIIRSplitStage
{
public:
    static constexpr double kDefaultSampleRate = 44100.0;

    // Designed at once at the default sample rate.
    explicit CIIRSplitStage(double cutoffHz = 1000.0, int order = 2);

    // Ignored unless fs > 0 and fs differs from the stored rate; otherwise redesigns.
    void setSampleRate(double fs);
    // Redesign at the stored rate; the states carry over.
    void setCutoff(double hz);
    // Ignored unless the order's sections fit a cascade; otherwise redesigns.
    void setOrder(int order);

    // |H1 H2|, stored or accumulated (multiplied; added in dB, floored at -200 dB).
    void lowMagnitude(const double* hz, double* out, int count, bool dB, bool accumulate) const;
    // H1 H2, stored or multiplied in.
    void lowResponse(const double* hz, Complex* out, int count, bool accumulate) const;
    // |Ha - H1 H2|, stored or accumulated; the dB values have no floor.
    void highMagnitude(const double* hz, double* out, int count, bool dB, bool accumulate) const;
    // Ha - H1 H2, stored or multiplied in.
    void highResponse(const double* hz, Complex* out, int count, bool multiply) const;

    // Clears the states of the three cascades. Called on the audio thread; no allocation.
    void reset();

    double sampleRate() const { return m_sampleRate; }
    double cutoff() const { return m_cutoff; }
    int order() const { return m_order; }

    CIIRCascade& lowPass1() { return m_lowPass1; }
    CIIRCascade& lowPass2() { return m_lowPass2; }
    CIIRCascade& allPass() { return m_allPass; }
    const CIIRCascade& lowPass1() const { return m_lowPass1; }
    const CIIRCascade& lowPass2() const { return m_lowPass2; }
    const CIIRCascade& allPass() const { return m_allPass; }

private:
    void redesign();
    Complex lowAt(double w) const;
    Complex highAt(double w) const;

    CIIRCascade m_lowPass1;
    CIIRCascade m_lowPass2;
    CIIRCascade m_allPass;
    double m_sampleRate = kDefaultSampleRate;
    double m_cutoff;
    int m_order;
};
