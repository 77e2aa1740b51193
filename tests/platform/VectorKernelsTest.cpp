/*
 * Checks the float vector kernels against exact expected values: table resampling, the absolute
 * peak over the leading half of a buffer, elementwise add, average and scaled add, and the running
 * low and high bounds. Each test fills small std::vector buffers and calls one kernel, either
 * directly or through FloatTable wrappers. It then compares every element. Sentinel values past
 * the end, or preset bounds, show that nothing outside the requested range is written. The range
 * kernel is judged against a plain scalar loop defined here, with non-numbers mixed into the data.
 */
#include "platform/ipp/VectorKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

TEST(ResampleTable, TenToFourStepsByTwoAndAHalf)
{
    std::vector<float> source{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::vector<float> target(4, -1.0f);
    FloatTable src{source.data(), 10};
    FloatTable dst{target.data(), 4};
    // With a third argument of 0, the expected values fit source index = floor(i * 10 / 4): i = 1
    // gives 2.5, so entry 2, and i = 3 gives 7.5, so entry 7.
    resampleTable(&dst, &src, 0);
    EXPECT_EQ(target, (std::vector<float>{0, 2, 5, 7}));
}

TEST(ResampleTable, UpsamplingRepeatsEntries)
{
    std::vector<float> source{10, 20};
    std::vector<float> target(5, -1.0f);
    FloatTable src{source.data(), 2};
    FloatTable dst{target.data(), 5};
    // The expected values fit floor(i * 2 / 5): i = 0, 1, 2 give 0, 0.4 and 0.8, so entry 0, and i
    // = 3, 4 give 1.2 and 1.6, so entry 1.
    resampleTable(&dst, &src, 1);
    EXPECT_EQ(target, (std::vector<float>{10, 10, 10, 20, 20}));
}

TEST(ResampleTable, NullSourceNegativeCheckOrEmptyTargetDoNothing)
{
    std::vector<float> source{1, 2, 3};
    std::vector<float> target(2, -1.0f);
    FloatTable src{source.data(), 3};
    FloatTable dst{target.data(), 2};
    resampleTable(&dst, nullptr, 0);
    resampleTable(&dst, &src, -1);
    FloatTable empty{target.data(), 0};
    resampleTable(&empty, &src, 0);
    // All three calls must leave the -1 fill in place, so none of them wrote anything.
    EXPECT_EQ(target, (std::vector<float>{-1, -1}));
}

TEST(PeakOfHalf, LooksAtFirstHalfOnly)
{
    const float values[] = {1, -3, 2, 9, -100};
    // With n = 4 only the first two values count, so |-3| = 3 is the peak and the 9 beyond the
    // half is ignored.
    EXPECT_FLOAT_EQ(peakOfHalf(values, 4), 3.0f);
    EXPECT_FLOAT_EQ(peakOfHalf(values, 5), 3.0f); // (5 + 1) / 2 = 3 values
    EXPECT_FLOAT_EQ(peakOfHalf(values, 1), 1.0f);
    EXPECT_FLOAT_EQ(peakOfHalf(values, 0), 0.0f);
}

TEST(VectorKernels, ArithmeticOverLengthsThatCrossVectorWidths)
{
    // Lengths just below, at and above 4 and 8, plus 33, make the kernels handle whole blocks as
    // well as a leftover tail.
    for (int n : {1, 3, 4, 7, 8, 9, 33})
    {
        SCOPED_TRACE(n);
        // The extra element of dst is a sentinel set to 42.
        std::vector<float> a(n), b(n), dst(n + 1, 42.0f);
        for (int i = 0; i < n; ++i)
        {
            a[i] = static_cast<float>(i);
            b[i] = static_cast<float>(2 * i + 1);
        }
        addBuffers(dst.data(), a.data(), b.data(), n);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(dst[i], 3.0f * i + 1.0f);
        EXPECT_EQ(dst[n], 42.0f); // nothing past n

        std::vector<float> avg = a;
        // averageInto overwrites its first argument, so avg starts as a copy of a.
        averageInto(avg.data(), b.data(), n);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(avg[i], (a[i] + b[i]) * 0.5f);

        for (float gain : {1.0f, 0.5f, -2.0f, 0.0f})
        {
            std::vector<float> acc = a;
            // addScaled must return its destination pointer and accumulate b * gain into it; for
            // example i = 1 with gain -2 gives 3 * -2 + 1 = -5, and gain 0 leaves a unchanged.
            EXPECT_EQ(addScaled(acc.data(), b.data(), n, gain), acc.data());
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(acc[i], b[i] * gain + a[i]);
        }
    }
}

TEST(AddBuffers, CountBelowOneWritesNothing)
{
    float dst[2] = {5, 6};
    const float a[2] = {1, 1};
    // A count of zero and a negative count must both leave the preset 5 and 6.
    addBuffers(dst, a, a, 0);
    addBuffers(dst, a, a, -3);
    EXPECT_EQ(dst[0], 5.0f);
    EXPECT_EQ(dst[1], 6.0f);
}

// The scan the vector kernel must agree with: only a strictly smaller (larger) value moves a bound.
void scalarWiden(const std::vector<float>& x, float* low, float* high)
{
    // A non-number compares false both ways, so it never moves a bound, and a bound that is
    // already a non-number stays, because no comparison against it succeeds.
    for (float v : x)
    {
        *low = v < *low ? v : *low;
        *high = v > *high ? v : *high;
    }
}

TEST(WidenRange, AgreesWithTheScalarScanAtEveryLengthAndPosition)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Lengths from 0 to 41 cover the empty case, short inputs and several block sizes with every
    // kind of tail.
    for (int n = 0; n <= 41; ++n)
    {
        // The extremes at every position in turn, non-numbers scattered among the values.
        for (int at = 0; at < std::max(n, 1); ++at)
        {
            SCOPED_TRACE(testing::Message() << "n " << n << ", extremes at " << at);
            std::vector<float> x(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                x[size_t(i)] = std::sin(float(i) * 1.7f) * 0.5f;
            if (n > 0)
            {
                // For odd n the middle position gets both values; for example n = 5, at = 2 puts
                // -2.5 over the 3.0.
                x[size_t(at)] = 3.0f;
                x[size_t(n - 1 - at)] = -2.5f;
            }
            // The non-number can land on a planted extreme, for example n = 6, at = 1 hits index
            // 4. The expected bounds come from the same vector, so the comparison still holds.
            if (n > 5)
                x[size_t((at + 3) % n)] = nan;
            // Both bounds start at 0.25, inside the data's range, so the data must widen both.
            float low = 0.25f, high = 0.25f, expectedLow = 0.25f, expectedHigh = 0.25f;
            widenRange(x.data(), n, &low, &high);
            scalarWiden(x, &expectedLow, &expectedHigh);
            ASSERT_EQ(low, expectedLow);
            ASSERT_EQ(high, expectedHigh);
        }
    }
}

TEST(WidenRange, BoundsAlreadyWiderStayAndANonNumberBoundStays)
{
    const std::vector<float> x{0.1f, -0.2f, 0.3f, 0.0f, 0.05f, -0.1f, 0.2f, 0.15f, -0.05f, 0.25f};
    // Every value lies within [-0.2, 0.3], inside the starting [-1, 1].
    float low = -1.0f, high = 1.0f;
    widenRange(x.data(), int(x.size()), &low, &high);
    EXPECT_EQ(low, -1.0f);
    EXPECT_EQ(high, 1.0f);
    // A bound that is a non-number is never displaced, as in the scalar scan.
    low = high = std::numeric_limits<float>::quiet_NaN();
    widenRange(x.data(), int(x.size()), &low, &high);
    EXPECT_TRUE(std::isnan(low));
    EXPECT_TRUE(std::isnan(high));
    // Nothing to look at: the bounds stay.
    low = 7.0f;
    high = 8.0f;
    widenRange(x.data(), 0, &low, &high);
    widenRange(x.data(), -2, &low, &high);
    EXPECT_EQ(low, 7.0f);
    EXPECT_EQ(high, 8.0f);
}

} // namespace
