#pragma once

// A two-channel second-order filter in single precision whose coefficients follow the Audio EQ
// Cookbook, designed from 10 Hz to just below Nyquist with a band at most 22 octaves wide once
// the cookbook stretches it, so that every design at every rate is finite and stable. A redesign
// changes only the coefficients; the states carry over. A channel whose state is no longer
// finite at the end of a block (after a non-finite or overflowing input) starts the next block
// from silence.

#include <cmath>

namespace Tarsel
{
class StereoBuffer;
}

enum class BiquadType : int
{
    LowPass = 0,
    HighPass = 1,
    BandPassSkirt = 2, // constant skirt gain, peak gain Q
    BandPass = 3,      // constant 0 dB peak gain
    Notch = 4,
    AllPass = 5,
    Peaking = 6,
    LowShelf = 7,
    HighShelf = 8,
};

class CBiquadFilter
{
public:
    // setWidth never stores less: a width read as Q (or as a bandwidth) must stay positive.
    static constexpr float kMinimumWidth = 0.01f;

    // Stores the settings unchanged and computes the coefficients; the states stay.
    void design(BiquadType type, float frequency, float width, float gainDb, bool widthIsBandwidth);
    // Recomputes from the stored settings, after setGainDb or setSampleRate.
    void update();
    // Stores only; call update.
    void setGainDb(float gainDb) { m_gainDb = gainDb; }
    // Stores only; call update.
    void setSampleRate(float fs) { m_sampleRate = fs; }
    // Stores max(1, min(hz, fs / 2)) and recomputes.
    void setFrequency(float hz);
    // Peaking and high shelf store w; the other types store (1 - w) * 0.98 (at least
    // kMinimumWidth). Then recomputes.
    void setWidth(float w);

    // Filters count samples of both channels; in and out may be the same pair.
    // Called on the audio thread; no allocation.
    void process(const Tarsel::StereoBuffer& in, Tarsel::StereoBuffer& out, int count);
    void process(const float* inL, const float* inR, float* outL, float* outR, int count);
    // first, then second, in place, sample by sample: the same results as two process calls,
    // with the two filters' serial work overlapping. Called on the audio thread; no allocation.
    static void processCascade(CBiquadFilter& first, CBiquadFilter& second, float* left, float* right,
                               int count);
    void reset();

    // Left and right side by side in the lanes of one vector register: every lane does exactly
    // the scalar step's operations in the same order, so the results are the same, at half the
    // instructions.
    using Pair = float __attribute__((vector_size(8)));

    // The filter held in registers through a caller's own loop, so that its serial work can run
    // beside other stages': step once per sample, then release, which keeps the states as a
    // process call does. Nothing else may use the filter meanwhile.
    class Held
    {
    public:
        // One sample of both channels. Called on the audio thread; no allocation.
        [[gnu::always_inline]] Pair step(Pair input)
        {
            const Pair x = __builtin_convertvector(__builtin_convertvector(input, WidePair) + 1e-19, Pair);
            const Pair y = b0 * x + b2 * x2 - a2 * y2 + b1 * x1 - a1 * y1;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return y;
        }

    private:
        friend class CBiquadFilter;
        using WidePair = double __attribute__((vector_size(16)));
        Pair b0, b1, b2, a1, a2;
        Pair x1, x2, y1, y2;
    };
    // Inline, so that the held values stay in registers through the caller's loop.
    // Called on the audio thread; no allocation.
    Held hold() const
    {
        Held h;
        h.b0 = Pair{m_b0, m_b0};
        h.b1 = Pair{m_b1, m_b1};
        h.b2 = Pair{m_b2, m_b2};
        h.a1 = Pair{m_a1, m_a1};
        h.a2 = Pair{m_a2, m_a2};
        h.x1 = Pair{m_left.x1, m_right.x1};
        h.x2 = Pair{m_left.x2, m_right.x2};
        h.y1 = Pair{m_left.y1, m_right.y1};
        h.y2 = Pair{m_left.y2, m_right.y2};
        return h;
    }
    void release(const Held& h)
    {
        m_left = {h.x1[0], h.x2[0], h.y1[0], h.y2[0]};
        m_right = {h.x1[1], h.x2[1], h.y1[1], h.y2[1]};
        restartIfNotFinite(m_left);
        restartIfNotFinite(m_right);
    }

    BiquadType type() const { return m_type; }
    float frequency() const { return m_frequency; }
    float width() const { return m_width; }
    float gainDb() const { return m_gainDb; }
    float sampleRate() const { return m_sampleRate; }

    struct Coefficients
    {
        float b0, b1, b2, a1, a2;
    };
    Coefficients coefficients() const { return {m_b0, m_b1, m_b2, m_a1, m_a2}; }

private:
    struct ChannelState
    {
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    };

    void computeCoefficients();
    // A channel whose state is no longer finite (a non-finite input, or one so large that the
    // arithmetic overflowed) would stay silent for good: it starts again from silence instead.
    static void restartIfNotFinite(ChannelState& state)
    {
        if (!std::isfinite(state.x1) || !std::isfinite(state.x2) || !std::isfinite(state.y1) ||
            !std::isfinite(state.y2))
            state = ChannelState{};
    }

    BiquadType m_type = BiquadType::LowPass;
    float m_frequency = 0.0f;
    float m_width = 0.0f;
    float m_gainDb = 0.0f;
    bool m_widthIsBandwidth = false;
    // Divided by a0. All zero until designed, so a new filter outputs silence.
    float m_b0 = 0.0f, m_b1 = 0.0f, m_b2 = 0.0f, m_a1 = 0.0f, m_a2 = 0.0f;
    ChannelState m_left;
    ChannelState m_right;
    float m_sampleRate = 44100.0f;
};
