#pragma once

#include "dsp/IIRCascade.h"
#include "dsp/IIRSplitStage.h"

// Splits a stereo signal into two, three or four bands with up to three Linkwitz-Riley
// crossovers arranged as a tree: crossover 1 splits in the middle, crossover 2 splits its low
// branch and crossover 3 its high branch. A branch that does not pass through a crossover goes
// through that crossover's all-pass, so the bands stay phase-aligned and sum to an all-pass of
// the input. Every band is written as a stereo pair, lowest first.
class CMultibandSplitter
{
public:
    // Crossover 1 at middleHz, crossover 2 at lowHz, crossover 3 at highHz, all of order 2
    // (each band edge a 4th-order Linkwitz-Riley); crossovers 2 and 3 off, not linked, double
    // precision.
    explicit CMultibandSplitter(double lowHz = 200.0, double middleHz = 1000.0, double highHz = 5000.0);

    void setSampleRate(double fs);
    // Crossover 1, 2 or 3: its frequency and Butterworth order; the states carry over.
    void setCrossover(int crossover, double hz, int order = 2);
    // Crossovers 2 and 3 can be switched off; crossover 1 is always in use.
    void setEnabled(int crossover, bool on);
    // Only the left input is filtered; every right output equals its left output.
    void setLinked(bool linked);
    // true: double-precision direct form I throughout (with two crossovers in use the
    // compensation runs direct form II on coefficients that glide toward their design); false:
    // direct form II with single-precision hand-over between cascades (with three crossovers
    // the compensation runs single-precision direct form I).
    void setDoublePrecision(bool on);

    // Reads channels[0] and [1] and writes the bands into channels[0] to [7], in place; outputs
    // without a band are written with 0. Returns count. called on the audio thread; no allocation
    int process(float* const channels[8], int count);
    // The magnitude of band 0..3 (lowest first) at each frequency, -100 for a band the current
    // configuration lacks and above half the sample rate, clamped to [-150, 10].
    void getBandMagnitude(const double* freqHz, double* out, int count, int band, bool decibels) const;
    // Clears every state. called on the audio thread; no allocation
    void reset();

    int bandCount() const { return 2 + (enabled_[1] ? 1 : 0) + (enabled_[2] ? 1 : 0); }

private:
    struct Crossover
    {
        CIIRSplitStage left;
        CIIRSplitStage right;
        bool enabled = false;
    };
    struct Bands
    {
        double low, high;
    };

    void refreshCompensation();
    Bands split(CIIRSplitStage& stage, double x) const;
    double compensate(CIIRStereoCascade& cascade, bool right, double x, bool twoInUse);
    void processChannel(bool right, double input, double out[4]);

    Crossover crossovers_[3];
    bool enabled_[3] = {true, false, false};
    CIIRStereoCascade lowCompensation_;  // crossover 3's all-pass, for the low branch
    CIIRStereoCascade highCompensation_; // crossover 2's all-pass, for the high branch
    bool linked_ = false;
    bool doublePrecision_ = true;
};
