#pragma once

// A chain of second-order IIR sections in double precision (direct form I). Designers write
// its double coefficients; it mirrors them in single precision, turns a design into the
// all-pass with the same poles, and reports its own frequency response. The float mirror, the
// float states, the smoothed coefficients and the snap flag serve the other arithmetic forms of
// the multi-output crossover.
//
// Storage is allocated once at construction and never moves, so nothing here allocates after
// construction.

#include "dsp/CascadeResponse.h"
#include "dsp/Complex.h"

#include <vector>

class CIIRCascade
{
public:
    static constexpr int kDefaultCapacity = 12;

    template <typename T> struct Coefficients
    {
        T* b0;
        T* b1;
        T* b2;
        T* a1;
        T* a2;
    };
    template <typename T> struct States
    {
        T* x1;
        T* x2;
        T* y1;
        T* y2;
    };

    // capacity <= 0 gives the default of 12. Every section passes its input through.
    explicit CIIRCascade(int capacity = kDefaultCapacity);
    CIIRCascade(const CIIRCascade&) = delete;
    CIIRCascade& operator=(const CIIRCascade&) = delete;
    CIIRCascade(CIIRCascade&&) = default;
    CIIRCascade& operator=(CIIRCascade&&) = default;
    virtual ~CIIRCascade() = default;

    int activeCount() const { return m_active; }
    int capacity() const { return m_capacity; }

    // Active count = (order + 1) / 2 when that fits the capacity; otherwise nothing changes.
    void setOrder(int order);
    // Takes the source's active count when it fits, then its double coefficients, mirrored in
    // float. States are kept, so a running filter changes its response without a jump.
    // Called on the audio thread; no allocation.
    void copyCoefficients(const CIIRCascade& source);
    // Turns every active section into the all-pass with the same denominator, unit gain at DC.
    // Called on the audio thread; no allocation.
    void makeAllPass();
    // Clears every state and the smoothed set, sets the snap flag; coefficients stay.
    virtual void reset();
    // Every allocated section passes its input through; states stay.
    void setPassThrough();
    // False when a state of an active section is a non-number or infinite.
    bool hasFiniteStates() const;

    // One value through the active sections. Adds nothing against denormals: callers add
    // 1e-19 at the input. Called on the audio thread; no allocation.
    double processSample(double v);
    // out[i] = float(processSample(in[i] + 1e-19)); in and out may be the same buffer.
    // Called on the audio thread; no allocation.
    void processBlock(const float* in, float* out, int count);

    // The active sections' product at angular frequencies omega, combined into out by mode.
    void getComplexResponse(const double* omega, Complex* out, int count, ResponseMode mode) const;
    // The magnitude at 2 pi f / sampleRate, stored or accumulated, linear or in dB (floored at
    // -200 dB).
    void getMagnitudeResponse(const double* freqHz, double sampleRate, double* out, int count, bool decibels,
                              bool accumulate) const;

    Coefficients<double> coefficients() { return doubleSet(kCoefficients); }
    Coefficients<const double> coefficients() const { return constDoubleSet(kCoefficients); }
    Coefficients<double> smoothedCoefficients() { return doubleSet(kSmoothed); }
    Coefficients<float> floatCoefficients();
    Coefficients<const float> floatCoefficients() const;
    States<double> states() { return doubleStates(kStates); }
    States<float> floatStates() { return floatStatesAt(kFloatStates); }

    bool snapPending() const { return m_snap; }
    void setSnapPending(bool snap) { m_snap = snap; }

protected:
    // Storage blocks, each `capacity` values long.
    enum DoubleBlock : int
    {
        kCoefficients = 0, // b0, b1, b2, a1, a2
        kStates = 5,       // x1, x2, y1, y2
        kSmoothed = 9,     // b0, b1, b2, a1, a2
        kSecondStates = 14,
    };
    enum FloatBlock : int
    {
        kFloatCoefficients = 0,
        kFloatStates = 5,
        kSecondFloatStates = 9,
    };

    CIIRCascade(int capacity, int channels);

    double* doubleBlock(int block) { return m_doubles.data() + static_cast<std::size_t>(block) * m_capacity; }
    const double* doubleBlock(int block) const
    {
        return m_doubles.data() + static_cast<std::size_t>(block) * m_capacity;
    }
    float* floatBlock(int block) { return m_floats.data() + static_cast<std::size_t>(block) * m_capacity; }
    const float* floatBlock(int block) const
    {
        return m_floats.data() + static_cast<std::size_t>(block) * m_capacity;
    }
    Coefficients<double> doubleSet(int block);
    Coefficients<const double> constDoubleSet(int block) const;
    States<double> doubleStates(int block);
    States<float> floatStatesAt(int block);
    void clearStates();

private:
    void mirrorToFloat(int section);

    int m_active = 0;
    int m_capacity = 0;
    std::vector<double> m_doubles;
    std::vector<float> m_floats;
    bool m_snap = true;
};

// The same chain with a second channel's states.
class CIIRStereoCascade : public CIIRCascade
{
public:
    explicit CIIRStereoCascade(int capacity = kDefaultCapacity);

    // Also clears the second channel's states.
    void reset() override;

    States<double> secondStates() { return doubleStates(kSecondStates); }
    States<float> secondFloatStates() { return floatStatesAt(kSecondFloatStates); }
};

// Designs a Butterworth low-pass of the given order into target (active count from the order)
// and brings its float mirror up to date. Called on the audio thread; no allocation.
void designButterworthLowPass(CIIRCascade& target, double sampleRate, double cutoffHz, int order);

inline double CIIRCascade::processSample(double v)
{
    double* const b0 = doubleBlock(kCoefficients);
    double* const b1 = b0 + m_capacity;
    double* const b2 = b1 + m_capacity;
    double* const a1 = b2 + m_capacity;
    double* const a2 = a1 + m_capacity;
    double* const x1 = a2 + m_capacity;
    double* const x2 = x1 + m_capacity;
    double* const y1 = x2 + m_capacity;
    double* const y2 = y1 + m_capacity;
    for (int i = 0; i < m_active; ++i)
    {
        const double y = b0[i] * v - a1[i] * y1[i] - a2[i] * y2[i] + b1[i] * x1[i] + b2[i] * x2[i];
        x2[i] = x1[i];
        x1[i] = v;
        y2[i] = y1[i];
        y1[i] = y;
        v = y;
    }
    return v;
}
