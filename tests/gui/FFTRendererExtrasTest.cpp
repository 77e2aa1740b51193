// Band reductions, the data stream and its analysis, the cached grid and the spectrogram.

#include "gui/controls/FFTRenderer.h"

#include "DisplayTestSupport.h"
#include "gui/Bitmap.h"
#include "gui/controls/DisplayColors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using Vesk::CDataStream;
using Vesk::CFFTRenderer;

namespace
{
// Fills count samples of a sine with exactly bin cycles per n samples, so an n-point transform
// puts it on bin bin. With bin 100 and n 2048, sample i is amplitude·sin(2π·100·i/2048).
std::vector<float> sine(int count, double amplitude, double bin, int n = 2048)
{
    std::vector<float> out(static_cast<size_t>(count), 0.0f);
    for (int i = 0; i < count; ++i)
        out[size_t(i)] = float(amplitude * std::sin(2.0 * std::numbers::pi * bin * double(i) / n));
    return out;
}

class BlockRecorder : public Vesk::CDataStreamCallback
{
public:
    // Copies the values as they arrive instead of keeping the pointer, so each entry keeps what
    // its own hop was handed even if that storage is refilled later.
    void analyseBlock(const float* block, int32_t length) override { blocks.emplace_back(block, block + length); }
    std::vector<std::vector<float>> blocks;
};

class GridDrawing : public FrameContextTest
{
protected:
    // x of a frequency on the grid's axis, as the grid places its lines.
    static int columnOf(double f, const CRectangle& g)
    {
        // log(f·0.1) − log(2.2) is log(f/22), so this is f's log position between 22 Hz and 22050
        // Hz. For 1 kHz the fraction is 3.817 / 6.910 = 0.552, and on the grid at left 20 that
        // gives 20 + 0.552·348 = 212.2, so column 212.
        const double fraction = (std::log(f * 0.1) - std::log(2.2)) / (std::log(2205.0) - std::log(2.2));
        return int(std::floor(g.left + fraction * (g.right - g.left - 1.0)));
    }

    // The 22 Hz to 22050 Hz range matches the end points columnOf uses.
    CFFTRenderer renderer{22, 22050};
};
} // namespace

TEST(SpectrumBands, SumBandsAddsTheWholePositionsOfEachStretch)
{
    const float source[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    float target[3] = {};
    // Each band spans (last − first) / bands positions, here 9 / 2 = 4.5, and takes every whole
    // position in its stretch. Position 4 therefore counts in both bands. The call returns 0 on
    // success.
    ASSERT_EQ(Vesk::sumBands(source, target, 10, 2, 0, 9), 0);
    EXPECT_FLOAT_EQ(target[0], 1 + 2 + 3 + 4 + 5); // positions 0 .. 4.5
    EXPECT_FLOAT_EQ(target[1], 5 + 6 + 7 + 8 + 9 + 10); // 4.5 .. 9, from 4
    // Three bands over 0..9 are 3 wide each, so band 0 takes positions 0 to 3, the values 1 to 4.
    ASSERT_EQ(Vesk::sumBands(source, target, 10, 3, -4, 100), 0); // first raised to 0, last to 9
    EXPECT_FLOAT_EQ(target[0], 1 + 2 + 3 + 4);
    const struct
    {
        int n, bands;
    } errors[] = {{2, 3}, {0, 0}, {10, 0}};
    for (const auto& e : errors)
        EXPECT_EQ(Vesk::sumBands(source, target, e.n, e.bands, 0, 9), -1) << e.n << " " << e.bands;
}

TEST(SpectrumBands, ThirdOctaveEnergiesSumSquaresOfTheBandsBins)
{
    std::vector<float> magnitudes(1024, 0.0f);
    magnitudes[46] = 3.0f; // 990 Hz of 1024 bins over 22050 Hz
    std::vector<float> energies(31, -1.0f);
    // Only bin 46 is non-zero, so its band 17 gets 3² = 9. Every other band gets 0, replacing the
    // −1 it started with, which shows that every band is written.
    ASSERT_EQ(Vesk::thirdOctaveBandEnergies(magnitudes.data(), energies.data(), 1024, 22050.0), 0);
    for (int band = 0; band < 31; ++band)
        EXPECT_FLOAT_EQ(energies[size_t(band)], band == 17 ? 9.0f : 0.0f) << band;
    // Thirty magnitudes and a zero sample rate are each refused with −1.
    EXPECT_EQ(Vesk::thirdOctaveBandEnergies(magnitudes.data(), energies.data(), 30, 22050.0), -1);
    EXPECT_EQ(Vesk::thirdOctaveBandEnergies(magnitudes.data(), energies.data(), 1024, 0.0), -1);
}

TEST(DataStream, HandsTheRingOnEveryHopInEitherCopyMode)
{
    float ring[8] = {};
    float output[4] = {};
    BlockRecorder recorder;
    CDataStream stream;
    stream.hop = 3;
    stream.ringStart = ring;
    stream.writePointer = ring;
    stream.ringEnd = ring + 8;
    stream.outputBlock = output;
    stream.blockLength = 4;
    stream.callback = &recorder;
    stream.copyMode = CDataStream::kCopyNewestLast;
    const float left[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const float right[10] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12}; // the mix is left + 1
    // Each pair mixes to (left + right) / 2, giving 2..11. With hop 3, a block goes out after
    // samples 3, 6 and 9, and newest-last copying takes the four latest ring entries. That is why
    // the first block still holds one never-written zero from the ring's end.
    stream.feed(left, right, 10);
    ASSERT_EQ(recorder.blocks.size(), 3u);
    EXPECT_EQ(recorder.blocks[0], (std::vector<float>{0, 2, 3, 4}));
    EXPECT_EQ(recorder.blocks[1], (std::vector<float>{4, 5, 6, 7}));
    EXPECT_EQ(recorder.blocks[2], (std::vector<float>{7, 8, 9, 10})); // across the ring's end

    recorder.blocks.clear();
    stream.copyMode = CDataStream::kCopyFromRingStart;
    // The tenth sample left one count toward the next hop, so this call hands a block after its
    // second sample. A null right channel takes the left values unhalved: the ring then reads 10,
    // 11, 1, 2.
    stream.feed(left, nullptr, 3);
    ASSERT_EQ(recorder.blocks.size(), 1u);
    EXPECT_EQ(recorder.blocks[0], (std::vector<float>{10, 11, 1, 2})); // the ring's first four

    CDataStream empty;
    empty.feed(left, right, 10); // no ring: nothing happens
}

TEST(FFTRendererStream, StreamBlocksGiveLinearMagnitudesThatFallByEightTenths)
{
    CFFTRenderer renderer(22, 22050);
    const std::vector<float> block = sine(2048, 0.5, 100);
    renderer.analyseBlock(block.data(), 2048); // no block length yet: nothing
    EXPECT_FLOAT_EQ(renderer.getStreamLevels()[100], 1e-19f);
    renderer.setStreamBlockLength(4096);
    renderer.analyseBlock(block.data(), 2048);
    // The stream level is a linear magnitude, not dB: amplitude 0.5 times the window's 0.42 gives
    // about 0.21.
    const float m = renderer.getStreamLevels()[100];
    EXPECT_NEAR(m, 0.5 * 0.42, 0.002); // the window's coherent gain
    const std::vector<float> silence(2048, 0.0f);
    // A silent block leaves two tenths of the previous magnitude, so 0.21 becomes about 0.042.
    renderer.analyseBlock(silence.data(), 2048);
    EXPECT_NEAR(renderer.getStreamLevels()[100], m * 0.2f, 1e-6);
    // A bin far from the sine never drops below the 1e-19 floor.
    EXPECT_GE(renderer.getStreamLevels()[500], 1e-19f);
}

TEST_F(GridDrawing, FrequencyAndLevelLinesStandOnTheAxis)
{
    const CRectangle g{20, 20, 369, 220};
    renderer.drawLabelsDirect(context, g);
    // The 1 kHz line in the frequency line colour; minor lines in the fainter grid colour.
    const int x1k = columnOf(1000.0, g);
    // The 1 kHz line lands on column 212.
    EXPECT_GT(pixel(x1k, 115).blue, 40);
    // 500 + 500/6 = 583.3 Hz lies on a minor line. Its column must be lit, but fainter than the 1
    // kHz line.
    const int x600 = columnOf(500.0 + 500.0 / 6.0, g);
    EXPECT_GT(pixel(x600, 115).blue, 5);
    EXPECT_LT(pixel(x600, 115).blue, pixel(x1k, 115).blue);
    EXPECT_EQ(pixel(x1k + 3, 115).blue, 0);
    // The -48 dB line.
    const int y48 = int(std::floor(220.0 - 42.0 / 90.0 * 199.0));
    // Levels run from −90 dB at the bottom to 0 at the top over 199 pixels, so −48 dB sits 42/90
    // of the way up: 220 − 92.87 = 127.13, which is row 127. Three rows lower nothing is drawn.
    EXPECT_GT(pixel(100, y48).blue, 5);
    EXPECT_EQ(pixel(100, y48 + 3).blue, 0);
    // The frequency labels sit in the strip below the grid.
    bool label = false;
    // Searches a 30 × 11 pixel patch under the 1 kHz line for green above 60.
    for (int x = x1k - 15; x < x1k + 15; ++x)
        for (int y = 221; y < 232; ++y)
            label = label || pixel(x, y).green > 60;
    EXPECT_TRUE(label);
}

TEST_F(GridDrawing, TheCachedGridDrawsTheSamePixelsAndKeepsItsBackground)
{
    const CRectangle g{20, 20, 369, 220};
    const CColorRGBA back{0, 40, 0, 255};
    context->setFillColor(&back);
    context->drawRect(&g, Vesk::kDrawFilled);
    // The first unforced call builds the cache from what lies there, including the dark green fill
    // beside the lines.
    renderer.drawLabels(context, g, false);
    const int x1k = columnOf(1000.0, g);
    const CColorRGBA line = pixel(x1k, 115);
    EXPECT_GT(line.blue, 40);
    EXPECT_GE(pixel(x1k + 3, 115).green, 39); // the background copied in
    // Drawn again from the cache over another background: unchanged.
    const CColorRGBA other{80, 0, 0, 255};
    context->setFillColor(&other);
    context->drawRect(&g, Vesk::kDrawFilled);
    renderer.drawLabels(context, g, false);
    // Red stays 0 beside the line because the cached pixels, old green background included, cover
    // the new red fill.
    EXPECT_EQ(pixel(x1k + 3, 115).red, 0);
    context->drawRect(&g, Vesk::kDrawFilled);
    renderer.drawLabels(context, g, true); // forced: rebuilt over the new background
    EXPECT_GT(pixel(x1k + 3, 115).red, 70);
}

TEST_F(GridDrawing, BandModeLabelsTheThirdOctaveBands)
{
    renderer.setBandMode(true);
    const CRectangle g{20, 20, 320, 220}; // 300 wide: a band every 10 px
    renderer.drawLabelsDirect(context, g);
    // Band 16 (630 Hz) at 20 + 5 + 160.
    EXPECT_GT(pixel(184, 115).blue + pixel(185, 115).blue, 40);
    // The two pixels around the band centre are summed, since the line may fall on either. The
    // next band to the left gets no line.
    EXPECT_EQ(pixel(175, 115).blue, 0); // band 15 has no line
}

TEST_F(GridDrawing, TheSpectrogramPaintsTheNewestColumnAtTheRightEdge)
{
    // 16 columns and 100 rows, matching the 16 × 100 area drawn below.
    renderer.enableSpectrogram(16, 100);
    ASSERT_TRUE(renderer.isSpectrogramOn());
    const std::vector<float> block = sine(2048, 0.5, 96);
    renderer.feed(block.data(), nullptr, 2048, 0, nullptr);
    const CRectangle area{50, 50, 66, 150};
    renderer.drawSpectrogram(context, area);
    // Drawing took the pending block into a new column, so nothing is left pending.
    EXPECT_FALSE(renderer.isPending());
    // Row 66 of 100 from the bottom stands for 2071 Hz, bin 96.2, where the sine is.
    const int row = 50 + 99 - 66;
    // Rows count up from y 149, so row 66 is y 83. The newest column is x 65, the area's last.
    EXPECT_GT(pixel(65, row).blue, 150);
    // Ten rows above and ten below stay dark, so the sine lights only a narrow band.
    EXPECT_LT(pixel(65, row - 10).blue, 20);
    EXPECT_LT(pixel(65, row + 10).blue, 20);
    EXPECT_EQ(pixel(50, row).blue, 0); // older columns are still empty
    renderer.clearSpectrogram();
    EXPECT_FALSE(renderer.isSpectrogramOn());
    EXPECT_EQ(renderer.getSpectrogramColumns().getCount(), 0);
}

TEST(DisplayColors, BlendColorsMixesEachByteAndClampsTheFraction)
{
    const CColorRGBA a{0, 100, 200, 255}, b{100, 0, 200, 55};
    CColorRGBA out;
    // Each byte moves from a toward b by the fraction. At 0.5, green 100 → 0 gives 50 and alpha
    // 255 → 55 gives 155.
    blendColors(&out, a, b, 0.5f);
    EXPECT_EQ(out, (CColorRGBA{50, 50, 200, 155}));
    // Fractions below 0 give a, and fractions above 1 give b.
    blendColors(&out, a, b, -3.0f);
    EXPECT_EQ(out, a);
    blendColors(&out, a, b, 7.0f);
    EXPECT_EQ(out, b);
}

TEST(ColumnBitmapRing, AdvancingMakesTheOldestColumnTheNewest)
{
    Vesk::ColumnBitmapRing ring;
    EXPECT_FALSE(ring.isReady());
    // Builds three bitmaps, each 1 pixel wide and 20 high.
    ring.rebuild(3, 20);
    ASSERT_TRUE(ring.isReady());
    ASSERT_EQ(ring.getCount(), 3);
    EXPECT_EQ(ring.getFromOldest(0)->getHeight(), 20.0);
    EXPECT_EQ(ring.getFromOldest(0)->getWidth(), 1.0);
    Vesk::CBitmap* oldest = ring.getFromOldest(0);
    // advance returns the oldest bitmap and makes it the head, which is now last in order from the
    // oldest.
    EXPECT_EQ(ring.advance(), oldest);
    EXPECT_EQ(ring.getHead(), oldest);
    EXPECT_EQ(ring.getFromOldest(2), oldest);
    // An index past the count gives null.
    EXPECT_EQ(ring.getFromOldest(3), nullptr);
    // A count of zero empties the ring: it is not ready and has no head.
    ring.rebuild(0, 20);
    EXPECT_FALSE(ring.isReady());
    EXPECT_EQ(ring.getHead(), nullptr);
}
