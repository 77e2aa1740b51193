/*
 * Checks that coverage computed into caller-owned planes by pathCoverage and painted back by
 * paintCoverage gives the same pixels as drawPath, across a set of styled path cases. Most tests
 * style two CanvasFixture canvases identically and build the same path on both. One canvas goes
 * straight through drawPath or whole-plane painting, the other through split columns, clipping,
 * plane batches or stretch lists, and the image bytes are compared. A Plane owns the bytes its
 * CoveragePlane points into, so each plane must stay in place and alive for as long as it is
 * painted.
 */
#include "CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A plane over the canvas pixels (x, y) .. (x + width, y + height).
struct Plane
{
    // The buffer holds width*height bytes plus 7 more, all set to 0xAB, so bytes that pathCoverage
    // did not write can still be told apart afterwards. Stride equals width, so plane row r starts
    // at byte r*width.
    Plane(int x, int y, int width, int height)
        : bytes(size_t(width * height) + 7, 0xAB)
    {
        // The CoveragePlane keeps a pointer into bytes, which is why paintLayers holds its planes
        // through unique_ptr and never lets them move.
        plane = AggCanvas::CoveragePlane{bytes.data(), width, height, width, x, y};
    }
    std::vector<uint8_t> bytes;
    AggCanvas::CoveragePlane plane;
};

// A jagged band like a scope's, with a thin outline.
void jaggedBand(AggCanvas& canvas)
{
    // resetPath comes first so earlier subpaths are not drawn again. The top edge runs right
    // through 90 points at y = 40.5 - floor(25*|sin(0.7 i*i)|), which stays within 16.5..40.5. The
    // bottom edge returns left at 40.5 + floor(12*|cos(0.3 i*i)|), within 40.5..52.5, so canvas
    // rows above 16 are never covered.
    canvas.resetPath();
    canvas.moveTo(3.5, 40.5);
    for (int i = 0; i < 90; ++i)
        canvas.lineTo(3.5 + i, 40.5 - std::floor(25.0 * std::fabs(std::sin(0.7 * i * i))));
    for (int i = 89; i >= 0; --i)
        canvas.lineTo(3.5 + i, 40.5 + std::floor(12.0 * std::fabs(std::cos(0.3 * i * i))));
    canvas.closePolygon();
}

// An ellipse centred on fractional coordinates gives partial coverage all round it. The moveTo
// then opens a second subpath, a diagonal segment that is left unclosed, so the outline part holds
// an open line as well as the ring.
void ringAndChord(AggCanvas& canvas)
{
    canvas.resetPath();
    canvas.addEllipse(50.3, 36.7, 30.2, 21.9, 1);
    canvas.moveTo(10.2, 70.0);
    canvas.lineTo(93.7, 3.1);
}

// One row of the test table. path and style are applied to each canvas in the same order, so both
// ways of drawing start from identical state.
struct Case
{
    std::string name;
    std::function<void(AggCanvas&)> path;
    std::function<void(AggCanvas&)> style;
    int flag; // drawPath's: 0 fill, 1 outline, 2 both
};

std::vector<Case> cases()
{
    // All three colours are partly transparent, so any difference in coverage also changes the
    // blended pixel.
    const CColorRGBA faint{161, 163, 193, 40}, line{161, 163, 193, 120}, middle{161, 163, 193, 30};
    // Captures the colours by value. The fill is a vertical three-stop gradient from y 5 to y 75,
    // and the outline is 0.4 wide, thin enough to give fractional coverage along it.
    auto gradient = [=](AggCanvas& c)
    {
        c.fillLinearGradient3(0, 5, 0, 75, line, middle, line);
        c.lineColor(line);
        c.lineWidth(0.4);
    };
    // Six cases, mixing solid and gradient fills, outline widths 0.4 to 2.0, a non-unit anti-alias
    // gamma and additive blending. The flag decides which parts drawPath draws and which planes
    // drawBothWays paints.
    return {
        {"solid fill", jaggedBand, [=](AggCanvas& c) { c.fillColor(faint); }, 0},
        {"vertical gradient and thin outline", jaggedBand, gradient, 2},
        {"broad outline", jaggedBand,
         [](AggCanvas& c)
         {
             c.lineColor(CColorRGBA{162, 152, 43, 90});
             c.lineWidth(2.0);
         },
         1},
        {"curves and an open line", ringAndChord,
         [](AggCanvas& c)
         {
             c.fillColor(CColorRGBA{20, 200, 90, 255});
             c.lineColor(CColorRGBA{250, 20, 20, 200});
             c.lineWidth(1.3);
         },
         2},
        {"coverage gamma", jaggedBand,
         [=](AggCanvas& c)
         {
             // Builds on the gradient style, so this case differs from the second one only in the
             // gamma.
             gradient(c);
             c.antiAliasGamma(0.6);
         },
         2},
        {"additive blending", jaggedBand,
         [](AggCanvas& c)
         {
             c.blendMode(AggCanvas::kBlendPlus);
             c.fillColor(CColorRGBA{90, 40, 200, 180});
         },
         0},
    };
}

// The path drawn directly, and its coverage kept (columns split at `split`) and painted.
void drawBothWays(const Case& c, int split, TestImage* direct, TestImage* kept, const double* clip = nullptr)
{
    // Both fixtures start from the same opaque background. The clipped test uses this colour to
    // tell untouched pixels apart.
    const Bgra background = rgba(35, 37, 48, 255);
    CanvasFixture viaPath(100, 80, background), viaPlane(100, 80, background);
    // The order per canvas is style, then clip, then path, with the clip set before the path is
    // built.
    for (CanvasFixture* f : {&viaPath, &viaPlane})
    {
        c.style(f->canvas);
        if (clip)
            f->canvas.clipBox(clip[0], clip[1], clip[2], clip[3]);
        c.path(f->canvas);
    }
    viaPath.canvas.drawPath(c.flag);
    // Each plane starts at (-2, -3) and is 104 by 86, so it spans canvas x -2..102 and y -3..83:
    // the whole 100 by 80 canvas plus a margin on every side. Both planes are computed even when
    // the case paints only one of them.
    Plane fill(-2, -3, 104, 86), outline(-2, -3, 104, 86);
    for (auto [plane, part] : {std::pair{&fill, 0}, std::pair{&outline, 1}})
    {
        // Coverage is filled in two column ranges, [0, split) and [split, width), in
        // plane-relative columns. With split 0 or 104 one of the calls gets an empty range, so the
        // result must not depend on how the columns are divided.
        viaPlane.canvas.pathCoverage(plane->plane, part, 0, split);
        viaPlane.canvas.pathCoverage(plane->plane, part, split, plane->plane.width);
    }
    // Flag 1 skips the fill and flag 0 skips the outline. With flag 2 the fill plane is painted
    // before the outline plane.
    if (c.flag != 1)
        viaPlane.canvas.paintCoverage(fill.plane, 0);
    if (c.flag != 0)
        viaPlane.canvas.paintCoverage(outline.plane, 1);
    *direct = viaPath.image;
    *kept = viaPlane.image;
}
} // namespace

// For every case and every split (empty left range, a middle cut, empty right range), the coverage
// route must match drawPath byte for byte.
TEST(CanvasCoverageTest, AKeptCoveragePaintsExactlyWhatThePathDraws)
{
    for (const Case& c : cases())
        for (int split : {0, 37, 104})
        {
            // These 1 by 1 images are placeholders that drawBothWays overwrites.
            TestImage direct(1, 1), kept(1, 1);
            drawBothWays(c, split, &direct, &kept);
            EXPECT_EQ(direct.bytes(), kept.bytes()) << c.name << ", split at " << split;
        }
}

// The box is x1, y1, x2, y2. The check treats x from 20 up to but not including 61, and y from 10
// up to but not including 50, as inside, so the box covers whole pixels up to its far edges,
// exclusive.
TEST(CanvasCoverageTest, PaintingKeepsToTheClipBox)
{
    // Inside the clip box the pixels are the unclipped path's, outside they stay.
    const double clip[4] = {20, 10, 61, 50};
    for (const Case& c : cases())
    {
        TestImage whole(1, 1), kept(1, 1);
        drawBothWays(c, 50, &whole, &kept, nullptr);
        // unused receives the clipped drawPath result, which this test does not compare.
        TestImage unused(1, 1), clipped(1, 1);
        drawBothWays(c, 50, &unused, &clipped, clip);
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 100; ++x)
            {
                const bool inside = x >= 20 && x < 61 && y >= 10 && y < 50;
                ASSERT_EQ(clipped.at(x, y), inside ? whole.at(x, y) : rgba(35, 37, 48, 255))
                    << c.name << " at " << x << ", " << y;
            }
    }
}

// columns is a narrow plane whose column 0 lies over whole's column from. The ranges test the left
// edge, a middle cut and a right end that reaches the plane's full width of 104.
TEST(CanvasCoverageTest, AFewColumnsOfTheirOwnClippedAsTheWholePlaneTakeItsCoverage)
{
    // The columns kept apart, in rows as wide as they are, hold the whole plane's bytes in the
    // rows the path covers, and nothing covers the rows outside those.
    for (const Case& c : cases())
        for (int part : {0, 1})
            for (auto [from, to] : {std::pair{0, 6}, std::pair{37, 51}, std::pair{98, 104}})
            {
                CanvasFixture f(100, 80);
                c.style(f.canvas);
                c.path(f.canvas);
                Plane whole(-2, -3, 104, 86), columns(-2 + from, -3, to - from, 86);
                // The reference covers all 104 columns of the wide plane.
                f.canvas.pathCoverage(whole.plane, part, 0, 104);
                AggCanvas::CoverageRows rows;
                // Passing whole.plane and rows makes the narrow call report, in
                // rows.first..rows.end (end exclusive), the plane rows it wrote. Rows outside that
                // range are not checked in columns, only required to be empty in whole.
                f.canvas.pathCoverage(columns.plane, part, 0, to - from, &rows, &whole.plane);
                for (int row = 0; row < 86; ++row)
                    for (int column = from; column < to; ++column)
                    {
                        // Indexes differ by stride. With from 37 and to 51, whole column 40 in row
                        // 5 is byte 5*104+40, and the matching narrow byte is 5*14+3 = 73.
                        const uint8_t expected = whole.bytes[size_t(row * 104 + column)];
                        if (row >= rows.first && row < rows.end)
                            ASSERT_EQ(columns.bytes[size_t(row * (to - from) + column - from)], expected)
                                << c.name << ", part " << part << " at " << column << ", " << row;
                        else
                            ASSERT_EQ(expected, 0)
                                << c.name << ", part " << part << " at " << column << ", " << row;
                    }
            }
}

// The range 30..60 is end-exclusive, so column 60 must keep its 0xAB like columns 0, 29 and 99.
// That proves no byte outside the range is written.
TEST(CanvasCoverageTest, OnlyTheChosenColumnsChangeAndThePathStays)
{
    CanvasFixture f(100, 80);
    jaggedBand(f.canvas);
    Plane plane(0, 0, 100, 80);
    // The plane sits at the canvas origin, so plane column equals canvas x.
    f.canvas.pathCoverage(plane.plane, 0, 30, 60);
    for (int row = 0; row < 80; ++row)
        for (int column : {0, 29, 60, 99})
            ASSERT_EQ(plane.bytes[size_t(row * 100 + column)], 0xAB) << column << ", " << row;
    // Row 2 lies above the band's highest point, y 16.5, so its coverage is 0 rather than left at
    // 0xAB.
    EXPECT_EQ(plane.bytes[size_t(40 * 100 + 45)], 255); // inside the band
    EXPECT_EQ(plane.bytes[size_t(2 * 100 + 45)], 0);    // above it
    // The path is still there to draw.
    f.canvas.fillColor(CColorRGBA{255, 255, 255, 255});
    f.canvas.drawPath(0);
    EXPECT_EQ(f.at(45, 40), rgba(255, 255, 255, 255));
}

namespace
{
// Every case's fill and outline planes, one over the other, painted onto a canvas in turn;
// inside a plane batch when batched. The third case is clipped.
TestImage paintLayers(bool batched)
{
    // The canvas is 140 wide, so the 144-wide planes from x -2 cover it with a margin.
    CanvasFixture f(140, 80, rgba(35, 37, 48, 255));
    const std::vector<Case> all = cases();
    // unique_ptr keeps each Plane at a fixed address as the vector grows, and every plane lives
    // until the function returns, past endPlaneBatch.
    std::vector<std::unique_ptr<Plane>> planes;
    if (batched)
        f.canvas.beginPlaneBatch();
    for (size_t i = 0; i < all.size(); ++i)
    {
        const Case& c = all[i];
        // Blend mode, gamma and clip are reset before each case, so the additive and gamma cases
        // do not leak into the cases after them.
        f.canvas.blendMode(AggCanvas::kBlendAlpha);
        f.canvas.antiAliasGamma(1.0);
        f.canvas.clipBox(0, 0, 140, 80);
        c.style(f.canvas);
        // The third case, the broad outline, is drawn inside a smaller clip box.
        if (i == 2)
            f.canvas.clipBox(20, 15, 90, 60);
        c.path(f.canvas);
        for (int part : {0, 1})
        {
            // Skips the parts that drawPath would not draw for this flag.
            if ((part == 0 && c.flag == 1) || (part == 1 && c.flag == 0))
                continue;
            planes.push_back(std::make_unique<Plane>(-2, -3, 144, 86));
            f.canvas.pathCoverage(planes.back()->plane, part, 0, 144);
            f.canvas.paintCoverage(planes.back()->plane, part);
        }
    }
    if (batched)
        f.canvas.endPlaneBatch();
    return f.image;
}

// Thin vertical lines far apart, and a band: planes mostly empty, with stretches to find.
void gridAndBand(AggCanvas& canvas)
{
    // Vertical lines at x 6.3, 29.3, 52.3, 75.3 and 98.3, each from y 2 to 70, plus an open zigzag
    // from x 60.5 within y 22.5..30.5. Nothing is closed, so the outline part is the one tested.
    canvas.resetPath();
    for (double x = 6.3; x < 100.0; x += 23.0)
    {
        canvas.moveTo(x, 2.0);
        canvas.lineTo(x, 70.0);
    }
    canvas.moveTo(60.5, 30.5);
    for (int i = 0; i < 30; ++i)
        canvas.lineTo(60.5 + i, 30.5 - std::floor(9.0 * std::fabs(std::sin(0.7 * i * i))));
}
} // namespace

// Batching must not change a single byte. The pixel at (40, 40) must differ from the background,
// which proves the layers painted at all.
TEST(CanvasCoverageTest, PlanesPaintedTogetherLeaveWhatTheyLeavePaintedInTurn)
{
    const TestImage inTurn = paintLayers(false);
    const TestImage together = paintLayers(true);
    EXPECT_EQ(inTurn.bytes(), together.bytes());
    // The layers did paint.
    EXPECT_NE(inTurn.at(40, 40), rgba(35, 37, 48, 255));
}

TEST(CanvasCoverageTest, StretchesPaintExactlyWhatTheWholePlanePaints)
{
    const CColorRGBA top{200, 60, 40, 200}, middle{40, 200, 60, 90};
    struct Style
    {
        const char* name;
        std::function<void(AggCanvas&)> set;
    };
    const Style styles[] = {
        {"solid", [](AggCanvas& c) { c.lineColor(CColorRGBA{230, 230, 250, 150}); }},
        {"vertical gradient", [=](AggCanvas& c) { c.lineLinearGradient(0, 0, 0, 80, top, middle, 1.0); }},
        {"additive", [](AggCanvas& c)
         {
             c.blendMode(AggCanvas::kBlendPlus);
             c.lineColor(CColorRGBA{90, 40, 200, 180});
         }},
    };
    // Clips: the whole canvas, a box inside it, and a box one column wide (x 30 to 31).
    const double clips[][4] = {{0, 0, 100, 80}, {7, 5, 53, 40}, {30, 0, 31, 80}};
    for (const Style& style : styles)
        for (const double* clip : clips)
        {
            CanvasFixture whole(100, 80, rgba(35, 37, 48, 255)), stretched(100, 80, rgba(35, 37, 48, 255));
            Plane plane(-2, -3, 104, 86);
            AggCanvas::CoverageStretches stretches;
            // The same plane is filled on each pass with the same coverage. It is computed before
            // the style and clip are set, so the clip takes effect only when painting.
            for (CanvasFixture* f : {&whole, &stretched})
            {
                f->canvas.lineWidth(0.6);
                gridAndBand(f->canvas);
                f->canvas.pathCoverage(plane.plane, 1, 0, plane.plane.width);
                style.set(f->canvas);
                f->canvas.clipBox(clip[0], clip[1], clip[2], clip[3]);
            }
            // find records, per row, index ranges of stretches over the plane's bytes.
            // paintCoverage can use them in place of scanning every byte.
            stretches.find(plane.plane);
            // Five separate lines over about 68 rows each give a separate stretch per line per
            // row, so more than 240 stretches are expected.
            EXPECT_GT(stretches.stretches.size(), 4u * 60u) << "the lines lie apart";
            whole.canvas.paintCoverage(plane.plane, 1);
            stretched.canvas.paintCoverage(plane.plane, 1, &stretches);
            EXPECT_EQ(whole.image.bytes(), stretched.image.bytes()) << style.name << ", clip from " << clip[0];
        }
}

// The plane covers canvas x 4..43 and y 3..22, and is zeroed so that only the rows set below hold
// coverage.
TEST(CanvasCoverageTest, RowsAlikeShareTheFirstOfTheirRunsBytesAndPaintAsTheirOwn)
{
    // A vertical edge and a line's column: rows 2 .. 9 alike, rows 10 and 11 alike but one
    // byte apart from those, row 12 as row 9 again, the rest empty.
    Plane plane(4, 3, 40, 20);
    // Zeroed so that only the rows set below hold coverage, including the 7 spare bytes.
    std::fill(plane.bytes.begin(), plane.bytes.end(), 0);
    // Each set row gets a partial edge at columns 5..7 and a lone partial byte at column 30.
    // Column 7 is 255 and may form a full stretch, which packedAt leaves out.
    auto setRow = [&](int row, uint8_t middle)
    {
        uint8_t* bytes = plane.bytes.data() + size_t(row) * 40;
        bytes[5] = 90;
        bytes[6] = middle;
        bytes[7] = 255;
        bytes[30] = 17;
    };
    for (int row = 2; row <= 9; ++row)
        setRow(row, 200);
    setRow(10, 201);
    setRow(11, 201);
    setRow(12, 200);
    AggCanvas::CoverageStretches stretches;
    stretches.find(plane.plane);
    // Each row's stretches read the packed bytes of the row given.
    auto packedAt = [&](int row)
    {
        std::vector<uint32_t> at;
        // rowStarts has height+1 entries, and row r's stretches are indices rowStarts[r] up to
        // rowStarts[r+1].
        for (uint32_t i = stretches.rowStarts[size_t(row)]; i < stretches.rowStarts[size_t(row) + 1]; ++i)
            if (!stretches.stretches[i].full)
                at.push_back(stretches.stretches[i].packedAt);
        return at;
    };
    // Each pair is a row and the row whose packed bytes it must reuse. Rows 2..9 share row 2's
    // bytes, and 10..11 share row 10's. Row 12 equals row 9 but follows a different run, so it
    // keeps its own bytes.
    const std::pair<int, int> cases[] = {{2, 2}, {5, 2}, {9, 2}, {10, 10}, {11, 10}, {12, 12}};
    for (const auto& [row, bytesRow] : cases)
    {
        ASSERT_FALSE(packedAt(row).empty()) << "row " << row;
        EXPECT_EQ(packedAt(row), packedAt(bytesRow)) << "row " << row;
    }
    EXPECT_NE(packedAt(9), packedAt(10));
    EXPECT_NE(packedAt(10), packedAt(12));
    for (int row : {0, 1, 13, 19})
        EXPECT_TRUE(packedAt(row).empty()) << "row " << row;

    const CColorRGBA top{200, 60, 40, 200}, bottom{40, 200, 60, 90};
    for (bool gradient : {false, true})
    {
        CanvasFixture whole(50, 30, rgba(35, 37, 48, 255)), stretched(50, 30, rgba(35, 37, 48, 255));
        // The gradient runs from y 3 to 23, the plane's rows, so every painted row gets a
        // different colour and shared bytes must still paint at their own row.
        for (CanvasFixture* f : {&whole, &stretched})
            if (gradient)
                f->canvas.fillLinearGradient3(0, 3, 0, 23, top, bottom, top);
            else
                f->canvas.fillColor(CColorRGBA{230, 230, 250, 150});
        whole.canvas.paintCoverage(plane.plane, 0);
        stretched.canvas.paintCoverage(plane.plane, 0, &stretches);
        EXPECT_EQ(whole.image.bytes(), stretched.image.bytes()) << (gradient ? "gradient" : "colour");
    }
}

TEST(CanvasCoverageTest, FullRunsOfAFillArePaintedUnreadAsTheirBytesPaintThem)
{
    // A band and a ring filled: wide runs of full coverage inside, part coverage at the edges.
    const CColorRGBA top{200, 60, 40, 200}, middle{40, 200, 60, 90};
    // Each shape is combined with a translucent solid, an opaque solid and a gradient fill.
    const std::function<void(AggCanvas&)> shapes[] = {jaggedBand, ringAndChord};
    const std::function<void(AggCanvas&)> fills[] = {
        [](AggCanvas& c) {
            c.fillColor(CColorRGBA{230, 230, 250, 150});
        },
        [](AggCanvas& c) {
            c.fillColor(CColorRGBA{20, 30, 250, 255});
        },
        [=](AggCanvas& c) { c.fillLinearGradient3(0, 5, 0, 75, top, middle, top); },
    };
    for (const auto& shape : shapes)
        for (const auto& fill : fills)
        {
            CanvasFixture whole(100, 80, rgba(35, 37, 48, 255)), stretched(100, 80, rgba(35, 37, 48, 255));
            Plane plane(-2, -3, 104, 86);
            for (CanvasFixture* f : {&whole, &stretched})
            {
                shape(f->canvas);
                // Only the fill part is computed here.
                f->canvas.pathCoverage(plane.plane, 0, 0, plane.plane.width);
                fill(f->canvas);
            }
            AggCanvas::CoverageStretches stretches;
            stretches.find(plane.plane);
            // A stretch marked full is painted without reading its bytes, so at least one must
            // exist, and the loop below checks that every byte under one is 255.
            EXPECT_TRUE(std::any_of(stretches.stretches.begin(), stretches.stretches.end(),
                                    [](const auto& s) { return s.full; }));
            // A stretch taken for full holds nothing but full coverage.
            for (int row = 0; row < plane.plane.height; ++row)
                for (uint32_t i = stretches.rowStarts[size_t(row)]; i < stretches.rowStarts[size_t(row) + 1];
                     ++i)
                    for (int x = stretches.stretches[i].first;
                         stretches.stretches[i].full && x < stretches.stretches[i].end; ++x)
                        ASSERT_EQ(plane.bytes[size_t(row * plane.plane.stride + x)], 255) << row << ", " << x;
            whole.canvas.paintCoverage(plane.plane, 0);
            stretched.canvas.paintCoverage(plane.plane, 0, &stretches);
            EXPECT_EQ(whole.image.bytes(), stretched.image.bytes());
        }
}

TEST(CanvasCoverageTest, StretchesOfAnotherPlaneOrOfNothingAreHarmless)
{
    CanvasFixture whole(100, 80), other(100, 80);
    Plane plane(-2, -3, 104, 86), smaller(0, 0, 50, 40);
    // An all-zero plane of 50 by 40 yields no stretches at all.
    std::fill(smaller.bytes.begin(), smaller.bytes.end(), uint8_t(0));
    AggCanvas::CoverageStretches none;
    none.find(smaller.plane);
    EXPECT_TRUE(none.stretches.empty());
    // 41 entries means height + 1 row starts even for an empty plane.
    EXPECT_EQ(none.rowStarts.size(), 41u);
    for (CanvasFixture* f : {&whole, &other})
    {
        f->canvas.lineWidth(1.0);
        gridAndBand(f->canvas);
        f->canvas.pathCoverage(plane.plane, 1, 0, plane.plane.width);
        f->canvas.lineColor(CColorRGBA{230, 230, 250, 150});
    }
    whole.canvas.paintCoverage(plane.plane, 1);
    // Stretches of a plane of another height are not this plane's: the plane is read whole.
    other.canvas.paintCoverage(plane.plane, 1, &none);
    EXPECT_EQ(whole.image.bytes(), other.image.bytes());
}
