#pragma once

// The filter designer's own complex number: two doubles, real then imaginary. Products and
// quotients are written out (no scaling against overflow), so results match the design
// formulas term by term.

struct Complex
{
    double re = 0.0;
    double im = 0.0;

    constexpr Complex() = default;
    constexpr Complex(double real) : re(real) {}
    constexpr Complex(double real, double imag) : re(real), im(imag) {}

    // sqrt(re^2 + im^2), unscaled.
    double abs() const;
    // atan2(im, re); 0 for an exact zero (a NaN part does not count as zero).
    double arg() const;
    constexpr Complex conj() const { return {re, -im}; }
    // True when either part is plus or minus infinity; NaN is not infinite.
    bool isInfinite() const;
    constexpr double squaredMagnitude() const { return re * re + im * im; }
};

constexpr Complex operator+(Complex a, Complex b)
{
    return {a.re + b.re, a.im + b.im};
}
constexpr Complex operator-(Complex a, Complex b)
{
    return {a.re - b.re, a.im - b.im};
}
constexpr Complex operator-(Complex a)
{
    return {-a.re, -a.im};
}
constexpr Complex operator*(Complex a, Complex b)
{
    return {a.re * b.re - a.im * b.im, a.im * b.re + a.re * b.im};
}
constexpr Complex operator*(double x, Complex c)
{
    return {x * c.re, x * c.im};
}
constexpr Complex operator*(Complex c, double x)
{
    return {c.re * x, c.im * x};
}
// a / b = a conj(b) / |b|^2
constexpr Complex operator/(Complex a, Complex b)
{
    const double m = b.squaredMagnitude();
    const Complex p = a * b.conj();
    return {p.re / m, p.im / m};
}
// x / c = x conj(c) / |c|^2
constexpr Complex operator/(double x, Complex c)
{
    const double m = c.squaredMagnitude();
    return {x * c.re / m, -x * c.im / m};
}
constexpr Complex operator/(Complex c, double x)
{
    return {c.re / x, c.im / x};
}
constexpr bool operator==(Complex a, Complex b)
{
    return a.re == b.re && a.im == b.im;
}

// exp(re) (cos im, sin im)
Complex complexExp(Complex z);
// (exp(jz) + exp(-jz)) / 2
Complex complexCos(Complex z);
// The principal square root; 0 for 0.
Complex complexSqrt(Complex z);
