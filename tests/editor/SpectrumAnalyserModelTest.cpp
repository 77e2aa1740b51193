/*
 * Exercises the spectrum analyser model that feeds the transmitter display. Samples are collected
 * with overlap and analysed every 512 samples as a 2048-sample block, giving per-bin levels in dB
 * with a floor of -90. Display values rise at once and fall 3% of the way to the floor per hop,
 * while peaks fall more slowly and never drop below the display. The tests also cover ignored
 * empty input, recovery after non-finite or huge samples, drawing on a logarithmic frequency axis
 * and a grid that is built once and clipped to its view.
 */
#include "editor/SpectrumAnalyserModel.h"

#include "editor/TransmitterDisplay.h"
#include "gui/Bitmap.h"
#include "gui/DrawContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace
{

// Bin b gives exactly b cycles per 2048 samples; bin 64 has a 32-sample period. start keeps the
// phase continuous across several calls.
std::vector<float> binSine(int bin, float amplitude, int count, int64_t start = 0)
{
    std::vector<float> samples(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        samples[size_t(i)] =
            amplitude * float(std::sin(2.0 * std::numbers::pi * bin * double(start + i) / 2048.0));
    return samples;
}

// The same samples feed both channels.
void feedAll(SpectrumAnalyserModel& analyser, const std::vector<float>& samples)
{
    analyser.feed(samples.data(), samples.data(), int(samples.size()), false);
}

// Pixels are 4 bytes each with alpha in the fourth, and rows are found through the buffer's
// stride.
uint8_t alphaAt(const Vesk::CBitmap& bitmap, int x, int y)
{
    const PixelBufferDesc* pixels = bitmap.getPixelBuffer();
    return (pixels->firstRow + ptrdiff_t(y) * pixels->stride)[4 * x + 3];
}

// The topmost row of column x that holds any colour, or -1.
int topmostPainted(const Vesk::CBitmap& bitmap, int x)
{
    for (int y = 0; y < int(bitmap.getHeight()); ++y)
        if (alphaAt(bitmap, x, y) > 0)
            return y;
    return -1;
}

} // namespace

// 4096 samples fill the analysed block completely. 20 x log10(0.42 x 0.5) = 20 x log10(0.21),
// which is about -13.56 dB. Bin 400 only gets leakage, below -70, and bin 1500 lies above 1024, so
// it holds exactly the floor.
TEST(SpectrumAnalyserModel, AFullScaleSineOnABinCentreReadsTheWindowsCoherentGain)
{
    SpectrumAnalyserModel analyser;
    feedAll(analyser, binSine(64, 1.0f, 4096));
    const float expected = 20.0f * std::log10(0.42f * 0.5f); // about -13.6 dB
    EXPECT_NEAR(analyser.getLevels()[64], expected, 0.05f);
    // The display rises at once; far bins stay near the floor; bins above N / 2 are the floor.
    EXPECT_NEAR(analyser.getDisplayValues()[64], expected, 0.05f);
    EXPECT_LT(analyser.getLevels()[400], -70.0f);
    EXPECT_EQ(analyser.getLevels()[1500], SpectrumAnalyserModel::kFloorDb);
    EXPECT_TRUE(analyser.hasNewData());
}

TEST(SpectrumAnalyserModel, SilenceFallsThreePercentPerHopWithThePeaksAbove)
{
    SpectrumAnalyserModel analyser;
    feedAll(analyser, binSine(64, 1.0f, 4096));
    // Four hops of silence leave no sample of the sine in the analysed block.
    feedAll(analyser, std::vector<float>(2048, 0.0f));
    for (int k : {0, 64, 700, 2047})
        EXPECT_EQ(analyser.getLevels()[k], -90.0f) << k;
    std::vector<float> display(analyser.getDisplayValues(), analyser.getDisplayValues() + 2048);
    std::vector<float> peaks(analyser.getPeaks(), analyser.getPeaks() + 2048);
    ASSERT_GT(display[64], -60.0f);
    for (int hop = 0; hop < 3; ++hop)
    {
        feedAll(analyser, std::vector<float>(512, 0.0f));
        for (int k : {64, 65, 300})
        {
            const float shown = display[size_t(k)] + (-90.0f - display[size_t(k)]) * 0.03f + 1e-19f;
            const float peak = std::max(shown, peaks[size_t(k)] + (-90.0f - peaks[size_t(k)]) * 0.0015f + 1e-19f);
            EXPECT_FLOAT_EQ(analyser.getDisplayValues()[k], shown) << k;
            EXPECT_FLOAT_EQ(analyser.getPeaks()[k], peak) << k;
            EXPECT_GE(analyser.getPeaks()[k], analyser.getDisplayValues()[k]) << k;
            display[size_t(k)] = shown;
            peaks[size_t(k)] = peak;
        }
    }
}

// Sample k, counted from 1, is stored at index 513 - k: sample 1 at 512 and sample 511 at 2.
// Sample 512 lands at index 1, completes the hop and triggers an analysis. The buffer then shifts
// up by 512, so sample 512 moves to 513 and sample 1 to 1024, and index 512 takes the old, empty
// index 0.
TEST(SpectrumAnalyserModel, OverlappingCollectionKeepsTheNewestSampleAtIndexOne)
{
    SpectrumAnalyserModel analyser;
    std::vector<float> ramp(512);
    for (int i = 0; i < 512; ++i)
        ramp[size_t(i)] = float(i + 1);
    feedAll(analyser, std::vector<float>(ramp.begin(), ramp.begin() + 511));
    const float* buffer = analyser.getCollectBuffer();
    EXPECT_EQ(buffer[512], 1.0f); // the first sample at the start, the next ones below it
    EXPECT_EQ(buffer[2], 511.0f);
    EXPECT_FALSE(analyser.hasNewData());

    feedAll(analyser, std::vector<float>(ramp.begin() + 511, ramp.end()));
    // Analysed, then moved up by one hop for the next three analyses.
    EXPECT_TRUE(analyser.hasNewData());
    EXPECT_EQ(buffer[512], 0.0f);
    EXPECT_EQ(buffer[513], 512.0f);
    EXPECT_EQ(buffer[1024], 1.0f);
}

// A count of zero or below and null sample pointers are all ignored. A single mono sample then
// lands at index 512, and reset() clears it again.
TEST(SpectrumAnalyserModel, EmptyFeedsChangeNothing)
{
    SpectrumAnalyserModel analyser;
    const float one = 1.0f;
    analyser.feed(&one, &one, 0, false);
    analyser.feed(&one, &one, -5, false);
    analyser.feed(nullptr, nullptr, 10, false);
    analyser.feedMono(nullptr, 10, false);
    EXPECT_EQ(analyser.getCollectBuffer()[512], 0.0f);
    EXPECT_EQ(analyser.getDisplayValues()[10], SpectrumAnalyserModel::kEmptyDb);
    analyser.feedMono(&one, 1, false);
    EXPECT_EQ(analyser.getCollectBuffer()[512], 1.0f);
    analyser.reset();
    EXPECT_EQ(analyser.getCollectBuffer()[512], 0.0f);
}

// Each bad value sits at sample 100 of one hop. A fresh analyser per value keeps the cases apart.
// Afterwards the bin-64 level is back to the sine's and every display and peak value is finite.
TEST(SpectrumAnalyserModel, ANonFiniteOrHugeSampleLeavesTheDisplayShowingTheSignalAgain)
{
    for (float bad : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                      std::numeric_limits<float>::quiet_NaN(), 3.0e38f, 1.0e25f})
    {
        SCOPED_TRACE(bad);
        SpectrumAnalyserModel analyser;
        std::vector<float> glitch(512, 0.0f);
        glitch[100] = bad;
        feedAll(analyser, glitch);
        // Four hops of the sine leave no sample of the glitch in the analysed block.
        feedAll(analyser, binSine(64, 1.0f, 2048));
        const float expected = 20.0f * std::log10(0.42f * 0.5f);
        EXPECT_NEAR(analyser.getLevels()[64], expected, 0.05f);
        for (int k = 0; k < 2048; ++k)
        {
            ASSERT_TRUE(std::isfinite(analyser.getDisplayValues()[k])) << k;
            ASSERT_TRUE(std::isfinite(analyser.getPeaks()[k])) << k;
        }
    }
}

// The fill is transparent, so only the outline paints alpha. Bin 93 is 93 x 44100 / 2048, about
// 2002.6 Hz. The column is ln(2002.6 / 22) / ln(1.02) x 576 / 348.945, about 376. The row is
// floor(152 - (-13.56 + 90) / 90 x 152), which is 22. Drawing clears the new-data flag and records
// the bitmap size.
TEST(SpectrumAnalyserModel, DrawsTheSpectrumAtItsLevelOnTheLogarithmicAxis)
{
    SpectrumAnalyserModel analyser;
    analyser.setFillColour(CColorRGBA{0, 0, 0, 0});
    analyser.setLineColour(CColorRGBA{255, 255, 255, 255});
    const int bin = 93; // about 2 kHz
    feedAll(analyser, binSine(bin, 1.0f, 4096));
    Vesk::CBitmap bitmap;
    bitmap.create(576, 152);
    const CRectangle rect{0, 0, 576, 152};
    analyser.drawSpectrum(bitmap.getDrawContext(), rect);
    EXPECT_FALSE(analyser.hasNewData());
    EXPECT_EQ(analyser.getLastWidth(), 576);
    EXPECT_EQ(analyser.getLastHeight(), 152);

    // Column of the sine's frequency: f = 22 x 1.02^(i x 348.945221 / W).
    const double f = bin * 44100.0 / 2048.0;
    const int x = int(std::lround(std::log(f / 22.0) / std::log(1.02) * 576.0 / 348.945221));
    const double level = 20.0 * std::log10(0.42 * 0.5);
    const int y = int(std::floor(152.0 - (level + 90.0) / 90.0 * 152.0));
    EXPECT_NEAR(topmostPainted(bitmap, x), y, 2);
    // Far from the sine the outline lies well below (the onset's splatter is still falling).
    EXPECT_GT(topmostPainted(bitmap, 40), y + 30);
}

// The view spans (10, 10) to (210, 110) in a 240 by 140 bitmap. The grid stays dirty until the
// first draw. Rows 12 to 107 must show grid pixels, while the label strip in rows 110 to 139 and
// the top edge row 10 stay clear.
TEST(SpectrumAnalyserModel, TheGridIsBuiltOnceAndTheDisplaysClipHidesItsLabels)
{
    SpectrumAnalyserModel analyser;
    CTransmitterDisplay::CInfo info;
    info.rect = CRectangle{10, 10, 210, 110};
    info.analyser = &analyser;
    info.create();
    auto* display = static_cast<CTransmitterDisplay*>(info.view);
    Vesk::CBitmap bitmap;
    bitmap.create(240, 140);
    EXPECT_TRUE(analyser.isGridDirty());
    display->draw(bitmap.getDrawContext());
    EXPECT_FALSE(analyser.isGridDirty());
    // Inside the view less one pixel the grid shows; its label strip below the view does not.
    int paintedInside = 0, paintedBelow = 0, paintedOnTheEdge = 0;
    for (int x = 0; x < 240; ++x)
    {
        for (int y = 12; y < 108; ++y)
            paintedInside += alphaAt(bitmap, x, y) > 0;
        for (int y = 110; y < 140; ++y)
            paintedBelow += alphaAt(bitmap, x, y) > 0;
        paintedOnTheEdge += alphaAt(bitmap, x, 10) > 0;
    }
    EXPECT_GT(paintedInside, 100);
    EXPECT_EQ(paintedBelow, 0);
    EXPECT_EQ(paintedOnTheEdge, 0);
    display->forget();
}
