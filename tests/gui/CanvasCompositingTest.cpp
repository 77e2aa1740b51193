/*
 * Tests CanvasCompositing's numbered operations and the CanvasPixels straight-alpha blender,
 * against fixed expected values and against integer formulas. composite feeds one pixel through an
 * operation by number, converting between a Bgra value and the four stored bytes blue, green, red,
 * alpha. Later tests drive an AggCanvas through CanvasFixture. The last test checks that
 * StraightBlender's batch paths match its one-pixel blend byte for byte.
 */
#include "CanvasTestSupport.h"

#include "gui/CanvasPixelFormat.h"
#include "gui/CompositeOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{
// Runs one operation on one premultiplied pixel (red, green, blue, alpha).
Bgra composite(int op, Bgra destination, Bgra source, unsigned cover = 255)
{
    // The destination is stored blue first, while the source is passed as red, green, blue, alpha
    // with a coverage. Coverage 255 means fully covered.
    uint8_t p[4] = {destination.b, destination.g, destination.r, destination.a};
    CanvasCompositing::operation(op)(p, source.r, source.g, source.b, source.a, cover);
    return Bgra{p[0], p[1], p[2], p[3]};
}
} // namespace

TEST(CompositingTest, PorterDuffOperationsOnPremultipliedPixels)
{
    // Both pixels are premultiplied: no colour channel exceeds its alpha.
    const Bgra d = rgba(100, 50, 0, 200);
    const Bgra s = rgba(60, 120, 30, 150);
    struct Case
    {
        int op;
        Bgra expected;
    } cases[] = {
        {0, rgba(0, 0, 0, 0)},         // clear
        {1, rgba(60, 120, 30, 150)},   // source
        {2, rgba(100, 50, 0, 200)},    // destination
        {3, rgba(102, 141, 30, 232)},  // source over
        {4, rgba(113, 76, 7, 232)},    // destination over
        {5, rgba(47, 94, 24, 118)},    // source in
        {6, rgba(59, 30, 0, 118)},     // destination in
        {7, rgba(13, 26, 7, 33)},      // source out
        {8, rgba(42, 21, 0, 83)},      // destination out
        {9, rgba(89, 115, 24, 200)},   // source atop
        {10, rgba(72, 56, 7, 150)},    // destination atop
        {11, rgba(55, 47, 7, 114)},    // xor
        {12, rgba(160, 170, 30, 255)}, // plus saturates the alpha
        {13, rgba(40, 0, 0, 232)},     // minus stops at zero
        {14, rgba(79, 71, 7, 232)},    // multiply
        {15, rgba(136, 146, 30, 232)}, // screen
    };
    // As a worked case, source over gives alpha 150 + 200 x 105 / 255, about 232, matching
    // operation 3's expectation.
    for (const Case& c : cases)
        EXPECT_EQ(composite(c.op, d, s), c.expected) << "operation " << c.op;
}

TEST(CompositingTest, BlendModesOfOpaqueColoursFollowTheirCurves)
{
    // The destination is opaque and every source is opaque, so each result's alpha must be 255.
    const Bgra d = rgba(64, 200, 128, 255);
    struct Case
    {
        int op;
        Bgra source;
        Bgra expected;
        // A tolerance of 1 allows rounding in the curved modes; 0 demands an exact result.
        int tolerance;
    } cases[] = {
        {14, rgba(128, 255, 0, 255), rgba(32, 200, 0, 255), 1},      // multiply
        {15, rgba(128, 255, 0, 255), rgba(160, 255, 128, 255), 1},   // screen
        {16, rgba(128, 128, 128, 255), rgba(64, 200, 128, 255), 1},  // overlay: grey keeps
        {16, rgba(255, 0, 255, 255), rgba(128, 145, 255, 255), 1},   // overlay by the destination
        {17, rgba(100, 100, 100, 255), rgba(64, 100, 100, 255), 0},  // darken
        {18, rgba(100, 100, 100, 255), rgba(100, 200, 128, 255), 0}, // lighten
        {19, rgba(128, 0, 255, 255), rgba(128, 200, 255, 255), 1},   // colour dodge
        {20, rgba(128, 255, 0, 255), rgba(0, 200, 0, 255), 1},       // colour burn
        {21, rgba(64, 200, 128, 255), rgba(32, 232, 128, 255), 1},   // hard light by the source
        {22, rgba(255, 0, 255, 255), rgba(128, 157, 181, 255), 1},   // soft light
        {23, rgba(100, 100, 100, 255), rgba(36, 100, 28, 255), 0},   // difference
        {24, rgba(255, 0, 255, 255), rgba(191, 200, 127, 255), 1},   // exclusion
        {25, rgba(255, 255, 255, 255), rgba(1, 255, 128, 255), 1},   // contrast pushes from mid grey
        {26, rgba(0, 0, 0, 255), rgba(191, 55, 127, 255), 0},        // invert
        {27, rgba(255, 0, 255, 255), rgba(191, 0, 127, 255), 0},     // invert RGB by channel
    };
    for (const Case& c : cases)
    {
        const Bgra out = composite(c.op, d, c.source);
        EXPECT_NEAR(out.r, c.expected.r, c.tolerance) << "operation " << c.op;
        EXPECT_NEAR(out.g, c.expected.g, c.tolerance) << "operation " << c.op;
        EXPECT_NEAR(out.b, c.expected.b, c.tolerance) << "operation " << c.op;
        EXPECT_EQ(out.a, 255) << "operation " << c.op;
    }
}

TEST(CompositingTest, NoCoverageLeavesEveryPixelAlone)
{
    const Bgra d = rgba(100, 50, 20, 200);
    // Zero coverage leaves the pixel for every operation. Numbers outside the operations, here 28
    // and -1, leave it alone even at full coverage.
    for (int op = 0; op < CanvasCompositing::kOperationCount; ++op)
        EXPECT_EQ(composite(op, d, rgba(60, 120, 30, 150), 0), d) << "operation " << op;
    EXPECT_EQ(composite(28, d, rgba(1, 2, 3, 255)), d);
    EXPECT_EQ(composite(-1, d, rgba(1, 2, 3, 255)), d);
}

TEST(CompositingTest, PartialCoverageMixesTheResultWithThePixel)
{
    const Bgra d = rgba(200, 0, 100, 255);
    // Coverage 128 mixes about half the result into the pixel. Clear at half coverage halves every
    // channel: 200 to 100, 100 to 50, alpha 255 to 127.
    EXPECT_EQ(composite(1, d, rgba(0, 200, 100, 255), 128), rgba(100, 100, 100, 255)); // source
    EXPECT_EQ(composite(0, d, rgba(0, 0, 0, 0), 128), rgba(100, 0, 50, 127));          // clear
    EXPECT_EQ(composite(12, rgba(0, 0, 0, 0), rgba(200, 100, 0, 255), 128), rgba(100, 50, 0, 128));
}

TEST(CompositingTest, CanvasBlendModePremultipliesStraightColours)
{
    CanvasFixture f(4, 4, rgba(100, 50, 0, 255));
    // The straight fill (100, 100, 100, 128) is premultiplied to about 50 per channel and then
    // added. So (100, 50, 0) becomes (150, 100, 50), and the alpha saturates at 255.
    f.canvas.blendMode(12); // additive
    f.canvas.fillColor(100, 100, 100, 128);
    f.canvas.noLine();
    f.canvas.rectangle(0, 0, 2, 4);
    EXPECT_EQ(f.at(0, 0), rgba(150, 100, 50, 255));
    // An unknown mode falls back to plain blending, so opaque black replaces the pixel.
    f.canvas.blendMode(99); // out of range: plain blending
    f.canvas.fillColor(0, 0, 0, 255);
    f.canvas.rectangle(0, 0, 1, 1);
    EXPECT_EQ(f.at(0, 0), rgba(0, 0, 0, 255));
    f.canvas.blendMode(0); // clear
    f.canvas.rectangle(1, 0, 2, 1);
    EXPECT_EQ(f.at(1, 0), Bgra{});
    f.canvas.blendMode(AggCanvas::kBlendAlpha);
    f.canvas.fillColor(9, 9, 9, 255);
    f.canvas.rectangle(1, 0, 2, 1);
    EXPECT_EQ(f.at(1, 0), rgba(9, 9, 9, 255));
}

TEST(CompositingTest, StraightBlendingFollowsTheIntegerFormulaForEveryAlpha)
{
    // Each colour channel ((s - d) x alpha + d x 256) >> 8, the alpha a + da - (a x da + 255) >> 8.
    auto channel = [](int d, int s, int alpha) { return ((s - d) * alpha + (d << 8)) >> 8; };
    const CanvasPixels::StraightBlender blender;
    for (int alpha = 1; alpha < 255; ++alpha)
        for (int d = 0; d < 256; d += 15)
            for (int s = 0; s < 256; s += 17)
            {
                // Channels are addressed through kRed, kGreen, kBlue and kAlpha, so the check does
                // not depend on the byte order.
                uint8_t p[4] = {uint8_t(d), uint8_t(255 - d), uint8_t(d / 2), uint8_t(255 - s)};
                const uint8_t before[4] = {p[0], p[1], p[2], p[3]};
                blender.blend(p, agg::rgba8(s, 255 - s, s / 3, alpha), agg::cover_full);
                ASSERT_EQ(p[CanvasPixels::kRed], channel(before[CanvasPixels::kRed], s, alpha)) << alpha;
                ASSERT_EQ(p[CanvasPixels::kGreen], channel(before[CanvasPixels::kGreen], 255 - s, alpha)) << alpha;
                ASSERT_EQ(p[CanvasPixels::kBlue], channel(before[CanvasPixels::kBlue], s / 3, alpha)) << alpha;
                const int da = before[CanvasPixels::kAlpha];
                // For example, alpha 128 over da 128 gives 128 + 128 - (16639 >> 8) = 192.
                ASSERT_EQ(p[CanvasPixels::kAlpha], uint8_t(alpha + da - ((alpha * da + 255) >> 8))) << alpha;
            }
}

TEST(CompositingTest, StraightBatchesBlendAsTheirPixelsDoOneByOne)
{
    // A line has one coverage for every pixel, covers a coverage of each pixel's own.
    const CanvasPixels::StraightBlender blender;
    // A fixed-seed linear congruential generator makes every round reproducible. next keeps the
    // state's top byte.
    uint32_t state = 7;
    auto next = [&state] { return uint8_t((state = state * 1664525u + 1013904223u) >> 24); };
    constexpr unsigned kMost = 77;
    for (int round = 0; round < 1600; ++round)
    {
        const bool line = round % 2 == 0;
        // Lengths cycle through 1..77 so that partial batches are covered, and every seventh
        // colour is opaque.
        const unsigned len = 1 + round % kMost;
        const agg::rgba8 c(next(), next(), next(), uint8_t(round % 7 == 0 ? 255 : next()));
        // Stretches of no, full or part coverage, some long enough to fill whole batches.
        uint8_t covers[kMost];
        for (unsigned i = 0; i < kMost;)
        {
            const uint8_t r = next();
            // Every third round allows stretches of up to 40 pixels, the others 1 or 2. A draw
            // below 60 means no coverage, below 120 full coverage, and otherwise a random partial
            // value.
            const unsigned stretch = std::min(kMost - i, 1u + next() % (round % 3 == 0 ? 40u : 2u));
            for (unsigned k = 0; k < stretch; ++k, ++i)
                covers[i] = r < 60 ? 0 : r < 120 ? 255 : next();
        }
        if (line)
            std::fill(covers, covers + kMost, covers[0]);
        uint8_t batch[kMost * 4], fourAtATime[kMost * 4], single[kMost * 4];
        for (uint8_t& b : batch)
            b = next();
        // All three buffers start identical, so any difference comes from the blending path.
        std::memcpy(single, batch, sizeof(batch));
        std::memcpy(fourAtATime, batch, sizeof(batch));
        if (line)
            blender.blendLine(batch, len, c, covers[0]);
        else
            blender.blendCovers(batch, covers, len, c);
        // The kernel processors without AVX2 run, whatever this one has.
        if (!line)
            blender.blendCoversFourAtATime(fourAtATime, covers, len, c);
        for (unsigned i = 0; i < len; ++i)
            blender.blend(single + 4 * i, c, covers[i]);
        // The whole buffer is compared, so bytes past len must also stay untouched by the batch
        // paths.
        ASSERT_EQ(0, std::memcmp(batch, single, sizeof(batch))) << (line ? "line, " : "covers, ") << round;
        if (!line)
        {
            ASSERT_EQ(0, std::memcmp(fourAtATime, single, sizeof(batch))) << "four at a time, " << round;
        }
    }
}
