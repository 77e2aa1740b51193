/*
 * Runs a spectrum analyser. Audio comes in through feed, which mixes stereo to mono and gathers
 * blocks of size_ samples. A full block is handed to pendingBuffer_ under a try-lock and flagged
 * in pending_, and its tail is kept as the start of the next, overlapping block. On the drawing
 * side, draw calls preparePending to window and transform the waiting block into levels, then
 * eases display_ toward them, tracks held peaks and plots both on a logarithmic frequency axis
 * through drawCurve. setFFTSize sizes all buffers together; the constructor calls it before any
 * feeding.
 */
#include "gui/controls/FFTRenderer.h"

#include "gui/AggCanvas.h"
#include "gui/Bitmap.h"
#include "gui/DrawContext.h"
#include "gui/View.h"
#include "gui/controls/DisplayColors.h"
#include "platform/ipp/Fft.h"
#include "platform/ipp/IppPrimitives.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Vesk
{
namespace
{
// This is the resolution of the blend table; drawCurve maps each fractional bin position to one of
// these entries.
constexpr int32_t kInterpolationSteps = 65535;
// This is the natural log of 1.02, the ratio between frequencies one step apart in drawCurve.
constexpr float kLn102 = 0.01980261f;
constexpr float kMinimumSize = 16;
constexpr float kMaximumSize = 65536;

// A cosine-shaped blend between neighbouring bins, built once per process.
const std::vector<float>& interpolationTable()
{
    // The entries rise from 0 toward 1 along half a cosine, and the table is built once, on first
    // use.
    static const std::vector<float> table = []
    {
        std::vector<float> t(kInterpolationSteps);
        for (int32_t k = 0; k < kInterpolationSteps; ++k)
            t[size_t(k)] = float((1.0 - std::cos(std::numbers::pi * double(k) / kInterpolationSteps)) / 2.0);
        return t;
    }();
    return table;
}

// Returns the smallest order whose power of two reaches n: 1000 and 1024 both give 10, and an n of
// 1 or less gives 0.
int32_t orderOf(int32_t n)
{
    int32_t order = 0;
    while ((1 << order) < n)
        ++order;
    return order;
}
} // namespace

CFFTRenderer::CFFTRenderer(int minimumFrequency, int maximumFrequency)
    : lineColour_(kColorLine200), fillColour_(kColorLine60), spareColour_(kColorLine130),
      gridColour_(kColorLine20), frequencyLineColour_(kColorLine60), labelColour_(kColorLine200),
      minimumFrequency_(float(minimumFrequency)), maximumFrequency_(float(maximumFrequency))
{
    setFFTSize(kDefaultSize);
}

CFFTRenderer::~CFFTRenderer()
{
    releaseFFT();
    clearSpectrogram();
}

// Frees the transform and resets fft_, so preparePending skips its work until makeFFT builds the
// transform again.
void CFFTRenderer::releaseFFT()
{
    ipp::freeBlock(fft_.spec);
    ipp::freeBlock(fft_.work);
    fft_ = FFTSetup{};
}

void CFFTRenderer::makeFFT(int32_t order)
{
    releaseFFT();
    // Forward transforms are scaled by 1/N.
    createComplexFFTSpec(&fft_.spec, order, ipp::kFftDivForwardByN, ipp::kAlgorithmHintFast, &fft_.work);
}

// Sizes everything for a transform length, clamped to 16..65536 and rounded up to a power of two,
// so 1000 becomes 1024. It also drops any half-gathered or waiting block.
void CFFTRenderer::setFFTSize(int32_t n)
{
    n = std::clamp(n, int32_t(kMinimumSize), int32_t(kMaximumSize));
    n = 1 << orderOf(n);
    size_ = n;
    display_.assign(size_t(n), -200.0f);
    peaks_.assign(size_t(n), -200.0f);
    holdCounters_.assign(size_t(n), 0);
    levels_.assign(size_t(n), -range_);
    window_.resize(size_t(n));
    // 0.34 - 0.5c + 0.16c² equals 0.42 - 0.5cos θ + 0.08cos 2θ, the Blackman window. Dividing by n
    // - 1 makes both ends exactly 0.
    for (int32_t i = 0; i < n; ++i)
    {
        const double c = std::cos(2.0 * std::numbers::pi * double(i) / double(n - 1));
        window_[size_t(i)] = float(0.34 - 0.5 * c + 0.16 * c * c);
    }
    makeFFT(orderOf(n));
    // Each buffer holds 2n floats, which is room for n interleaved complex values.
    for (Tarsel::CNChannelBuffer* buffer : {&complex_, &power_, &collect_, &pendingBuffer_})
        buffer->resize(2 * n, 1);
    fill_ = 0;
    // Blocks start every hop_ samples, so for sizes above kDefaultSize consecutive blocks overlap
    // by size_ - hop_.
    hop_ = std::min(n, kDefaultSize);
    pending_.store(false, std::memory_order_release);
    // Only the lower half of the bins, up to half the sample rate, get peaks.
    peakCount_ = n / 2;
    streamBlockLength_ = std::min(streamBlockLength_, n);
    streamWork_.assign(size_t(n), 0.0f);
    streamLevels_.assign(size_t(n / 2), 1e-19f);
    clearColumns();
}

void CFFTRenderer::resetDisplay()
{
    std::fill(display_.begin(), display_.end(), -200.0f);
    std::fill(peaks_.begin(), peaks_.end(), -200.0f);
    std::fill(holdCounters_.begin(), holdCounters_.end(), uint8_t(0));
    std::fill(levels_.begin(), levels_.end(), -range_);
    clearColumns();
}

void CFFTRenderer::resetPeaks()
{
    // Peaks restart from the current display and are held for 100 drawings before decaying.
    peaks_ = display_;
    std::fill(holdCounters_.begin(), holdCounters_.end(), uint8_t(100));
}

void CFFTRenderer::setGridFlags(int32_t flags)
{
    gridFlags_ = flags;
    // Marks the cached grid for redrawing.
    gridCache_.setDirty();
}

void CFFTRenderer::setBandMode(bool on)
{
    bandMode_ = on;
    gridCache_.setDirty();
}

// Passes a full collect_ block to the drawing side without waiting; if pendingBuffer_ is busy, it
// returns false and leaves collect_ untouched. Otherwise the last size_ - hop_ samples move to the
// front as the start of the next block. With a size of 4096 and a hop of 2048, samples 2048 to
// 4095 become 0 to 2047 and fill_ becomes 2048.
bool CFFTRenderer::handOver(CView* view)
{
    if (!pendingBuffer_.tryLock())
        return false;
    float* pending = pendingBuffer_.getChannel(0);
    float* collect = collect_.getChannel(0);
    std::copy(collect, collect + size_, pending);
    // The release order makes the copied samples visible to preparePending's acquire load of the
    // flag.
    pending_.store(true, std::memory_order_release);
    pendingBuffer_.unlock();
    fill_ = size_ - hop_;
    if (fill_ > 0)
        std::copy(collect + hop_, collect + size_, collect);
    newData_.store(true, std::memory_order_relaxed);
    if (view)
        view->setDirty(true);
    return true;
}

// Takes audio as the left channel alone, or as the mean of left and right. A start delay first
// drops that many samples, across calls if needed. A delay of 300 with blocks of 256 drops one
// whole block and 44 samples of the next, then gathering starts from empty.
void CFFTRenderer::feed(const float* left, const float* right, int32_t count, int32_t, CView* view)
{
    float* collect = collect_.getChannel(0);
    if (!left || count <= 0 || !collect)
        return;
    int32_t offset = 0;
    if (startDelay_ >= 0)
    {
        if (startDelay_ >= count)
        {
            startDelay_ -= count;
            return;
        }
        offset = startDelay_;
        startDelay_ = -1;
        fill_ = 0;
    }
    // A block kept back from a busy hand-over gets one more try, then gives way to new samples.
    if (fill_ >= size_ && !handOver(view))
    {
        fill_ = size_ - hop_;
        if (fill_ > 0)
            std::copy(collect + hop_, collect + size_, collect);
    }
    while (offset < count)
    {
        // Copies no more than the room left in the block.
        const int32_t n = std::min(size_ - fill_, count - offset);
        float* out = collect + fill_;
        if (right)
            for (int32_t i = 0; i < n; ++i)
                out[i] = (left[offset + i] + right[offset + i]) * 0.5f;
        else
            std::copy(left + offset, left + offset + n, out);
        fill_ += n;
        offset += n;
        // A busy hand-over ends the call, and the rest of this block's samples are not gathered.
        if (fill_ >= size_ && !handOver(view))
            return; // kept for the next call
    }
}

// Analyses the waiting block, if there is one, on the drawing side, and returns whether it did.
bool CFFTRenderer::preparePending()
{
    if (!pending_.load(std::memory_order_acquire) || !fft_.spec)
        return false;
    if (!pendingBuffer_.tryLock())
        return false; // analysed at a later drawing
    // The flag is checked again under the lock, because the first test ran without it.
    if (!pending_.load(std::memory_order_relaxed))
    {
        pendingBuffer_.unlock();
        return false;
    }
    const float* pending = pendingBuffer_.getChannel(0);
    float* pairs = complex_.getChannel(0);
    for (int32_t i = 0; i < size_; ++i)
    {
        // The windowed samples go in as real parts, with zero imaginary parts.
        pairs[2 * i] = pending[i] * window_[size_t(i)];
        pairs[2 * i + 1] = 0.0f;
    }
    pending_.store(false, std::memory_order_relaxed);
    // The block is copied out: the audio thread may hand over the next one.
    pendingBuffer_.unlock();

    float* power = power_.getChannel(0);
    std::fill(power, power + 2 * size_, 0.0f);
    ipp::fftForwardComplex(pairs, pairs, fft_.spec, fft_.work);
    for (int32_t k = 0; k < size_; ++k)
    {
        const float re = pairs[2 * k], im = pairs[2 * k + 1];
        power[k] = re * re + im * im;
        // Turns each bin's power into a level: power 1 gives 40 and power 1e-4 gives about -40.
        // Results are kept within -range_ to 100, and zero power gives -range_.
        const float level = power[k] > 0.0f ? std::log(power[k]) * 8.685889638065037f + 40.0f : -range_;
        levels_[size_t(k)] = std::clamp(level, -range_, 100.0f);
    }
    return true;
}

// Raises each peak to the display at once, and any rise restarts the hold of every peak at 10
// drawings. Once a peak's hold runs out, it moves 5% of the way toward the display at each
// drawing.
void CFFTRenderer::holdPeaks()
{
    const int32_t count = std::min(peakCount_, size_);
    bool rose = false;
    for (int32_t k = 0; k < count; ++k)
        if (display_[size_t(k)] > peaks_[size_t(k)])
        {
            peaks_[size_t(k)] = display_[size_t(k)];
            rose = true;
        }
    if (rose)
        std::fill(holdCounters_.begin(), holdCounters_.begin() + count, uint8_t(10));
    for (int32_t k = 0; k < count; ++k)
    {
        uint8_t& hold = holdCounters_[size_t(k)];
        if (hold > 0)
            --hold;
        if (hold == 0)
            peaks_[size_t(k)] += (display_[size_t(k)] - peaks_[size_t(k)]) * 0.05f + 1e-24f;
    }
}

// Analyses any waiting block, then eases the display: a bin jumps up to a higher level at once and
// falls 10% of the way per drawing. Only the lower half of the bins is plotted, and in band mode
// nothing is drawn here.
void CFFTRenderer::draw(CDrawContext* context, const CRectangle& rect)
{
    preparePending();
    if (!bandMode_)
    {
        for (int32_t k = 0; k < size_; ++k)
        {
            const float target = std::max(-range_, levels_[size_t(k)]);
            float& shown = display_[size_t(k)];
            if (target > shown)
                shown = target;
            else
                shown += (target - shown) * 0.1f + 1e-24f;
        }
        context->setLineWidth(1.0);
        drawCurve(context, display_.data(), size_ / 2, size_, rect, true, &lineColour_, &fillColour_);
        if (peakEnabled_)
        {
            holdPeaks();
            context->setLineWidth(0.5);
            drawCurve(context, peaks_.data(), std::min(peakCount_, size_), size_, rect, false, &lineColour_,
                      &fillColour_);
        }
    }
    newData_.store(false, std::memory_order_relaxed);
}

// Plots values on a logarithmic frequency axis with one vertex per pixel column, from
// minimumFrequency_ to maximumFrequency_, blending the two bins around each column's frequency.
// count limits the bins read, and n is the transform length that sets the bin width. Levels map
// from -r at the bottom of rect to 0 at its top.
void CFFTRenderer::drawCurve(CDrawContext* context, const float* values, int32_t count, int32_t n,
                             const CRectangle& rect, bool closed, const CColorRGBA* lineColour,
                             const CColorRGBA* fillColour)
{
    AggCanvas* canvas = context->getCanvas();
    const int32_t w = int32_t(rect.right - rect.left);
    if (!canvas || w <= 0 || n <= 0)
        return;
    const std::vector<float>& table = interpolationTable();
    const CPoint2D o = context->getOffset();
    const float h = float(rect.bottom - rect.top);
    const float r = bandMode_ ? bandModeRange_ : range_;
    const float binWidth = sampleRate_ / float(n);
    // This is the exponent step per column, chosen so that column w reaches maximumFrequency_. 20
    // to 20000 Hz over 500 columns gives about 0.70 powers of 1.02 per column, and the divisions
    // by 10 cancel out.
    const float step =
        (std::log(maximumFrequency_ / 10.0f) - std::log(minimumFrequency_ / 10.0f)) / kLn102 / float(w);
    const double bottom = rect.bottom + o.y;

    canvas->resetPath();
    canvas->moveTo(rect.left + o.x, bottom);
    for (int32_t i = 0; i < w; ++i)
    {
        const float f = minimumFrequency_ * std::pow(1.02f, float(i) * step);
        // This is the fractional bin position. At 48000 Hz with n of 4096 a bin is about 11.7 Hz
        // wide, so 1000 Hz lies at 85.3 and blends bins 85 and 86 by the table entry for 0.3.
        const float p = f / binWidth;
        const int32_t j = int32_t(p);
        // Bins outside count read as the floor level -r, and the last bin read is not blended with
        // a neighbour.
        const float a = j >= 0 && j < count ? values[j] : -r;
        const float b = j + 1 < count ? values[j + 1] : a;
        const float t = table[size_t(int32_t((p - float(j)) * float(kInterpolationSteps)) % kInterpolationSteps)];
        const float v = a + (b - a) * t;
        const double y = std::floor(bottom - double((v + r) / r * h));
        const double x = std::floor(rect.left + double(i) + o.x);
        canvas->lineTo(x + 0.5, y + 0.5);
    }
    // A closed curve runs back along the bottom, so it encloses the area under the plot.
    if (closed)
    {
        canvas->lineTo(rect.right + o.x, bottom);
        canvas->lineTo(rect.left + o.x, bottom);
        canvas->closePolygon();
    }
    canvas->lineColor(*lineColour);
    CColorRGBA faded = *fillColour;
    // The gradient fades to a fifth of the fill colour's alpha toward the bottom.
    faded.alpha = uint8_t(fillColour->alpha / 5);
    canvas->fillLinearGradient(rect.left + o.x, rect.top + o.y, rect.left + o.x, bottom, *fillColour, faded, 0.7);
    canvas->drawPath(closed ? 2 : 1);
    canvas->resetPath();
    // Later solid fills of the context replace the gradient.
    context->setFillColor(&context->getFillColor());
}

} // namespace Vesk
