#include "CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
// A plane over the canvas pixels (x, y) .. (x + width, y + height).
struct Plane
{
    Plane(int x, int y, int width, int height)
        : bytes(size_t(width * height) + 7, 0xAB)
    {
        plane = AggCanvas::CoveragePlane{bytes.data(), width, height, width, x, y};
    }
    std::vector<uint8_t> bytes;
    AggCanvas::CoveragePlane plane;
};

// A jagged band like a scope's, with a thin outline.
void jaggedBand(AggCanvas& canvas)
{
    canvas.resetPath();
    canvas.moveTo(3.5, 40.5);
    for (int i = 0; i < 90; ++i)
        canvas.lineTo(3.5 + i, 40.5 - std::floor(25.0 * std::fabs(std::sin(0.7 * i * i))));
    for (int i = 89; i >= 0; --i)
        canvas.lineTo(3.5 + i, 40.5 + std::floor(12.0 * std::fabs(std::cos(0.3 * i * i))));
    canvas.closePolygon();
}

void ringAndChord(AggCanvas& canvas)
{
    canvas.resetPath();
    canvas.addEllipse(50.3, 36.7, 30.2, 21.9, 1);
    canvas.moveTo(10.2, 70.0);
    canvas.lineTo(93.7, 3.1);
}

struct Case
{
    std::string name;
    std::function<void(AggCanvas&)> path;
    std::function<void(AggCanvas&)> style;
    int flag; // drawPath's: 0 fill, 1 outline, 2 both
};

std::vector<Case> cases()
{
    const CColorRGBA faint{161, 163, 193, 40}, line{161, 163, 193, 120}, middle{161, 163, 193, 30};
    auto gradient = [=](AggCanvas& c)
    {
        c.fillLinearGradient3(0, 5, 0, 75, line, middle, line);
        c.lineColor(line);
        c.lineWidth(0.4);
    };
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
    const Bgra background = rgba(35, 37, 48, 255);
    CanvasFixture viaPath(100, 80, background), viaPlane(100, 80, background);
    for (CanvasFixture* f : {&viaPath, &viaPlane})
    {
        c.style(f->canvas);
        if (clip)
            f->canvas.clipBox(clip[0], clip[1], clip[2], clip[3]);
        c.path(f->canvas);
    }
    viaPath.canvas.drawPath(c.flag);
    Plane fill(-2, -3, 104, 86), outline(-2, -3, 104, 86);
    for (auto [plane, part] : {std::pair{&fill, 0}, std::pair{&outline, 1}})
    {
        viaPlane.canvas.pathCoverage(plane->plane, part, 0, split);
        viaPlane.canvas.pathCoverage(plane->plane, part, split, plane->plane.width);
    }
    if (c.flag != 1)
        viaPlane.canvas.paintCoverage(fill.plane, 0);
    if (c.flag != 0)
        viaPlane.canvas.paintCoverage(outline.plane, 1);
    *direct = viaPath.image;
    *kept = viaPlane.image;
}
} // namespace

TEST(CanvasCoverageTest, AKeptCoveragePaintsExactlyWhatThePathDraws)
{
    for (const Case& c : cases())
        for (int split : {0, 37, 104})
        {
            TestImage direct(1, 1), kept(1, 1);
            drawBothWays(c, split, &direct, &kept);
            EXPECT_EQ(direct.bytes(), kept.bytes()) << c.name << ", split at " << split;
        }
}

TEST(CanvasCoverageTest, PaintingKeepsToTheClipBox)
{
    // Inside the clip box the pixels are the unclipped path's, outside they stay.
    const double clip[4] = {20, 10, 61, 50};
    for (const Case& c : cases())
    {
        TestImage whole(1, 1), kept(1, 1);
        drawBothWays(c, 50, &whole, &kept, nullptr);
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

TEST(CanvasCoverageTest, OnlyTheChosenColumnsChangeAndThePathStays)
{
    CanvasFixture f(100, 80);
    jaggedBand(f.canvas);
    Plane plane(0, 0, 100, 80);
    f.canvas.pathCoverage(plane.plane, 0, 30, 60);
    for (int row = 0; row < 80; ++row)
        for (int column : {0, 29, 60, 99})
            ASSERT_EQ(plane.bytes[size_t(row * 100 + column)], 0xAB) << column << ", " << row;
    EXPECT_EQ(plane.bytes[size_t(40 * 100 + 45)], 255); // inside the band
    EXPECT_EQ(plane.bytes[size_t(2 * 100 + 45)], 0);    // above it
    // The path is still there to draw.
    f.canvas.fillColor(CColorRGBA{255, 255, 255, 255});
    f.canvas.drawPath(0);
    EXPECT_EQ(f.at(45, 40), rgba(255, 255, 255, 255));
}
