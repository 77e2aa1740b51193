/*
 * Tests the sample helpers: float to 16-bit conversion and back, scaled accumulation, linear and
 * sinc resampling, value and gain ramps, and int32 reversal. It also covers max, min and copy over
 * float arrays, and the text helpers that find a substring, read a leading decimal number and look
 * a string up in a table. Each test feeds small hand-worked cases and compares exactly, except
 * where rounding calls for a tolerance.
 */
#include "dsp/SampleConversions.h"
#include "dsp/TextLookup.h"
#include "dsp/VectorOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

TEST(SampleConversions, FloatToInt16ClampsSymmetricallyAndTruncates)
{
    struct Case
    {
        float in;
        std::int16_t out;
    };
    // Full scale and beyond clamp to ±32767 on both sides, so -32768 is never produced; near zero,
    // 0.00001 gives 0 and -0.00004 gives -1.
    const Case cases[] = {{1.0f, 32767},       {-1.0f, -32767}, {1.5f, 32767}, {-1.5f, -32767},
                          {0.00001f, 0},       {-0.00004f, -1}, {0.5f, 16384}, {0.0f, 0},
                          {-0.99999f, -32767}, {0.25f, 8192}};
    for (const Case& c : cases)
    {
        // The output starts at a value no case expects, so a missing write fails the check.
        std::int16_t out = 123;
        floatToInt16(&c.in, &out, 1);
        EXPECT_EQ(out, c.out) << c.in;
    }
}

TEST(SampleConversions, Int16ToFloatScalesByTheNearestFloatTo1Over32767)
{
    struct Case
    {
        std::int16_t in;
        float out;
    };
    // Each value is n × (1 / 32767): 16384 gives 0.50001526, and -32768, the one code below
    // -32767, lands just past -1.
    const Case cases[] = {
        {32767, 1.0f}, {-32767, -1.0f}, {-32768, -1.0000305f}, {16384, 0.50001526f}, {0, 0.0f}};
    for (const Case& c : cases)
    {
        float out = 9.0f;
        int16ToFloat(&c.in, &out, 1);
        EXPECT_FLOAT_EQ(out, c.out) << c.in;
    }
    // There and back is not exact in the middle of the range.
    const std::vector<float> in = {1.0f, -1.0f, 0.5f};
    std::vector<std::int16_t> mid(3);
    std::vector<float> back(3);
    floatToInt16(in.data(), mid.data(), 3);
    int16ToFloat(mid.data(), back.data(), 3);
    EXPECT_EQ(back[0], 1.0f);
    EXPECT_EQ(back[1], -1.0f);
    // 0.5 becomes 16384 and comes back as 16384 / 32767, not 0.5.
    EXPECT_FLOAT_EQ(back[2], 0.50001526f);
}

TEST(SampleConversions, AddScaled)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> src = {1, nan, 3}, dst = {10, 20, 30};
    // A zero gain leaves dst untouched even though src holds NaN, so that case cannot multiply
    // through, since NaN × 0 is NaN.
    addScaled(src.data(), 0.0f, dst.data(), 3);
    EXPECT_EQ(dst, (std::vector<float>{10, 20, 30}));
    src[1] = 2;
    // dst += src × gain, so the middle slot becomes 20 + 2 × 0.5 = 21.
    addScaled(src.data(), 0.5f, dst.data(), 3);
    EXPECT_EQ(dst, (std::vector<float>{10.5f, 21, 31.5f}));
    addScaled(src.data(), 1.0f, dst.data(), 3);
    EXPECT_EQ(dst, (std::vector<float>{11.5f, 23, 34.5f}));
}

TEST(SampleConversions, ResampleLinear)
{
    struct Case
    {
        std::vector<float> src;
        int dstCount;
        std::vector<float> expected;
    };
    // Output i reads the source at i × srcCount / dstCount, interpolating and holding the last
    // sample past the end: {0, 3} into 3 reads at 0, 2/3 and 4/3, giving 0, 2 and the held 3.
    const Case cases[] = {
        {{0, 1}, 4, {0, 0.5f, 1, 1}},
        {{0, 2, 4, 6}, 2, {0, 4}},
        {{3, 1, 2}, 3, {3, 1, 2}}, // equal counts copy
        {{0, 3}, 3, {0, 2, 3}},
    };
    for (const Case& c : cases)
    {
        // Filling with -1 makes any unwritten output show up.
        std::vector<float> dst(c.dstCount, -1.0f);
        resampleLinear(c.src.data(), static_cast<int>(c.src.size()), dst.data(), c.dstCount);
        ASSERT_EQ(dst.size(), c.expected.size());
        for (size_t i = 0; i < dst.size(); ++i)
            EXPECT_NEAR(dst[i], c.expected[i], 1e-6f) << i;
    }
}

TEST(SampleConversions, ResampleSincKeepsSamplesThatFallOnTheSourceGrid)
{
    const std::vector<float> src = {0.3f, -0.7f, 0.9f, 0.1f, -0.2f, 0.5f, 0.8f, -0.4f};
    std::vector<float> dst(16, 0.0f);
    // Doubling 8 samples into 16 puts each even output on a source sample, which must come back
    // within 1e-5.
    resampleSinc(src.data(), 8, dst.data(), 16, 4);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(dst[2 * i], src[i], 1e-5f) << i;
    // In between it interpolates: bounded and finite.
    for (float v : dst)
        EXPECT_TRUE(std::isfinite(v));

    // A constant signal downsampled keeps roughly its level away from the edges.
    const std::vector<float> ones(64, 1.0f);
    std::vector<float> half(32, 0.0f);
    resampleSinc(ones.data(), 64, half.data(), 32, 8);
    EXPECT_NEAR(half[16], 1.0f, 0.05f);
    // No taps at all still gives finite values.
    resampleSinc(src.data(), 8, dst.data(), 16, 0);
    for (float v : dst)
        EXPECT_TRUE(std::isfinite(v));
}

TEST(SampleConversions, RampsStopOneIncrementShortOfTheEnd)
{
    std::vector<float> ramp(4, -1.0f);
    // The ramp steps by (end - start) / count from start, so the end value itself is never
    // written.
    fillRamp(ramp.data(), 0, 1, 4);
    EXPECT_EQ(ramp, (std::vector<float>{0, 0.25f, 0.5f, 0.75f}));
    std::vector<float> gain = {2, 2, 2, 2};
    // The gain ramp multiplies by 1, 0.75, 0.5 and 0.25 in turn, so 2 becomes 2, 1.5, 1 and 0.5.
    applyGainRamp(gain.data(), 1, 0, 4);
    EXPECT_EQ(gain, (std::vector<float>{2, 1.5f, 1, 0.5f}));
    // Zero and negative counts must leave the buffer exactly as it was.
    fillRamp(ramp.data(), 5, 6, 0);
    applyGainRamp(ramp.data(), 5, 6, -3);
    EXPECT_EQ(ramp, (std::vector<float>{0, 0.25f, 0.5f, 0.75f}));
}

TEST(SampleConversions, ReverseInt32InPlaceAndApart)
{
    std::vector<std::int32_t> a = {1, 2, 3, 4, 5}, b(5, 0);
    reverseInt32(a.data(), b.data(), 5);
    EXPECT_EQ(b, (std::vector<std::int32_t>{5, 4, 3, 2, 1}));
    // In place with an odd count, the middle element stays put.
    reverseInt32(a.data(), a.data(), 5);
    EXPECT_EQ(a, b);
    std::vector<std::int32_t> even = {1, 2, 3, 4};
    // An even count has no middle element, so every pair swaps.
    reverseInt32(even.data(), even.data(), 4);
    EXPECT_EQ(even, (std::vector<std::int32_t>{4, 3, 2, 1}));
}

TEST(VectorOps, MaxMinCopy)
{
    const std::vector<float> v = {0.5f, -2.0f, 3.5f, 1.0f};
    float m = 0.0f;
    vectorMax(v.data(), 4, &m);
    EXPECT_EQ(m, 3.5f);
    vectorMin(v.data(), 4, &m);
    EXPECT_EQ(m, -2.0f);
    m = 7.0f;
    vectorMax(v.data(), 0, &m); // nothing to look at: the output stays
    EXPECT_EQ(m, 7.0f);
    std::vector<float> dst(4, 0.0f);
    vectorCopy(v.data(), dst.data(), 4);
    EXPECT_EQ(dst, v);
}

TEST(TextLookup, ContainsParseAndFind)
{
    // An empty needle counts as found, and a needle longer than the text does not.
    EXPECT_TRUE(containsText("abc", ""));
    EXPECT_TRUE(containsText("abc", "bc"));
    EXPECT_FALSE(containsText("", "a"));
    EXPECT_FALSE(containsText("ab", "abc"));
    EXPECT_FALSE(containsText("abc", "abd"));

    struct Case
    {
        const char* text;
        std::int64_t value;
    };
    // Only leading digits count: a sign, leading whitespace or a null text gives 0, a value too
    // large for int64 saturates at INT64_MAX, and leading zeros are read as decimal.
    const Case cases[] = {{"123abc", 123}, {"-5", 0},    {" 7", 0},
                          {"", 0},         {nullptr, 0}, {"99999999999999999999999", INT64_MAX},
                          {"0042", 42}};
    for (const Case& c : cases)
        EXPECT_EQ(parseDecimalPrefix(c.text), c.value) << (c.text ? c.text : "null");

    // The table holds a null entry and a duplicate: the lookup is case-sensitive, returns the
    // first match, a null entry matches nothing and a null key finds nothing.
    const char* const table[] = {"Off", "On", nullptr, "On"};
    EXPECT_EQ(findTextIndex("On", table, 4), 1);
    EXPECT_EQ(findTextIndex("on", table, 4), -1);
    EXPECT_EQ(findTextIndex("Auto", table, 4), -1);
    EXPECT_EQ(findTextIndex(nullptr, table, 4), -1);
}
