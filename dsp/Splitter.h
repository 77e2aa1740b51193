#pragma once

// The two-band crossover: per channel the low band is a second-order Butterworth low-pass run
// twice (a fourth-order Linkwitz-Riley low-pass) and the high band is the all-pass with the same
// poles minus the low band, so low + high is an all-pass of the input. A new cutoff is reached
// by gliding in halving steps, redesigning between samples without clearing the filter states.
// A channel whose filter states are no longer finite at the end of a block (after a non-finite
// input) starts the next block from silence.

#include "dsp/FXModule.h"
#include "dsp/IIRCascade.h"

#include <atomic>

namespace Tarsel
{
class StereoBuffer;
}

class CSplitter : public CFX_Module
{
public:
    static constexpr float kInitialCutoff = 340.0f;
    static constexpr int kGlidePeriodAt44100 = 128;
    static constexpr float kMinimumCutoff = 5.0f;

    CSplitter();

    // Stores the target; process glides the current cutoff towards it. Any thread.
    void setCutoff(float hz);
    // Ignores rates that are not positive and finite. Keeps the glide counter and the states.
    void setSampleRate(float fs) override;
    // Clears the states and jumps to the target cutoff. Called on the audio thread; no allocation.
    void reset() override;

    // Splits count samples of in into low and high; an output may share memory with the input.
    // Called on the audio thread; no allocation.
    void process(const Tarsel::StereoBuffer& in, Tarsel::StereoBuffer& low, Tarsel::StereoBuffer& high,
                 int count);
    // The same on channel pointers. Called on the audio thread; no allocation.
    void process(const float* inL, const float* inR, float* lowL, float* lowR, float* highL, float* highR,
                 int count);

    float currentCutoff() const { return m_currentCutoff; }
    float targetCutoff() const { return m_targetCutoff.load(std::memory_order_relaxed); }
    int glidePeriod() const { return m_glidePeriod; }
    int glideCounter() const { return m_glideCounter; }
    const CIIRCascade& leftLowPass() const { return m_leftLowPass2; }
    const CIIRCascade& leftAllPass() const { return m_leftAllPass; }

private:
    // One sample's glide bookkeeping; true when the cutoff moved and the filters need a redesign.
    bool glideStep();
    // process keeps the six filters' states in registers for a run of samples.
    struct HeldFilters;
    HeldFilters holdFilters();
    void releaseFilters(const HeldFilters& filters);
    // Clears the three filters of one channel when any of their states is not finite.
    static void restartIfNotFinite(CIIRCascade& lowPass1, CIIRCascade& lowPass2, CIIRCascade& allPass);
    // Clamps the current cutoff and designs all six cascades for it.
    // Called on the audio thread; no allocation.
    void redesign();

    int m_glideCounter = 0;
    int m_glidePeriod = kGlidePeriodAt44100;
    float m_currentCutoff = kInitialCutoff;
    std::atomic<float> m_targetCutoff{kInitialCutoff};
    CIIRCascade m_leftAllPass;
    CIIRCascade m_leftLowPass2;
    CIIRCascade m_leftLowPass1;
    CIIRCascade m_rightAllPass;
    CIIRCascade m_rightLowPass2;
    CIIRCascade m_rightLowPass1;
};
