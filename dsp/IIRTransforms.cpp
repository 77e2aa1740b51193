/*
 * Turns prototype roots into digital sections. The frequency transforms scale, invert or exchange
 * roots, and the band transforms give two images per root. bilinearTransform maps the roots to the
 * z-plane in place. rootsToSections or representativesToSections pair the roots into biquads,
 * normalizeSectionGains scales their numerators, and sectionsToPolynomials multiplies them out.
 * Every function works on caller-owned arrays with explicit counts.
 */
#include "dsp/IIRTransforms.h"

#include "dsp/CascadeResponse.h"

#include <cmath>
#include <limits>
#include <utility>

namespace
{
// The two roots of s^2 - (b * root) s + w2 for one prototype root mapped by a band transform.
struct RootPair
{
    Complex plus;
    Complex minus;
};

RootPair quadraticRoots(Complex h, Complex q, double w2)
{
    // With h = B P / 2 and q = -B P, the results solve s^2 - B P s + W2 = 0. For example, P = -1,
    // omegaLow = 1 and omegaHigh = 3 give B = 2, W2 = 3 and r = sqrt(1 - 3), so the roots are -1
    // +/- j1.414, whose product is 3.
    const Complex r = complexSqrt(0.25 * (q * q) - Complex{w2});
    return {h + r, h - r};
}

// Puts the images of a conjugate prototype pair next to their own conjugates.
void groupConjugates(Complex* roots, int k)
{
    // For 2n = 4 this swaps only slots 1 and 2, giving the plus images of roots 0 and 1, then
    // their minus images. This places conjugates side by side when the input roots come in
    // adjacent conjugate pairs. An odd n's last real root keeps its two images in place.
    std::swap(roots[k], roots[k + 1]);
}
} // namespace

void lowpassToLowpass(const Complex* P, const Complex* Z, Complex* poles, Complex* zeros, int n, double omega)
{
    for (int i = 0; i < n; ++i)
    {
        poles[i] = omega * P[i];
        zeros[i] = omega * Z[i];
    }
}

void lowpassToHighpass(const Complex* P, const Complex* Z, Complex* poles, Complex* zeros, int n,
                       double omega)
{
    for (int i = 0; i < n; ++i)
    {
        poles[i] = omega / P[i];
        // An infinite low-pass zero becomes a zero at s = 0.
        zeros[i] = Z[i].isInfinite() ? Complex{} : omega / Z[i];
    }
}

void shelfExchange(const Complex* P, const Complex* Z, Complex* poles, Complex* zeros, int n, double omega)
{
    for (int i = 0; i < n; ++i)
    {
        // Taking the poles from Z and the zeros from P inverts the response before scaling.
        poles[i] = omega * Z[i];
        zeros[i] = omega * P[i];
    }
}

void lowpassToBandpass(const Complex* P, const Complex* Z, Complex* poles, Complex* zeros, int n,
                       double omegaLow, double omegaHigh)
{
    const double B = omegaHigh - omegaLow;
    const double W2 = omegaLow * omegaHigh;
    const Complex infinite{std::numeric_limits<double>::infinity(), 0.0};
    for (int i = 0; i < n; ++i)
    {
        const RootPair p = quadraticRoots((0.5 * B) * P[i], -B * P[i], W2);
        poles[2 * i] = p.plus;
        poles[2 * i + 1] = p.minus;
        if (Z[i].isInfinite())
        {
            // An infinite zero yields one image at infinity and one at s = 0.
            zeros[2 * i] = infinite;
            zeros[2 * i + 1] = Complex{};
        }
        else
        {
            const RootPair z = quadraticRoots((0.5 * B) * Z[i], -B * Z[i], W2);
            zeros[2 * i] = z.plus;
            zeros[2 * i + 1] = z.minus;
        }
    }
    for (int k = 1; k + 1 < 2 * n; k += 4)
    {
        groupConjugates(poles, k);
        groupConjugates(zeros, k);
    }
}

void lowpassToBandstop(const Complex* P, const Complex* Z, Complex* poles, Complex* zeros, int n,
                       double omegaLow, double omegaHigh)
{
    const double B = omegaHigh - omegaLow;
    const double W2 = omegaLow * omegaHigh;
    const double centre = std::sqrt(W2);
    for (int i = 0; i < n; ++i)
    {
        const RootPair p = quadraticRoots((0.5 * B) / P[i], (-B) / P[i], W2);
        poles[2 * i] = p.plus;
        poles[2 * i + 1] = p.minus;
        if (Z[i].isInfinite())
        {
            // An infinite zero becomes the notch pair at +/- j * sqrt(omegaLow * omegaHigh); for
            // example, edges of 1 and 4 give +/- j2.
            zeros[2 * i] = Complex{0.0, centre};
            zeros[2 * i + 1] = Complex{0.0, -centre};
        }
        else
        {
            const RootPair z = quadraticRoots((0.5 * B) / Z[i], (-B) / Z[i], W2);
            zeros[2 * i] = z.plus;
            zeros[2 * i + 1] = z.minus;
        }
    }
    for (int k = 1; k + 1 < 2 * n; k += 4)
    {
        groupConjugates(poles, k);
        // The images of an infinite zero already form a conjugate pair.
        if (!Z[(k - 1) / 2].isInfinite())
            groupConjugates(zeros, k);
    }
}

void bilinearTransform(Complex* poles, int poleCount, Complex* zeros, int zeroCount, double sampleRate)
{
    const double scale = 0.5 / sampleRate;
    auto map = [scale](Complex root)
    {
        const Complex t = root * scale;
        // For example, with fs = 1 the root -1 gives t = -0.5 and maps to 0.5 / 1.5 = 1/3, so left
        // half-plane roots land inside the unit circle.
        return (1.0 + t) / (1.0 - t);
    };
    for (int i = 0; i < poleCount; ++i)
        poles[i] = map(poles[i]);
    for (int i = 0; i < zeroCount; ++i)
        zeros[i] = zeros[i].isInfinite() ? Complex{-1.0, 0.0} : map(zeros[i]);
}

void rootsToSections(const Complex* poles, const Complex* zeros, int n, double* b0, double* b1, double* b2,
                     double* a1, double* a2)
{
    for (int i = 0; i < n / 2; ++i)
    {
        b0[i] = 1.0;
        // (1 - z x)(1 - conj(z) x) has the real coefficients -2 Re z and |z|^2, so taking .re
        // relies on each consecutive pair being conjugate or both real.
        b1[i] = -(zeros[2 * i] + zeros[2 * i + 1]).re;
        b2[i] = (zeros[2 * i] * zeros[2 * i + 1]).re;
        a1[i] = -(poles[2 * i] + poles[2 * i + 1]).re;
        a2[i] = (poles[2 * i] * poles[2 * i + 1]).re;
    }
    if (n % 2 != 0)
    {
        // For n = 5, sections 0 and 1 take roots 0 to 3, and section 2 takes the real root 4.
        const int last = (n - 1) / 2;
        b0[last] = 1.0;
        b1[last] = -zeros[n - 1].re;
        b2[last] = 0.0;
        a1[last] = -poles[n - 1].re;
        a2[last] = 0.0;
    }
}

void representativesToSections(const Complex* poles, int poleCount, const Complex* zeros, int zeroCount,
                               double* b0, double* b1, double* b2, double* a1, double* a2, bool odd)
{
    // Both arrays are read up to m, so the shorter list still needs m entries.
    const int m = poleCount > zeroCount ? poleCount : zeroCount;
    for (int i = 0; i < m; ++i)
    {
        b0[i] = 1.0;
        b1[i] = -2.0 * zeros[i].re;
        b2[i] = zeros[i].squaredMagnitude();
        a1[i] = -2.0 * poles[i].re;
        a2[i] = poles[i].squaredMagnitude();
    }
    if (odd && m > 0)
    {
        // When odd, the last representative is the real root, so its section drops to first order,
        // and b0 stays 1.
        b1[m - 1] = -zeros[m - 1].re;
        b2[m - 1] = 0.0;
        a1[m - 1] = -poles[m - 1].re;
        a2[m - 1] = 0.0;
    }
}

void normalizeSectionGains(double* b0, double* b1, double* b2, const double* a1, const double* a2, double w,
                           int sections, double gain)
{
    for (int i = 0; i < sections; ++i)
    {
        // Because only the numerator is scaled, the poles are untouched.
        const double f = gain / sectionMagnitudeAt(b0[i], b1[i], b2[i], a1[i], a2[i], w);
        b0[i] *= f;
        b1[i] *= f;
        b2[i] *= f;
    }
}

namespace
{
// In place: poly (degree `degree`, room for degree + 3 values) times (c0 + c1 x + c2 x^2).
void multiplyByQuadratic(double* poly, int degree, double c0, double c1, double c2)
{
    // The two new top coefficients are cleared first, so poly needs degree + 3 entries. Walking k
    // downwards reads poly[k - 1] and poly[k - 2] before they are overwritten.
    poly[degree + 1] = 0.0;
    poly[degree + 2] = 0.0;
    for (int k = degree + 2; k >= 0; --k)
    {
        double value = c0 * poly[k];
        if (k >= 1)
            value += c1 * poly[k - 1];
        if (k >= 2)
            value += c2 * poly[k - 2];
        poly[k] = value;
    }
}
} // namespace

void sectionsToPolynomials(int sections, const double* b0, const double* b1, const double* b2,
                           const double* a1, const double* a2, double* numerator, double* denominator)
{
    // After i sections each polynomial has degree 2i. One section, for example, leaves the
    // numerator as b0, b1, b2.
    numerator[0] = 1.0;
    denominator[0] = 1.0;
    for (int i = 0; i < sections; ++i)
    {
        multiplyByQuadratic(numerator, 2 * i, b0[i], b1[i], b2[i]);
        multiplyByQuadratic(denominator, 2 * i, 1.0, a1[i], a2[i]);
    }
}
