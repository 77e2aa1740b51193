#pragma once

// The IIR design engine: from a filter's design settings (family, kind, order, corner or band
// edges, level, sample rate) to cascaded second-order sections in double precision, through a
// normalised analog prototype, an analog frequency transform, the bilinear transform at
// pre-warped frequencies and a per-section gain at a reference frequency.
//
// A design allocates nothing: all scratch storage is fixed-size on the stack, so the crossover
// may redesign on the audio thread.

#include "dsp/Complex.h"
#include "dsp/IIRPrototype.h"

enum class IIRKind : unsigned
{
    Flat = 0,
    LowPass = 1,
    HighPass = 2,
    BandPass = 3,
    BandStop = 4,
    LowShelf = 5,
    HighShelf = 6,
    Peaking = 7,
};

class CIIRDesigner
{
public:
    static constexpr int kMaxOrder = CIIRPrototype::kMaxOrder;
    // Band kinds double the roots of the prototype.
    static constexpr int kMaxRoots = 2 * kMaxOrder;
    static constexpr int kMaxSections = kMaxOrder;
    static constexpr double kDefaultLevelDb = -12.041199826559248; // 20 log10(1/4)

    CIIRDesigner();

    // Ignored unless fs > 0.
    void setSampleRate(double fs);
    // Stored without a check; the band edges follow from the bandwidth.
    void setFrequency(double hz);
    // Ignored unless 1 <= n <= kMaxOrder.
    void setOrder(int n);
    // Handed to the prototype without a check.
    void setFamily(IIRFamily family);
    // Ignored above IIRKind::Peaking.
    void setKind(IIRKind kind);

    // Writes sectionCount() sections; the caller's arrays must hold that many.
    // Called on the audio thread by the crossover; no allocation.
    void designSections(double* b0, double* b1, double* b2, double* a1, double* a2);
    // Writes 2 * sectionCount() + 1 coefficients of z^-k into each array.
    void designPolynomials(double* numerator, double* denominator);
    // Fills rootCount() z-plane poles and zeros.
    void computeRoots(Complex* poles, Complex* zeros);

    // Roots of the design: twice the order for the band kinds, else the order.
    int rootCount() const;
    // Sections of the design: rootCount() / 2, rounded up.
    int sectionCount() const;

    double sampleRate() const { return m_sampleRate; }
    double frequency() const { return m_frequency; }
    double bandwidth() const { return m_bandwidth; }
    double lowerEdge() const { return m_lowerEdge; }
    double upperEdge() const { return m_upperEdge; }
    double levelDb() const { return m_levelDb; }
    IIRKind kind() const { return m_kind; }
    int order() const { return m_order; }
    const CIIRPrototype& prototype() const { return m_prototype; }

private:
    struct DigitalFrequencies
    {
        double corner = 0.0; // omega_c, or omega_l for the band kinds
        double upper = 0.0;  // omega_h for the band kinds, else 0
    };

    bool isBandKind() const;
    bool isShelfMode() const;
    void applyPrototypeMode();
    DigitalFrequencies digitalFrequencies() const;
    double referenceFrequency(const DigitalFrequencies& omega) const;
    double sectionTargetGain(int sections) const;

    double m_sampleRate = 44100.0;
    double m_frequency = 1000.0;
    double m_bandwidth = 1.0;
    double m_lowerEdge = 0.0;
    double m_upperEdge = 0.0;
    double m_levelDb = kDefaultLevelDb;
    IIRKind m_kind = IIRKind::LowPass;
    int m_order = 2;
    CIIRPrototype m_prototype;
};
