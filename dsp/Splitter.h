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
#include <cmath>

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

    // Left and right side by side in two double lanes.
    using Double2 = double __attribute__((vector_size(16)));
    // The same split, each sample's bands handed to take(i, low, high) instead of being written:
    // a caller's own stages then run in this loop, their serial work beside the crossover's.
    // Called on the audio thread; no allocation.
    template <typename Take> void processEach(const float* inL, const float* inR, int count, Take take)
    {
        if (count <= 0)
            return;
        // The glide decision is taken once per block.
        const bool gliding = std::fabs(m_currentCutoff - targetCutoff()) > 1.0f;
        HeldFilters f = holdFilters();
        const Double2 guard = {kDenormalGuard, kDenormalGuard};
        const auto split = [&](int i) __attribute__((always_inline))
        {
            const Double2 in = Double2{static_cast<double>(inL[i]), static_cast<double>(inR[i])} + guard;
            const Double2 low = f.lowPass2.processSample(f.lowPass1.processSample(in) + guard);
            const Double2 allPass = f.allPass.processSample(in);
            take(i, low, allPass - low);
        };
        if (gliding)
        {
            for (int i = 0; i < count; ++i)
            {
                if (glideStep())
                {
                    releaseFilters(f);
                    redesign();
                    f = holdFilters();
                }
                split(i);
            }
        }
        else
        {
            // A loop without calls, so that the held filters stay in registers.
            for (int i = 0; i < count; ++i)
                split(i);
        }
        releaseFilters(f);
        restartIfNotFinite(m_leftLowPass1, m_leftLowPass2, m_leftAllPass);
        restartIfNotFinite(m_rightLowPass1, m_rightLowPass2, m_rightAllPass);
    }

    float currentCutoff() const { return m_currentCutoff; }
    float targetCutoff() const { return m_targetCutoff.load(std::memory_order_relaxed); }
    int glidePeriod() const { return m_glidePeriod; }
    int glideCounter() const { return m_glideCounter; }
    const CIIRCascade& leftLowPass() const { return m_leftLowPass2; }
    const CIIRCascade& leftAllPass() const { return m_leftAllPass; }

private:
    static constexpr double kDenormalGuard = 1e-19;

    // The left and right cascades of one filter (every design leaves one section in each), held
    // as two lanes for a run of samples: the states stay in registers and both channels are
    // computed by the same instructions. Same arithmetic, in the same order, as
    // CIIRCascade::processSample.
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

        [[gnu::always_inline]] Double2 processSample(Double2 v)
        {
            const Double2 y = b0 * v - a1 * y1 - a2 * y2 + b1 * x1 + b2 * x2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = y;
            return y;
        }
    };

    // The crossover's six filters, held for a run of samples (inline, so that they stay in
    // registers through processEach's loop).
    struct HeldFilters
    {
        HeldSectionPair lowPass1, lowPass2, allPass;
    };
    HeldFilters holdFilters()
    {
        return HeldFilters{HeldSectionPair(m_leftLowPass1, m_rightLowPass1),
                           HeldSectionPair(m_leftLowPass2, m_rightLowPass2),
                           HeldSectionPair(m_leftAllPass, m_rightAllPass)};
    }
    void releaseFilters(const HeldFilters& f)
    {
        f.lowPass1.storeStates(m_leftLowPass1, m_rightLowPass1);
        f.lowPass2.storeStates(m_leftLowPass2, m_rightLowPass2);
        f.allPass.storeStates(m_leftAllPass, m_rightAllPass);
    }

    // One sample's glide bookkeeping; true when the cutoff moved and the filters need a redesign.
    bool glideStep();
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
