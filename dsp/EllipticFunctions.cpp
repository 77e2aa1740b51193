/*
 * Evaluates the Jacobi functions cd and sn for complex arguments, their inverses, and the complete
 * integrals K and K', all from the descending Landen moduli that landenSequence produces. The
 * forward functions start from the circular cosine or sine of u·π/2, which is the value for
 * modulus zero, and climb back up through the moduli to k. The inverses go the other way: they
 * shrink w step by step toward the circular case, then take an arccosine through a complex log.
 * Every internal evaluation uses kLandenSteps moduli.
 */
#include "dsp/EllipticFunctions.h"

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kTwoOverPi = 0.6366197723675814;

std::array<double, kLandenSteps> landen(double k)
{
    std::array<double, kLandenSteps> v{};
    landenSequence(k, kLandenSteps, v.data());
    return v;
}

// K(k) = π/2 · ∏(1 + v_i). M < 1 gives 1, so K becomes π/2, which is the k = 0 value; a heap
// vector is allocated on each call.
double landenProduct(double k, int M)
{
    if (M < 1)
        return 1.0;
    std::vector<double> v(static_cast<std::size_t>(M));
    landenSequence(k, M, v.data());
    double product = 1.0;
    for (double value : v)
        product *= 1.0 + value;
    return product;
}

// Zero maps to +1.
double signOf(double x)
{
    return x < 0.0 ? -1.0 : 1.0;
}

Complex complexLog(Complex z)
{
    return {std::log(z.abs()), z.arg()};
}

// Runs from the smallest modulus v[kLandenSteps-1] back to v[0]. Each step turns the value for
// modulus v[i] into the value for the next larger modulus.
Complex descend(Complex w, const std::array<double, kLandenSteps>& v)
{
    for (int i = kLandenSteps - 1; i >= 0; --i)
        w = (1.0 + v[i]) * w / (1.0 + v[i] * (w * w));
    return w;
}
} // namespace

void landenSequence(double k, int M, double* v)
{
    if (M < 1)
        return;
    // k = 0 gives all zeros. k = 1 gives 1 followed by zeros, whereas the loop would repeat 1.
    if (k == 0.0 || k == 1.0)
    {
        v[0] = k;
        for (int i = 1; i < M; ++i)
            v[i] = 0.0;
        return;
    }
    for (int i = 0; i < M; ++i)
    {
        // Each step is k ← (k / (1 + k'))². For example, k = 0.6 gives 0.1111, then 0.003106.
        k = k / (1.0 + std::sqrt(1.0 - k * k));
        k *= k;
        v[i] = k;
    }
}

void ellipticK(double k, double* K, double* Kprime, int M)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const double kp = std::sqrt(1.0 - k * k);
    // As k nears 1, the asymptote L + (k'²/4)(L − 1) with L = ln(4/k') replaces the product, whose
    // terms lose precision there. The same rule for K' applies below as k nears 0.
    if (k == 1.0)
    {
        *K = infinity;
    }
    else if (k > 0.9999999999995)
    {
        const double L = -std::log(0.25 * kp);
        *K = L + (kp * kp / 4.0) * (L - 1.0);
    }
    else
    {
        *K = kHalfPi * landenProduct(k, M);
    }
    if (k == 0.0)
    {
        *Kprime = infinity;
    }
    else if (k < 1e-6)
    {
        const double L = -std::log(0.25 * k);
        *Kprime = L + (k * k / 4.0) * (L - 1.0);
    }
    else
    {
        *Kprime = kHalfPi * landenProduct(kp, M);
    }
}

Complex ellipticCd(Complex u, double k)
{
    const Complex angle = u * kHalfPi;
    const Complex jAngle{-angle.im, angle.re};
    const Complex w = (complexExp(jAngle) + complexExp(-jAngle)) * 0.5;
    return descend(w, landen(k));
}

Complex ellipticSn(Complex u, double k)
{
    const Complex angle = u * kHalfPi;
    const Complex jAngle{-angle.im, angle.re};
    const Complex w = (complexExp(jAngle) - complexExp(-jAngle)) * Complex{0.0, -0.5};
    return descend(w, landen(k));
}

Complex inverseEllipticCd(Complex w, double k)
{
    // k = 1 returns u = 0.
    if (k == 1.0)
        return {};
    const auto v = landen(k);
    double a = k;
    for (int i = 0; i < kLandenSteps; ++i)
    {
        // An ascending Landen step; a holds the previous modulus, starting at k.
        w = 2.0 * w / ((1.0 + v[i]) * (1.0 + complexSqrt(1.0 - (a * a) * (w * w))));
        a = v[i];
    }
    Complex u;
    // w exactly 1 leaves u at 0 and skips the log; otherwise u = (2/π)·acos(w) through −j·log(w +
    // j√(1 − w²)).
    if (!(w.re == 1.0 && w.im == 0.0))
    {
        const Complex j{0.0, 1.0};
        u = kTwoOverPi * (Complex{0.0, -1.0} * complexLog(w + j * complexSqrt(1.0 - w * w)));
    }
    double K = 0.0;
    double Kprime = 0.0;
    ellipticK(k, &K, &Kprime, kLandenSteps);
    // cd has real period 4 in units of K. This brings the real part into [−2, 2]: 3.5 becomes
    // −0.5.
    u.re = std::fmod(u.re, 4.0);
    if (std::fabs(u.re) > 2.0)
        u.re -= 4.0 * signOf(u.re);
    const double imagPeriod = 2.0 * Kprime / K;
    // The imaginary period is 2K'/K, reduced to within ±K'/K. With K'/K = 1, an imaginary part of
    // 1.5 becomes −0.5.
    u.im = std::fmod(u.im, imagPeriod);
    if (std::fabs(u.im) > Kprime / K)
        u.im -= imagPeriod * signOf(u.im);
    return u;
}

Complex inverseEllipticSn(Complex w, double k)
{
    // sn(uK) = cd((1 − u)K), so u = 1 − v and the imaginary part flips sign.
    const Complex u = inverseEllipticCd(w, k);
    return {1.0 - u.re, -u.im};
}
