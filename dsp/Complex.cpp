/*
 * Implements the Complex functions that need the math library; complexCos and complexSqrt are
 * built from complexExp, abs and arg.
 */
#include "dsp/Complex.h"

#include <cmath>

double Complex::abs() const
{
    return std::sqrt(re * re + im * im);
}

double Complex::arg() const
{
    if (re == 0.0 && im == 0.0)
        return 0.0;
    return std::atan2(im, re);
}

bool Complex::isInfinite() const
{
    return std::isinf(re) || std::isinf(im);
}

Complex complexExp(Complex z)
{
    const double magnitude = std::exp(z.re);
    return {magnitude * std::cos(z.im), magnitude * std::sin(z.im)};
}

Complex complexCos(Complex z)
{
    const Complex jz{-z.im, z.re};
    return (complexExp(jz) + complexExp(-jz)) * 0.5;
}

Complex complexSqrt(Complex z)
{
    const double radius = std::sqrt(z.abs());
    // Halving an arg in (-pi, pi] keeps the root's real part non-negative: -4 + 0j has arg pi and
    // gives about 2j.
    const double half = z.arg() * 0.5;
    return {radius * std::cos(half), radius * std::sin(half)};
}
