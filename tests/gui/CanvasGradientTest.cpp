/*
 * Checks how gradient colour tables are built from two or three colours, a profile and the master
 * alpha, and how fills and outlines sample them. Strip is a 256 by 2 fixture whose rectangle fill
 * shows one table entry per column, so exact bytes at the ends and middle pin down the table.
 * Further tests check linear gradients beyond their end points and along their angle, radial
 * gradients, and a solid colour replacing a gradient. The last tests compare a vertical gradient
 * against its horizontal transpose, and check that a canvas reused across many gradient settings
 * paints as a fresh one does.
 */
#include "CanvasTestSupport.h"

#include <gtest/gtest.h>

namespace
{
const CColorRGBA kRed{255, 0, 0, 255};
const CColorRGBA kGreen{0, 255, 0, 255};
const CColorRGBA kBlue{0, 0, 255, 255};

// A 256-pixel wide strip whose column x shows gradient table entry x.
struct Strip : CanvasFixture
{
    // No outline, so only the fill colours the pixels.
    Strip() : CanvasFixture(256, 2) { canvas.noLine(); }
    void fill() { canvas.rectangle(0, 0, 256, 2); }
};
} // namespace

TEST(CanvasGradientTest, TwoColourTableWithFullProfileBlendsEndToEnd)
{
    Strip s;
    s.canvas.fillLinearGradient(0, 0, 256, 0, kRed, kBlue, 1.0);
    s.fill();
    EXPECT_EQ(s.at(0, 0), rgba(255, 0, 0, 255));
    EXPECT_EQ(s.at(1, 0), rgba(255, 0, 0, 255));
    EXPECT_EQ(s.at(128, 0), rgba(127, 0, 127, 255)); // halfway: weight 128 of 256
    EXPECT_EQ(s.at(254, 0), rgba(0, 0, 254, 255));
    EXPECT_EQ(s.at(255, 0), rgba(0, 0, 255, 255));
    // Red must never rise from left to right anywhere in the table.
    for (int x = 1; x < 256; ++x)
        ASSERT_LE(s.at(x, 0).r, s.at(x - 1, 0).r) << x;
}

TEST(CanvasGradientTest, ProfileZeroIsAStepAndLargeProfilesSpanTheMiddle)
{
    Strip step;
    // Profile 0 makes a hard step: column 128 is still pure red and column 129 is already pure
    // blue.
    step.canvas.fillLinearGradient(0, 0, 256, 0, kRed, kBlue, 0.0);
    step.fill();
    EXPECT_EQ(step.at(128, 0), rgba(255, 0, 0, 255));
    EXPECT_EQ(step.at(129, 0), rgba(0, 0, 255, 255));

    Strip wide;
    wide.canvas.fillLinearGradient(0, 0, 256, 0, kRed, kBlue, 3.0);
    wide.fill();
    // With profile 3 the strip shows only the middle of the blend. Column 0 already has about
    // 255/3 = 85 of blue, and column 255 has about 170.
    EXPECT_NEAR(wide.at(0, 0).b, 255 / 3.0, 2);
    EXPECT_NEAR(wide.at(255, 0).b, 255 * 2 / 3.0, 2);
}

TEST(CanvasGradientTest, ThreeColourTableMeetsInTheMiddle)
{
    Strip s;
    // Three colours: red at column 0, green at columns 127 and 128, blue at 255, and column 64
    // halfway from red to green with r about 127.
    s.canvas.fillLinearGradient3(0, 0, 256, 0, kRed, kGreen, kBlue);
    s.fill();
    EXPECT_EQ(s.at(0, 0), rgba(255, 0, 0, 255));
    EXPECT_EQ(s.at(127, 0), rgba(0, 255, 0, 255));
    EXPECT_EQ(s.at(128, 0), rgba(0, 255, 0, 255));
    EXPECT_EQ(s.at(255, 0), rgba(0, 0, 255, 255));
    EXPECT_NEAR(s.at(64, 0).r, 127, 2);
}

TEST(CanvasGradientTest, LinearGradientKeepsItsEndColoursBeyondItsPointsAndFollowsItsAngle)
{
    CanvasFixture f(40, 40);
    f.canvas.noLine();
    // The axis is the diagonal from (10,10) to (30,30). Before its start everything is red, and
    // past its end everything is blue.
    f.canvas.fillLinearGradient(10, 10, 30, 30, kRed, kBlue, 1.0);
    f.canvas.rectangle(0, 0, 40, 40);
    EXPECT_EQ(f.at(2, 2), rgba(255, 0, 0, 255));
    EXPECT_EQ(f.at(38, 38), rgba(0, 0, 255, 255));
    // Across the line the colour stays: points on one perpendicular share it.
    EXPECT_EQ(f.at(10, 30), f.at(30, 10));
    EXPECT_NEAR(f.at(20, 20).r, 127, 10);
}

TEST(CanvasGradientTest, CoincidentPointsGiveEveryPixelAnEndColour)
{
    CanvasFixture f(20, 4);
    f.canvas.noLine();
    // With a zero-length axis no pixel gets a blended colour: each gets one of the two ends, red
    // on the left and blue on the right.
    f.canvas.fillLinearGradient(10, 2, 10, 2, kRed, kBlue, 1.0);
    f.canvas.rectangle(0, 0, 20, 4);
    for (int x = 0; x < 20; ++x)
    {
        const Bgra p = f.at(x, 1);
        EXPECT_TRUE(p == rgba(255, 0, 0, 255) || p == rgba(0, 0, 255, 255)) << x << " " << p;
    }
    EXPECT_EQ(f.at(0, 1), rgba(255, 0, 0, 255));
    EXPECT_EQ(f.at(19, 1), rgba(0, 0, 255, 255));
}

TEST(CanvasGradientTest, RadialGradientRunsFromTheCentreToTheRadius)
{
    CanvasFixture f(41, 41);
    f.canvas.noLine();
    f.canvas.fillRadialGradient(20.5, 20.5, 16, kRed, kBlue, 1.0);
    f.canvas.rectangle(0, 0, 41, 41);
    // The pixel centre (20.5, 20.5) is the gradient centre, so it is almost pure red.
    EXPECT_GT(f.at(20, 20).r, 245);
    EXPECT_EQ(f.at(0, 0), rgba(0, 0, 255, 255)); // outside the radius: the last colour
    // Pixel centres (20.5, 12.5) and (28.5, 20.5) are both 8 from the centre, half the radius.
    // They must match, with r about 127.
    EXPECT_EQ(f.at(20, 12), f.at(28, 20));       // rings
    EXPECT_NEAR(f.at(28, 20).r, 127, 12);

    CanvasFixture three(41, 41);
    three.canvas.noLine();
    three.canvas.fillRadialGradient3(20.5, 20.5, 16, kRed, kGreen, kBlue);
    three.canvas.rectangle(0, 0, 41, 41);
    // With three colours, half the radius is the middle colour, green.
    EXPECT_GT(three.at(28, 20).g, 240);
}

TEST(CanvasGradientTest, SolidColourReplacesAGradientAndGradientsMakeTheirPartVisible)
{
    CanvasFixture f(20, 4);
    f.canvas.noLine();
    f.canvas.noFill();
    // Setting a gradient after noFill leaves the stored fill colour reading opaque black. A later
    // solid fillColor then wins over the gradient across the whole rectangle.
    f.canvas.fillLinearGradient(0, 0, 20, 0, kRed, kBlue, 1.0);
    EXPECT_EQ(f.canvas.fillColor(), (CColorRGBA{0, 0, 0, 255}));
    f.canvas.fillColor(0, 255, 0, 255);
    f.canvas.rectangle(0, 0, 20, 4);
    EXPECT_EQ(f.at(0, 0), rgba(0, 255, 0, 255));
    EXPECT_EQ(f.at(19, 0), rgba(0, 255, 0, 255));
}

TEST(CanvasGradientTest, MasterAlphaScalesTheTableOnce)
{
    Strip s;
    // Master alpha is 0.5 only while the table is built and back to 1 before painting. Both ends
    // still come out at alpha 127, so the factor is taken into the table once and not applied
    // again when filling.
    s.canvas.masterAlpha(0.5);
    s.canvas.fillLinearGradient(0, 0, 256, 0, kRed, kBlue, 1.0);
    s.canvas.masterAlpha(1.0);
    s.fill();
    EXPECT_EQ(s.at(0, 0).a, 127);
    EXPECT_EQ(s.at(255, 0).a, 127);
}

TEST(CanvasGradientTest, LineGradientsColourOutlines)
{
    CanvasFixture f(40, 10);
    f.canvas.noFill();
    // Centred on the line's left end with radius 40, so the stroke runs from red to near blue.
    f.canvas.lineRadialGradient(0, 5, 40, kRed, kBlue, 1.0);
    f.canvas.lineWidth(4);
    f.canvas.line(2, 5, 38, 5);
    EXPECT_GT(f.at(3, 5).r, 200);
    EXPECT_GT(f.at(36, 5).b, 200);

    CanvasFixture linear(40, 10);
    linear.canvas.noFill();
    linear.canvas.lineLinearGradient(0, 0, 40, 0, kRed, kBlue, 1.0);
    linear.canvas.lineWidth(4);
    linear.canvas.line(2, 5, 38, 5);
    EXPECT_GT(linear.at(3, 5).r, 200);
    EXPECT_GT(linear.at(36, 5).b, 200);

    CanvasFixture three(40, 10);
    three.canvas.noFill();
    // The middle colour falls at 20, half of radius 40, so the stroke's centre is green.
    three.canvas.lineRadialGradient3(0, 5, 40, kRed, kGreen, kBlue);
    three.canvas.lineWidth(4);
    three.canvas.line(2, 5, 38, 5);
    EXPECT_GT(three.at(20, 5).g, 200);
}

TEST(CanvasGradientTest, AVerticalGradientPaintsWhatTheSameHorizontalOneDoesTransposed)
{
    // A vertical gradient is painted a row at a time; each pixel, edges included, must be the
    // one the per-pixel path gives the horizontal gradient at the mirrored place.
    CanvasFixture across(64, 64, rgba(20, 30, 40, 255)), down(64, 64, rgba(20, 30, 40, 255));
    // The middle stop has alpha 120, so partial alpha is carried through the table as well.
    across.canvas.fillLinearGradient3(3, 0, 61, 0, kRed, CColorRGBA{0, 255, 0, 120}, kBlue);
    down.canvas.fillLinearGradient3(0, 3, 0, 61, kRed, CColorRGBA{0, 255, 0, 120}, kBlue);
    // Straight edges inside pixels: partly covered pixels on all four sides.
    across.canvas.noLine();
    across.canvas.rectangle(3.25, 5.5, 60.75, 58.25);
    down.canvas.noLine();
    // The same rectangle with x and y swapped: fractional edges on all four sides in both images.
    down.canvas.rectangle(5.5, 3.25, 58.25, 60.75);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(down.at(x, y), across.at(y, x)) << x << ", " << y;
}

TEST(CanvasGradientTest, GradientsTakingTurnsEachPaintAsTheyDoOnAFreshCanvas)
{
    const CColorRGBA a{250, 20, 20, 255}, b{20, 250, 20, 120}, c{20, 20, 250, 200};
    struct Setting
    {
        // kind selects which gradient call paints; kinds 0 and 2 differ in fill versus line.
        int kind; // 0 fill, 1 fill of three, 2 line, 3 radial fill
        CColorRGBA first, second, third;
        double profile, masterAlpha;
    };
    // More settings than the canvas keeps tables of, some again, some differing only in the
    // profile or the master alpha.
    std::vector<Setting> settings;
    // 3 rounds, 4 kinds and 2 profiles make 24 settings. Each round repeats the first round's, and
    // round 1 differs only in master alpha 0.5.
    for (int round = 0; round < 3; ++round)
        for (int kind = 0; kind < 4; ++kind)
            for (double profile : {1.0, 0.3})
                settings.push_back({kind, kind % 2 ? a : b, c, kind % 2 ? b : a, profile, round == 1 ? 0.5 : 1.0});
    CanvasFixture kept(60, 40, rgba(30, 30, 30, 255));
    for (size_t i = 0; i < settings.size(); ++i)
    {
        const Setting& set = settings[i];
        // masterAlpha is set before the gradient, so it goes into the table. clearAll wipes the
        // previous drawing, so only the table state carries over on the kept canvas.
        auto paint = [&set](CanvasFixture& f)
        {
            f.canvas.masterAlpha(set.masterAlpha);
            f.canvas.clearAll(30, 30, 30, 255);
            f.canvas.fillColor(60, 60, 60, 255);
            f.canvas.lineColor(200, 200, 200, 255);
            f.canvas.lineWidth(6.0);
            if (set.kind == 0)
                f.canvas.fillLinearGradient(5, 5, 55, 35, set.first, set.second, set.profile);
            else if (set.kind == 1)
                f.canvas.fillLinearGradient3(5, 5, 5, 35, set.first, set.second, set.third);
            else if (set.kind == 2)
                f.canvas.lineLinearGradient(5, 5, 55, 5, set.first, set.second, set.profile);
            else
                f.canvas.fillRadialGradient(30, 20, 20, set.first, set.second, set.profile);
            f.canvas.rectangle(8, 8, 52, 32);
            return f.image.bytes();
        };
        // A new canvas every time, as the reference for what this setting alone paints.
        CanvasFixture fresh(60, 40);
        EXPECT_EQ(paint(kept), paint(fresh)) << "setting " << i;
    }
}
