/*
 * Designs the roots of the normalised analog prototypes on demand. Each setter stores its value
 * and raises m_redesign when a redesign may be needed. update() then picks one of six design
 * routines by family and by whether the filter or the shelf routines apply. Each routine fills the
 * pole and zero tables and ends in setCounts, which lowers the flag. getRoots calls update()
 * before copying, but response, magnitudeAt and findFrequency read the tables and counts as they
 * stand, so update() must run first after any setting changes.
 */
#include "dsp/IIRPrototype.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
// exp(x * kDbToLn) is 10^(x / 20)
constexpr double kDbToLn = 0.11512925464970228;
// Keeps the normalised corner a hair off 1, as the reference designs do.
constexpr double kJustBelowOne = 0.9999999999999998;

// Stands for a zero at infinity. The transform functions test isInfinite() and map it elsewhere,
// for example to s = 0 in the high-pass, or to z = -1 in the bilinear transform.
const Complex kInfiniteRoot{std::numeric_limits<double>::infinity(), 0.0};

// j * z
Complex timesJ(Complex z)
{
    return {-z.im, z.re};
}

Complex multiplyPair(Complex product, Complex s, Complex root)
{
    // Multiplies in the quadratic (s - r)(s - conj r), so one table entry stands for both roots of
    // a conjugate pair.
    return product * (s - root) * (s - root.conj());
}
} // namespace

CIIRPrototype::CIIRPrototype()
{
    // Gives the tables an order-2 Butterworth design at once, and setCounts lowers the redesign
    // flag.
    designButterworth();
}

void CIIRPrototype::setOrder(int n)
{
    if (n <= 0 || n > kMaxOrder || n == m_order)
        return;
    m_order = n;
    // An odd order keeps its single real root after the pairs, at index m_pairCount: n = 5 gives
    // two pairs, with the real root at index 2.
    m_realRoot = n % 2;
    m_pairCount = n / 2;
    m_redesign = true;
}

void CIIRPrototype::setFamily(IIRFamily family)
{
    if (family == m_family)
        return;
    m_family = family;
    m_redesign = true;
}

void CIIRPrototype::setMode(PrototypeMode mode)
{
    if (mode != PrototypeMode::Filter && mode != PrototypeMode::Shelf)
        return;
    m_mode = mode;
    m_redesign = true;
}

void CIIRPrototype::setGainDb(double dB)
{
    // The negated comparison also fires for NaN, which never compares equal, so a NaN level forces
    // a redesign on every call.
    if (!(dB == m_gainDb))
        m_redesign = true;
    m_gainDb = dB;
}

void CIIRPrototype::setStopLevelDb(double dB)
{
    if (!(dB == m_stopLevelDb))
        m_redesign = true;
    m_stopLevelDb = dB;
}

void CIIRPrototype::getRoots(Complex* poles, Complex* zeros)
{
    update();
    // This is ceil(n / 2) representatives, so both caller arrays need that many entries; orders 25
    // and 26 fill all 13.
    const int count = m_pairCount + m_realRoot;
    for (int i = 0; i < count; ++i)
    {
        poles[i] = m_poles[i];
        zeros[i] = m_zeros[i];
    }
}

void CIIRPrototype::update()
{
    if (!m_redesign)
        return;
    const bool filterRoutines =
        m_mode == PrototypeMode::Filter || (std::isinf(m_stopLevelDb) && m_stopLevelDb < 0.0);
    switch (m_family)
    {
    case IIRFamily::Butterworth:
        filterRoutines ? designButterworth() : designButterworthShelf();
        break;
    case IIRFamily::Chebyshev1:
        filterRoutines ? designChebyshev1() : designChebyshev1Shelf();
        break;
    case IIRFamily::Chebyshev2:
        filterRoutines ? designChebyshev2() : designChebyshev2Shelf();
        break;
    default:
        break; // unknown family: tables stay, flag stays raised
    }
}

double CIIRPrototype::phi(int i) const
{
    // With n = 4 this gives pi/8 and 3pi/8. The routines use only i < m_pairCount, so every angle
    // stays below pi/2.
    return (2 * i + 1) * kPi / (2 * m_order);
}

void CIIRPrototype::setCounts(int poles, int zeros)
{
    m_poleCount = poles;
    m_zeroCount = zeros;
    m_redesign = false;
}

void CIIRPrototype::setShelfCounts()
{
    // A gain and stop level closer than 0.001 dB make both counts zero, so response() multiplies
    // no factors and returns 1, whatever the tables hold.
    const int count = std::fabs(m_gainDb - m_stopLevelDb) < 0.001 ? 0 : m_order;
    setCounts(count, count);
}

void CIIRPrototype::designButterworth()
{
    const int n = m_order;
    // The radius is just above 1, and every pole lies on that circle. For n = 2 the pair sits at
    // phi = pi/4, at about (-0.7071 r, 0.7071 r).
    const double r = std::pow(kJustBelowOne, -1.0 / n);
    for (int i = 0; i < m_pairCount; ++i)
    {
        m_poles[i] = {-r * std::sin(phi(i)), r * std::cos(phi(i))};
        m_zeros[i] = kInfiniteRoot;
    }
    if (m_realRoot)
    {
        m_poles[m_pairCount] = {-r, 0.0};
        m_zeros[m_pairCount] = kInfiniteRoot;
    }
    setCounts(n, 0);
}

void CIIRPrototype::designChebyshev1()
{
    const int n = m_order;
    const double delta = std::pow(10.0, -m_rippleDb / 20.0);
    // The ripple factor comes from the linear level delta. g is divided by pi/2, so g * pi/2 =
    // asinh(e) / n, the hyperbolic offset used for every pole.
    const double e = 1.0 / std::sqrt(1.0 / (delta * delta) - 1.0);
    const double g = std::log(e + std::sqrt(e * e + 1.0)) / (n * kHalfPi);
    for (int i = 0; i < m_pairCount; ++i)
    {
        m_poles[i] = timesJ(complexCos({phi(i), -g * kHalfPi}));
        m_zeros[i] = kInfiniteRoot;
    }
    if (m_realRoot)
    {
        // This is the pair formula taken at phi = pi/2, since j * cos(pi/2 - jv) equals -sinh(v).
        m_poles[m_pairCount] = {-std::sinh(g * kHalfPi), 0.0};
        m_zeros[m_pairCount] = kInfiniteRoot;
    }
    setCounts(n, 0);
}

void CIIRPrototype::designChebyshev2()
{
    const int n = m_order;
    const double delta = std::pow(10.0, -m_stopAttenuationDb / 20.0);
    // For the default 60 dB, delta = 0.001 and q = 10^6 - 1.
    const double q = 1.0 / (delta * delta) - 1.0;
    const double g = std::log(std::sqrt(q + 1.0) + std::sqrt(q)) / (n * kHalfPi);
    const double x = std::sqrt(q) / kJustBelowOne;
    // b is acosh(x) when x >= 1 and 0 otherwise, so h = cosh(b / n) is at least 1 and scales poles
    // and zeros alike.
    const double b = x >= 1.0 ? std::log(x + std::sqrt(x * x - 1.0)) : 0.0;
    const double h = std::cosh(b / n);
    for (int i = 0; i < m_pairCount; ++i)
    {
        m_zeros[i] = h / Complex{0.0, std::cos(phi(i))};
        m_poles[i] = h / timesJ(complexCos({phi(i), -g * kHalfPi}));
    }
    if (m_realRoot)
    {
        m_poles[m_pairCount] = {-h / std::sinh(g * kHalfPi), 0.0};
        m_zeros[m_pairCount] = kInfiniteRoot;
    }
    // An odd order leaves the real root's infinite zero out of the count: n = 5 gives 4 zeros, and
    // response() multiplies in only the two zero pairs.
    setCounts(n, m_realRoot ? n - 1 : n);
}

void CIIRPrototype::designButterworthShelf()
{
    const int n = m_order;
    const double G0 = std::exp(m_stopLevelDb * kDbToLn);
    const double G = std::exp(m_gainDb * kDbToLn);
    const double m = std::pow(G0, 1.0 / n);
    const double t = std::pow(G, 1.0 / n);
    // At s = 0 the magnitude is (rz / rp)^n = G / G0, and towards infinity it tends to 1. For
    // example, with G0 = 1, G = 4 and n = 2, the inner root is sqrt(12 / 3) = 2, so rp = 2^(-1/2),
    // about 0.707, and rz = 2 rp, about 1.414.
    const double rp = std::pow(std::sqrt((G * G - G0 * G) / (G0 * G - G0 * G0)), -1.0 / n);
    const double rz = t * rp / m;
    for (int i = 0; i < m_pairCount; ++i)
    {
        const double s = std::sin(phi(i));
        const double c = std::cos(phi(i));
        m_zeros[i] = {-rz * s, rz * c};
        m_poles[i] = {-rp * s, rp * c};
    }
    if (m_realRoot)
    {
        m_poles[m_pairCount] = {-rp, 0.0};
        m_zeros[m_pairCount] = {-rz, 0.0};
    }
    setShelfCounts();
}

CIIRPrototype::ShelfLevels CIIRPrototype::shelfLevels(double fraction) const
{
    ShelfLevels levels;
    levels.G0 = std::exp(m_stopLevelDb * kDbToLn);
    levels.G = std::exp(m_gainDb * kDbToLn);
    // Gb adds the given fraction of the gain to the stop level in dB: a stop level of 0 dB, a gain
    // of 12 dB and a fraction of 0.95 give 11.4 dB.
    levels.Gb = std::exp((m_stopLevelDb + fraction * m_gainDb) * kDbToLn);
    const double G0 = levels.G0, G = levels.G, Gb = levels.Gb;
    levels.e2 = (G * G - Gb * Gb) / (Gb * Gb - G0 * G0);
    levels.e = std::sqrt(levels.e2);
    levels.ratio = std::sqrt((G * G - G * G0) / (G * G0 - G0 * G0));
    return levels;
}

void CIIRPrototype::designChebyshev1Shelf()
{
    const int n = m_order;
    const auto [G0, G, Gb, e2, e, ratio] = shelfLevels(m_chebyshev1ShelfFraction);
    const double w = std::sqrt(1.0 / e2 + 1.0);
    const double alpha = std::log(std::pow(Gb * w + G / e, 1.0 / n) / std::pow(G0, 1.0 / n));
    const double beta = std::log(std::pow(1.0 / e + w, 1.0 / n));
    const double x = ratio / e;
    // k is 1 / cosh(acosh(x) / n) when x >= 1, else 1, and shrinks zeros and poles by the same
    // factor.
    const double k = x >= 1.0 ? 1.0 / std::cosh(std::log(x + std::sqrt(x * x - 1.0)) / n) : 1.0;
    for (int i = 0; i < m_pairCount; ++i)
    {
        m_zeros[i] = k * timesJ(complexCos({phi(i), -alpha}));
        m_poles[i] = k * timesJ(complexCos({phi(i), -beta}));
    }
    if (m_realRoot)
    {
        m_poles[m_pairCount] = {-k * std::sinh(beta), 0.0};
        m_zeros[m_pairCount] = {-k * std::sinh(alpha), 0.0};
    }
    setShelfCounts();
}

void CIIRPrototype::designChebyshev2Shelf()
{
    const int n = m_order;
    const auto [G0, G, Gb, e2, e, ratio] = shelfLevels(m_chebyshev2ShelfFraction);
    const double w = std::sqrt(e2 + 1.0);
    const double alpha = std::log(std::pow(Gb * w + G0 * e, 1.0 / n) / std::pow(G, 1.0 / n));
    const double beta = std::log(std::pow(w + e, 1.0 / n));
    const double x = e / ratio;
    const double B = x >= 1.0 ? std::cosh(std::log(x + std::sqrt(x * x - 1.0)) / n) : 1.0;
    for (int i = 0; i < m_pairCount; ++i)
    {
        m_zeros[i] = B / timesJ(complexCos({phi(i), -alpha}));
        m_poles[i] = B / timesJ(complexCos({phi(i), -beta}));
    }
    if (m_realRoot)
    {
        m_zeros[m_pairCount] = {-B / std::sinh(alpha), 0.0};
        m_poles[m_pairCount] = {-B / std::sinh(beta), 0.0};
    }
    setShelfCounts();
}

Complex CIIRPrototype::response(Complex s) const
{
    auto product = [&](const std::array<Complex, kTableSize>& table, int count)
    {
        // An odd count starts from the real root's factor at index m_pairCount, then multiplies in
        // count / 2 pairs. A count of zero leaves 1.
        Complex value = (count % 2 != 0) ? s - table[m_pairCount] : Complex{1.0, 0.0};
        for (int i = 0; i < count / 2; ++i)
            value = multiplyPair(value, s, table[i]);
        return value;
    };
    // Both products are monic, so no gain factor applies, and H tends to 1 at large |s| when the
    // counts match.
    return product(m_zeros, m_zeroCount) / product(m_poles, m_poleCount);
}

double CIIRPrototype::magnitudeAt(double x) const
{
    return response({0.0, x}).abs();
}

double CIIRPrototype::findFrequency(double target, double low, double high) const
{
    // This assumes |H| falls with x, so a magnitude above target puts the crossing above mid. The
    // loop halves the interval until it is at most 0.0001 wide, which takes 15 halvings for [0,
    // 2].
    while (high - low > 0.0001)
    {
        const double mid = (low + high) / 2.0;
        if (target < magnitudeAt(mid))
            low = mid;
        else
            high = mid;
    }
    return (low + high) / 2.0;
}
