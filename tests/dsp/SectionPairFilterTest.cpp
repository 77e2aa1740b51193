/*
 * Checks SectionPairFilter against a double-precision model of two cascaded sections that share
 * b0, b1 and a1 but have their own a2 and gain. The three block forms (into a new buffer, in
 * place, and added onto the output) must agree, and reset must bring back the starting state.
 */
#include "dsp/SectionPairFilter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Direct evaluation of one section over a whole block, in double.
std::vector<double> sectionOf(const std::vector<double>& x, double b0, double b1, double a1, double a2,
                              double gain)
{
    std::vector<double> y(x.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        // The numerator is symmetric, with b0 on both x[n] and x[n-2], and the gain scales the
        // feedback terms too.
        y[i] = gain * (b0 * (x[i] + x2) + b1 * x1 - a1 * y1 - a2 * y2);
        x2 = x1;
        x1 = x[i];
        y2 = y1;
        y1 = y[i];
    }
    return y;
}
} // namespace

TEST(SectionPairFilter, ThreeBlockFormsRunTheSameTwoSections)
{
    const float b0 = 0.2f, b1 = 0.4f, a1 = -0.5f, a2a = 0.2f, a2b = 0.1f, ga = 0.9f, gb = 1.1f;
    std::vector<float> in(32, 0.0f);
    in[0] = 1.0f;
    in[5] = -0.5f;
    const std::vector<double> x(in.begin(), in.end());
    const std::vector<double> expected = sectionOf(sectionOf(x, b0, b1, a1, a2a, ga), b0, b1, a1, a2b, gb);

    SectionPairFilter to, inPlace, add;
    for (SectionPairFilter* f : {&to, &inPlace, &add})
        f->setCoefficients(b0, b1, a1, a2a, a2b, ga, gb);
    // outAdd starts at 1, so the added result should read 1 + expected.
    std::vector<float> outTo(32), outInPlace = in, outAdd(32, 1.0f);
    to.processTo(in.data(), outTo.data(), 32);
    inPlace.processInPlace(outInPlace.data(), 32);
    add.processAdd(in.data(), outAdd.data(), 32);
    for (int i = 0; i < 32; ++i)
    {
        EXPECT_NEAR(outTo[i], expected[i], 1e-6) << i;
        EXPECT_EQ(outInPlace[i], outTo[i]) << i;
        EXPECT_NEAR(outAdd[i], 1.0 + expected[i], 1e-6) << i;
    }
    // The states carry across blocks, and reset clears them.
    to.reset();
    std::vector<float> again(32);
    to.processTo(in.data(), again.data(), 32);
    EXPECT_EQ(again, outTo);
}
