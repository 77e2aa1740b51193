/*
 * Checks CFFTRenderer from both sides. feed() gathers mono or stereo samples into blocks of the
 * FFT size and hands each completed block over through a pending buffer guarded by a try-lock, so
 * the audio side does not wait. preparePending() or draw() takes a pending block and turns it into
 * dB levels with a −90 dB floor. draw() then moves display values toward those levels, holds
 * peaks, and plots the result on a logarithmic axis of 2 % steps from 22 Hz. When the hand-over is
 * busy, the audio side keeps its block for its next call and the drawing side keeps its old
 * levels.
 */
#include "gui/controls/FFTRenderer.h"

#include "DisplayTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

using Vesk::CFFTRenderer;

namespace
{
constexpr int kN = 2048;
constexpr double kRate = 44100.0;
constexpr int kBin = 100; // 2153.3 Hz, on a bin centre

// start offsets the sample index, so consecutive calls continue one unbroken wave.
std::vector<float> sine(int count, double amplitude, double bin = kBin, int start = 0)
{
    std::vector<float> out(static_cast<size_t>(count), 0.0f);
    for (int i = 0; i < count; ++i)
        out[size_t(i)] = float(amplitude * std::sin(2.0 * std::numbers::pi * bin * double(start + i) / kN));
    return out;
}

// The level of a sine of that amplitude on its bin: the window's coherent gain halved (one side
// of the spectrum), as power in dB, plus 40.
double expectedLevel(double amplitude)
{
    double gain = 0.0;
    for (int i = 0; i < kN; ++i)
    {
        // 0.34 − 0.5c + 0.16c² equals 0.42 − 0.5c + 0.08·cos 2x, the Blackman window. Its sum over
        // 2048 points is about 859.7.
        const double c = std::cos(2.0 * std::numbers::pi * i / (kN - 1));
        gain += 0.34 - 0.5 * c + 0.16 * c * c;
    }
    // For amplitude 0.5 the magnitude is 0.5·859.7/2048/2 ≈ 0.105, so the level is 20·log10(0.011)
    // + 40 ≈ 0.84 dB.
    const double magnitude = amplitude * gain / kN / 2.0;
    return 20.0 * std::log10(magnitude * magnitude) + 40.0;
}

class SpectrumDrawing : public FrameContextTest
{
protected:
    // The highest row of the column that is not black, or -1.
    int topOfColumn(int x, int top, int bottom)
    {
        for (int y = top; y < bottom; ++y)
        {
            const CColorRGBA c = pixel(x, y);
            if (c.red + c.green + c.blue > 0)
                return y;
        }
        return -1;
    }

    CFFTRenderer renderer{22, 22050};
};

// The drawing side's hold of the hand-over, taken on another thread.
LockHeldElsewhere* holdHandOver(CFFTRenderer& renderer)
{
    // While this hold lasts, the renderer finds the pending buffer's lock taken. The caller owns
    // the returned object and ends the hold with release().
    Tarsel::CNChannelBuffer& pending = renderer.getPendingBuffer();
    return new LockHeldElsewhere([&pending] { pending.tryLock(); }, [&pending] { pending.unlock(); });
}
} // namespace

TEST_F(SpectrumDrawing, ASineShowsOnItsBinAtTheWindowedLevel)
{
    const std::vector<float> block = sine(kN, 0.5);
    // One call of exactly kN samples completes a block, so it is pending at once.
    renderer.feed(block.data(), nullptr, kN, 0, nullptr);
    EXPECT_TRUE(renderer.isPending());
    EXPECT_TRUE(renderer.hasNewData());
    // Drawing takes the pending block, computes the levels and clears both flags.
    renderer.draw(context, CRectangle{0, 0, 349, 200});
    EXPECT_FALSE(renderer.isPending());
    EXPECT_FALSE(renderer.hasNewData());
    EXPECT_NEAR(renderer.getLevels()[kBin], expectedLevel(0.5), 0.05);
    // A sudden loud block shows at once.
    EXPECT_FLOAT_EQ(renderer.getDisplayValues()[kBin], renderer.getLevels()[kBin]);
    // Far from the sine only the floor remains.
    EXPECT_FLOAT_EQ(renderer.getLevels()[600], -90.0f);
}

TEST_F(SpectrumDrawing, SilenceReadsTheFloorAndTheDisplayFallsATenthPerDrawing)
{
    const std::vector<float> loud = sine(kN, 0.5);
    renderer.feed(loud.data(), nullptr, kN, 0, nullptr);
    renderer.draw(context, CRectangle{0, 0, 349, 200});
    const float peak = renderer.getDisplayValues()[kBin];
    const std::vector<float> silence(kN, 0.0f);
    renderer.feed(silence.data(), silence.data(), kN, 0, nullptr);
    renderer.draw(context, CRectangle{0, 0, 349, 200});
    for (int k : {0, kBin, 1000})
        EXPECT_FLOAT_EQ(renderer.getLevels()[k], -90.0f) << k;
    // With the peak near 0.84 dB, the first fall gives 0.84 − 9.08 ≈ −8.24 dB.
    const float once = peak + (-90.0f - peak) * 0.1f;
    EXPECT_NEAR(renderer.getDisplayValues()[kBin], once, 1e-4);
    // No new block: the fall goes on with every drawing.
    renderer.draw(context, CRectangle{0, 0, 349, 200});
    EXPECT_NEAR(renderer.getDisplayValues()[kBin], once + (-90.0f - once) * 0.1f, 1e-4);
}

TEST(FFTRenderer, HostBlocksThatDoNotDivideTheLengthStillGiveContiguousBlocks)
{
    // whole gets one block in a single call. pieces gets 441-sample calls, which do not divide
    // 2048.
    CFFTRenderer whole(22, 22050), pieces(22, 22050);
    const std::vector<float> signal = sine(3 * kN, 0.3, 37.5);
    whole.feed(signal.data(), nullptr, kN, 0, nullptr);
    whole.preparePending();
    int fed = 0;
    int handed = 0;
    while (fed < kN + 500)
    {
        // min clips a call at the end of the 3·kN-sample signal.
        const int n = std::min(441, 3 * kN - fed);
        pieces.feed(signal.data() + fed, nullptr, n, 0, nullptr);
        fed += n;
        // Only the first completed block is taken, and handed records how many samples had been
        // fed by then.
        if (pieces.isPending() && handed == 0)
        {
            pieces.preparePending();
            handed = fed;
        }
    }
    // Five calls bring 2205 samples, at least 2048, so 157 samples of the fifth call already start
    // the next block.
    EXPECT_EQ(handed, 5 * 441); // the call that completed the block
    // Exact equality shows that splitting the input changes nothing in the analysed block.
    for (int k = 0; k < kN; k += 7)
        EXPECT_EQ(whole.getLevels()[k], pieces.getLevels()[k]) << k;
    // The rest of that call began the next block.
    const std::vector<float> rest(signal.begin() + kN, signal.begin() + 2 * kN);
    CFFTRenderer next(22, 22050);
    next.feed(rest.data(), nullptr, kN, 0, nullptr);
    next.preparePending();
    // Four more calls bring the total to 4410, past the 4096 that complete the second block.
    while (!pieces.isPending())
    {
        pieces.feed(signal.data() + fed, nullptr, 441, 0, nullptr);
        fed += 441;
    }
    pieces.preparePending();
    for (int k = 0; k < kN; k += 7)
        EXPECT_EQ(next.getLevels()[k], pieces.getLevels()[k]) << k;
}

TEST(FFTRenderer, WithoutARightChannelTheLeftIsAnalysedAloneNotHalved)
{
    CFFTRenderer mono(22, 22050), stereo(22, 22050);
    const std::vector<float> block = sine(kN, 0.4);
    mono.feed(block.data(), nullptr, kN, 0, nullptr);
    stereo.feed(block.data(), block.data(), kN, 0, nullptr);
    mono.preparePending();
    stereo.preparePending();
    // Identical channels mix to the same signal, and the lone left channel gives that same level,
    // so the missing right channel is not counted as silence.
    EXPECT_NEAR(mono.getLevels()[kBin], stereo.getLevels()[kBin], 1e-4);
    EXPECT_NEAR(mono.getLevels()[kBin], expectedLevel(0.4), 0.05);
}

TEST_F(SpectrumDrawing, ABusyPendingLockKeepsThePreviousLevelsUntilALaterDrawing)
{
    const std::vector<float> block = sine(kN, 0.5);
    renderer.feed(block.data(), nullptr, kN, 0, nullptr);
    std::unique_ptr<LockHeldElsewhere> held(holdHandOver(renderer));
    // With the hand-over held, drawing cannot take the block: it stays pending and the levels stay
    // at the −90 floor.
    renderer.draw(context, CRectangle{0, 0, 349, 200});
    EXPECT_TRUE(renderer.isPending());
    EXPECT_FLOAT_EQ(renderer.getLevels()[kBin], -90.0f);
    held->release();
    // After release, a later drawing takes the block.
    renderer.draw(context, CRectangle{0, 0, 349, 200});
    EXPECT_FALSE(renderer.isPending());
    EXPECT_NEAR(renderer.getLevels()[kBin], expectedLevel(0.5), 0.05);
}

TEST(FFTRenderer, TheAudioSideNeverWaitsAndHandsAKeptBlockOverAtItsNextCall)
{
    CFFTRenderer renderer(22, 22050);
    const std::vector<float> block = sine(kN, 0.5);
    std::atomic<bool> fed{false};
    std::unique_ptr<LockHeldElsewhere> held(holdHandOver(renderer));
    // The audio thread completes a block while the drawing side holds the hand-over.
    std::thread audio(
        [&]
        {
            renderer.feed(block.data(), nullptr, kN, 0, nullptr);
            fed = true;
        });
    // The join returns and fed is true, so feed completed a block without waiting for the held
    // lock.
    audio.join();
    EXPECT_TRUE(fed);
    // The block is kept but not yet pending.
    EXPECT_FALSE(renderer.isPending());
    held->release();
    // A one-sample call is enough to hand the kept block over, and its levels are those of the
    // sine block.
    renderer.feed(block.data(), nullptr, 1, 0, nullptr);
    EXPECT_TRUE(renderer.isPending());
    renderer.preparePending();
    EXPECT_NEAR(renderer.getLevels()[kBin], expectedLevel(0.5), 0.05);
}

TEST(FFTRenderer, FeedingFromTheAudioThreadWhileDrawingShowsTheSignal)
{
    CFFTRenderer renderer(22, 22050);
    HintFrame* frame = new HintFrame(rect(0, 0, 400, 300));
    Vesk::CDrawContext* context = frame->createDrawContext();
    std::atomic<bool> stop{false};
    std::thread audio(
        [&]
        {
            int start = 0;
            while (!stop)
            {
                const std::vector<float> block = sine(256, 0.5, kBin, start);
                // The same block in both channels keeps the mix at amplitude 0.5.
                renderer.feed(block.data(), block.data(), 256, 0, nullptr);
                start += 256;
            }
        });
    // Whenever the audio thread gets to run: a busy machine may keep it waiting.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Display values start on the floor and settle near 0.84 dB for this sine, so reaching 0 means
    // the signal got through. The deadline bounds the wait.
    while (renderer.getDisplayValues()[kBin] < 0.0f && std::chrono::steady_clock::now() < deadline)
    {
        renderer.draw(context, CRectangle{0, 0, 349, 200});
        std::this_thread::yield();
    }
    stop = true;
    audio.join();
    // One more drawing after the audio thread stops, then the level is checked within 0.5 dB.
    renderer.draw(context, CRectangle{0, 0, 349, 200});
    EXPECT_NEAR(renderer.getDisplayValues()[kBin], expectedLevel(0.5), 0.5);
    context->forget();
    frame->forget();
}

TEST_F(SpectrumDrawing, TheCurveRisesAtTheSineFrequencyOnTheLogarithmicAxis)
{
    // Columns lie 2 % apart; bin 101 (2174.9 Hz) falls on column 232 of 349.
    const int bin = 101;
    const std::vector<float> block = sine(kN, 0.01, bin);
    renderer.feed(block.data(), nullptr, kN, 0, nullptr);
    const CRectangle area{20, 20, 369, 220};
    renderer.draw(context, area);
    const double f = bin * kRate / kN;
    const int column = 20 + int(std::log(f / 22.0) / std::log(1.02) + 0.5);
    ASSERT_EQ(column, 252);
    const double v = expectedLevel(0.01);
    // Amplitude 0.01 gives v ≈ −67.1 dB. Mapped from −90 at the bottom to 0 at the top over 200
    // pixels, that is 220 − 50.8 = 169.2, so row 169.
    const int expectedTop = int(std::floor(220.0 - (v + 90.0) / 90.0 * 200.0));
    EXPECT_NEAR(topOfColumn(column, 20, 221), expectedTop, 1);
    // Far left and far right the curve lies on the floor at the bottom edge.
    EXPECT_GE(topOfColumn(40, 20, 221), 218);
    EXPECT_GE(topOfColumn(360, 20, 221), 218);
}

TEST_F(SpectrumDrawing, ColumnsPastTheValuesDropToTheBottomEdge)
{
    std::vector<float> values(10, 0.0f); // 0 dB: the top edge, for the first ten bins only
    context->setLineWidth(1.0);
    const CColorRGBA line{255, 255, 255, 255}, none{0, 0, 0, 0};
    // Only 10 values are passed for a kN-point block, drawn with a white line and a transparent
    // fill.
    renderer.drawCurve(context, values.data(), 10, kN, CRectangle{0, 0, 349, 200}, false, &line, &none);
    // Bin 10 lies at 215 Hz: column ln(215 / 22) / ln 1.02 = 115.
    EXPECT_EQ(topOfColumn(60, 0, 201), 0);
    EXPECT_GE(topOfColumn(200, 0, 201), 199);
}

TEST_F(SpectrumDrawing, BandModeDrawsNoCurveButClearsTheNewDataFlag)
{
    renderer.setBandMode(true);
    const std::vector<float> block = sine(kN, 0.5);
    renderer.feed(block.data(), nullptr, kN, 0, nullptr);
    renderer.draw(context, CRectangle{0, 0, 349, 200});
    EXPECT_FALSE(renderer.hasNewData());
    // Every sampled column is black, so band mode draws no curve at all.
    for (int x = 0; x < 349; x += 5)
        EXPECT_EQ(topOfColumn(x, 0, 201), -1) << x;
}

TEST_F(SpectrumDrawing, PeaksHoldAboveAFallingDisplay)
{
    const std::vector<float> loud = sine(kN, 0.5);
    const std::vector<float> silence(kN, 0.0f);
    renderer.feed(loud.data(), nullptr, kN, 0, nullptr);
    renderer.draw(context, CRectangle{0, 0, 349, 200});
    const float top = renderer.getPeakValues()[kBin];
    // Right after a rise, the peak equals the display value.
    EXPECT_FLOAT_EQ(top, renderer.getDisplayValues()[kBin]);
    renderer.feed(silence.data(), nullptr, kN, 0, nullptr);
    for (int i = 0; i < 5; ++i)
        renderer.draw(context, CRectangle{0, 0, 349, 200});
    // Five drawings lower the display by 90.84·(1 − 0.9⁵) ≈ 37 dB, while the peak stays where it
    // was.
    EXPECT_FLOAT_EQ(renderer.getPeakValues()[kBin], top); // held
    EXPECT_LT(renderer.getDisplayValues()[kBin], top - 20.0f);
    for (int i = 0; i < 20; ++i)
        renderer.draw(context, CRectangle{0, 0, 349, 200});
    // Once the hold ends the peak falls, but it stays above the display.
    EXPECT_LT(renderer.getPeakValues()[kBin], top); // falling after the hold
    EXPECT_GT(renderer.getPeakValues()[kBin], renderer.getDisplayValues()[kBin]);
}

TEST(FFTRenderer, ASmallerSizeAnalysesBlocksOfThatSize)
{
    CFFTRenderer renderer(22, 22050);
    renderer.setFFTSize(1000); // rounded up to a power of two
    ASSERT_EQ(renderer.getSize(), 1024);
    std::vector<float> block(1024);
    for (int i = 0; i < 1024; ++i)
        block[size_t(i)] = float(0.5 * std::sin(2.0 * std::numbers::pi * 50.0 * i / 1024.0));
    // 1023 samples leave the block one short, and the 1024th completes it.
    renderer.feed(block.data(), nullptr, 1023, 0, nullptr);
    EXPECT_FALSE(renderer.isPending());
    renderer.feed(block.data() + 1023, nullptr, 1, 0, nullptr);
    ASSERT_TRUE(renderer.preparePending());
    // Bin 50 holds the sine; bin 200, far from it, must lie over 40 dB lower.
    EXPECT_GT(renderer.getLevels()[50], renderer.getLevels()[200] + 40.0f);
}
