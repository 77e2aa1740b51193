#pragma once

// Normalised analog prototypes (corner at 1 rad/s): Butterworth, Chebyshev I and Chebyshev II,
// as filters (pass band 0 dB, stop band towards minus infinity) or as shelves (two plateaus,
// the gain and the stop level). Roots are kept as one representative per conjugate pair, the
// real root last for odd orders, and recomputed only when a setting has changed.

#include "dsp/Complex.h"

#include <array>

enum class IIRFamily : int
{
    Butterworth = 1,
    Chebyshev1 = 2,
    Chebyshev2 = 3,
};

enum class PrototypeMode : int
{
    Filter = 1,
    Shelf = 2,
};

class CIIRPrototype
{
public:
    // The root tables hold 13 representatives, which bounds the order.
    static constexpr int kTableSize = 13;
    static constexpr int kMaxOrder = 2 * kTableSize;

    static constexpr double kChebyshev1RippleDb = 3.0102999566398125;
    static constexpr double kChebyshev2StopAttenuationDb = 60.0;
    static constexpr double kChebyshev1ShelfFraction = 0.95;
    static constexpr double kChebyshev2ShelfFraction = 0.05;

    CIIRPrototype();

    // Ignored unless 1 <= n <= kMaxOrder and n differs from the order.
    void setOrder(int n);
    // Stored without a range check; an unknown family computes nothing.
    void setFamily(IIRFamily family);
    // Always marks the roots for recomputation, even when unchanged.
    void setMode(PrototypeMode mode);
    void setGainDb(double dB);
    // Minus infinity selects the filter routines in shelf mode.
    void setStopLevelDb(double dB);

    // Recomputes if needed, then copies ceil(n / 2) pole and zero representatives.
    void getRoots(Complex* poles, Complex* zeros);
    void update();

    void designButterworth();
    void designChebyshev1();
    void designChebyshev2();
    void designButterworthShelf();
    void designChebyshev1Shelf();
    void designChebyshev2Shelf();

    // H(s) from the current tables and counts.
    Complex response(Complex s) const;
    // |H(jx)|
    double magnitudeAt(double x) const;
    // Bisection for the frequency in [low, high] at which a falling |H(jw)| reaches target.
    double findFrequency(double target, double low, double high) const;

    int order() const { return m_order; }
    IIRFamily family() const { return m_family; }
    PrototypeMode mode() const { return m_mode; }
    double gainDb() const { return m_gainDb; }
    double stopLevelDb() const { return m_stopLevelDb; }
    int pairCount() const { return m_pairCount; }
    bool hasRealRoot() const { return m_realRoot != 0; }
    int poleCount() const { return m_poleCount; }
    int zeroCount() const { return m_zeroCount; }
    bool needsRedesign() const { return m_redesign; }
    const std::array<Complex, kTableSize>& poleTable() const { return m_poles; }
    const std::array<Complex, kTableSize>& zeroTable() const { return m_zeros; }

private:
    // The linear levels of a Chebyshev shelf: stop level G0, gain G, band-edge level Gb at the
    // given fraction of the gain, the ripple factor e^2 and e, and the half-level ratio
    // sqrt((G^2 - G G0) / (G G0 - G0^2)).
    struct ShelfLevels
    {
        double G0, G, Gb, e2, e, ratio;
    };
    ShelfLevels shelfLevels(double fraction) const;
    double phi(int i) const;
    void setCounts(int poles, int zeros);
    void setShelfCounts();

    int m_order = 2;
    IIRFamily m_family = IIRFamily::Butterworth;
    PrototypeMode m_mode = PrototypeMode::Filter;
    double m_rippleDb = kChebyshev1RippleDb;
    double m_stopAttenuationDb = kChebyshev2StopAttenuationDb;
    double m_gainDb = 0.0;
    double m_stopLevelDb = 0.0;
    double m_chebyshev1ShelfFraction = kChebyshev1ShelfFraction;
    double m_chebyshev2ShelfFraction = kChebyshev2ShelfFraction;
    int m_pairCount = 1;
    int m_realRoot = 0;
    int m_poleCount = 2;
    int m_zeroCount = 0;
    std::array<Complex, kTableSize> m_zeros{};
    std::array<Complex, kTableSize> m_poles{};
    bool m_redesign = true;
};
