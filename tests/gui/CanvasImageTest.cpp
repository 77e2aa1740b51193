/*
 * Checks how whole images are placed on the canvas: unscaled blending and copying, the opaque-run
 * shortcut, transformed images through each filter, and rectangle blurs. Expected pixels come from
 * worked integer arithmetic, or from a per-pixel reference built with
 * CanvasPixels::PremultipliedBlender and CanvasCompositing::operation. Other tests compare a
 * shortcut such as OpaqueRuns against the plain path, or check sums and symmetries. Pixels are
 * premultiplied, so a colour byte never exceeds its alpha except where a test sets it so on
 * purpose.
 */
#include "CanvasTestSupport.h"

#include "gui/CanvasPixelFormat.h"
#include "gui/CompositeOps.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// A premultiplied test pattern: every pixel different, all opaque.
TestImage pattern(unsigned width, unsigned height)
{
    // Red encodes x and green encodes y, so pixels stay distinct while both are below 26, which
    // covers the 8 by 8 images used.
    TestImage image(width, height);
    for (int y = 0; y < int(height); ++y)
        for (int x = 0; x < int(width); ++x)
            image.set(x, y, rgba(10 * x + 5, 10 * y + 5, (x * 7 + y * 13) % 256, 255));
    return image;
}
} // namespace

TEST(CanvasImageTest, OpaqueSourceAtFullAlphaIsCopiedExactly)
{
    TestImage source = pattern(6, 5);
    CanvasFixture f(20, 20, rgba(1, 2, 3, 4));
    PixelBufferDesc img = source.desc();
    f.canvas.blendImageAt(&img, 7.9, 3.2, 255); // truncated to (7, 3)
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(f.at(7 + x, 3 + y), source.at(x, y)) << x << ", " << y;
    // The image covers x 7..12 and y 3..7, so columns 6 and 13 and row 8 keep the background.
    EXPECT_EQ(f.at(6, 3), rgba(1, 2, 3, 4));
    EXPECT_EQ(f.at(13, 3), rgba(1, 2, 3, 4));
    EXPECT_EQ(f.at(7, 8), rgba(1, 2, 3, 4));
}

TEST(CanvasImageTest, PremultipliedBlendingFollowsTheIntegerFormulas)
{
    TestImage source(3, 1);
    source.set(0, 0, rgba(200, 100, 50, 255));
    source.set(1, 0, rgba(100, 50, 0, 128));
    source.set(2, 0, rgba(10, 10, 10, 0)); // no alpha: skipped
    PixelBufferDesc img = source.desc();

    CanvasFixture full(3, 1, rgba(200, 200, 200, 255));
    full.canvas.blendImageAt(&img, 0, 0, 255);
    EXPECT_EQ(full.at(0, 0), rgba(200, 100, 50, 255));
    // The half-alpha pixel adds its colour to the background scaled by 255 - 128. 200 times
    // 127/255 rounds down to 99, giving 100 + 99 = 199, 50 + 99 = 149 and 0 + 99 = 99.
    EXPECT_EQ(full.at(1, 0), rgba(199, 149, 99, 255));
    EXPECT_EQ(full.at(2, 0), rgba(200, 200, 200, 255));

    // Master alpha 0.5 with alpha 255 blends at 127: k = 128.
    CanvasFixture half(3, 1, rgba(0, 0, 0, 255));
    half.canvas.masterAlpha(0.5);
    half.canvas.blendImageAt(&img, 0, 0, 255);
    EXPECT_EQ(half.at(0, 0), rgba(100, 50, 25, 255));
    EXPECT_EQ(half.at(1, 0), rgba(50, 25, 0, 255));

    CanvasFixture transparent(3, 1, rgba(0, 0, 0, 0));
    transparent.canvas.blendImageAt(&img, 0, 0, 100); // k = 101
    // Over a transparent background the colour is scaled by 101/256 and rounded down (200 becomes
    // 78, 100 becomes 39, 50 becomes 19), and alpha lands at 101.
    EXPECT_EQ(transparent.at(0, 0), rgba(78, 39, 19, 101));

    CanvasFixture none(3, 1, rgba(200, 200, 200, 255));
    none.canvas.blendImageAt(&img, 0, 0, 0);
    // Alpha 0 leaves every pixel as it was.
    EXPECT_EQ(none.at(0, 0), rgba(200, 200, 200, 255));
}

TEST(CanvasImageTest, RowsOfOpaqueTransparentAndPartPixelsBlendAsSinglePixelsDo)
{
    // Runs of each kind, side by side, and some lone pixels between them; one transparent pixel
    // keeps colour bytes, which the compositing operations read.
    const int alphas[] = {255, 255, 255, 0, 0, 128, 255, 1, 0, 254, 255, 255, 0, 77, 77, 255,
                          255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 255};
    TestImage source(32, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 32; ++x)
        {
            // Each row reads the alpha table shifted by 5, so runs fall in different places on
            // each row. Colour is a times a fraction below 1, so it stays premultiplied.
            const int a = alphas[(x + 5 * y) % 32];
            source.set(x, y, rgba(a * (x + 1) / 33, a * (y + 2) / 5, a / 2, a));
        }
    source.set(4, 2, rgba(9, 0, 0, 0));
    // Colour beyond its alpha (no proper premultiplied pixel): the sums run past a byte.
    source.set(13, 0, rgba(250, 240, 10, 100));
    source.set(14, 0, rgba(255, 255, 255, 2));
    PixelBufferDesc img = source.desc();
    const Bgra background = rgba(90, 160, 30, 200);
    // Plain blending, then operations that leave pixels under nothing and ones that do not.
    for (int mode : {AggCanvas::kBlendAlpha, 12, 3, 19, 1, 6})
        for (unsigned alpha : {255u, 150u})
        {
            CanvasFixture f(36, 5, background);
            f.canvas.blendMode(mode);
            f.canvas.blendImageAt(&img, 2, 1, alpha);
            TestImage expected(36, 5, background);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 32; ++x)
                {
                    const Bgra s = source.at(x, y);
                    // The reference pixel sits at (2 + x, 1 + y) in a 36-pixel-wide buffer, 4
                    // bytes per pixel, matching the blendImageAt offset.
                    uint8_t* p = expected.data() + (size_t(1 + y) * 36 + size_t(2 + x)) * 4;
                    if (mode == AggCanvas::kBlendAlpha)
                        CanvasPixels::PremultipliedBlender().blend(p, agg::rgba8(s.r, s.g, s.b, s.a), alpha);
                    else
                        CanvasCompositing::operation(mode)(p, s.r, s.g, s.b, s.a, alpha);
                }
            ASSERT_EQ(f.image.bytes(), expected.bytes()) << "mode " << mode << ", alpha " << alpha;
        }
    CanvasFixture plain(36, 5, background);
    plain.canvas.blendImageAt(&img, 2, 1, 255);
    // Source (3, 0) has alpha 0.
    EXPECT_EQ(plain.at(2 + 3, 1), background);   // transparent: untouched
    EXPECT_EQ(plain.at(2, 1), source.at(0, 0)); // opaque: copied
}

TEST(CanvasImageTest, OpaqueRunsFilledWithoutReadingThemBlendAsTheImageDoes)
{
    // Rows of art: a plain colour across a panel, a run with a lone different pixel, one too
    // short to keep, part alpha, and a run of transparent pixels.
    TestImage source(90, 6, rgba(10, 20, 30, 255));
    // Row 0 is a plain opaque colour, and row 2 is the same until pixel 66 is set below.
    for (int x = 0; x < 90; ++x)
    {
        source.set(x, 1, x < 40 ? rgba(5, 6, 7, 255) : rgba(x, 2 * x, 3, 255));
        source.set(x, 3, rgba(50, 60, 70, x < 45 ? 255 : 128));
        // Every eighth pixel differs, leaving runs of only 7 equal pixels.
        source.set(x, 4, x % 8 == 0 ? rgba(1, 1, 1, 255) : rgba(9, 9, 9, 255));
        source.set(x, 5, x < 60 ? rgba(0, 0, 0, 0) : rgba(200, 100, 0, 255));
    }
    source.set(66, 2, rgba(255, 0, 0, 255));
    PixelBufferDesc img = source.desc();
    AggCanvas::OpaqueRuns runs;
    // The 8 is the shortest run kept. Row 4's runs of 7 are dropped, while row 2's pieces on
    // either side of pixel 66 (66 and 23 pixels) are each kept.
    runs.find(img, 8);
    // covers tells whether these runs were found for an image of this size. The taller image at
    // the end must fail it.
    ASSERT_TRUE(runs.covers(img));
    EXPECT_EQ(runs.rowStarts[1] - runs.rowStarts[0], 1u) << "a plain row is one run";
    EXPECT_EQ(runs.rowStarts[3] - runs.rowStarts[2], 2u) << "a lone pixel parts a run";
    EXPECT_EQ(runs.rowStarts[5] - runs.rowStarts[4], 0u) << "runs shorter than the least are left";
    EXPECT_EQ(runs.rowStarts[6] - runs.rowStarts[5], 1u) << "transparent pixels are no run to fill";

    const Bgra background = rgba(90, 160, 30, 200);
    struct Case
    {
        int srcX1, srcY1, srcX2, srcY2;
        double dstX, dstY;
        int clipX2;
        unsigned alpha;
        int mode;
    };
    const Case cases[] = {
        {0, 0, 89, 5, 3, 1, 200, 255, AggCanvas::kBlendAlpha},    // whole
        {13, 0, 70, 5, 0, 0, 200, 255, AggCanvas::kBlendAlpha},   // starting and ending inside runs
        {-5, -2, 100, 9, -7, 2, 50, 255, AggCanvas::kBlendAlpha}, // cut by the image and the clip
        {41, 2, 67, 2, 4, 3, 200, 255, AggCanvas::kBlendAlpha},   // one row up to the lone pixel
        {0, 0, 89, 5, 3, 1, 200, 150, AggCanvas::kBlendAlpha},    // part alpha reads every pixel
        {0, 0, 89, 5, 3, 1, 200, 255, 12},                        // another operation
    };
    for (const Case& c : cases)
    {
        // Both canvases get the same clip and mode. Only the last argument, the runs, differs
        // between the two blends.
        CanvasFixture withRuns(100, 10, background), without(100, 10, background);
        for (CanvasFixture* f : {&withRuns, &without})
        {
            f->canvas.clipBox(0, 0, c.clipX2, 9);
            f->canvas.blendMode(c.mode);
        }
        withRuns.canvas.blendImage(&img, c.srcX1, c.srcY1, c.srcX2, c.srcY2, c.dstX, c.dstY, c.alpha, &runs);
        without.canvas.blendImage(&img, c.srcX1, c.srcY1, c.srcX2, c.srcY2, c.dstX, c.dstY, c.alpha);
        EXPECT_EQ(withRuns.image.bytes(), without.image.bytes())
            << c.srcX1 << "," << c.srcY1 << " .. " << c.srcX2 << "," << c.srcY2 << " alpha " << c.alpha;
    }
    // Runs of another image are not used.
    TestImage other(90, 7);
    PixelBufferDesc taller = other.desc();
    EXPECT_FALSE(runs.covers(taller));
}

TEST(CanvasImageTest, SourceRectangleIsInclusiveAndClippedToImageAndClipBox)
{
    TestImage source = pattern(6, 6);
    PixelBufferDesc img = source.desc();

    CanvasFixture f(10, 10);
    // Source corners are inclusive, so (1,2)..(2,3) is 2 by 2 pixels and the alpha sum is 4 * 255.
    f.canvas.blendImage(&img, 1, 2, 2, 3, 4, 4, 255); // 2 x 2 pixels
    EXPECT_EQ(f.at(4, 4), source.at(1, 2));
    EXPECT_EQ(f.at(5, 5), source.at(2, 3));
    EXPECT_EQ(f.image.sum(3), 4 * 255);

    CanvasFixture edges(10, 10);
    edges.canvas.clipBox(0, 0, 4, 4);
    edges.canvas.blendImage(&img, -3, -3, 100, 100, -1, -2, 255);
    // Source (0, 0) lands at (-1 + 3, -2 + 3); the clip box ends at 4.
    EXPECT_EQ(edges.at(2, 1), source.at(0, 0));
    EXPECT_EQ(edges.at(4, 4), source.at(2, 3));
    // The kept source is 0..5 in both axes. It lands at x 2..7 and y 1..6, and the clip box keeps
    // columns 2..4 and rows 1..4, 12 opaque pixels.
    EXPECT_EQ(edges.image.sum(3), 3 * 4 * 255);

    CanvasFixture reversed(10, 10);
    // A reversed rectangle, and a destination far off the canvas, both paint nothing.
    reversed.canvas.blendImage(&img, 3, 3, 1, 1, 0, 0, 255);
    reversed.canvas.blendImage(&img, 0, 0, 5, 5, 500, 500, 255);
    EXPECT_EQ(reversed.image.sum(3), 0);
}

TEST(CanvasImageTest, BlendingWithinOneBufferReadsEverySourcePixelFirst)
{
    struct Case
    {
        int dx, dy;
    } cases[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {2, 1}};
    for (const Case& c : cases)
    {
        const TestImage original = pattern(8, 8);
        CanvasFixture f(8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                f.image.set(x, y, original.at(x, y));
        PixelBufferDesc self = f.image.desc();
        // Source and destination are the same buffer, so each shifted pixel must still equal the
        // original.
        f.canvas.blendImage(&self, 2, 2, 5, 5, 2 + c.dx, 2 + c.dy, 255);
        for (int y = 2; y <= 5; ++y)
            for (int x = 2; x <= 5; ++x)
                ASSERT_EQ(f.at(x + c.dx, y + c.dy), original.at(x, y)) << c.dx << ", " << c.dy;

        CanvasFixture copy(8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                copy.image.set(x, y, original.at(x, y));
        PixelBufferDesc copySelf = copy.image.desc();
        copy.canvas.copyImage(&copySelf, 2, 2, 5, 5, 2 + c.dx, 2 + c.dy);
        for (int y = 2; y <= 5; ++y)
            for (int x = 2; x <= 5; ++x)
                ASSERT_EQ(copy.at(x + c.dx, y + c.dy), original.at(x, y)) << c.dx << ", " << c.dy;
    }
}

TEST(CanvasImageTest, CopyIgnoresAlphaAndMasterAlpha)
{
    TestImage source(2, 1);
    source.set(0, 0, rgba(10, 20, 30, 40));
    source.set(1, 0, rgba(0, 0, 0, 0));
    PixelBufferDesc img = source.desc();
    CanvasFixture f(4, 2, rgba(200, 200, 200, 255));
    f.canvas.masterAlpha(0.25);
    // The source's own alpha 40 and the master alpha 0.25 are both ignored. Even the all-zero
    // pixel replaces the background.
    f.canvas.copyImageAt(&img, 1, 1);
    EXPECT_EQ(f.at(1, 1), rgba(10, 20, 30, 40));
    EXPECT_EQ(f.at(2, 1), rgba(0, 0, 0, 0));
    EXPECT_EQ(f.at(0, 1), rgba(200, 200, 200, 255));
}

TEST(CanvasImageTest, BlendModeAppliesToUnscaledImages)
{
    TestImage source(1, 1, rgba(100, 100, 100, 255));
    PixelBufferDesc img = source.desc();
    CanvasFixture f(1, 1, rgba(100, 50, 0, 255));
    f.canvas.blendMode(12);
    f.canvas.blendImageAt(&img, 0, 0, 255);
    // The expected pixel is the background plus 100 in each channel: 200, 150, 100.
    EXPECT_EQ(f.at(0, 0), rgba(200, 150, 100, 255));
}

TEST(CanvasImageTest, EveryFilterKeepsAFlatImageFlat)
{
    TestImage source(24, 24, rgba(80, 160, 240, 255));
    PixelBufferDesc img = source.desc();
    for (int filter = 0; filter <= 9; ++filter)
    {
        CanvasFixture f(56, 56);
        f.canvas.imageFilter(filter);
        f.canvas.imageBlendColor(CColorRGBA{255, 0, 0, 255});
        f.canvas.imageBlendMode(2);
        // Blend colour red with image blend mode 2 is the setting these flat results rely on; 24
        // pixels are drawn into the destination 4..52.
        f.canvas.transformImage(&img, 0, 0, 24, 24, 4, 4, 52, 52); // twice as large
        // Beyond the widest filter's reach (6 source pixels) from the image's edges, whose
        // outside reads as black, every filter's weights sum to one.
        for (int y = 18; y < 38; y += 3)
            for (int x = 18; x < 38; x += 3)
            {
                const Bgra p = f.at(x, y);
                ASSERT_NEAR(p.r, 80, 1) << "filter " << filter;
                ASSERT_NEAR(p.g, 160, 1) << "filter " << filter;
                ASSERT_NEAR(p.b, 240, 1) << "filter " << filter;
                ASSERT_EQ(p.a, 255) << "filter " << filter;
            }
        // Columns 3 and 52 lie just outside the destination, which ends before 52.
        EXPECT_EQ(f.at(3, 20).a, 0) << "filter " << filter;
        EXPECT_EQ(f.at(52, 20).a, 0) << "filter " << filter;
    }
}

TEST(CanvasImageTest, FiltersAtOneToOneReproduceOrSoftenAPattern)
{
    // Columns alternate black and white.
    TestImage source(12, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            source.set(x, y, x % 2 ? rgba(255, 255, 255, 255) : rgba(0, 0, 0, 255));
    PixelBufferDesc img = source.desc();
    struct Case
    {
        int filter;
        bool reproduces;
    } cases[] = {{0, true},  {1, true}, {2, true}, {3, true}, {4, false},
                 {5, false}, {6, true}, {7, true}, {8, true}, {9, true}};
    for (const Case& c : cases)
    {
        CanvasFixture f(12, 12);
        f.canvas.imageFilter(c.filter);
        f.canvas.imageBlendColor(CColorRGBA{255, 0, 0, 255});
        f.canvas.transformImage(&img, 0, 0, 12, 12, 0, 0, 12, 12);
        int largest = 0;
        // Columns 4..7 of row 6 lie away from the image edges, where reads from outside would
        // darken the result.
        for (int x = 4; x < 8; ++x)
            largest = std::max(largest, std::abs(int(f.at(x, 6).r) - int(source.at(x, 6).r)));
        if (c.reproduces)
        {
            EXPECT_LE(largest, 2) << "filter " << c.filter;
        }
        else
        {
            EXPECT_GT(largest, 20) << "filter " << c.filter;
        }
    }
}

TEST(CanvasImageTest, BilinearDarkensTheEdgesTouchingTheOutside)
{
    TestImage source(4, 4, rgba(255, 255, 255, 255));
    PixelBufferDesc img = source.desc();
    CanvasFixture f(16, 16);
    f.canvas.imageBlendColor(CColorRGBA{255, 0, 0, 255});
    // No filter is set, so the fresh canvas's default is used. 4 pixels scaled to 16 make the edge
    // pixels mix with the outside.
    f.canvas.transformImage(&img, 0, 0, 4, 4, 0, 0, 16, 16);
    EXPECT_EQ(f.at(8, 8), rgba(255, 255, 255, 255));
    EXPECT_LT(f.at(0, 8).r, 250);
    EXPECT_EQ(f.at(0, 8).a, 255); // opaque black from outside
}

TEST(CanvasImageTest, ImageBlendColourTintsAndScalesSpans)
{
    TestImage source(4, 4, rgba(200, 100, 50, 255));
    PixelBufferDesc img = source.desc();

    CanvasFixture invisible(8, 8);
    // A fresh canvas's blend colour is (0, 0, 0, 0), and with it nothing shows.
    invisible.canvas.transformImage(&img, 0, 0, 4, 4, 0, 0, 8, 8); // blend colour (0, 0, 0, 0)
    EXPECT_EQ(invisible.image.sum(3), 0);

    CanvasFixture halfway(8, 8);
    halfway.canvas.imageBlendColor(CColorRGBA{0, 0, 0, 128});
    halfway.canvas.transformImage(&img, 0, 0, 4, 4, 0, 0, 8, 8);
    // Alpha 128 scales every byte by 128/256: 200 becomes 100, 100 becomes 50, 50 becomes 25, and
    // 255 becomes 128.
    EXPECT_EQ(halfway.at(4, 4), rgba(100, 50, 25, 128));

    CanvasFixture tinted(8, 8);
    tinted.canvas.imageBlendColor(CColorRGBA{0, 255, 0, 255});
    tinted.canvas.imageBlendMode(1); // source: the colour, within the pixel's alpha
    tinted.canvas.transformImage(&img, 0, 0, 4, 4, 0, 0, 8, 8);
    EXPECT_EQ(tinted.at(4, 4), rgba(0, 255, 0, 255));
}

TEST(CanvasImageTest, TransformedImageLeavesItsRectangleAsThePath)
{
    TestImage source(4, 4, rgba(200, 100, 50, 255));
    PixelBufferDesc img = source.desc();
    CanvasFixture f(20, 20);
    // After transformImage the destination rectangle (2,3)..(10,12) is the current path. Filling
    // it gives 8 * 9 opaque pixels starting at (2,3).
    f.canvas.transformImage(&img, 0, 0, 4, 4, 2, 3, 10, 12);
    f.canvas.fillColor(255, 255, 255, 255);
    f.canvas.drawPath(0);
    EXPECT_EQ(f.image.sum(3), 8 * 9 * 255);
    EXPECT_EQ(f.at(2, 3), rgba(255, 255, 255, 255));

    CanvasFixture degenerate(20, 20);
    degenerate.canvas.imageBlendColor(CColorRGBA{255, 0, 0, 255});
    // A zero-width source and a zero-width destination both paint nothing.
    degenerate.canvas.transformImage(&img, 2, 0, 2, 4, 0, 0, 10, 10);
    degenerate.canvas.transformImage(&img, 0, 0, 4, 4, 5, 5, 5, 10);
    EXPECT_EQ(degenerate.image.sum(3), 0);
}

TEST(CanvasImageTest, BlurKeepsTheEnergyAndTheSurroundings)
{
    CanvasFixture f(40, 30);
    // A fixed seed keeps the noise, and so the test, the same on every run.
    srand(7);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            f.image.set(x, y, rgba(rand() % 256, rand() % 256, rand() % 256, 255));
    const TestImage before = f.image;
    // Corners are inclusive, so x 5..34 and y 4..25 are blurred, while sum takes the end-exclusive
    // bounds 35 and 26. Each channel's total must stay within 1%.
    f.canvas.blurRect(5, 4, 34, 25, 3.0, 2.0);
    for (int byte = 0; byte < 4; ++byte)
    {
        const double was = before.sum(byte, 5, 4, 35, 26);
        EXPECT_NEAR(f.image.sum(byte, 5, 4, 35, 26), was, was * 0.01) << byte;
    }
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
        {
            if (x < 5 || x > 34 || y < 4 || y > 25)
            {
                ASSERT_EQ(f.at(x, y), before.at(x, y)) << x << ", " << y;
            }
        }
    EXPECT_NE(f.at(20, 15), before.at(20, 15));
}

TEST(CanvasImageTest, BlurSpreadsAPointEvenlyAndStopsAtTheEdges)
{
    CanvasFixture f(21, 21);
    f.image.set(10, 10, rgba(255, 255, 255, 255));
    // The rectangle reaches past the 21 by 21 buffer and is clipped to it.
    f.canvas.blurRect(0, 0, 100, 100, 4, 4); // clipped to the buffer
    // Equal radii make the spread symmetric left to right, up and down, and between the two axes.
    EXPECT_EQ(f.at(6, 10), f.at(14, 10));
    EXPECT_EQ(f.at(10, 6), f.at(10, 14));
    EXPECT_EQ(f.at(6, 10), f.at(10, 6));
    EXPECT_GT(f.at(10, 10).a, f.at(8, 10).a);
    EXPECT_GT(f.at(7, 10).a, 0);
    EXPECT_EQ(f.at(5, 10).a, 0); // beyond the radius
}

TEST(CanvasImageTest, BlurRadiiRoundAndAreLimited)
{
    auto blurred = [](double radius, int x1, int y1, int x2, int y2)
    {
        CanvasFixture f(600, 3);
        for (int x = 0; x < 600; ++x)
            f.image.set(x, 1, rgba(x % 256, 0, 0, 255));
        f.canvas.blurRect(x1, y1, x2, y2, radius, radius);
        return f.image.bytes();
    };
    const auto untouched = blurred(0, 0, 0, 0, 0);
    // Radius 0.4 rounds to 0 and changes nothing, while 0.6 rounds to 1 and does.
    EXPECT_EQ(blurred(0.4, 0, 0, 599, 2), untouched);
    EXPECT_EQ(blurred(5, 0, 1, 599, 1), untouched); // a single row is not blurred
    EXPECT_EQ(blurred(5, 7, 0, 7, 2), untouched);   // nor a single column
    EXPECT_NE(blurred(0.6, 0, 0, 599, 2), untouched);
    // Radii above 254 behave as 254, so 300 and 254 give the same bytes.
    EXPECT_EQ(blurred(300, 0, 0, 599, 2), blurred(254, 0, 0, 599, 2));
}
