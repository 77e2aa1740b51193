#pragma once

// The light band split: the low band is a one-pole low-pass, the high band the input minus it.
// Single precision throughout. A channel whose state is no longer finite at the end of a block
// (after a non-finite or overflowing input) starts the next block from silence.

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

    float coefficient() const { return m_coefficient; }
    float sampleRate() const { return m_sampleRate; }

private:
    float m_stateRight = 0.0f;
    float m_stateLeft = 0.0f;
    float m_coefficient = 1.0f;
    float m_sampleRate = 44100.0f;
};
