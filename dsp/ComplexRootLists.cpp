/*
 * Compacts, counts, sorts and multiplies arrays of roots. Each filter goes through copyWhere,
 * which keeps the chosen entries in their original order and returns how many it kept.
 */
#include "dsp/ComplexRootLists.h"

#include <algorithm>
#include <cmath>

namespace
{
template <typename Keep> int copyWhere(const Complex* input, Complex* output, int count, Keep keep)
{
    int kept = 0;
    // kept never passes i, so each write lands at or before the entry being read, and output may
    // be input itself.
    for (int i = 0; i < count; ++i)
        if (keep(input[i]))
            output[kept++] = input[i];
    return kept;
}
} // namespace

int keepLeftHalfPlane(const Complex* input, Complex* output, int count)
{
    return copyWhere(input, output, count, [](const Complex& c) { return c.re <= 0.0; });
}

int keepUpperHalfPlane(const Complex* input, Complex* output, int count)
{
    return copyWhere(input, output, count, [](const Complex& c) { return c.im >= 0.0; });
}

void clearSmallImaginary(Complex* values, int count, double tolerance)
{
    for (int i = 0; i < count; ++i)
        if (std::fabs(values[i].im) < tolerance)
            values[i].im = 0.0;
}

bool compareComplex(const Complex& a, const Complex& b)
{
    // The second clause runs only when neither real part is less, so equal real parts fall back to
    // the imaginary parts: (0, -1) goes before (0, 1).
    return b.re > a.re || (!(b.re < a.re) && b.im > a.im);
}

void sortComplex(Complex* values, int count)
{
    if (count > 1)
        std::sort(values, values + count, compareComplex);
}

Complex productOfFinite(const Complex* values, int count)
{
    Complex product{1.0, 0.0};
    // A NaN entry is not infinite, so it enters the product; an empty list gives 1.
    for (int i = 0; i < count; ++i)
        if (!values[i].isInfinite())
            product = product * values[i];
    return product;
}

int copyFinite(const Complex* input, Complex* output, int count)
{
    return copyWhere(input, output, count, [](const Complex& c) { return !c.isInfinite(); });
}

int countFinite(const Complex* values, int count)
{
    int finite = 0;
    for (int i = 0; i < count; ++i)
        if (!values[i].isInfinite())
            ++finite;
    return finite;
}
