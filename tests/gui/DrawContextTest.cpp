/*
 * Tests of the drawing context and the bitmaps and path builder that draw through it, checked by
 * reading pixels back with getPoint. The fixture builds a context with no frame, which gives a
 * 1000 by 1000 buffer starting transparent black, so any alpha shows that something was drawn. The
 * tests cover the context's defaults and the canvas underneath it: which colours each drawing call
 * takes from which of the two, how the origin offset moves shapes, clips and the pen, and how text
 * is aligned and fitted. Text tests clear to opaque black first and look at the colour bytes
 * instead.
 */
#include "gui/DrawContext.h"

#include "ViewTestSupport.h"
#include "gui/AggCanvas.h"
#include "gui/Bitmap.h"
#include "gui/FontDesc.h"
#include "gui/OSBitmap.h"
#include "gui/PathBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Vesk::CDrawContext;

namespace
{
// A context of its own (1000 x 1000, transparent black), released at the end.
class DrawContextTest : public ::testing::Test
{
protected:
    // The context is made in the member initialiser, so each test gets a fresh one, and forget
    // releases it here.
    void TearDown() override { context->forget(); }

    // getPoint fills the given colour and returns a pointer to it; the colour is copied out before
    // the local goes away.
    CColorRGBA at(int x, int y)
    {
        CColorRGBA c;
        return *context->getPoint(&c, x, y);
    }
    // Meaningful only on the fixture's transparent buffer, where untouched pixels have alpha 0.
    bool inked(int x, int y) { return at(x, y).alpha != 0; }
    // Text is drawn over opaque black: its glyphs show in the colour bytes.
    void blackBackground() { context->getCanvas()->clearAll(0, 0, 0, 255); }
    // Used after blackBackground, where alpha is 255 everywhere and only the colour bytes tell
    // glyphs apart.
    bool lit(int x, int y)
    {
        const CColorRGBA c = at(x, y);
        return c.red != 0 || c.green != 0 || c.blue != 0;
    }
    // Runs of rows with text between columns 0 and width.
    int inkBands(int top, int bottom, int width)
    {
        // Counts each change from a blank row to a row with ink, so three lines of text with gaps
        // between them give 3.
        int bands = 0;
        bool previous = false;
        for (int y = top; y < bottom; ++y)
        {
            bool any = false;
            for (int x = 0; x < width && !any; ++x)
                any = lit(x, y);
            if (any && !previous)
                ++bands;
            previous = any;
        }
        return bands;
    }
    // Scans column by column, so first is set once at the leftmost lit column and last keeps
    // moving right; both stay -1 when nothing is lit.
    std::pair<int, int> inkColumns(int top, int bottom, int width)
    {
        int first = -1, last = -1;
        for (int x = 0; x < width; ++x)
            for (int y = top; y < bottom; ++y)
                if (lit(x, y))
                {
                    if (first < 0)
                        first = x;
                    last = x;
                }
        return {first, last};
    }

    CDrawContext* context = new CDrawContext(nullptr, nullptr, nullptr);
};

// Joins all four channels so that a failing comparison prints the whole colour.
std::string colourText(const CColorRGBA& c)
{
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + "," +
           std::to_string(c.alpha);
}
} // namespace

TEST_F(DrawContextTest, ANewContextHasTheLibrarysDefaults)
{
    EXPECT_EQ(context->getFrameColor(), gColorWhite);
    EXPECT_EQ(context->getFillColor(), gColorBlack);
    EXPECT_EQ(context->getFontColor(), gColorWhite);
    EXPECT_EQ(context->getLineWidth(), 1.0);
    EXPECT_EQ(context->getFont(), gDefaultFont);
    EXPECT_EQ(context->getFontHeight(), 12.0);
    CRectangle clip;
    context->getClipRect(&clip);
    // With no frame, the clip is the whole 1000 by 1000 buffer.
    EXPECT_TRUE(sameRect(clip, rect(0, 0, 1000, 1000)));
    ASSERT_NE(context->getBackBuffer(), nullptr);
    EXPECT_EQ(context->getBackBuffer()->getWidth(), 1000u);
}

TEST_F(DrawContextTest, TheOriginOffsetMovesShapesAndClips)
{
    // The clip is stored shifted by the offset, 0..5 becoming 10..15 and 20..25, while
    // getLocalClipRect gives it back as it was set.
    context->setOffset(CPoint2D{10, 20});
    const CRectangle box = rect(0, 0, 5, 5);
    context->setClipRect(&box);
    CRectangle clip;
    context->getClipRect(&clip);
    EXPECT_TRUE(sameRect(clip, rect(10, 20, 15, 25)));
    context->getLocalClipRect(&clip);
    EXPECT_TRUE(sameRect(clip, box));

    // The box drawn with the offset covers 10..14 by 20..24: its right edge at 15 is not inked,
    // and nothing is drawn at the unshifted place.
    context->resetClipRect();
    context->setFillColor(&gColorRed);
    context->drawRect(&box, Vesk::kDrawFilled);
    EXPECT_EQ(colourText(at(12, 22)), "255,0,0,255");
    EXPECT_EQ(colourText(at(10, 20)), "255,0,0,255");
    EXPECT_FALSE(inked(9, 22));
    EXPECT_FALSE(inked(15, 22));
    EXPECT_FALSE(inked(2, 2));
}

TEST(DrawContextFrameTest, ResetClipIsTheFramesSizeAtTheOriginAndTextRestoresIt)
{
    auto* frame = new HintFrame(rect(0, 0, 400, 300));
    CDrawContext* context = frame->createDrawContext();
    // A frame's context draws into the frame's own canvas and back buffer.
    EXPECT_EQ(context->getCanvas(), frame->getCanvas());
    EXPECT_EQ(context->getBackBuffer(), frame->getBackBuffer());
    context->setOffset(CPoint2D{10, 20});
    context->resetClipRect();
    CRectangle clip;
    context->getClipRect(&clip);
    // The frame's 400 by 300 shifted by the offset gives 10,20 to 410,320.
    EXPECT_TRUE(sameRect(clip, rect(10, 20, 410, 320)));
    const CRectangle line = rect(0, 0, 100, 20);
    context->drawString("Text", &line, true, Vesk::kAlignLeft);
    // drawString clips to its box while drawing; the clip must come back to what it was.
    context->getClipRect(&clip);
    EXPECT_TRUE(sameRect(clip, rect(10, 20, 410, 320)));
    context->forget();
    frame->forget();
}

TEST_F(DrawContextTest, TextInTheFontColourLeavesTheCanvasColoursExactlyAsTheyWere)
{
    // The master alpha of 0.5 is folded into the canvas colours, so these are the values that
    // drawing the text must restore exactly.
    context->setGlobalAlpha(0.5f);
    context->setFillColor(&gColorRed);
    context->setFrameColor(&gColorBlue);
    AggCanvas* canvas = context->getCanvas();
    const CColorRGBA fill = canvas->fillColor();
    const CColorRGBA line = canvas->lineColor();
    EXPECT_LT(fill.alpha, 255); // the master alpha is in them already
    const CRectangle box = rect(0, 0, 100, 20);
    context->drawString("Colour", &box, true, Vesk::kAlignCenter);
    EXPECT_EQ(canvas->fillColor(), fill);
    EXPECT_EQ(canvas->lineColor(), line);
}

TEST_F(DrawContextTest, TextAlignsToTheLeftCentreOrRightEdge)
{
    blackBackground();
    context->setFontColor(&gColorWhite);
    const struct
    {
        int alignment;
        int top;
    } rows[] = {{Vesk::kAlignLeft, 0}, {Vesk::kAlignCenter, 40}, {Vesk::kAlignRight, 80}};
    for (const auto& row : rows)
    {
        const CRectangle box = rect(0, row.top, 200, row.top + 30);
        context->drawString("HHHH", &box, true, row.alignment);
    }
    // Scanning to 220, past the boxes' right edge, catches ink drawn beyond them.
    const auto left = inkColumns(0, 30, 220);
    const auto centre = inkColumns(40, 70, 220);
    const auto right = inkColumns(80, 110, 220);
    // No ink at all means the fonts could not be loaded, and the other checks would mean nothing.
    ASSERT_GE(left.first, 0) << "no text drawn: are the fonts in the archive?";
    EXPECT_LE(left.first, 3);
    // The middle of the centred ink must lie within 3 pixels of the box's middle at 100.
    EXPECT_NEAR((centre.first + centre.second) / 2.0, 100.0, 3.0);
    EXPECT_GE(right.second, 196);
    EXPECT_LE(right.second, 200);
}

TEST_F(DrawContextTest, MultipleLinesDrawAsManyAsFit)
{
    blackBackground();
    context->setFontColor(&gColorWhite);
    const CRectangle tall = rect(0, 0, 100, 40);
    // 40 pixels hold all three lines at the default height of 12, 30 hold only two, and 11 is less
    // than one line, so nothing is drawn.
    context->drawMultiLineString("H\nH\nH", &tall, true, Vesk::kAlignLeft);
    EXPECT_EQ(inkBands(0, 40, 100), 3);
    const CRectangle shorter = rect(0, 100, 100, 130);
    context->drawMultiLineString("H\nH\nH", &shorter, true, Vesk::kAlignLeft);
    EXPECT_EQ(inkBands(100, 130, 100), 2);
    const CRectangle tooLow = rect(0, 200, 100, 211);
    context->drawMultiLineString("H", &tooLow, true, Vesk::kAlignLeft);
    // The band scanned reaches past the 11-pixel box on both sides to show that no line was drawn
    // outside it.
    EXPECT_EQ(inkBands(195, 215, 100), 0);
    // A null string is passed with no check after it; the call must only return.
    context->drawMultiLineString(nullptr, &tall, true, Vesk::kAlignLeft);
}

TEST_F(DrawContextTest, FontHeightZeroMeansTheDescriptorsOwnHeight)
{
    // setFont takes the height and style by pointer.
    const double big = 24.0, zero = 0.0;
    const int regular = 0;
    context->setFont(gDefaultFont, &big, &regular);
    EXPECT_EQ(context->getFontHeight(), 24.0);
    // A height of 0 falls back to the height stored in the font descriptor, 12 for the default
    // font.
    context->setFont(gDefaultFont, &zero, &regular);
    EXPECT_EQ(context->getFontHeight(), 12.0);
    EXPECT_EQ(gDefaultFont->getHeight(), 12.0);
}

TEST_F(DrawContextTest, StyleThreeFillsWithAGradientSetOnTheCanvas)
{
    // The gradient runs red to blue from x 0 to x 100 and is set on the canvas, not the context.
    context->getCanvas()->fillLinearGradient(0, 0, 100, 0, gColorRed, gColorBlue, 1.0);
    const CRectangle box = rect(0, 0, 100, 10);
    // kDrawCanvasColours fills with whatever the canvas holds, here the gradient, so the left end
    // is mostly red and the right end mostly blue.
    context->drawRect(&box, Vesk::kDrawCanvasColours);
    const CColorRGBA left = at(2, 5), right = at(97, 5);
    EXPECT_GT(left.red, 200);
    EXPECT_LT(left.blue, 50);
    EXPECT_GT(right.blue, 200);
    EXPECT_LT(right.red, 50);
}

TEST_F(DrawContextTest, PointsGoStraightIntoThePixelOneRowAboveAndBlendTheirAlphaTwice)
{
    // The x of 0.9 is cut down to 0 and the y of 1.0 lands one row higher, at 0.
    context->drawPoint(0.9, 1.0, &gColorGreen);
    EXPECT_EQ(colourText(at(0, 0)), "0,255,0,255");
    const CColorRGBA halfRed{255, 0, 0, 128};
    context->drawPoint(5, 6, &halfRed);
    // Alpha 128 is applied twice, about 128 × 128 / 255 = 64, and red comes out at 63.
    EXPECT_EQ(colourText(at(5, 5)), "63,0,0,64");
    const CColorRGBA clear{255, 255, 255, 0};
    context->drawPoint(8, 9, &clear);
    EXPECT_FALSE(inked(8, 8));
    const CRectangle box = rect(0, 0, 10, 10);
    context->setClipRect(&box);
    context->drawPoint(20, 21, &gColorGreen); // outside the clip
    EXPECT_FALSE(inked(20, 20));
    // A point on the clip box's right and bottom edge at 10 is still drawn, while one at 20 is
    // not.
    context->drawPoint(10, 11, &gColorGreen); // the clip box's edge counts as inside
    EXPECT_TRUE(inked(10, 10));
}

TEST_F(DrawContextTest, PolygonsUseTheCanvasColoursNotTheContexts)
{
    context->setFillColor(&gColorRed);
    // The context's fill is red, but the canvas's green is what the polygon must use.
    context->getCanvas()->fillColor(gColorGreen);
    const CPoint2D triangle[] = {{0, 0}, {40, 0}, {0, 40}};
    context->drawPolygon(triangle, 3, Vesk::kDrawFilled, true, false);
    EXPECT_EQ(colourText(at(5, 5)), "0,255,0,255");
    // The triangle's long side runs where x + y = 40, so 35,35 (sum 70) lies outside it.
    EXPECT_FALSE(inked(35, 35));
    // A count of 0 draws nothing and must not fail.
    context->drawPolygon(triangle, 0, Vesk::kDrawFilled, true, false); // nothing
}

TEST_F(DrawContextTest, LinesRunFromThePenInDeviceCoordinates)
{
    context->setOffset(CPoint2D{10, 20});
    const CPoint2D from{1, 2}, to{30, 2};
    context->moveTo(&from);
    // The pen is kept in device coordinates: 1,2 plus the offset of 10,20 gives 11,22.
    EXPECT_EQ(pointText(&context->getPenPosition()), "11,22");
    context->lineTo(&to);
    EXPECT_EQ(pointText(&context->getPenPosition()), "40,22");
    // A one-pixel line may land on row 22 or spread onto the row above, so either counts.
    EXPECT_TRUE(inked(25, 22) || inked(25, 21));
}

TEST_F(DrawContextTest, AdditiveModeAddsColours)
{
    const CRectangle box = rect(0, 0, 10, 10);
    context->setFillColor(&gColorRed);
    context->drawRect(&box, Vesk::kDrawFilled);
    context->setDrawMode(Vesk::kDrawModeAdditive);
    context->setFillColor(&gColorGreen);
    context->drawRect(&box, Vesk::kDrawFilled);
    // Red plus green gives yellow in additive mode; normal mode then puts blue straight over it.
    EXPECT_EQ(colourText(at(5, 5)), "255,255,0,255");
    context->setDrawMode(Vesk::kDrawModeNormal);
    context->setFillColor(&gColorBlue);
    context->drawRect(&box, Vesk::kDrawFilled);
    EXPECT_EQ(colourText(at(5, 5)), "0,0,255,255");
}

TEST_F(DrawContextTest, CopyToScreenHandsTheWholeBufferToTheSink)
{
    // Records what copyToScreen hands over so the test can check the whole buffer was passed.
    struct Sink : Vesk::IPixelSink
    {
        void showPixels(const PixelBufferDesc* pixels, const CRectangle* dest, const CRectangle* src) override
        {
            width = pixels->width;
            destination = *dest;
            source = *src;
        }
        uint32_t width = 0;
        CRectangle destination, source;
    } sink;
    context->copyToScreen(&sink);
    EXPECT_EQ(sink.width, 1000u);
    EXPECT_TRUE(sameRect(sink.destination, rect(0, 0, 1000, 1000)));
    EXPECT_TRUE(sameRect(sink.source, rect(0, 0, 1000, 1000)));
}

TEST(BitmapTest, ABitmapBlendsItsPixelsAtTheDestination)
{
    auto* bitmap = new Vesk::CBitmap();
    EXPECT_FALSE(bitmap->isValid());
    bitmap->create(100, 50);
    EXPECT_TRUE(bitmap->isValid());
    EXPECT_EQ(bitmap->getWidth(), 100.0);
    bitmap->getCanvas()->clearAll(255, 0, 0, 255);

    CDrawContext* context = new CDrawContext(nullptr, nullptr, nullptr);
    const CRectangle dest = rect(10, 10, 110, 60);
    const CPoint2D source{0, 0};
    bitmap->draw(context, &dest, &source);
    CColorRGBA c;
    // The red bitmap covers 10..109 by 10..59, and the last pixel inside it is fully red.
    EXPECT_EQ(colourText(*context->getPoint(&c, 10, 10)), "255,0,0,255");
    EXPECT_EQ(colourText(*context->getPoint(&c, 109, 59)), "255,0,0,255");
    // Column 110 and row 60 lie just past the destination's right and bottom edges.
    EXPECT_EQ(context->getPoint(&c, 110, 30)->alpha, 0);
    EXPECT_EQ(context->getPoint(&c, 50, 60)->alpha, 0);
    CRectangle clip;
    context->getClipRect(&clip);
    // Drawing the bitmap must leave the context's clip as it was before.
    EXPECT_TRUE(sameRect(clip, rect(0, 0, 1000, 1000))); // restored
    context->forget();
    bitmap->forget();
}

TEST(BitmapTest, AClipOfOneRowOrColumnShowsThatRowOrColumnOfTheBitmap)
{
    auto* bitmap = new Vesk::CBitmap();
    bitmap->create(20, 20);
    bitmap->getCanvas()->clearAll(0, 0, 255, 255);
    const CRectangle dest = rect(10, 10, 30, 30);
    const CPoint2D source{0, 0};
    // Clip, a pixel inside it and one just beyond it, which the bitmap never reaches.
    const struct
    {
        CRectangle clip;
        int insideX, insideY, beyondX, beyondY;
    } cases[] = {{rect(10, 15, 30, 16), 12, 15, 12, 16},
                 {rect(17, 10, 18, 30), 17, 25, 18, 25},
                 {rect(12, 12, 13, 13), 12, 12, 13, 12},
                 {rect(11, 11, 25, 29), 24, 28, 25, 28}};
    for (const auto& c : cases)
        for (int alpha : {-1, 200})
        {
            CDrawContext* context = new CDrawContext(nullptr, nullptr, nullptr);
            context->setClipRect(&c.clip);
            // Both plain drawing and drawing with a blend alpha of 200 must keep to the clip.
            if (alpha < 0)
                bitmap->draw(context, &dest, &source);
            else
                bitmap->drawAlphaBlend(context, &dest, &source, uint8_t(alpha));
            CColorRGBA colour;
            EXPECT_GT(context->getPoint(&colour, c.insideX, c.insideY)->alpha, 0) << c.insideX << ", " << c.insideY;
            EXPECT_EQ(context->getPoint(&colour, c.beyondX, c.beyondY)->alpha, 0) << c.beyondX << ", " << c.beyondY;
            context->forget();
        }
    bitmap->forget();
}

TEST(BitmapTest, ABitmapsContextKeepsItsFieldsOffTheBitmapsCanvas)
{
    auto* bitmap = new Vesk::CBitmap();
    bitmap->create(4, 4);
    // The bitmap's context keeps its own default frame colour, white, while the canvas it shares
    // keeps black: creating the context does not copy its fields onto the canvas.
    EXPECT_EQ(bitmap->getDrawContext()->getFrameColor(), gColorWhite);
    EXPECT_EQ(bitmap->getCanvas()->lineColor(), (CColorRGBA{0, 0, 0, 255}));
    EXPECT_EQ(bitmap->getDrawContext()->getCanvas(), bitmap->getCanvas());
    bitmap->forget();
}

TEST_F(DrawContextTest, NormalisedPolygonsAreMappedIntoTheRectangle)
{
    context->setOffset(CPoint2D{5, 5});
    context->getCanvas()->fillColor(gColorGreen);
    const CPoint2D square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const CRectangle box = rect(10, 10, 30, 30);
    // The unit square is mapped onto the box 10..30 and then shifted by the offset to 15..35, so
    // 25,25 is inside and 14 and 36 are outside.
    context->drawNormalizedPolygon(square, 4, &box, Vesk::kDrawFilled);
    EXPECT_EQ(colourText(at(25, 25)), "0,255,0,255");
    EXPECT_FALSE(inked(14, 25));
    EXPECT_FALSE(inked(36, 25));
    // A count of 0 draws nothing and must not fail.
    context->drawNormalizedPolygon(square, 0, &box, Vesk::kDrawFilled);
}

TEST_F(DrawContextTest, PathBuilderStylesAndMasterAlpha)
{
    AggCanvas* canvas = context->getCanvas();
    canvas->fillColor(gColorRed);
    canvas->lineColor(gColorBlue);
    canvas->lineWidth(2.0);
    canvas->masterAlpha(0.5);
    const struct
    {
        int style;
        int left;
        bool filled;
        bool outlined;
    } cases[] = {{Vesk::kDrawStroked, 0, false, true},
                 {Vesk::kDrawFilled, 100, true, false},
                 {Vesk::kDrawCanvasColours, 200, true, true}};
    for (const auto& c : cases)
    {
        Vesk::CPathBuilder path;
        path.init(context);
        path.moveTo(float(c.left + 10), 10.0f);
        path.lineTo(float(c.left + 60), 10.0f);
        path.lineTo(float(c.left + 60), 60.0f);
        path.lineTo(CPoint2D{double(c.left + 10), 60.0});
        path.closePath();
        path.draw(c.style);
        // The centre shows red only where the style fills, and the left edge at x = 10 shows blue
        // only where it strokes; kDrawCanvasColours does both.
        EXPECT_EQ(at(c.left + 35, 35).red > 0, c.filled) << c.style;
        EXPECT_EQ(at(c.left + 10, 35).blue > 0, c.outlined) << c.style;
        // Drawing a path leaves the canvas's master alpha as it was set.
        EXPECT_EQ(canvas->masterAlpha(), 0.5);
    }
}
