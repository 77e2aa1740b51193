/*
 * Checks the in-place pixel filters on a small buffer of four bytes per pixel: desaturating
 * towards the channel average, weighted desaturating capped at 255, and plain scaling. Each filter
 * is limited to a rectangle, and pixels outside that rectangle or outside the buffer stay as they
 * were.
 */
#include "gui/PixelFilters.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
// Owns a tightly packed w by h buffer filled with one colour, plus a descriptor pointing into it;
// the vector must not be resized afterwards or desc.pixels would dangle.
struct Buffer
{
    Buffer(unsigned w, unsigned h) : bytes(std::size_t(w) * h * 4)
    {
        desc.pixels = bytes.data();
        desc.width = w;
        desc.height = h;
        desc.stride = int32_t(w * 4);
        for (std::size_t i = 0; i < bytes.size(); i += 4)
        {
            bytes[i] = 30;      // blue
            bytes[i + 1] = 60;  // green
            bytes[i + 2] = 240; // red
            bytes[i + 3] = 250;
        }
    }
    std::array<int, 4> at(int x, int y) const
    {
        // Row-major lookup using width instead of stride, which only works because the rows have
        // no padding.
        const uint8_t* p = bytes.data() + (std::size_t(y) * desc.width + std::size_t(x)) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    std::vector<uint8_t> bytes;
    PixelBufferDesc desc;
};
const std::array<int, 4> kUntouched{30, 60, 240, 250};
} // namespace

TEST(PixelFiltersTest, DesaturateMovesTowardsTheAverageInsideTheRectangleOnly)
{
    Buffer b(4, 3);
    // Reversed corners are normalised; 2.9 truncates to 2.
    const CRectangle rect{2.9, 2, 1, 0};
    desaturatePixels(&b.desc, &rect, 0.5f);
    // grey = 330 / 3 = 110 (truncated): 30 -> 70, 60 -> 85, 240 -> 175.
    const std::array<int, 4> half{70, 85, 175, 250};
    EXPECT_EQ(b.at(1, 0), half);
    EXPECT_EQ(b.at(1, 1), half);
    EXPECT_EQ(b.at(0, 0), kUntouched);
    EXPECT_EQ(b.at(2, 0), kUntouched);
    EXPECT_EQ(b.at(1, 2), kUntouched);
}

TEST(PixelFiltersTest, WeightedGreyIsCappedAt255)
{
    Buffer b(2, 1);
    const CRectangle rect{0, 0, 2, 1};
    desaturatePixelsWeighted(&b.desc, &rect, 1.0f, 3.0f, 3.0f, 3.0f); // grey 330 -> 255
    EXPECT_EQ(b.at(0, 0), (std::array<int, 4>{255, 255, 255, 250}));
    Buffer c(1, 1);
    // rect is reused and reaches past c's single pixel; only pixel (0,0) exists to change.
    desaturatePixelsWeighted(&c.desc, &rect, 1.0f, 0.3f * 3, 0.59f * 3, 0.11f * 3);
    // The first weight goes with red (240), the second with green (60) and the third with blue
    // (30); the sum is divided by three and truncated, and the fourth byte keeps 250.
    const int grey = int((0.9f * 240 + 1.77f * 60 + 0.33f * 30) * 0.3333333333333333);
    EXPECT_EQ(c.at(0, 0), (std::array<int, 4>{grey, grey, grey, 250}));
}

TEST(PixelFiltersTest, ScaleChangesAllFourBytesAndRectanglesOutsideChangeNothing)
{
    Buffer b(3, 3);
    // Corners at -5 are clamped to 0, which leaves only pixel (0,0).
    const CRectangle rect{-5, -5, 1, 1};
    scalePixels(&b.desc, &rect, 0.5f);
    // Factor 0.5 halves every byte, the fourth included: 30, 60, 240, 250 become 15, 30, 120, 125.
    EXPECT_EQ(b.at(0, 0), (std::array<int, 4>{15, 30, 120, 125}));
    EXPECT_EQ(b.at(1, 0), kUntouched);
    // This rectangle lies wholly beyond the 3 by 3 buffer, so even a zero factor or a full
    // desaturation leaves every pixel unchanged.
    const CRectangle outside{10, 10, 20, 20};
    scalePixels(&b.desc, &outside, 0.0f);
    desaturatePixels(&b.desc, &outside, 1.0f);
    EXPECT_EQ(b.at(2, 2), kUntouched);
    PixelBufferDesc empty;
    scalePixels(&empty, &rect, 0.5f); // no pixels: nothing happens
}
