/*
 * Turns incoming audio into a smoothed spectrum curve on a logarithmic frequency axis, with
 * optional slowly falling peaks. The audio side calls feed or feedMono, which pass each sample to
 * collect; once a block is complete, analyse windows it, runs the real FFT, turns bins into dB,
 * updates the falling display and peak levels and publishes them into one of three slots. The
 * drawing side calls drawSpectrum, which takes the newest published slot and draws it from 22 Hz
 * to 22050 Hz, and drawGrid for the matching grid. The three slots, exchanged through one atomic
 * index, let publishing and reading go on without both using one buffer.
 */
#include "editor/SpectrumAnalyserModel.h"

#include "gui/AggCanvas.h"
#include "gui/DrawContext.h"
#include "gui/controls/DisplayColors.h"
#include "platform/ipp/Fft.h"
#include "platform/ipp/IppPrimitives.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace
{
constexpr int32_t kBufferLength = 2 * SpectrumAnalyserModel::kFFTSize;
// Order 11 means a 2048-point transform; the spec is made for that size.
constexpr int32_t kFFTOrder = 11;
constexpr float kLowestFrequency = 22.0f;
// 2 % steps from 22 Hz to 22050 Hz.
constexpr float kAxisSteps = 348.945221f;
// Per analysis a falling display level closes 3 % of the gap to a lower new level, a peak 0.15 %.
constexpr float kDisplayFall = 0.03f;
constexpr float kPeakFall = 0.0015f;
constexpr float kDenormalGuard = 1e-19f;
constexpr float kLargestMagnitude = std::numeric_limits<float>::max();

// Returns null when the allocation fails, which the users of each block test for.
float* zeroedFloats(int32_t count)
{
    float* block = ipp::mallocFloats(count);
    if (block)
        std::fill(block, block + count, 0.0f);
    return block;
}

void fillWith(float* values, int32_t count, float value)
{
    if (values)
        std::fill(values, values + count, value);
}
} // namespace

SpectrumAnalyserModel::SpectrumAnalyserModel()
    : lineColour_(kColorLine200), fillColour_(kColorLine60), gridColour_(kColorLine20),
      frequencyLineColour_(kColorLine60), labelColour_(kColorLine200)
{
    // The forward transform is scaled by 1/N, so a sine's bin magnitude does not grow with the
    // block length; the spec and its work buffer are freed in the destructor.
    createRealFFTSpec(&fft_.spec, kFFTOrder, ipp::kFftDivForwardByN, ipp::kAlgorithmHintFast, &fft_.work);
    collect_ = zeroedFloats(kBufferLength);
    transform_ = zeroedFloats(kBufferLength);
    magnitudes_ = zeroedFloats(kBufferLength);
    display_ = zeroedFloats(kFFTSize);
    levels_ = zeroedFloats(kFFTSize);
    peaks_ = zeroedFloats(kFFTSize);
    window_ = zeroedFloats(kFFTSize);
    // One block holds all three slots, each a display curve followed by a peak curve of kFFTSize
    // floats.
    slotStore_ = zeroedFloats(6 * kFFTSize);
    fillWith(display_, kFFTSize, kEmptyDb);
    fillWith(levels_, kFFTSize, kEmptyDb);
    fillWith(peaks_, kFFTSize, kEmptyDb);
    // Slots start at the empty level, so a reader taking one before the first analysis sees no
    // signal rather than zeros, which would read as 0 dB.
    fillWith(slotStore_, 6 * kFFTSize, kEmptyDb);
    for (int32_t i = 0; slotStore_ && i < 3; ++i)
        slots_[i] = Slot{slotStore_ + 2 * i * kFFTSize, slotStore_ + (2 * i + 1) * kFFTSize};
    // Blackman window: 0.42 − 0.5·cos φ + 0.08·cos 2φ is 0 at both end samples and 1 where φ is π,
    // mid-block.
    for (int32_t n = 0; window_ && n < kFFTSize; ++n)
    {
        const double phase = 2.0 * std::numbers::pi * double(n) / double(kFFTSize - 1);
        window_[n] = float(0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2.0 * phase));
    }
}

SpectrumAnalyserModel::~SpectrumAnalyserModel()
{
    for (float* block : {collect_, transform_, magnitudes_, display_, levels_, peaks_, window_, slotStore_})
        ipp::freeBlock(block);
    ipp::freeBlock(fft_.spec);
    ipp::freeBlock(fft_.work);
}

void SpectrumAnalyserModel::feed(const float* left, const float* right, int count, bool spectrogramColumn)
{
    (void)spectrogramColumn; // no spectrogram in this display
    // A null right channel makes the left channel stand for both; no collect buffer, no left
    // samples or a non-positive count do nothing.
    if (!collect_ || !left || count <= 0)
        return;
    for (int i = 0; i < count; ++i)
    {
        const float l = left[i];
        const float r = right ? right[i] : l;
        // The mid and side halves add up to the left channel.
        collect((l + r) / 2.0f + (l - r) / 2.0f);
    }
}

void SpectrumAnalyserModel::feedMono(const float* samples, int count, bool spectrogramColumn)
{
    (void)spectrogramColumn;
    if (!collect_ || !samples || count <= 0)
        return;
    for (int i = 0; i < count; ++i)
        collect(samples[i]);
}

void SpectrumAnalyserModel::collect(float value)
{
    collect_[writePosition_] = value;
    // With overlap, samples are written downward from kHop so each hop fills the front of the
    // buffer; without it they go upward from 0 until a whole fftSize_ block is in.
    writePosition_ += overlap_ ? -1 : 1;
    ++sampleCounter_;
    // An analysis runs every kHop samples with overlap and every fftSize_ samples without.
    if (sampleCounter_ >= (overlap_ ? kHop : fftSize_))
    {
        analyse(false);
        sampleCounter_ = 0;
        if (overlap_)
        {
            writePosition_ = kHop;
            // Moves the older samples up by one hop, dropping the oldest, so the front is free for
            // the next hop and each analysis covers the latest fftSize_ samples.
            std::memmove(collect_ + kHop, collect_, sizeof(float) * size_t(fftSize_ - kHop));
        }
        else
        {
            writePosition_ = 0;
        }
        // Set for the drawing side; drawSpectrum clears it.
        newData_.store(true, std::memory_order_relaxed);
    }
    // When the countdown reaches zero, collection restarts from its start position and drops a
    // partly filled block; the countdown then goes to -1 and stays there until it is set again.
    if (startCountdown_ == 0)
    {
        writePosition_ = overlap_ ? kHop : 0;
        sampleCounter_ = 0;
    }
    if (startCountdown_ >= 0)
        --startCountdown_;
}

void SpectrumAnalyserModel::analyse(bool spectrogramColumn)
{
    (void)spectrogramColumn; // no spectrogram in this display
    if (!collect_ || !transform_ || !magnitudes_ || !window_)
        return;
    // The collect buffer keeps its samples for the next three analyses: window a copy.
    for (int32_t n = 0; n < fftSize_; ++n)
        magnitudes_[n] = collect_[n] * window_[n];
    // On a failed transform the last published curves stay as they are.
    if (!ipp::fftForwardRealToCCS(magnitudes_, transform_, fft_.spec, fft_.work))
        return;
    const int32_t half = fftSize_ / 2;
    // Bins above half the block have no transform data in this layout and get zero magnitude,
    // which the dB step turns into the floor.
    for (int32_t k = 0; k < analysedLength_; ++k)
    {
        const float re = k <= half ? transform_[2 * k] : 0.0f;
        const float im = k <= half ? transform_[2 * k + 1] : 0.0f;
        magnitudes_[k] = std::sqrt(re * re + im * im);
    }
    for (int32_t k = 0; k < analysedLength_; ++k)
    {
        // A non-finite magnitude (a non-finite or overflowing sample in the block) reads as the
        // floor, as a non-number does: an infinite level would leave the display and the peaks
        // at infinity and then at non-numbers for good.
        const float magnitude = magnitudes_[k];
        const float level =
            magnitude <= kLargestMagnitude ? std::max(kFloorDb, 20.0f * std::log10(magnitude)) : kFloorDb;
        levels_[k] = level;
        const float old = display_[k];
        // Rises at once and falls by 3 % of the gap: from -20 dB toward -80 dB the shown level
        // becomes -20 + (-60 × 0.03) = -21.8 dB.
        const float shown = level > old ? level : old + (level - old) * kDisplayFall + kDenormalGuard;
        display_[k] = shown;
        if (peaksEnabled_)
        {
            const float peak = peaks_[k];
            // A peak jumps up with the level and otherwise sinks by 0.15 % of the gap per
            // analysis, but never below the shown curve.
            peaks_[k] = level > peak ? level : std::max(shown, peak + (level - peak) * kPeakFall + kDenormalGuard);
        }
    }
    publish();
}

void SpectrumAnalyserModel::publish()
{
    if (!slotStore_)
        return;
    const Slot& slot = slots_[writeSlot_];
    std::memcpy(slot.display, display_, sizeof(float) * size_t(analysedLength_));
    std::memcpy(slot.peaks, peaks_, sizeof(float) * size_t(analysedLength_));
    // Hands over the filled slot marked unread and takes back whichever slot sat in the middle; &
    // 3 strips the unread bit to leave the index.
    writeSlot_ = middleSlot_.exchange(uint8_t(writeSlot_ | kFreshSlot), std::memory_order_acq_rel) & 3;
}

const SpectrumAnalyserModel::Slot& SpectrumAnalyserModel::takeLatest()
{
    // Swaps only when the middle slot is unread, so with no new analysis the reader keeps its
    // slot; the slot it gives back carries no unread bit.
    if (middleSlot_.load(std::memory_order_relaxed) & kFreshSlot)
        readSlot_ = middleSlot_.exchange(readSlot_, std::memory_order_acq_rel) & 3;
    return slots_[readSlot_];
}

void SpectrumAnalyserModel::reset()
{
    // The write position and counters stay as they are; publishing makes the cleared curves reach
    // the drawing side.
    fillWith(collect_, kBufferLength, 0.0f);
    fillWith(display_, kFFTSize, kEmptyDb);
    fillWith(levels_, kFFTSize, kEmptyDb);
    fillWith(peaks_, kFFTSize, kEmptyDb);
    publish();
}

void SpectrumAnalyserModel::drawCurve(Vesk::CDrawContext* context, const CRectangle& rect, const float* values,
                                      bool closed)
{
    AggCanvas* canvas = context->getCanvas();
    // Uses the size drawSpectrum stores, so a draw pass must go through drawSpectrum first.
    const int32_t w = lastWidth_;
    const int32_t h = lastHeight_;
    if (!canvas || !values || w <= 0)
        return;
    const CPoint2D o = context->getOffset();
    const int32_t m = analysedLength_;
    const float binWidth = sampleRate_ / float(m);
    canvas->resetPath();
    for (int32_t i = 0; i < w; ++i)
    {
        // Pixel i maps to 22 Hz × 1.02^(i·steps/w), an equal ratio per pixel: with w = 400, pixel
        // 200 is 22 × 1.02^174.5 ≈ 696 Hz.
        const float f = kLowestFrequency * std::pow(1.02f, float(i) * kAxisSteps / float(w));
        // At 44100 Hz with analysedLength_ 1024 a bin is about 43.07 Hz, so 696 Hz gives p ≈
        // 16.17: bins 16 and 17 mixed with weight 0.17 on bin 17.
        const float p = f / binWidth;
        int32_t j = int32_t(std::floor(p));
        const float t = p - float(j);
        j = std::min(j, m - 1);
        // Bin 0 reads as the floor, and at the last bin b repeats a.
        const float a = j > 0 && j < m ? values[j] : kFloorDb;
        const float b = j + 1 < m ? values[j + 1] : a;
        const float v = std::clamp((1.0f - t) * a + t * b, kFloorDb, 0.0f);
        const double x = std::floor(rect.left + double(i) + o.x) + 0.5;
        // Floored and moved half a pixel onto pixel centres so thin lines stay sharp; kFloorDb
        // lands on the bottom edge and 0 dB h pixels above it.
        const double y = std::floor(rect.bottom + o.y - double((v - kFloorDb) / -kFloorDb) * double(h)) + 0.5;
        if (i == 0)
            canvas->moveTo(x, y);
        else
            canvas->lineTo(x, y);
    }
    // The display curve is taken down to the bottom corners and drawn as a polygon with the fill
    // colour and a 0.51-wide line; the peak curve is a 1-wide line in the line colour.
    if (closed)
    {
        canvas->lineTo(rect.right + o.x, rect.bottom + o.y);
        canvas->lineTo(rect.left + o.x, rect.bottom + o.y);
        canvas->closePolygon();
        context->setFrameColor(&lineColour_);
        context->setFillColor(&fillColour_);
        context->setLineWidth(0.51);
        canvas->drawPath(2);
    }
    else
    {
        context->setFrameColor(&lineColour_);
        context->setLineWidth(1.0);
        canvas->drawPath(1);
    }
    canvas->resetPath();
}

void SpectrumAnalyserModel::drawSpectrum(Vesk::CDrawContext* context, const CRectangle& rect)
{
    if (!context)
        return;
    // Stored for drawCurve, which reads the size only from here.
    lastWidth_ = int32_t(rect.right - rect.left);
    lastHeight_ = int32_t(rect.bottom - rect.top);
    const Slot& latest = takeLatest();
    drawCurve(context, rect, latest.display, true);
    if (peaksEnabled_)
        drawCurve(context, rect, latest.peaks, false);
    // Clears the flag collect sets, marking the published data as drawn.
    newData_.store(false, std::memory_order_relaxed);
}

void SpectrumAnalyserModel::drawGrid(Vesk::CDrawContext* context, const CRectangle& rect, bool force)
{
    if (!context)
        return;
    Vesk::SpectrumGridStyle style;
    style.flags = gridFlags_;
    style.minimumFrequency = kLowestFrequency;
    style.maximumFrequency = 22050.0f;
    // The grid takes the same dB range and frequency limits as the curves, so its lines fall where
    // the curves' levels do.
    style.range = -kFloorDb;
    style.gridColour = gridColour_;
    style.frequencyLineColour = frequencyLineColour_;
    style.labelColour = labelColour_;
    grid_.draw(context, rect, force, style);
}
