/*
 * Checks what the canvas draws for each kind of shape by reading back single pixels or summing
 * coverage from a CanvasFixture whose buffer starts fully transparent. Each test sets fill and
 * line state, then either draws one shape or builds a path with resetPath, moveTo, lineTo and
 * closePolygon before drawPath. It then compares the result against geometric areas, mirror
 * symmetry or exact colours. The helpers in the anonymous namespace set a white fill or a white
 * outline, so alpha alone measures coverage.
 */
#include "CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Total coverage in pixels: the alpha sum over 255 on a transparent buffer.
double area(const TestImage& image)
{
    // One fully covered pixel adds 255, so an ellipse with radii 20 and 12 should sum to about
    // 754.
    return image.sum(3) / 255.0;
}

// An opaque white fill without outline, or an outline without fill.
void fillOnly(AggCanvas& canvas)
{
    canvas.fillColor(255, 255, 255, 255);
    canvas.noLine();
}
void outlineOnly(AggCanvas& canvas, double width)
{
    canvas.noFill();
    canvas.lineColor(255, 255, 255, 255);
    canvas.lineWidth(width);
}
} // namespace

TEST(CanvasShapesTest, RectangleOnPixelEdgesFillsExactlyItsPixels)
{
    CanvasFixture f(12, 12);
    f.canvas.fillColor(255, 0, 0, 255);
    f.canvas.noLine();
    // Whole-number corners put every edge on a pixel boundary, so only columns 2..6 and rows 3..8
    // are covered, with no partial pixels; the right and bottom edges are exclusive.
    f.canvas.rectangle(2, 3, 7, 9);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
        {
            const bool inside = x >= 2 && x < 7 && y >= 3 && y < 9;
            ASSERT_EQ(f.at(x, y), inside ? rgba(255, 0, 0, 255) : Bgra{}) << x << ", " << y;
        }
}

TEST(CanvasShapesTest, EllipseCoversItsAreaSymmetrically)
{
    CanvasFixture f(64, 64);
    fillOnly(f.canvas);
    f.canvas.ellipse(32, 32, 20, 12);
    // The tolerance is half a percent of about 754 pixels, roughly 3.8 pixels.
    EXPECT_NEAR(area(f.image), kPi * 20 * 12, kPi * 20 * 12 * 0.005);
    for (int i = 0; i < 20; ++i)
    {
        // The centre 32 lies on a pixel boundary, so column 32 + i mirrors column 31 - i, and
        // likewise for rows.
        EXPECT_NEAR(f.at(32 + i, 30).a, f.at(31 - i, 30).a, 1) << i;
        EXPECT_NEAR(f.at(40, 32 + i).a, f.at(40, 31 - i).a, 1) << i;
    }
    EXPECT_EQ(f.at(32, 32).a, 255);
    // Row 19 lies above the top of the ellipse at 32 - 12 = 20.
    EXPECT_EQ(f.at(32, 19).a, 0);
}

TEST(CanvasShapesTest, StrokesCoverTheirWidthAroundThePath)
{
    struct Case
    {
        double y, width;
    } cases[] = {{10.5, 3}, {10, 1}, {10, 2.5}, {10.25, 0.5}};
    for (const Case& c : cases)
    {
        CanvasFixture f(60, 24);
        outlineOnly(f.canvas, c.width);
        f.canvas.line(10, c.y, 50, c.y);
        // Columns away from the round caps carry exactly the width.
        for (int x = 15; x < 45; x += 7)
            EXPECT_NEAR(f.image.sum(3, x, 0, x + 1, 24) / 255.0, c.width, 0.02) << c.width << " at " << x;
        // Round caps reach half the width beyond the ends, no further.
        const int capEnd = int(std::floor(10 - c.width / 2));
        // For width 3, capEnd is floor(8.5) = 8, so columns 0..7 must be empty and columns 8..9
        // hold the cap; for width 0.5 it is floor(9.75) = 9.
        EXPECT_EQ(f.image.sum(3, 0, 0, capEnd, 24), 0) << c.width;
        EXPECT_GT(f.image.sum(3, capEnd, 0, 10, 24), 0) << c.width;
    }
}

TEST(CanvasShapesTest, RectangleOutlineIsCentredOnTheEdges)
{
    CanvasFixture f(40, 40);
    outlineOnly(f.canvas, 2);
    // A width of 2 centred on y = 10 covers rows 9 and 10; on x = 30 it covers columns 29 and 30,
    // and neither reaches the interior at (20, 20).
    f.canvas.rectangle(10, 10, 30, 30);
    EXPECT_EQ(f.at(20, 8).a, 0);
    EXPECT_EQ(f.at(20, 9).a, 255);  // half outside
    EXPECT_EQ(f.at(20, 10).a, 255); // half inside
    EXPECT_EQ(f.at(20, 11).a, 0);
    EXPECT_EQ(f.at(31, 20).a, 0);
    EXPECT_EQ(f.at(30, 20).a, 255);
    EXPECT_EQ(f.at(29, 20).a, 255);
    EXPECT_EQ(f.at(20, 20).a, 0);
}

TEST(CanvasShapesTest, FillThenOutlineDrawsTheOutlineOverTheFill)
{
    CanvasFixture f(40, 40);
    f.canvas.fillColor(255, 0, 0, 255);
    f.canvas.lineColor(0, 0, 255, 128);
    f.canvas.lineWidth(2);
    // Fill and line are both enabled, so the rectangle is filled first and then stroked over the
    // fill.
    f.canvas.rectangle(10, 10, 30, 30);
    EXPECT_EQ(f.at(20, 20), rgba(255, 0, 0, 255));
    EXPECT_EQ(f.at(20, 10), rgba(127, 0, 127, 255)); // blue at half over the red fill
    EXPECT_EQ(f.at(20, 9), rgba(0, 0, 127, 128));    // and over nothing
}

TEST(CanvasShapesTest, InvisibleLinesDrawNothingButKeepTheirPath)
{
    CanvasFixture f(20, 20);
    // An alpha of 0, and after it a width of 0, each leave the buffer untouched, yet the line's
    // path remains for the later drawPath.
    f.canvas.lineColor(255, 255, 255, 0);
    f.canvas.line(2, 10, 18, 10);
    f.canvas.lineColor(255, 255, 255, 255);
    f.canvas.lineWidth(0);
    f.canvas.line(2, 10, 18, 10);
    EXPECT_EQ(f.image.sum(3), 0);
    f.canvas.lineWidth(1);
    f.canvas.drawPath(1); // the last line's path is still there
    // The width-1 stroke on y = 10 spans 9.5 to 10.5, so row 9 gets about half coverage.
    EXPECT_GT(f.at(10, 9).a, 100);
}

TEST(CanvasShapesTest, DrawPathFlagsChooseTheParts)
{
    struct Case
    {
        int flag;
        bool fillDrawn, outlineDrawn;
    } cases[] = {{0, true, false}, {1, false, true},  {2, true, true},
                 {3, true, false}, {4, false, false}, {-1, false, false}};
    for (const Case& c : cases)
    {
        CanvasFixture f(30, 30);
        f.canvas.fillColor(255, 0, 0, 255);
        f.canvas.lineColor(0, 255, 0, 255);
        f.canvas.lineWidth(2);
        f.canvas.resetPath();
        f.canvas.moveTo(5, 5);
        f.canvas.lineTo(25, 5);
        f.canvas.lineTo(25, 25);
        f.canvas.lineTo(5, 25);
        f.canvas.closePolygon();
        f.canvas.drawPath(c.flag);
        const Bgra centre = f.at(15, 15);
        // The width-2 outline on y = 5 covers row 4, which the fill never reaches, so this sample
        // separates stroke from fill.
        const Bgra edge = f.at(15, 4);
        EXPECT_EQ(centre.a != 0, c.fillDrawn) << c.flag;
        EXPECT_EQ(edge.a != 0, c.outlineDrawn) << c.flag;
        if (c.flag == 3) // the area in the line colour
        {
            EXPECT_EQ(centre, rgba(0, 255, 0, 255));
        }
        else if (c.fillDrawn)
        {
            EXPECT_EQ(centre, rgba(255, 0, 0, 255));
        }
    }
}

TEST(CanvasShapesTest, DrawPathThreeFillsWithTheLineGradient)
{
    CanvasFixture f(40, 10);
    f.canvas.fillColor(0, 255, 0, 255);
    f.canvas.lineLinearGradient(0, 0, 40, 0, CColorRGBA{255, 0, 0, 255}, CColorRGBA{0, 0, 255, 255}, 1.0);
    f.canvas.resetPath();
    f.canvas.moveTo(0, 0);
    f.canvas.lineTo(40, 0);
    f.canvas.lineTo(40, 10);
    f.canvas.lineTo(0, 10);
    // Flag 3 fills with the line's red-to-blue gradient; green at 0 in the middle shows that the
    // green fill colour is not used.
    f.canvas.drawPath(3);
    EXPECT_GT(f.at(0, 5).r, 245);
    EXPECT_GT(f.at(39, 5).b, 245);
    EXPECT_EQ(f.at(20, 5).g, 0);
}

TEST(CanvasShapesTest, RoundedRectangleRadiiShrinkUntilTheCornersMeet)
{
    CanvasFixture tooLarge(12, 12), fitting(12, 12);
    fillOnly(tooLarge.canvas);
    fillOnly(fitting.canvas);
    // A radius of 8 exceeds half of the 10-pixel side, so it shrinks to 5, and both drawings must
    // match byte for byte.
    tooLarge.canvas.roundedRect(1, 1, 11, 11, 8);
    fitting.canvas.roundedRect(1, 1, 11, 11, 5);
    EXPECT_EQ(tooLarge.image.bytes(), fitting.image.bytes());
    // A radius of 5 on a 10 by 10 square leaves a circle of 25 pi, about 78.5 pixels.
    EXPECT_NEAR(area(fitting.image), kPi * 25, 2.0); // a circle, of few points
}

TEST(CanvasShapesTest, RoundedRectangleCornersGoTopLeftTopRightBottomRightBottomLeft)
{
    for (int rounded = 0; rounded < 4; ++rounded)
    {
        CanvasFixture f(30, 30);
        fillOnly(f.canvas);
        double r[4] = {0, 0, 0, 0};
        // Only the corner at index rounded gets radius 10; its sample pixel then falls outside the
        // arc and stays transparent.
        r[rounded] = 10;
        // Given the other way round: the rectangle is normalised first.
        f.canvas.roundedRect(25, 25, 5, 5, r[0], r[1], r[2], r[3]);
        // The corners are read top-left, top-right, bottom-right, bottom-left, which is the order
        // of the radius arguments once (25, 25, 5, 5) becomes (5, 5, 25, 25).
        const Bgra corners[4] = {f.at(5, 5), f.at(24, 5), f.at(24, 24), f.at(5, 24)};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(corners[i].a == 0, i == rounded) << "corner " << i << " with " << rounded << " rounded";
    }
}

TEST(CanvasShapesTest, RoundedRectangleWithEllipticCorners)
{
    CanvasFixture f(40, 30);
    fillOnly(f.canvas);
    f.canvas.roundedRect(0, 0, 40, 30, 10, 5);
    // Each elliptic corner with radii 10 and 5 cuts off 50 minus a quarter ellipse, (1 - pi/4) *
    // 50; the four corners together remove (4 - pi) * 50, about 43 pixels.
    EXPECT_NEAR(area(f.image), 40 * 30 - (4 - kPi) * 10 * 5, 4.0);
}

TEST(CanvasShapesTest, FilledArcCoversTheSegmentBetweenArcAndChord)
{
    CanvasFixture f(40, 40);
    fillOnly(f.canvas);
    f.canvas.arc(20, 20, 10, 10, 0, kPi); // angles grow towards y: the lower half
    // A half circle of radius 10 covers 50 pi, about 157 pixels.
    EXPECT_NEAR(area(f.image), kPi * 100 / 2, 1.5);
    EXPECT_EQ(f.at(20, 25).a, 255);
    EXPECT_EQ(f.at(20, 15).a, 0);

    CanvasFixture outline(40, 40);
    outlineOnly(outline.canvas, 1);
    outline.canvas.arc(20, 20, 10, 10, 0, kPi);
    // The centre lies on the chord, so an outline without a chord leaves it empty; row 29 holds
    // half of the width-1 stroke at the bottom of the arc, y = 30.
    EXPECT_EQ(outline.at(20, 20).a, 0); // left open: no chord
    EXPECT_GT(outline.at(20, 29).a, 100);
}

TEST(CanvasShapesTest, RingSectorLiesBetweenItsRadii)
{
    CanvasFixture f(60, 60);
    fillOnly(f.canvas);
    f.canvas.ringSector(30, 30, 20, 20, 10, 10, 0, kPi / 2);
    // The quarter ring between radii 10 and 20 covers pi * 300 / 4, about 236 pixels.
    EXPECT_NEAR(area(f.image), kPi * (400 - 100) / 4, 2.0);
    // The sample lies at radius 15 on the diagonal of the swept quadrant; (32, 32) lies inside the
    // inner radius, and the mirrored point lies in an unswept quadrant.
    const double d = 15 / std::sqrt(2.0);
    EXPECT_EQ(f.at(int(30 + d), int(30 + d)).a, 255);
    EXPECT_EQ(f.at(32, 32).a, 0);
    EXPECT_EQ(f.at(int(30 - d), int(30 + d)).a, 0);
}

TEST(CanvasShapesTest, StarWithoutRaysDrawsNothing)
{
    CanvasFixture f(40, 40);
    f.canvas.fillColor(255, 255, 255, 255);
    f.canvas.lineColor(255, 255, 255, 255);
    // With 0 as the last argument, nothing is drawn, even though both fill and line are set.
    f.canvas.star(20, 20, 5, 15, 0, 0);
    EXPECT_EQ(f.image.sum(3), 0);
    fillOnly(f.canvas);
    // Starting at -pi/2, the five rays point at -90, -18, 54, 126 and 198 degrees, so straight
    // down (90 degrees) falls between two rays.
    f.canvas.star(20, 20, 5, 15, -kPi / 2, 5);
    EXPECT_EQ(f.at(20, 20).a, 255);
    EXPECT_GT(f.at(20, 7).a, 0);  // the first ray points up
    EXPECT_EQ(f.at(20, 34).a, 0); // between two rays at the bottom
}

TEST(CanvasShapesTest, PolygonClosesAndPolylineStaysOpen)
{
    const double points[] = {5, 5, 35, 5, 20, 35};
    CanvasFixture filled(40, 40);
    fillOnly(filled.canvas);
    filled.canvas.polygon(points, 3);
    // The triangle's base of 30 and height of 30 give 450 pixels.
    EXPECT_NEAR(area(filled.image), 30 * 30 / 2.0, 1.0);

    CanvasFixture open(40, 40);
    open.canvas.fillColor(255, 255, 255, 255);
    open.canvas.lineColor(255, 255, 255, 255);
    // Both colours are set, yet polyline leaves the inside unfilled.
    open.canvas.polyline(points, 3);
    EXPECT_EQ(open.at(20, 15).a, 0); // no fill
    EXPECT_GT(open.at(20, 5).a, 100);
    EXPECT_GT(open.at(27, 20).a, 0); // the second segment
    // (12, 20) lies on the segment from (20, 35) back to (5, 5), where x is 12.5, so a closing
    // segment would mark it.
    EXPECT_EQ(open.at(12, 20).a, 0); // no closing segment

    CanvasFixture none(40, 40);
    // A null array or a zero count must leave the buffer transparent.
    none.canvas.polygon(nullptr, 3);
    none.canvas.polygon(points, 0);
    EXPECT_EQ(none.image.sum(3), 0);
}

TEST(CanvasShapesTest, TriangleFillsItsArea)
{
    CanvasFixture f(40, 40);
    fillOnly(f.canvas);
    f.canvas.triangle(0, 0, 40, 0, 0, 40);
    // The right triangle with legs of 40 covers 800 pixels, all inside the buffer.
    EXPECT_NEAR(area(f.image), 800, 0.5);
}

TEST(CanvasShapesTest, CurvesPassBetweenTheirControlPoints)
{
    CanvasFixture quadratic(40, 40);
    outlineOnly(quadratic.canvas, 2);
    quadratic.canvas.curve(0, 0, 20, 40, 40, 0); // reaches (20, 20) halfway
    EXPECT_GT(quadratic.at(20, 19).a, 200);
    // The control point at y 40 pulls the curve only down to y 20, so row 30 stays empty.
    EXPECT_EQ(quadratic.at(20, 30).a, 0);

    CanvasFixture cubic(40, 40);
    outlineOnly(cubic.canvas, 2);
    cubic.canvas.curve(0, 0, 0, 40, 40, 40, 40, 0); // reaches (20, 30) halfway
    EXPECT_GT(cubic.at(20, 29).a, 200);
    // At x = 20 the cubic passes through y 30, well below row 20.
    EXPECT_EQ(cubic.at(20, 20).a, 0);
}

TEST(CanvasShapesTest, EllipsesOfOppositeDirectionsCutHoles)
{
    auto centre = [](int innerDirection)
    {
        CanvasFixture f(40, 40);
        fillOnly(f.canvas);
        f.canvas.resetPath();
        // The last argument sets the winding: wound the same way, the inner circle keeps the
        // centre filled; wound the other way, it cuts a hole. (20, 30), between radii 5 and 15, is
        // filled in both cases.
        f.canvas.addEllipse(20, 20, 15, 15, 1);
        f.canvas.addEllipse(20, 20, 5, 5, innerDirection);
        f.canvas.drawPath(0);
        return std::make_pair(f.at(20, 20).a, f.at(20, 30).a);
    };
    EXPECT_EQ(centre(-1), std::make_pair(uint8_t(0), uint8_t(255)));
    EXPECT_EQ(centre(1), std::make_pair(uint8_t(255), uint8_t(255)));
}

TEST(CanvasShapesTest, ArcToDrawsAnSvgArcFromTheLastPoint)
{
    CanvasFixture f(40, 40);
    fillOnly(f.canvas);
    f.canvas.resetPath();
    f.canvas.moveTo(10, 20);
    // The end points (10, 20) and (30, 20) lie a diameter of the radius-10 circle apart, so the
    // arc is a half circle and the closed shape covers 50 pi.
    f.canvas.arcTo(10, 10, 0, 0, 1, 30, 20); // sweep 1 bends towards negative y on screen
    f.canvas.closePolygon();
    f.canvas.drawPath(0);
    const double upper = f.image.sum(3, 0, 0, 40, 20);
    const double lower = f.image.sum(3, 0, 20, 40, 40);
    EXPECT_NEAR((upper + lower) / 255.0, kPi * 50, 1.5);
    // The half circle lies entirely on one side of y = 20, so one of the two sums must be zero.
    EXPECT_TRUE(upper == 0 || lower == 0);

    CanvasFixture relative(40, 40);
    fillOnly(relative.canvas);
    relative.canvas.resetPath();
    relative.canvas.moveTo(10, 20);
    // The relative end point is (10, 20) + (20, 0) = (30, 20), so the image must equal the
    // absolute one.
    relative.canvas.arcRel(10, 10, 0, 0, 1, 20, 0);
    relative.canvas.closePolygon();
    relative.canvas.drawPath(0);
    EXPECT_EQ(relative.image.bytes(), f.image.bytes());
}
