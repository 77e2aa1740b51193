/*
 * Checks the canvas state around drawing: the attached buffer and its row order, the clip box,
 * master alpha, clearing, single-pixel blending, point alignment and anti-alias gamma. Most tests
 * draw into a CanvasFixture, and some attach a TestImage by hand, with a negative stride or with
 * an empty or null buffer. fillRect turns off the outline so that only the fill colour the caller
 * set reaches the buffer.
 */
#include "CanvasTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A filled rectangle without outline.
void fillRect(AggCanvas& canvas, double x1, double y1, double x2, double y2)
{
    canvas.noLine();
    canvas.rectangle(x1, y1, x2, y2);
}
} // namespace

TEST(CanvasStateTest, GetBufferReportsTheAttachedBufferWithItsFirstRow)
{
    TestImage image(8, 4);
    AggCanvas canvas;
    PixelBufferDesc out;
    // Before any attach, the reported buffer is null with zero width.
    canvas.getBuffer(&out);
    EXPECT_EQ(out.pixels, nullptr);
    EXPECT_EQ(out.width, 0u);

    PixelBufferDesc desc = image.desc();
    desc.firstRow = nullptr; // recomputed, never read
    canvas.attach(&desc);
    canvas.getBuffer(&out);
    EXPECT_EQ(out.pixels, image.data());
    EXPECT_EQ(out.firstRow, image.data());
    EXPECT_EQ(out.width, 8u);
    EXPECT_EQ(out.height, 4u);
    // The stride is the row length in bytes: 8 pixels times 4.
    EXPECT_EQ(out.stride, 32);

    // Bottom-up: the pixels pointer is the lowest row in memory, the picture's last.
    canvas.attach(image.data(), 8, 4, -32);
    canvas.getBuffer(&out);
    EXPECT_EQ(out.stride, -32);
    // With a stride of -32 and a height of 4, the first row begins 3 * 32 = 96 bytes past pixels.
    EXPECT_EQ(out.firstRow, image.data() + 3 * 32);
}

TEST(CanvasStateTest, BottomUpBufferDrawsTheTopRowLastInMemory)
{
    TestImage image(4, 3);
    AggCanvas canvas;
    canvas.attach(image.data(), 4, 3, -image.stride());
    canvas.fillColor(255, 0, 0, 255);
    fillRect(canvas, 0, 0, 1, 1);
    // Canvas row 0 is the last row in memory, which TestImage reads as y = 2.
    EXPECT_EQ(image.at(0, 2), rgba(255, 0, 0, 255));
    EXPECT_EQ(image.at(0, 0), Bgra{});
}

TEST(CanvasStateTest, ClipBoxTruncatesNormalisesAndIsInclusive)
{
    // Images are clipped by the pixel box alone: columns 10 to 20 and rows 2 to 15.
    TestImage source(40, 40, rgba(0, 0, 255, 255));
    CanvasFixture f(40, 40);
    // The corners come reversed and fractional; for images they become whole pixels by truncation
    // (10.7 to 10, 15.9 to 15), and both ends count.
    f.canvas.clipBox(20.2, 15.9, 10.7, 2.0);
    PixelBufferDesc img = source.desc();
    f.canvas.blendImageAt(&img, 0, 0, 255);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
        {
            const bool inside = x >= 10 && x <= 20 && y >= 2 && y <= 15;
            ASSERT_EQ(f.at(x, y).a, inside ? 255 : 0) << x << ", " << y;
        }
}

TEST(CanvasStateTest, ShapesAreClippedToTheExactClipBoxEdges)
{
    CanvasFixture f(40, 10);
    // For shapes the fractional edges hold exactly, so column 10 keeps 11 - 10.7 = 0.3 coverage
    // and column 20 keeps 0.2.
    f.canvas.clipBox(10.7, 0, 20.2, 5);
    f.canvas.fillColor(255, 255, 255, 255);
    fillRect(f.canvas, 0, 0, 40, 10);
    EXPECT_EQ(f.at(9, 2).a, 0);
    EXPECT_NEAR(f.at(10, 2).a, 0.3 * 255, 2); // the box starts at 10.7
    EXPECT_EQ(f.at(15, 2).a, 255);
    EXPECT_NEAR(f.at(20, 2).a, 0.2 * 255, 2); // and ends at 20.2
    EXPECT_EQ(f.at(21, 2).a, 0);
    EXPECT_EQ(f.at(15, 5).a, 0); // row 5 lies below y = 5
}

TEST(CanvasStateTest, ClipBoxOutsideTheBufferDrawsNothing)
{
    CanvasFixture f(10, 10);
    f.canvas.clipBox(20, 20, 30, 30);
    f.canvas.fillColor(255, 255, 255, 255);
    fillRect(f.canvas, -100, -100, 100, 100);
    // A clip box lying wholly outside the buffer also stops clearClipBox from writing.
    f.canvas.clearClipBox(1, 2, 3, 4);
    EXPECT_EQ(f.image.sum(3), 0);
}

TEST(CanvasStateTest, MasterAlphaScalesColoursWhenTheyAreSet)
{
    CanvasFixture f(4, 4);
    f.canvas.fillColor(1, 2, 3, 255);
    // Master alpha only scales colours set after it; the stored fill keeps alpha 255.
    f.canvas.masterAlpha(0.5);
    EXPECT_EQ(f.canvas.fillColor(), (CColorRGBA{1, 2, 3, 255})); // set before: unchanged
    f.canvas.fillColor(10, 20, 30, 255);
    // 255 * 0.5 = 127.5 is truncated to 127, and 201 * 0.5 likewise gives 100.
    EXPECT_EQ(f.canvas.fillColor(), (CColorRGBA{10, 20, 30, 127}));
    f.canvas.lineColor(CColorRGBA{5, 6, 7, 201});
    EXPECT_EQ(f.canvas.lineColor(), (CColorRGBA{5, 6, 7, 100}));
    EXPECT_DOUBLE_EQ(f.canvas.masterAlpha(), 0.5);
}

TEST(CanvasStateTest, AttachResetsColoursWithTheOldMasterAlphaThenMasterAlpha)
{
    CanvasFixture f(4, 4);
    f.canvas.masterAlpha(0.5);
    // Attaching resets fill to white and line to black, scaled by the master alpha still in force
    // (127), and only then returns master alpha to 1.
    f.canvas.attach(f.image.data(), 4, 4, f.image.stride());
    EXPECT_EQ(f.canvas.fillColor(), (CColorRGBA{255, 255, 255, 127}));
    EXPECT_EQ(f.canvas.lineColor(), (CColorRGBA{0, 0, 0, 127}));
    EXPECT_DOUBLE_EQ(f.canvas.masterAlpha(), 1.0);
}

TEST(CanvasStateTest, ClearAllIgnoresTheClipBoxAndClearClipBoxKeepsToIt)
{
    CanvasFixture f(6, 5, rgba(9, 9, 9, 9));
    f.canvas.clipBox(1, 1, 2, 2);
    // clearAll writes every pixel, colour and alpha, despite the 2 by 2 clip box.
    f.canvas.clearAll(0, 0, 0, 0);
    EXPECT_EQ(f.image.sum(0) + f.image.sum(1) + f.image.sum(2) + f.image.sum(3), 0);

    f.canvas.masterAlpha(0.5);
    // Only columns and rows 1..2 change, and master alpha halves the alpha of 200 to 100 while the
    // straight colour stays 10, 20, 30.
    f.canvas.clearClipBox(CColorRGBA{10, 20, 30, 200});
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
        {
            const bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
            EXPECT_EQ(f.at(x, y), inside ? rgba(10, 20, 30, 100) : Bgra{}) << x << ", " << y;
        }
    f.canvas.clearAll(CColorRGBA{1, 2, 3, 255});
    // The clear colour's alpha is halved by master alpha while its colour channels stay as given.
    EXPECT_EQ(f.at(5, 4), rgba(1, 2, 3, 127));
}

TEST(CanvasStateTest, EmptyOrMissingBuffersDrawNothing)
{
    AggCanvas unattached;
    unattached.clearAll(1, 2, 3, 4);
    unattached.rectangle(0, 0, 10, 10);
    // A canvas that has never been attached must ignore clearing, shapes and text.
    unattached.text(0, 0, "x");

    TestImage image(4, 4, rgba(1, 1, 1, 1));
    AggCanvas canvas;
    // A width of 0, and later a null pixel pointer, leave no usable buffer; every draw, clear,
    // blur and blend in between must leave the image untouched.
    canvas.attach(image.data(), 0, 4, image.stride());
    canvas.clearAll(0, 0, 0, 0);
    canvas.fillColor(255, 255, 255, 255);
    canvas.rectangle(-10, -10, 10, 10);
    canvas.ellipse(2, 2, 5, 5);
    canvas.blurRect(0, 0, 3, 3, 2, 2);
    PixelBufferDesc desc = image.desc();
    canvas.blendImageAt(&desc, 0, 0, 255);
    canvas.attach(nullptr, 4, 4, 16);
    canvas.rectangle(-10, -10, 10, 10);
    canvas.clearAll(0, 0, 0, 0);
    EXPECT_EQ(image.at(0, 0), rgba(1, 1, 1, 1));
}

TEST(CanvasStateTest, StraightColoursBlendByTheAlphaFormula)
{
    CanvasFixture f(4, 4, rgba(10, 20, 30, 100));
    f.canvas.fillColor(200, 100, 50, 128);
    fillRect(f.canvas, 0, 0, 2, 2); // full coverage
    // Each channel moves from the old value toward the new one by 128/255, with alpha moving
    // toward 255: red 10 + 190 * 128/255 is about 105, and alpha 100 + 155 * 128/255 is about 178.
    EXPECT_EQ(f.at(0, 0), rgba(105, 60, 40, 178));

    f.canvas.fillColor(200, 100, 50, 255);
    fillRect(f.canvas, 2, 0, 3, 1);
    EXPECT_EQ(f.at(2, 0), rgba(200, 100, 50, 255));
    f.canvas.fillColor(200, 100, 50, 0);
    fillRect(f.canvas, 3, 0, 4, 1);
    // A zero alpha leaves the pixel exactly as it was.
    EXPECT_EQ(f.at(3, 0), rgba(10, 20, 30, 100));
}

TEST(CanvasStateTest, BlendPixelTakesTheAlphaTwiceAndKeepsToTheClipBox)
{
    CanvasFixture f(4, 4, rgba(10, 20, 30, 100));
    const CColorRGBA colour{200, 100, 50, 128};
    f.canvas.blendPixel(0, 0, &colour); // cover 128: alpha (128 x 129) >> 8 = 64
    // Each channel then moves toward the colour by about 64/255: red 10 + 190 * 64/255 gives 57,
    // and alpha 100 + 155 * 64/255 gives about 139.
    EXPECT_EQ(f.at(0, 0), rgba(57, 40, 35, 139));
    const CColorRGBA opaque{1, 2, 3, 255};
    f.canvas.blendPixel(1, 0, &opaque);
    EXPECT_EQ(f.at(1, 0), rgba(1, 2, 3, 255));
    f.canvas.clipBox(0, 0, 1, 1);
    f.canvas.blendPixel(2, 0, &opaque);
    // Pixels outside the clip box, negative coordinates included, are skipped.
    f.canvas.blendPixel(-1, 0, &opaque);
    EXPECT_EQ(f.at(2, 0), rgba(10, 20, 30, 100));
    f.canvas.blendPixel(1, 1, &opaque); // the box's edges are inside
    EXPECT_EQ(f.at(1, 1), rgba(1, 2, 3, 255));
    // With master alpha 0, blendPixel changes nothing.
    f.canvas.masterAlpha(0);
    f.canvas.blendPixel(0, 1, &opaque);
    EXPECT_EQ(f.at(0, 1), rgba(10, 20, 30, 100));
}

TEST(CanvasStateTest, AlignPointSnapsToPixelCentres)
{
    AggCanvas canvas;
    struct Case
    {
        double x, y, ax, ay;
    } cases[] = {{3.2, 7.9, 3.5, 7.5}, {-0.5, 0, -0.5, 0.5}, {10, 10, 10.5, 10.5}};
    for (Case c : cases)
    {
        // Each coordinate becomes floor(v) + 0.5: 3.2 becomes 3.5, 7.9 becomes 7.5, -0.5 stays
        // -0.5, and a whole 10 becomes 10.5.
        canvas.alignPoint(&c.x, &c.y);
        EXPECT_DOUBLE_EQ(c.x, c.ax);
        EXPECT_DOUBLE_EQ(c.y, c.ay);
    }
}

TEST(CanvasStateTest, AntiAliasGammaShapesPartialCoverageOnly)
{
    auto halfCovered = [](double gamma)
    {
        CanvasFixture f(4, 4);
        f.canvas.antiAliasGamma(gamma);
        f.canvas.fillColor(255, 255, 255, 255);
        // The right edge at 1.5 half-covers column 1; full coverage stays 255 under either gamma,
        // while gamma 2 squares the half to 0.25 * 255, about 64.
        fillRect(f.canvas, 0, 0, 1.5, 2);
        return std::make_pair(f.at(0, 0).a, f.at(1, 0).a);
    };
    const auto linear = halfCovered(1.0);
    const auto squared = halfCovered(2.0);
    EXPECT_EQ(linear.first, 255);
    EXPECT_EQ(squared.first, 255);
    EXPECT_NEAR(linear.second, 128, 2);
    EXPECT_NEAR(squared.second, 64, 2);
}
