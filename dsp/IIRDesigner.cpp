/*
 * Turns a filter family, kind, order, frequency and level into cascaded second-order sections.
 * designSections either writes flat sections or runs computeRoots, which takes the analog
 * prototype's roots, expands their conjugate pairs, maps them to the kind at pre-warped corner
 * frequencies and moves them to the z-plane with the bilinear transform. The roots are then paired
 * into sections, and each section's gain is normalised at a reference frequency. Setters reject
 * values out of range and keep the previous ones, and designPolynomials multiplies the sections
 * out.
 */
#include "dsp/IIRDesigner.h"

#include "dsp/IIRTransforms.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace
{
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kDbToLn = 0.11512925464970228;
// Designs stay just below Nyquist, where the pre-warping tangent explodes.
constexpr double kMaxFrequencyFraction = 0.4995;

using Sections = std::array<double, CIIRDesigner::kMaxSections>;
} // namespace

CIIRDesigner::CIIRDesigner()
{
    // Derives the band edges from the default frequency and bandwidth, so they are valid before
    // any setter runs.
    setFrequency(m_frequency);
}

void CIIRDesigner::setSampleRate(double fs)
{
    if (fs > 0.0)
        m_sampleRate = fs;
}

void CIIRDesigner::setFrequency(double hz)
{
    m_frequency = hz;
    // The edges are spread evenly in octaves around hz: a bandwidth of 1 at 1000 Hz gives about
    // 707.1 and 1414.2 Hz.
    m_lowerEdge = hz / std::exp2(0.5 * m_bandwidth);
    m_upperEdge = m_lowerEdge * std::exp2(m_bandwidth);
}

void CIIRDesigner::setOrder(int n)
{
    if (n > 0 && n <= kMaxOrder)
        m_order = n;
}

void CIIRDesigner::setFamily(IIRFamily family)
{
    m_prototype.setFamily(family);
}

void CIIRDesigner::setKind(IIRKind kind)
{
    if (static_cast<unsigned>(kind) <= static_cast<unsigned>(IIRKind::Peaking))
        m_kind = kind;
}

int CIIRDesigner::rootCount() const
{
    // Band kinds double the roots: order 4 band-pass gives 8 roots.
    return isBandKind() ? 2 * m_order : m_order;
}

int CIIRDesigner::sectionCount() const
{
    // Rounds up, so order 5 low-pass gives 3 sections, the last holding one real pole.
    return (rootCount() + 1) / 2;
}

bool CIIRDesigner::isBandKind() const
{
    return m_kind == IIRKind::BandPass || m_kind == IIRKind::BandStop || m_kind == IIRKind::Peaking;
}

bool CIIRDesigner::isShelfMode() const
{
    return m_kind == IIRKind::Flat || m_kind == IIRKind::LowShelf || m_kind == IIRKind::HighShelf ||
           m_kind == IIRKind::Peaking;
}

void CIIRDesigner::applyPrototypeMode()
{
    m_prototype.setMode(isShelfMode() ? PrototypeMode::Shelf : PrototypeMode::Filter);
}

CIIRDesigner::DigitalFrequencies CIIRDesigner::digitalFrequencies() const
{
    // At 48000 Hz the ceiling is 23976 Hz. Frequencies are then turned into radians per sample:
    // 1000 Hz gives about 0.1309.
    const double fmax = kMaxFrequencyFraction * m_sampleRate;
    DigitalFrequencies omega;
    if (isBandKind())
    {
        const double upper = std::min(fmax, m_upperEdge);
        // Keeps the lower edge below the upper one, so a clamped band still has width.
        const double lower = std::min(0.999 * upper, m_lowerEdge);
        omega.corner = kTwoPi * lower / m_sampleRate;
        omega.upper = kTwoPi * upper / m_sampleRate;
    }
    else
    {
        omega.corner = kTwoPi * std::min(fmax, m_frequency) / m_sampleRate;
    }
    return omega;
}

double CIIRDesigner::referenceFrequency(const DigitalFrequencies& omega) const
{
    // High-pass and low-shelf are normalised at Nyquist (pi), band-pass at its centre, and all
    // other kinds at DC.
    switch (m_kind)
    {
    case IIRKind::HighPass:
    case IIRKind::LowShelf:
        return kPi;
    case IIRKind::BandPass:
        // The digital centre: geometric mean of the pre-warped edges.
        return 2.0 * std::atan(std::sqrt(std::tan(omega.corner / 2.0) * std::tan(omega.upper / 2.0)));
    default:
        return 0.0;
    }
}

double CIIRDesigner::sectionTargetGain(int sections) const
{
    const bool evenOrder = m_order % 2 == 0;
    const IIRFamily family = m_prototype.family();
    if (isShelfMode() && family == IIRFamily::Chebyshev2 && evenOrder)
        return std::exp(-((CIIRPrototype::kChebyshev1ShelfFraction - 1.0) * m_levelDb) / sections * kDbToLn);
    if (!isShelfMode() && family == IIRFamily::Chebyshev1 && evenOrder)
    {
        // Even Chebyshev I orders sit at the bottom of the ripple at the reference frequency.
        const double exponent = isBandKind() ? 1.0 / m_order : 2.0 / m_order;
        // The per-section factor multiplies up to the full ripple depth over the cascade. A
        // non-band order n has n/2 sections, each raised to 2/n, and a band order has n sections,
        // each raised to 1/n.
        return std::pow(1.0 / std::pow(10.0, CIIRPrototype::kChebyshev1RippleDb / 20.0), exponent);
    }
    return 1.0;
}

void CIIRDesigner::designSections(double* b0, double* b1, double* b2, double* a1, double* a2)
{
    const int roots = rootCount();
    const int sections = sectionCount();
    applyPrototypeMode();
    // A shelf with about 0 dB of level, or the Flat kind, needs no roots: every section passes its
    // input through.
    if (isShelfMode() && (std::fabs(m_levelDb) <= 0.001 || m_kind == IIRKind::Flat))
    {
        for (int i = 0; i < sections; ++i)
        {
            b0[i] = 1.0;
            b1[i] = b2[i] = a1[i] = a2[i] = 0.0;
        }
        return;
    }
    const DigitalFrequencies omega = digitalFrequencies();
    std::array<Complex, kMaxRoots> poles{};
    std::array<Complex, kMaxRoots> zeros{};
    computeRoots(poles.data(), zeros.data());
    rootsToSections(poles.data(), zeros.data(), roots, b0, b1, b2, a1, a2);
    normalizeSectionGains(b0, b1, b2, a1, a2, referenceFrequency(omega), sections,
                          sectionTargetGain(sections));
}

void CIIRDesigner::designPolynomials(double* numerator, double* denominator)
{
    Sections b0{}, b1{}, b2{}, a1{}, a2{};
    designSections(b0.data(), b1.data(), b2.data(), a1.data(), a2.data());
    sectionsToPolynomials(sectionCount(), b0.data(), b1.data(), b2.data(), a1.data(), a2.data(), numerator,
                          denominator);
}

void CIIRDesigner::computeRoots(Complex* poles, Complex* zeros)
{
    const int n = m_order;
    const int roots = rootCount();
    applyPrototypeMode();
    const DigitalFrequencies omega = digitalFrequencies();

    // Pre-warping: 2 fs tan(omega / 2) is the analog frequency that the bilinear transform maps
    // back onto omega.
    const double warpedCorner = 2.0 * m_sampleRate * std::tan(omega.corner / 2.0);
    const double warpedUpper = 2.0 * m_sampleRate * std::tan(omega.upper / 2.0);

    m_prototype.setOrder(n);
    m_prototype.setGainDb(m_levelDb);
    // Filters fall to minus infinity in the stop band; shelves settle at 0 dB.
    m_prototype.setStopLevelDb(isShelfMode() ? 0.0 : -std::numeric_limits<double>::infinity());

    std::array<Complex, kMaxOrder> P{};
    std::array<Complex, kMaxOrder> Z{};
    std::array<Complex, CIIRPrototype::kTableSize> poleReps{};
    std::array<Complex, CIIRPrototype::kTableSize> zeroReps{};

    // A high shelf inverts the response, which moves the ripple to the other plateau: the
    // two Chebyshev families trade roots for it.
    const IIRFamily family = m_prototype.family();
    const bool exchange =
        m_kind == IIRKind::HighShelf && (family == IIRFamily::Chebyshev1 || family == IIRFamily::Chebyshev2);
    if (exchange)
        m_prototype.setFamily(family == IIRFamily::Chebyshev1 ? IIRFamily::Chebyshev2
                                                              : IIRFamily::Chebyshev1);
    m_prototype.getRoots(poleReps.data(), zeroReps.data());
    // The family is put back after the roots are taken, so sectionTargetGain still sees the family
    // that was set.
    if (exchange)
        m_prototype.setFamily(family);

    // The prototype gives one root per conjugate pair; order 5 fills P[0] to P[3] from pairs 0 and
    // 1, and P[4] takes the single real root at index 2.
    for (int i = 0; i < n / 2; ++i)
    {
        P[2 * i] = poleReps[i];
        P[2 * i + 1] = poleReps[i].conj();
        Z[2 * i] = zeroReps[i];
        Z[2 * i + 1] = zeroReps[i].conj();
    }
    if (n % 2 != 0)
    {
        P[n - 1] = poleReps[n / 2];
        Z[n - 1] = zeroReps[n / 2];
    }

    switch (m_kind)
    {
    case IIRKind::HighPass:
        lowpassToHighpass(P.data(), Z.data(), poles, zeros, n, warpedCorner);
        break;
    case IIRKind::BandPass:
    case IIRKind::Peaking:
        lowpassToBandpass(P.data(), Z.data(), poles, zeros, n, warpedCorner, warpedUpper);
        break;
    case IIRKind::BandStop:
        lowpassToBandstop(P.data(), Z.data(), poles, zeros, n, warpedCorner, warpedUpper);
        break;
    case IIRKind::HighShelf:
        shelfExchange(P.data(), Z.data(), poles, zeros, n, warpedCorner);
        break;
    default:
        lowpassToLowpass(P.data(), Z.data(), poles, zeros, n, warpedCorner);
        break;
    }
    // Maps all roots poles and zeros into the z-plane at the current sample rate.
    bilinearTransform(poles, roots, zeros, roots, m_sampleRate);
}
