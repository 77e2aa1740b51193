/*
 * Tests how the canvas measures and draws text: widths from font advances and kerning, UTF-8
 * decoding, placement by alignment, rounding of the origin, clipping, rotation, weight and width
 * scale, face loading, the font signature, and the cache that keeps drawn text. Each test builds a
 * canvas with a chosen face, draws or measures, then compares pixel bytes, ink boxes or channel
 * sums between drawings that must match or differ. The tests use render type 0 for one-bit glyphs,
 * 1 for grey, 2 for LCD and 3 for outline glyphs, and each type's own test checks how it colours
 * pixels.
 */
#include "CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Opaque black serves both as the fixture's background and as the colour that inkBox treats as "no
// ink".
const Bgra kBlack = rgba(0, 0, 0, 255);

// A black canvas with white text in the regular face.
struct TextFixture : CanvasFixture
{
    // The render type defaults to 2, so text is drawn as LCD unless a test asks for another type.
    TextFixture(unsigned width, unsigned height, double fontHeight = 12, int renderType = 2)
        : CanvasFixture(width, height, kBlack)
    {
        selectDefaultFont(canvas, 0, fontHeight, renderType);
        canvas.fillColor(255, 255, 255, 255);
    }
    // Returns the bounding box of every pixel that differs from the black background, which is
    // empty when nothing was drawn.
    InkBox ink() const { return inkBox(image, kBlack); }
};
} // namespace

TEST(CanvasTextTest, WidthsComeFromTheFontsAdvancesAndKerning)
{
    TextFixture f(10, 10);
    // Empty text and characters with no glyph in the face add no advance at all, not even a
    // fallback box.
    EXPECT_EQ(f.canvas.textWidth(""), 0.0);
    EXPECT_EQ(f.canvas.textWidth("\xE4\xB8\xAD\xE6\x96\x87"), 0.0); // CJK the face lacks
    EXPECT_EQ(f.canvas.textWidth("\xF0\x9F\x98\x80"), 0.0);         // beyond the basic plane
    // Capital H advances 1479 of 2048 units per em.
    EXPECT_NEAR(f.canvas.textWidth("H"), 12 * 1479.0 / 2048, 0.01);
    // No kerning applies between two H glyphs, so three of them measure exactly three single
    // advances.
    EXPECT_NEAR(f.canvas.textWidth("HHH"), 3 * f.canvas.textWidth("H"), 1e-9);
    // The A–V kerning pair pulls the pair at least 0.3 pixels closer than the two separate
    // advances would put them.
    EXPECT_LT(f.canvas.textWidth("AV"), f.canvas.textWidth("A") + f.canvas.textWidth("V") - 0.3);
    // A character the face lacks is dropped before kerning, so A and V still kern as if they were
    // adjacent.
    EXPECT_NEAR(f.canvas.textWidth("A\xE4\xB8\xADV"), f.canvas.textWidth("AV"), 1e-9);

    // Advances scale linearly with the height: 24 × 1479 / 2048 ≈ 17.33 pixels, double the
    // 12-pixel value of ≈ 8.67.
    selectDefaultFont(f.canvas, 0, 24, 2);
    EXPECT_NEAR(f.canvas.textWidth("H"), 24 * 1479.0 / 2048, 0.01);
    selectDefaultFont(f.canvas, 1, 24, 2);
    EXPECT_GT(f.canvas.textWidth("mama"), 0);
    EXPECT_NE(f.canvas.textWidth("mama"), 0);
    EXPECT_DOUBLE_EQ(f.canvas.fontHeight(), 24);
}

TEST(CanvasTextTest, EveryRenderTypeMeasuresInPixels)
{
    for (int type = 0; type <= 3; ++type)
    {
        TextFixture f(10, 10, 20, type);
        // Hinted advances (types 0 and 1) are whole pixels.
        EXPECT_NEAR(f.canvas.textWidth("Hello"), TextFixture(10, 10, 20, 2).canvas.textWidth("Hello"), 2.5)
            << "render type " << type;
    }
}

TEST(CanvasTextTest, MalformedUtf8DrawsTheValidPartsOnly)
{
    TextFixture f(10, 10);
    const double a = f.canvas.textWidth("A");
    // Each case holds one valid A plus stray, truncated or invalid byte sequences; those bytes add
    // no width, so each case must measure exactly one A.
    const char* cases[] = {"A\xC3",
                           "\x80"
                           "A",
                           "\xC3"
                           "A",
                           "\xF8\xF8"
                           "A",
                           "\xE2\x82"
                           "A",
                           "A\xF0\x9F"};
    for (const char* text : cases)
        EXPECT_DOUBLE_EQ(f.canvas.textWidth(text), a) << text;
    EXPECT_NEAR(f.canvas.textWidth("\xC3\xA9"), f.canvas.textWidth("e"), 1e-9); // e acute, same advance
    // A null pointer must draw nothing and measure zero rather than being read.
    f.canvas.text(5, 5, nullptr);
    EXPECT_EQ(f.canvas.textWidth(nullptr), 0.0);
}

TEST(CanvasTextTest, TextIsPlacedByItsAlignment)
{
    const double x = 100, y = 30;
    struct Case
    {
        int horizontal, vertical;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {0, 2}, {2, 1}};
    for (const Case& c : cases)
    {
        // A fresh fixture for each case keeps earlier ink and earlier alignment out of the box
        // being measured.
        TextFixture f(200, 60, 20);
        const double width = f.canvas.textWidth("HIH");
        f.canvas.textAlignment(c.horizontal, c.vertical);
        f.canvas.text(x, y, "HIH");
        const InkBox box = f.ink();
        ASSERT_FALSE(box.empty());
        // Horizontally the ink lies inside the advance box, give or take the side bearings.
        const double left = c.horizontal == 0 ? x : (c.horizontal == 1 ? x - width : x - width / 2);
        EXPECT_NEAR(box.x1, left + 1.5, 1.6) << c.horizontal;
        EXPECT_NEAR(box.x2 + 1, left + width - 1.5, 1.6) << c.horizontal;
        // Vertically: the baseline, the top of the H, or the H centred on y. The H's height is
        // measured between its first and last rows, one row short of its ink.
        const double capHeight = box.y2 + 1 - box.y1;
        // 20 × 1409 / 2048 ≈ 13.76 pixels is the H's height at this size, allowed one pixel either
        // way.
        EXPECT_NEAR(capHeight, 20 * 1409.0 / 2048, 1.0);
        if (c.vertical == 0)
        {
            // Vertical 0 puts the baseline at y, so the last inked row is 29 and the row at y
            // itself stays dark.
            EXPECT_EQ(box.y2 + 1, int(y)) << c.vertical;
        }
        else if (c.vertical == 1)
        {
            // Vertical 1 puts the top of the H at y, and the first inked row is the one just above
            // it, 29.
            EXPECT_EQ(box.y1, int(y) - 1) << c.vertical;
        }
        else
        {
            // Vertical 2 centres the H on y, so the midpoint of its rows lies within half a pixel
            // of 29.5.
            EXPECT_NEAR((box.y1 + box.y2 + 1) / 2.0, y - 0.5, 0.5) << c.vertical;
        }
    }
}

TEST(CanvasTextTest, RoundOffPlacesRasterGlyphsOnWholePixels)
{
    // Only the raster types 0 to 2 are checked; outline text is not placed on a pixel grid.
    for (int type = 0; type <= 2; ++type)
    {
        TextFixture a(60, 30, 12, type), b(60, 30, 12, type), unrounded(60, 30, 12, type);
        // Both origins must land on the same whole pixel. Rounding to nearest would give (10,15)
        // for this origin and (11,16) for the next one, so the identical images rule that out.
        a.canvas.text(10.3, 15.2, "Hx", true);
        b.canvas.text(10.7, 15.9, "Hx", true);
        unrounded.canvas.text(10.7, 15.9, "Hx", false);
        EXPECT_EQ(a.image.bytes(), b.image.bytes()) << "render type " << type;
        // Without rounding, the fraction of the origin shifts the glyph coverage, and the bytes
        // differ.
        EXPECT_NE(a.image.bytes(), unrounded.image.bytes()) << "render type " << type;
    }
}

TEST(CanvasTextTest, LcdTextLightsSubPixelsAndLeavesTheAlpha)
{
    // The background is fully transparent so that any write to alpha would show.
    CanvasFixture f(40, 20, rgba(0, 0, 0, 0));
    selectDefaultFont(f.canvas, 0, 14, 2);
    f.canvas.fillColor(255, 255, 255, 255);
    f.canvas.text(4, 4, "lI");
    bool colourChanged = false, fringed = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
        {
            const Bgra p = f.at(x, y);
            // LCD text changes colour channels only; alpha stays at zero everywhere.
            ASSERT_EQ(p.a, 0);
            colourChanged = colourChanged || p.r || p.g || p.b;
            // A pixel whose red, green and blue differ shows per-channel coverage, which grey text
            // would not produce.
            fringed = fringed || (p.r != p.g || p.g != p.b);
        }
    EXPECT_TRUE(colourChanged);
    EXPECT_TRUE(fringed); // sub-pixel edges differ per component
}

TEST(CanvasTextTest, LcdTextStopsOneColumnShortOfTheClipBoxRightEdge)
{
    TextFixture full(60, 20, 16);
    full.canvas.text(2, 3, "MMMM");
    auto inked = [](const TextFixture& f, int column)
    {
        for (int y = 0; y < 20; ++y)
            if (f.at(column, y) != kBlack)
                return true;
        return false;
    };
    // Scans from column 8 for the first column that is inked together with its left neighbour, so
    // the clip will cut through a glyph.
    int edge = 8;
    while (edge < 50 && !(inked(full, edge) && inked(full, edge - 1)))
        ++edge;
    ASSERT_LT(edge, 50);

    TextFixture clipped(60, 20, 16);
    // The clip's right edge is the found column: the clipped drawing must leave that column black
    // and must reproduce the column before it exactly.
    clipped.canvas.clipBox(0, 0, edge, 20);
    clipped.canvas.text(2, 3, "MMMM");
    for (int y = 0; y < 20; ++y)
    {
        EXPECT_EQ(clipped.at(edge, y), kBlack) << y;
        EXPECT_EQ(clipped.at(edge - 1, y), full.at(edge - 1, y)) << y;
    }
}

TEST(CanvasTextTest, OnlyOutlineGlyphsTurnAndOnlyForPositiveAngles)
{
    // Draws "Hello" at a given render type and angle and returns the raw bytes for comparison.
    auto draw = [](int type, double angle)
    {
        TextFixture f(80, 80, 20, type);
        selectDefaultFont(f.canvas, 0, 20, type, angle);
        // The line colour is set as well, because outline glyphs are stroked with it as well as
        // filled.
        f.canvas.lineColor(255, 255, 255, 255);
        f.canvas.text(20, 40, "Hello");
        return f.image.bytes();
    };
    // A negative angle draws the same as none, and only the outline type (3) turns for a positive
    // one; grey and LCD ignore the angle.
    EXPECT_EQ(draw(3, -0.5), draw(3, 0.0));
    EXPECT_NE(draw(3, 0.5), draw(3, 0.0));
    EXPECT_EQ(draw(1, 0.5), draw(1, 0.0));
    EXPECT_EQ(draw(2, 0.5), draw(2, 0.0));
}

TEST(CanvasTextTest, OneBitTextUsesOnlyTheFillColour)
{
    TextFixture f(60, 20, 12, 0);
    f.canvas.fillColor(200, 100, 50, 255);
    // Mode 12 blends with the background rather than covering it, as the grey test shows when
    // (0,0,100) combines with (100,0,0) to give (100,0,100).
    f.canvas.blendMode(12); // ignored by one-bit glyphs
    f.canvas.text(2, 3, "Wave");
    int inked = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
        {
            const Bgra p = f.at(x, y);
            // With no antialiasing and no blend, every pixel must be either the background or
            // exactly the fill colour.
            ASSERT_TRUE(p == kBlack || p == rgba(200, 100, 50, 255)) << p;
            inked += p != kBlack;
        }
    // Requiring more than 20 inked pixels proves the text really drew, so the colour check is not
    // passing on an empty canvas.
    EXPECT_GT(inked, 20);
}

TEST(CanvasTextTest, GreyTextTakesTheFillGradientAndTheBlendMode)
{
    TextFixture f(120, 30, 24, 1);
    // The gradient runs from red at x = 0 to blue at x = 120 across the text.
    f.canvas.fillLinearGradient(0, 0, 120, 0, CColorRGBA{255, 0, 0, 255}, CColorRGBA{0, 0, 255, 255}, 1.0);
    f.canvas.text(2, 2, "MMMMMM");
    const InkBox box = f.ink();
    double leftRed = 0, leftBlue = 0, rightRed = 0, rightBlue = 0;
    for (int y = box.y1; y <= box.y2; ++y)
    {
        // Columns three pixels inside the ink edges are summed over every row, so one thin spot
        // does not decide the comparison.
        leftRed += f.at(box.x1 + 3, y).r;
        leftBlue += f.at(box.x1 + 3, y).b;
        rightRed += f.at(box.x2 - 3, y).r;
        rightBlue += f.at(box.x2 - 3, y).b;
    }
    EXPECT_GT(leftRed, leftBlue);
    EXPECT_GT(rightBlue, rightRed);

    CanvasFixture added(40, 30, rgba(0, 0, 100, 255));
    selectDefaultFont(added.canvas, 0, 24, 1);
    added.canvas.fillColor(100, 0, 0, 255);
    added.canvas.blendMode(12);
    added.canvas.text(2, 2, "I");
    const InkBox stem = inkBox(added.image, rgba(0, 0, 100, 255));
    // At the middle of the stem the coverage is full, so the result is exactly the blend of fill
    // and background.
    EXPECT_EQ(added.at((stem.x1 + stem.x2) / 2, (stem.y1 + stem.y2) / 2), rgba(100, 0, 100, 255));
}

TEST(CanvasTextTest, OutlineTextIsFilledAndOutlinedLikeAShape)
{
    TextFixture f(80, 40, 30, 3);
    f.canvas.fillColor(255, 0, 0, 255);
    f.canvas.lineColor(0, 255, 0, 255);
    f.canvas.lineWidth(1);
    f.canvas.text(5, 5, "I");
    const InkBox box = f.ink();
    const int midY = (box.y1 + box.y2) / 2;
    // The interior takes the red fill, while the green stroke reaches the left edge of the ink.
    EXPECT_EQ(f.at((box.x1 + box.x2) / 2, midY), rgba(255, 0, 0, 255));
    EXPECT_GT(f.at(box.x1, midY).g, 100);
}

TEST(CanvasTextTest, WeightAndWidthScaleShapeTheGlyphs)
{
    // Returns the sum of all colour channels as a measure of how much ink was drawn, and writes
    // the width of the ink box through the pointer.
    auto ink = [](double weight, double widthScale, double* width)
    {
        TextFixture f(100, 60, 36, 2);
        f.canvas.fontWeight(weight);
        f.canvas.fontWidthScale(widthScale);
        selectDefaultFont(f.canvas, 0, 36, 2);
        f.canvas.text(4, 8, "H");
        const InkBox box = f.ink();
        *width = box.x2 - box.x1;
        return f.image.sum(0) + f.image.sum(1) + f.image.sum(2);
    };
    double plainWidth = 0, width = 0;
    const double plain = ink(0.0, 1.0, &plainWidth);
    // A weight of 0.5 must add more than a tenth to the total ink.
    EXPECT_GT(ink(0.5, 1.0, &width), plain * 1.1);
    ink(0.0, 1.2, &width); // the outline narrows; the advance stays
    EXPECT_NEAR(width, plainWidth / 1.2, 2);
}

TEST(CanvasTextTest, BoldFaceLoadsUnderItsOwnName)
{
    TextFixture regular(120, 30, 16), bold(120, 30, 16);
    selectDefaultFont(bold.canvas, 1, 16, 2);
    // rfind with position 0 is a prefix test: the bold signature must start with the bold face's
    // file name and a comma.
    EXPECT_EQ(std::string(bold.canvas.fontSignature()).rfind("arialbd.ttf,", 0), 0u);
    EXPECT_EQ(std::string(regular.canvas.fontSignature()).rfind("arial.ttf,", 0), 0u);
    regular.canvas.text(2, 5, "Ducking");
    bold.canvas.text(2, 5, "Ducking");
    // The green channel is summed because white text lights all three channels, and bold must
    // carry at least 20% more.
    EXPECT_GT(bold.image.sum(1), regular.image.sum(1) * 1.2);
}

TEST(CanvasTextTest, SignatureOfTheDefaultFontOnAnAttachedCanvas)
{
    CanvasFixture f(10, 10);
    f.canvas.textHints(2);
    selectDefaultFont(f.canvas, 0, 12, 2);
    // The full expected text pins every field of the signature and its format, so changing how any
    // setting is formatted breaks this test.
    EXPECT_STREQ(f.canvas.fontSignature(), "arial.ttf,0,0,2,0:768x11520,2,1,"
                                           "000100000000000000000000000100000000000000000000,"
                                           "0.000000,0.000000,1.000000");
}

TEST(CanvasTextTest, WithoutAUsableFaceTextDrawsNothing)
{
    TextFixture f(60, 20);
    f.canvas.text(2, 3, "Hi");
    ASSERT_FALSE(f.ink().empty());
    const char garbage[100] = {};
    // Selecting a face from bytes that are not a usable font leaves the canvas without glyphs for
    // this or any earlier face.
    f.canvas.font("broken.ttf", garbage, sizeof(garbage), 12, 2, 0);
    // Clearing first makes sure that ink left over from the first drawing cannot satisfy the
    // check.
    f.canvas.clearAll(0, 0, 0, 255);
    f.canvas.text(2, 3, "Hi"); // no glyphs from the font cached before
    EXPECT_TRUE(f.ink().empty());
    EXPECT_EQ(f.canvas.textWidth("Hi"), 0.0);

    // A canvas that never had a font selected measures every text as zero.
    AggCanvas fresh;
    EXPECT_EQ(fresh.textWidth("Hi"), 0.0);
}

namespace
{
// One text drawing: font, colour, clip and placement.
struct TextDrawing
{
    const char* text;
    int face;
    double height;
    int renderType;
    CColorRGBA colour;
    double x, y;
    int alignHorizontal = 0, alignVertical = 0;
    // A null clip means the drawing is clipped only to the whole image.
    const double* clip = nullptr; // x1, y1, x2, y2
    int blendMode = AggCanvas::kBlendAlpha;
    // When set, the fill becomes a horizontal gradient from colour to a fixed second colour across
    // 160 pixels.
    bool gradient = false;
};

// A background every pixel of which differs, so any blend shows.
void paintBackground(CanvasFixture& f)
{
    for (int y = 0; y < int(f.image.height()); ++y)
        for (int x = 0; x < int(f.image.width()); ++x)
            f.image.set(x, y, rgba((x * 37 + y * 11) % 256, (x * 5 + y * 71) % 256, (x * y) % 256, 255));
}

// Draws onto the canvas's fresh background; a turn (which coverage glyphs never take) keeps the
// text from being kept, so that it is drawn glyph by glyph.
const std::vector<uint8_t>& draw(CanvasFixture& f, const TextDrawing& d, double angle)
{
    // The background is repainted before every drawing, so the result depends only on this drawing
    // and not on what the canvas held before.
    paintBackground(f);
    selectDefaultFont(f.canvas, d.face, d.height, d.renderType, angle);
    // The clip is set to the whole image first, so that on the reused canvas a drawing without its
    // own clip does not keep the clip of the drawing before it.
    f.canvas.clipBox(0, 0, f.image.width(), f.image.height());
    if (d.clip)
        f.canvas.clipBox(d.clip[0], d.clip[1], d.clip[2], d.clip[3]);
    f.canvas.blendMode(d.blendMode);
    f.canvas.fillColor(d.colour);
    if (d.gradient)
        f.canvas.fillLinearGradient(0, 0, 160, 0, d.colour, CColorRGBA{20, 240, 90, 200}, 1.0);
    f.canvas.textAlignment(d.alignHorizontal, d.alignVertical);
    f.canvas.text(d.x, d.y, d.text);
    return f.image.bytes();
}
} // namespace

TEST(CanvasTextTest, KeptTextPaintsWhatDrawingItGlyphByGlyphGivesAndFollowsEveryChange)
{
    // The tight clip cuts through the text, and the 52.6 edge puts a fractional clip boundary
    // under LCD text.
    const double tight[4] = {31, 6, 77, 27};
    const double lcdEdge[4] = {0, 0, 52.6, 40};
    // Drawn in turn on one canvas: the first drawing of each is kept, a repeat is painted from it.
    const TextDrawing drawings[] = {
        {"AVAWATo ffi", 0, 18, 2, {255, 255, 255, 255}, 4.3, 6.7},
        {"AVAWATo ffi", 0, 18, 2, {255, 255, 255, 255}, 4.3, 6.7},
        {"AVAWATo ffi", 0, 18, 2, {250, 180, 20, 140}, 4.3, 6.7},
        {"AVAWATo ffi", 0, 18, 2, {250, 180, 20, 140}, 4.8, 6.7},
        {"AVAWATo ffi", 1, 18, 2, {250, 180, 20, 140}, 4.8, 6.7},
        {"AVAWATo ffi", 1, 23, 2, {250, 180, 20, 140}, 80, 20, 2, 2},
        {"AVAWATo ffi", 1, 23, 2, {250, 180, 20, 140}, 80, 20, 2, 2, tight},
        {"12.5 dB", 0, 9, 2, {125, 100, 30, 225}, 30, 12, 0, 0, lcdEdge},
        {"12.5 dB", 0, 9, 1, {125, 100, 30, 225}, 30, 12, 0, 0, lcdEdge},
        {"WAVE yoyo", 0, 20, 1, {200, 60, 255, 255}, 3, 4},
        {"WAVE yoyo", 0, 20, 1, {200, 60, 255, 160}, 3, 4, 0, 0, tight, 12},
        {"WAVE yoyo", 0, 20, 1, {200, 60, 255, 160}, 3, 4, 0, 0, nullptr, AggCanvas::kBlendAlpha, true},
        {"WAVE yoyo", 0, 20, 1, {200, 60, 255, 160}, 3, 4, 0, 0, tight, AggCanvas::kBlendAlpha, true},
    };
    // Consecutive drawings differ in one setting at a time: colour, position, face, height with
    // alignment, clip, render type, blend mode and gradient. Any stale kept text on this shared
    // canvas would therefore show against a fresh canvas that draws glyph by glyph because of its
    // 0.5 turn.
    CanvasFixture kept(160, 40);
    int index = 0;
    for (const TextDrawing& d : drawings)
    {
        CanvasFixture direct(160, 40);
        EXPECT_EQ(draw(kept, d, 0.0), draw(direct, d, 0.5)) << "drawing " << index;
        ++index;
    }
}
