#include "platform/ipp/VectorKernels.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

TEST(ResampleTable, TenToFourStepsByTwoAndAHalf)
{
    std::vector<float> source{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::vector<float> target(4, -1.0f);
    FloatTable src{source.data(), 10};
    FloatTable dst{target.data(), 4};
    resampleTable(&dst, &src, 0);
    EXPECT_EQ(target, (std::vector<float>{0, 2, 5, 7}));
}

TEST(ResampleTable, UpsamplingRepeatsEntries)
{
    std::vector<float> source{10, 20};
    std::vector<float> target(5, -1.0f);
    FloatTable src{source.data(), 2};
    FloatTable dst{target.data(), 5};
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
    EXPECT_EQ(target, (std::vector<float>{-1, -1}));
}

TEST(PeakOfHalf, LooksAtFirstHalfOnly)
{
    const float values[] = {1, -3, 2, 9, -100};
    EXPECT_FLOAT_EQ(peakOfHalf(values, 4), 3.0f);
    EXPECT_FLOAT_EQ(peakOfHalf(values, 5), 3.0f); // (5 + 1) / 2 = 3 values
    EXPECT_FLOAT_EQ(peakOfHalf(values, 1), 1.0f);
    EXPECT_FLOAT_EQ(peakOfHalf(values, 0), 0.0f);
}

TEST(VectorKernels, ArithmeticOverLengthsThatCrossVectorWidths)
{
    for (int n : {1, 3, 4, 7, 8, 9, 33})
    {
        SCOPED_TRACE(n);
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
        averageInto(avg.data(), b.data(), n);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(avg[i], (a[i] + b[i]) * 0.5f);

        for (float gain : {1.0f, 0.5f, -2.0f, 0.0f})
        {
            std::vector<float> acc = a;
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
    addBuffers(dst, a, a, 0);
    addBuffers(dst, a, a, -3);
    EXPECT_EQ(dst[0], 5.0f);
    EXPECT_EQ(dst[1], 6.0f);
}

} // namespace
