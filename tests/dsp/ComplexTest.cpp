/*
 * Exercises the Complex value type (argument, square root, cosine, exponential, infinity test and
 * division) and the root-list helpers. Those helpers sort values, clear tiny imaginary parts,
 * filter by half plane and skip non-finite entries. The tests cover the zero, NaN and infinite
 * cases each of these must survive.
 */
#include "dsp/Complex.h"
#include "dsp/ComplexRootLists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Complex, ArgAndSqrtOfZeroAreZero)
{
    EXPECT_EQ(Complex{}.arg(), 0.0);
    const Complex root = complexSqrt(Complex{});
    EXPECT_EQ(root.re, 0.0);
    EXPECT_EQ(root.im, 0.0);
    // A NaN part passes through arg() as NaN instead of being mapped to zero like the origin.
    EXPECT_TRUE(std::isnan(Complex(kNaN, 0.0).arg()));
}

TEST(Complex, SqrtIsPrincipalRoot)
{
    const Complex negative = complexSqrt({-4.0, 0.0});
    EXPECT_NEAR(negative.re, 0.0, 1e-15);
    EXPECT_NEAR(negative.im, 2.0, 1e-15);
    // The principal root has a non-negative real part: for 3 - 4j it is 2 - j, since (2 - j)² = 4
    // - 4j - 1.
    const Complex z{3.0, -4.0};
    const Complex root = complexSqrt(z);
    EXPECT_GE(root.re, 0.0);
    const Complex square = root * root;
    EXPECT_NEAR(square.re, 3.0, 1e-14);
    EXPECT_NEAR(square.im, -4.0, 1e-14);
}

TEST(Complex, InfinityTest)
{
    EXPECT_TRUE(Complex(kInf, 0.0).isInfinite());
    EXPECT_TRUE(Complex(1.0, -kInf).isInfinite());
    EXPECT_FALSE(Complex(kNaN, 0.0).isInfinite());
    // Huge but finite parts do not count as infinite, and neither does NaN.
    EXPECT_FALSE(Complex(1e308, 1e308).isInfinite());
}

TEST(Complex, CosAndExpAgreeWithRealFunctions)
{
    for (double x : {-2.5, 0.0, 0.3, 1.0, 3.0})
    {
        const Complex c = complexCos(x);
        EXPECT_NEAR(c.re, std::cos(x), 1e-15);
        EXPECT_NEAR(c.im, 0.0, 1e-15);
    }
    // cos(a - jb) = cos a cosh b + j sin a sinh b
    const Complex c = complexCos({0.7, -0.4});
    EXPECT_NEAR(c.re, std::cos(0.7) * std::cosh(0.4), 1e-15);
    EXPECT_NEAR(c.im, std::sin(0.7) * std::sinh(0.4), 1e-15);
    const Complex e = complexExp({1.0, M_PI / 2});
    EXPECT_NEAR(e.re, 0.0, 1e-15);
    EXPECT_NEAR(e.im, M_E, 1e-15);
}

TEST(Complex, QuotientsMultiplyByConjugate)
{
    const Complex q = Complex{1.0, 2.0} / Complex{3.0, -1.0};
    // (1 + 2j)(3 + j) / (9 + 1) = (1 + 7j) / 10.
    EXPECT_NEAR(q.re, 0.1, 1e-15);
    EXPECT_NEAR(q.im, 0.7, 1e-15);
    const Complex r = 2.0 / Complex{0.0, 4.0};
    // 2 · (-4j) / 16 = -0.5j.
    EXPECT_DOUBLE_EQ(r.re, 0.0);
    EXPECT_DOUBLE_EQ(r.im, -0.5);
}

TEST(ComplexRootLists, SortByRealThenImaginary)
{
    Complex values[] = {{1, 0}, {-1, 2}, {-1, -3}};
    sortComplex(values, 3);
    EXPECT_EQ(values[0], Complex(-1, -3));
    EXPECT_EQ(values[1], Complex(-1, 2));
    EXPECT_EQ(values[2], Complex(1, 0));
    EXPECT_TRUE(compareComplex({0, 1}, {0, 2}));
    EXPECT_FALSE(compareComplex({0, 2}, {0, 2}));
}

TEST(ComplexRootLists, ClearSmallImaginaryUsesTolerance)
{
    Complex values[] = {{0.5, 1e-12}, {0.5, 1e-6}, {0.5, -1e-10}};
    clearSmallImaginary(values, 3, 1e-9);
    EXPECT_EQ(values[0].im, 0.0);
    EXPECT_EQ(values[1].im, 1e-6);
    EXPECT_EQ(values[2].im, 0.0);
}

TEST(ComplexRootLists, FiltersKeepOrderAndCount)
{
    const Complex input[] = {{-1, 1}, {2, -1}, {kInf, 0}, {0, -2}, {-3, 0}};
    Complex output[5];
    // A real part of at most zero counts as left, so (0, -2) is kept, while (2, -1) and the
    // infinite entry are dropped; the kept values stay in input order.
    ASSERT_EQ(keepLeftHalfPlane(input, output, 5), 3);
    EXPECT_EQ(output[0], Complex(-1, 1));
    EXPECT_EQ(output[1], Complex(0, -2));
    EXPECT_EQ(output[2], Complex(-3, 0));
    ASSERT_EQ(keepUpperHalfPlane(input, output, 5), 3);
    // The upper filter keeps imaginary parts of at least zero and does not screen out the infinite
    // entry.
    EXPECT_EQ(output[1], Complex(kInf, 0));
    EXPECT_EQ(countFinite(input, 5), 4);
    ASSERT_EQ(copyFinite(input, output, 5), 4);
    EXPECT_EQ(output[2], Complex(0, -2));
    // The infinite entry is skipped and the rest are multiplied in input order, so the result
    // equals the expression below bit for bit.
    const Complex product = productOfFinite(input, 5);
    // (-1 + j)(2 - j)(-2j)(-3)
    const Complex expected = Complex{-1, 1} * Complex{2, -1} * Complex{0, -2} * Complex{-3, 0};
    EXPECT_EQ(product, expected);
}

} // namespace
