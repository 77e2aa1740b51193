// The spectrogram of column bitmaps and the analysis of the stream input.

#include "dsp/FFTRoutines.h"
#include "gui/Bitmap.h"
#include "gui/DrawContext.h"
#include "gui/controls/FFTRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace Vesk
{
namespace
{
// Clamps to 0..255 and truncates: 300 gives 255, -5 gives 0, 12.7 gives 12.
uint8_t channel(float value)
{
    return uint8_t(std::clamp(value, 0.0f, 255.0f));
}
} // namespace

void CFFTRenderer::enableSpectrogram(int32_t columns, int32_t height)
{
    // The ring is rebuilt before its lock is taken; the spectrogram is switched on only if the
    // rebuilt ring reports ready.
    columns_.rebuild(columns, height);
    ColumnBitmapRingHold hold(columns_);
    spectrogramOn_ = columns_.isReady();
}

void CFFTRenderer::clearSpectrogram()
{
    ColumnBitmapRingHold hold(columns_);
    columns_.clear();
    spectrogramOn_ = false;
}

void CFFTRenderer::clearColumns()
{
    ColumnBitmapRingHold hold(columns_);
    // Each column is recreated at its own width and height, which empties it without changing the
    // ring's size.
    for (int32_t i = 0; i < columns_.getCount(); ++i)
        if (CBitmap* column = columns_.getFromOldest(i))
            column->create(uint32_t(column->getWidth()), uint32_t(column->getHeight()));
}

float CFFTRenderer::levelAt(float f) const
{
    const float* power = power_.getChannel(0);
    const int32_t bins = power_.getCapacity();
    const float r = bandMode_ ? bandModeRange_ : range_;
    // p is the fractional bin index, with sampleRate_/N Hz per bin: at 44100 Hz and N 2048 a bin
    // is about 21.53 Hz, so f = 1000 gives p ≈ 46.44, j = 46, and the result lies 44% of the way
    // from bin 46 to bin 47.
    const float p = f / (sampleRate_ / float(size_));
    const int32_t j = int32_t(std::floor(p));
    auto level = [&](int32_t bin)
    {
        // A missing buffer, a bin outside it, or a power that is not above zero (NaN included)
        // gives the bottom level -r.
        if (!power || bin < 0 || bin >= bins || !(power[bin] > 0.0f))
            return -r;
        return 20.0f * std::log10(power[bin]) + 40.0f;
    };
    const float a = level(j), b = level(j + 1);
    return a + (b - a) * (p - float(j));
}

void CFFTRenderer::drawSpectrogramColumn()
{
    ColumnBitmapRingHold hold(columns_);
    if (!spectrogramOn_)
        return;
    // advance yields the slot for the newest column; a null or invalid bitmap leaves this drawing
    // without a column.
    CBitmap* column = columns_.advance();
    if (!column || !column->isValid())
        return;
    const uint32_t height = uint32_t(column->getHeight());
    column->create(1, height);
    const PixelBufferDesc* pixels = column->getPixelBuffer();
    if (!pixels->firstRow || height == 0)
        return;
    const float r = bandMode_ ? bandModeRange_ : range_;
    const float ln102 = std::log(1.02f);
    // steps counts the 2% frequency steps from minimum to maximum (the /10 cancels): for 20 Hz to
    // 20 kHz, ln(1000)/ln(1.02) ≈ 348.8, so row r samples minimum·1.02^(r·steps/height) on a
    // logarithmic axis.
    const float steps = (std::log(maximumFrequency_ / 10.0f) - std::log(minimumFrequency_ / 10.0f)) / ln102;
    for (uint32_t row = 0; row < height; ++row)
    {
        const float f = minimumFrequency_ * std::pow(1.02f, float(row) * steps / float(height));
        // The level, scaled by 0.9, maps -r to 0 and 0 dB to 255: with r = 90 and -45 dB, c ≈
        // 140.25, so the three bytes become 255, 255 and 140 and loud bins saturate the first
        // channel first.
        const float c = (levelAt(f) * 0.9f + r) / r * 255.0f;
        // Row 0, the lowest frequency, goes to the bottom pixel row; stride steps between rows.
        uint8_t* pixel = pixels->firstRow + std::ptrdiff_t(height - 1 - row) * pixels->stride;
        pixel[0] = channel(4.0f * c);
        pixel[1] = channel(2.0f * c);
        pixel[2] = channel(c);
        pixel[3] = 255;
    }
}

void CFFTRenderer::drawSpectrogram(CDrawContext* context, const CRectangle& rect)
{
    // The ring's lock is held across the analysis, the new column and the painting, so a clear or
    // rebuild cannot change the columns in between.
    ColumnBitmapRingHold hold(columns_);
    if (preparePending())
        drawSpectrogramColumn();
    if (!spectrogramOn_)
        return;
    context->setDrawMode(kDrawModeAdditive);
    const CPoint2D origin{0, 0};
    for (int32_t i = 0; i < columns_.getCount(); ++i)
    {
        // Oldest at the left edge, newest at the right.
        const CRectangle strip{rect.left + double(i), rect.top, rect.left + double(i) + 1.0, rect.bottom};
        // Column i fills a one-unit-wide strip at rect.left + i, blended at alpha 200 in additive
        // mode; a rect wider than the column count stays unpainted on the right.
        columns_.getFromOldest(i)->drawAlphaBlend(context, &strip, &origin, 200);
    }
    context->setDrawMode(kDrawModeNormal);
}

void CFFTRenderer::setStreamBlockLength(int32_t length)
{
    streamBlockLength_ = std::clamp(length, int32_t(0), size_);
}

void CFFTRenderer::analyseBlock(const float* block, int32_t)
{
    // Clamped again because setFFTSize can make N smaller than a length set earlier.
    const int32_t length = std::min(streamBlockLength_, size_);
    if (!block || length <= 0)
        return;
    // Samples past length stay zero, so a short block is transformed at the full size N.
    std::fill(streamWork_.begin(), streamWork_.end(), 0.0f);
    for (int32_t i = 0; i < length; ++i)
    {
        // The weight 0.34 - 0.5c + 0.16c² equals 0.42 - 0.5cos x + 0.08cos 2x, a Blackman window;
        // at i = 0 it is 0.
        const double c = std::cos(2.0 * std::numbers::pi * double(i) / double(size_ - 1));
        streamWork_[size_t(i)] = block[i] * float(0.34 - 0.5 * c + 0.16 * c * c);
    }
    if (!realFFT(streamWork_.data(), size_))
        return;
    // The output is read as interleaved pairs at 2k and 2k+1; only length/2 bins are updated, and
    // the magnitude is doubled.
    const int32_t pairs = std::min(length / 2, int32_t(streamLevels_.size()));
    for (int32_t k = 0; k < pairs; ++k)
    {
        const float a = streamWork_[size_t(2 * k)], b = streamWork_[size_t(2 * k + 1)];
        const float m = 2.0f * std::sqrt(a * a + b * b);
        float& level = streamLevels_[size_t(k)];
        // Levels rise at once and fall 80% of the way per block: level 1.0 with m = 0 becomes
        // about 0.2; the floor of 1e-19 keeps every level above zero.
        level = m > level ? m : level + (m - level) * 0.8f + 1e-24f;
        level = std::max(level, 1e-19f);
    }
}

void CFFTRenderer::analyseStreamBlock(const float* block, bool column)
{
    // analyseBlock ignores its second argument and uses the stored stream block length.
    analyseBlock(block, streamBlockLength_);
    if (column)
        drawSpectrogramColumn();
}

} // namespace Vesk
