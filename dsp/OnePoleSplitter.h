#pragma once

// The light band split: the low band is a one-pole low-pass, the high band the input minus it.
// Single precision throughout. A channel whose state is no longer finite at the end of a block
// (after a non-finite or overflowing input) starts the next block from silence.

#include <cmath>

class COnePoleSplitter
{
public:
    // Coefficient = cutoff / (fs / 2), clamped to [0, 1]: a linear map, so half the sample rate
    // or more passes everything into the low band and 0 Hz freezes it.
    void setCutoff(float hz);
    // Keeps the cutoff in Hz and clears the states. Ignores rates that are not positive and finite.
    void setSampleRate(float fs);
    // Called on the audio thread; no allocation. Returns 0.
    int process(const float* inL, const float* inR, float* lowL, float* lowR, float* highL, float* highR,
                int count);
    // The low band only, with 1e-19 added after every step against denormals.
    // Called on the audio thread; no allocation.
    void lowPass(const float* inL, const float* inR, float* outL, float* outR, int count);
    void lowPassInPlace(float* left, float* right, int count);
    void reset();

    // The states held through a caller's own loop, so that the split can run beside other
    // stages' serial work: split once per sample, then release, which keeps the states as
    // process does. Nothing else may use the splitter meanwhile.
    class Held
    {
    public:
        // The low band of one sample of both channels (the high band is the input minus it).
        // Called on the audio thread; no allocation.
        [[gnu::always_inline]] void split(float left, float right, float& lowLeft, float& lowRight)
        {
            stateLeft = stateLeft + (left - stateLeft) * coefficient;
            stateRight = stateRight + (right - stateRight) * coefficient;
            lowLeft = stateLeft;
            lowRight = stateRight;
        }

    private:
        friend class COnePoleSplitter;
        float coefficient;
        float stateLeft;
        float stateRight;
    };
    Held hold() const
    {
        Held held;
        held.coefficient = m_coefficient;
        held.stateLeft = m_stateLeft;
        held.stateRight = m_stateRight;
        return held;
    }
    // Inline, as hold is, so that the held states stay in registers.
    // Called on the audio thread; no allocation.
    void release(const Held& held)
    {
        m_stateLeft = finiteOrSilence(held.stateLeft);
        m_stateRight = finiteOrSilence(held.stateRight);
    }

    float coefficient() const { return m_coefficient; }
    float sampleRate() const { return m_sampleRate; }

private:
    // A state that is no longer finite (a non-finite or overflowing input) would keep its
    // channel silent for good: it starts again from silence instead.
    static float finiteOrSilence(float state) { return std::isfinite(state) ? state : 0.0f; }

    float m_stateRight = 0.0f;
    float m_stateLeft = 0.0f;
    float m_coefficient = 1.0f;
    float m_sampleRate = 44100.0f;
};
