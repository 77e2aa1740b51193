/*
 * Tests for the EQ display view built over the ducking effect's parameters, driven through a
 * headless window, with `SetUp` building the display through `EQControlInfo`. Parameter changes
 * reach what is drawn only after `fx.window.idle()`, so each test sets values, idles, then reads
 * the band responses, handle rectangles or pixels. Mouse input goes through the window as a user
 * gives it. Edit gestures are checked in the host log that `EffectWindow::gestures` filters.
 */
#include "editor/EQDisplay.h"

#include "EditorTestSupport.h"

#include "gui/controls/FFTRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using EQDISPLAY::CEQDisplay;

namespace
{
// 570 by 250 pixels, so the centre line lies at y = 77 + 125 = 202, and 62.5 pixels stand for 10
// dB over a 40 dB height.
const CRectangle kArea = rect(135, 77, 705, 327);

class EQDisplayTest : public ::testing::Test
{
protected:
    // Two bands, each given its frequency, gain and width parameters, plus the position parameter
    // and the spectrum renderer; `create` leaves the new view in `info.view`, and the window's
    // frame takes it.
    void SetUp() override
    {
        EQDISPLAY::EQControlInfo info;
        info.rect = kArea;
        info.manager = &fx.effect.getPropertyManager();
        info.positionParameter = fx.parameter(kParamFftPos);
        info.bandCount = 2;
        info.bands[0] = {fx.parameter(kParamEq1Freq), fx.parameter(kParamEq1Gain),
                         fx.parameter(kParamEq1Width)};
        info.bands[1] = {fx.parameter(kParamEq2Freq), fx.parameter(kParamEq2Gain),
                         fx.parameter(kParamEq2Width)};
        info.spectrum = &spectrum;
        info.create();
        display = fx.window.add(static_cast<CEQDisplay*>(info.view));
        // Band 2 is set to 0 dB so that its response stays all zeros while band 1 is tested; the
        // idle then draws the first frame.
        fx.parameter(kParamFftPos)->setValue(1.0f);
        fx.parameter(kParamEq2Gain)->setValue(0.0f);
        fx.window.idle();
    }

    // The centre of a band's handle, as last drawn.
    CPoint2D handleCentre(int band)
    {
        CPoint2D centre;
        // The rectangle comes from the last drawn frame, so callers idle after changing a
        // parameter before asking for it.
        display->getHandleRect(band).getCenter(&centre);
        return centre;
    }

    // Its range, 22 Hz to 22050 Hz, is the same as the range of the display's frequency axis.
    Vesk::CFFTRenderer spectrum{22, 22050};
    EffectWindow fx;
    CEQDisplay* display = nullptr;
};
} // namespace

TEST_F(EQDisplayTest, TheCurveHasEachBandsGainAtItsCentreFrequency)
{
    // Bands placed exactly on curve points, so the curve is evaluated at their centres.
    struct Case
    {
        int point;
        float gain;
        float width;
    };
    // Each point index is also a column of the curve; at two pixels per point the full area has
    // 570 / 2 = 285 points.
    const Case cases[] = {{100, 6.0f, 0.5f}, {200, -10.0f, 1.8f}, {40, 10.0f, 0.1f}, {150, -4.5f, 1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.point);
        const float f0 = display->pointFrequency(c.point);
        fx.parameter(kParamEq1Freq)->setValue(f0);
        fx.parameter(kParamEq1Gain)->setValue(c.gain);
        fx.parameter(kParamEq1Width)->setValue(c.width);
        // If the parameter rounded or clamped f0, the band's centre would fall between curve
        // points, and the check below would fail.
        ASSERT_FLOAT_EQ(fx.parameter(kParamEq1Freq)->getValue(), f0);
        fx.window.idle();
        // A band whose centre lies on a point has exactly its own gain there, within 0.001 dB.
        EXPECT_NEAR(display->getBandResponse(0)[size_t(c.point)], c.gain, 1e-3f);
        for (float v : display->getBandResponse(1))
            EXPECT_EQ(v, 0.0f);
    }
    EXPECT_EQ(display->getPointCount(), 285);
}

TEST_F(EQDisplayTest, TheHandleSitsAtTheBandsFrequencyAndGain)
{
    fx.parameter(kParamEq1Freq)->setValue(1000.0f);
    fx.parameter(kParamEq1Gain)->setValue(10.0f);
    fx.window.idle();
    const CPoint2D centre = handleCentre(0);
    // The axis mapping the display uses on its own must place the handle, so the expected x is not
    // computed by hand.
    EXPECT_NEAR(centre.x, display->frequencyToX(1000.0f), 1e-4);
    // +10 dB is a quarter of the height above the centre line, half a pixel further out.
    EXPECT_NEAR(centre.y, 202.0 - 62.5 - 0.5, 1e-9);
}

TEST_F(EQDisplayTest, ThePositionParameterPlacesOrHidesTheDisplay)
{
    struct Case
    {
        float value;
        bool visible;
        CRectangle size;
    };
    const CRectangle right = rect(420, 77, 705, 327);
    // Value 0 hides the view but keeps the last size; 0.99 gives the full area, and 9 gives the
    // lower right quarter.
    const Case cases[] = {{3.0f, true, right},
                          {0.0f, false, right},
                          {10.0f, true, right},
                          {0.99f, true, kArea},
                          {9.0f, true, rect(420, 202, 705, 327)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        fx.parameter(kParamFftPos)->setValue(c.value);
        EXPECT_EQ(display->isVisible(), c.visible);
        EXPECT_TRUE(sameRect(*display->getViewSizePtr(), c.size)) << rectText(*display->getViewSizePtr());
    }
    // The last case leaves the view 285 pixels wide, which holds 285 / 2 = 142 whole points.
    EXPECT_EQ(display->getPointCount(), 142);
}

TEST_F(EQDisplayTest, DraggingAHandleMovesFrequencyAndGainInsideOneGesturePerParameter)
{
    fx.parameter(kParamEq1Freq)->setValue(1000.0f);
    fx.parameter(kParamEq1Gain)->setValue(0.0f);
    fx.window.idle();
    const CPoint2D c = handleCentre(0);
    fx.window.move(c.x, c.y, 0);
    fx.log.clear();
    // The press starts gestures for both frequency and gain; `log.clear` drops anything the hover
    // had logged.
    EXPECT_EQ(fx.window.down(c.x, c.y), kMouseEventHandled);
    // 50 pixels up and 57 to the right: +8 dB (the height spans 40 dB) and a tenth of the axis.
    fx.window.move(c.x + 57, c.y - 50);
    EXPECT_NEAR(fx.parameter(kParamEq1Gain)->getValue(), 8.0f, 0.1f);
    // A tenth of the 22 Hz to 22050 Hz axis, counted in 2 % steps, is about 34.89 steps; 1.02 to
    // that power is a factor of about 2.
    EXPECT_NEAR(fx.parameter(kParamEq1Freq)->getValue() / 1000.0f, std::pow(1.02f, 34.894522f), 0.01f);
    // Far above the top edge the gain stops at +10 dB.
    fx.window.move(c.x, 0);
    EXPECT_EQ(fx.parameter(kParamEq1Gain)->getValue(), 10.0f);
    fx.window.up(c.x, 0);
    const std::string freq = std::to_string(fx.parameter(kParamEq1Freq)->getIndex());
    const std::string gain = std::to_string(fx.parameter(kParamEq1Gain)->getIndex());
    // The press begins both gestures, and the release ends both, in the same order; automate
    // events are left out of this list.
    EXPECT_EQ(fx.gestures(),
              (std::vector<std::string>{"begin " + freq, "begin " + gain, "end " + freq, "end " + gain}));
    fx.window.idle();
    // Released with the gain held at +10 dB, the handle is drawn at the same height as in the
    // handle placement test.
    EXPECT_NEAR(handleCentre(0).y, 202.0 - 62.5 - 0.5, 1e-9);
}

TEST_F(EQDisplayTest, AMiddleClickOnTheCentreResetsOnlyThatBandsGain)
{
    fx.parameter(kParamEq1Freq)->setValue(500.0f);
    fx.parameter(kParamEq1Gain)->setValue(7.0f);
    fx.parameter(kParamEq2Freq)->setValue(5000.0f);
    fx.parameter(kParamEq2Gain)->setValue(-7.0f);
    fx.window.idle();
    const CPoint2D c = handleCentre(0);
    fx.window.move(c.x, c.y, 0);
    // Only the gain of the clicked band goes back to its default; its frequency and the other band
    // stay as they were.
    EXPECT_EQ(fx.window.click(c.x, c.y, kMouseMiddle), kMouseEventHandled);
    EXPECT_EQ(fx.parameter(kParamEq1Gain)->getValue(), fx.parameter(kParamEq1Gain)->getDefault());
    EXPECT_EQ(fx.parameter(kParamEq1Freq)->getValue(), 500.0f);
    EXPECT_EQ(fx.parameter(kParamEq2Gain)->getValue(), -7.0f);
    // Control with the left button arrives as the middle button.
    fx.parameter(kParamEq1Gain)->setValue(7.0f);
    fx.window.click(c.x, c.y, kMouseLeft | kMouseControl);
    EXPECT_EQ(fx.parameter(kParamEq1Gain)->getValue(), fx.parameter(kParamEq1Gain)->getDefault());
}

TEST_F(EQDisplayTest, ARightClickOnAHandleIsNotHandled)
{
    fx.window.idle();
    const CPoint2D c = handleCentre(0);
    fx.window.move(c.x, c.y, 0);
    const float gain = fx.parameter(kParamEq1Gain)->getValue();
    // The press is refused, so no gesture begins and the gain is left unchanged.
    EXPECT_EQ(fx.window.down(c.x, c.y, kMouseRight), kMouseEventNotHandled);
    EXPECT_EQ(fx.parameter(kParamEq1Gain)->getValue(), gain);
}

TEST_F(EQDisplayTest, TwoHundredPixelsUpOnTheRingWidenTheBandFromNarrowestToWidest)
{
    Tarsel::ParameterProperty* width = fx.parameter(kParamEq1Width);
    width->setNormalizedValue(0.0f);
    fx.parameter(kParamEq1Freq)->setValue(1000.0f);
    fx.parameter(kParamEq1Gain)->setValue(-10.0f);
    fx.window.idle();
    const CPoint2D c = handleCentre(0);
    // On the ring: 9 pixels from the centre.
    fx.window.move(c.x + 9, c.y, 0);
    fx.log.clear();
    fx.window.down(c.x + 9, c.y);
    fx.window.move(c.x + 9, c.y - 100);
    // Dragging on the ring moves only the width: 100 pixels up is half of the normalized range,
    // and horizontal motion is ignored.
    EXPECT_NEAR(width->getNormalizedValue(), 0.5f, 1e-5f);
    fx.window.move(c.x + 30, c.y - 200);
    // At 200 pixels up the width is at its top, and further up it stays there, clamped at 1.0.
    EXPECT_EQ(width->getNormalizedValue(), 1.0f);
    fx.window.move(c.x + 9, c.y - 260);
    EXPECT_EQ(width->getNormalizedValue(), 1.0f);
    fx.window.up(c.x + 9, c.y - 260);
    const std::string index = std::to_string(width->getIndex());
    // A drag that starts on the ring opens and closes a single gesture, for the width parameter
    // alone.
    EXPECT_EQ(fx.gestures(), (std::vector<std::string>{"begin " + index, "end " + index}));
}

TEST_F(EQDisplayTest, HoveringARingShowsTheReadOutUntilTheMouseIsReleasedOutside)
{
    fx.window.idle();
    const CPoint2D c = handleCentre(1);
    fx.window.move(c.x + 10, c.y, 0);
    // 10 pixels from the centre is on the ring, and 40 pixels is outside it; -1 means that no
    // readout is shown.
    EXPECT_EQ(display->getReadoutBand(), 1);
    fx.window.move(c.x + 40, c.y, 0);
    EXPECT_EQ(display->getReadoutBand(), -1);
    fx.window.move(c.x + 10, c.y, 0);
    fx.window.down(c.x + 10, c.y);
    // During a drag that began on the ring, the readout stays up even with the mouse far outside,
    // and it goes away only on release.
    fx.window.move(c.x + 10, 5);
    EXPECT_EQ(display->getReadoutBand(), 1);
    fx.window.up(c.x + 10, 5);
    EXPECT_EQ(display->getReadoutBand(), -1);
}

TEST_F(EQDisplayTest, TheSplitFrequencyAndTheBandLevelsDriveTheBars)
{
    fx.parameter(kParamSplitFreq)->setValue(400.0f);
    EXPECT_EQ(display->getSplitFrequency(), 400.0f);
    // The depth is 1 minus the level: levels of 0.5 and 0.9 give depths of 0.5 and 0.1.
    display->setBandLevels(0.5f, 0.9f);
    fx.window.idle();
    EXPECT_FLOAT_EQ(display->getBandDepth(0), 0.5f);
    EXPECT_FLOAT_EQ(display->getBandDepth(1), 0.1f);
    // The peaks hold the deepest ducking and fall by 0.02 per drawn frame.
    display->setBandLevels(1.0f, 1.0f);
    // The frame drawn by the idle above has already lowered the peak by 0.02, from 0.5 to 0.48;
    // levels of 1 would mean no ducking.
    EXPECT_FLOAT_EQ(display->getDepthPeak(0), 0.48f);
    for (int i = 0; i < 3; ++i)
    {
        // The levels do not change, so the view is marked dirty to make each idle draw a frame and
        // lower the peaks.
        display->setDirty(true);
        fx.window.idle();
    }
    EXPECT_NEAR(display->getDepthPeak(0), 0.42f, 1e-6f);
    // Three more frames take 0.06 off each peak: 0.48 falls to 0.42, and band 1 goes from 0.1 to
    // 0.08 and then to 0.02.
    EXPECT_NEAR(display->getDepthPeak(1), 0.02f, 1e-6f);
}

TEST_F(EQDisplayTest, WithoutASpectrumRendererNothingIsDrawn)
{
    EQDISPLAY::EQControlInfo info;
    info.rect = rect(0, 0, 100, 60);
    // No manager, no parameters and no spectrum: the view is created with zero bands.
    info.create();
    auto* bare = static_cast<CEQDisplay*>(info.view);
    EXPECT_EQ(bare->getNumBands(), 0);
    CPoint2D where{10, 10};
    int buttons = kMouseLeft;
    EXPECT_EQ(bare->onMouseDown(&where, &buttons), kMouseEventNotHandled);
    // The view was never added to a frame, so the test releases its reference itself.
    bare->forget();
}

TEST_F(EQDisplayTest, TheCurveIsDrawnAtTheBandsLevel)
{
    fx.parameter(kParamEq1Freq)->setValue(display->pointFrequency(150));
    fx.parameter(kParamEq1Gain)->setValue(10.0f);
    fx.parameter(kParamEq1Width)->setValue(1.8f);
    fx.window.idle();
    // Clear of the handle, 20 pixels to its right: +20 dB at the top edge, -20 dB at the bottom.
    const int point = 160;
    // Point 160 is 10 points, or 20 pixels, to the right of the handle, and is still well above 0
    // dB on a wide band.
    const float level = display->getBandResponse(0)[point];
    EXPECT_GT(level, 5.0f);
    const int x = int(kArea.left) + 2 * point;
    // With +20 dB at the top edge and 250 pixels for 40 dB: level 8 dB would map to 77 + 12 * 6.25
    // = 152.
    const int y = int(std::lround(kArea.top + (20.0f - level) * 250.0f / 40.0f));
    const CColorRGBA onCurve = fx.window.pixel(x, y);
    EXPECT_GT(onCurve.red, 120);
    EXPECT_GT(onCurve.green, 110);
    EXPECT_LT(onCurve.blue, 60);
    // Above the curve nothing of it is drawn.
    const CColorRGBA above = fx.window.pixel(x, y - 12);
    // Twelve pixels above the curve, the red channel is low enough to show that no curve stroke
    // was drawn there.
    EXPECT_LT(above.red, 40);
}
