/*
 * Turns two linear magnitudes into a bar and a peak-hold line per channel. setLevels, or
 * parameterChanged unpacking the level parameter, runs updateChannel on each channel and then
 * recordChangedRows, which marks dirty only the rows that differ from what the screen may show.
 * drawChannel blends the lit part and the peak line from the channel's picture and narrows the
 * litFrom/litTo/peakFrom/peakTo ranges that recordChangedRows reads. Until a draw has covered a
 * whole channel those ranges are kUnknownRows, and any level change then dirties the whole view.
 * Each picture is reference-counted, with remember in the constructors and forget in the
 * destructor.
 */
#include "gui/controls/VUBitmap.h"

#include "CORE/CoreSystem.h"
#include "gui/AggCanvas.h"
#include "gui/Bitmap.h"
#include "gui/DrawContext.h"
#include "gui/Frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vesk
{
namespace
{
// Position of a level on the meter: the square of its share of the scale.
float meterFraction(float level)
{
    // Example: level 48 gives share 0.5 and a fraction of 0.25, so the bar fills a quarter of the
    // height; level 96 fills all of it.
    const float share = level / kVUMeterScaleMax;
    const float f = std::max(0.0f, share * share);
    // Subnormal results are flushed to zero.
    return std::fpclassify(f) == FP_SUBNORMAL ? 0.0f : f;
}
} // namespace

void Vesk_VUBitmap::CInfo::create()
{
    view = new Vesk_VUBitmap(*this);
}

Vesk_VUBitmap::Vesk_VUBitmap(const CInfo& info)
    : CControl(&info.rect, nullptr, 0, nullptr), first_(info.firstBitmap), second_(info.secondBitmap),
      secondChannelOffset_(info.secondChannelOffset), peakHeight_(info.peakHeight),
      levelParameter_(info.parameter)
{
    // A picture that is passed in is remembered so that the destructor's forget balances it. A
    // missing picture is generated at the view's height.
    if (first_)
        first_->remember();
    else
        first_ = generateBitmap(info.generatedMeterWidth, info.gradientSplit);
    if (second_)
        second_->remember();
    else
        second_ = generateBitmap(info.generatedMeterWidth, info.gradientSplit);
    firstRect_ = CRectangle{0, 0, first_->getWidth(), first_->getHeight()};
    secondRect_ = CRectangle{0, 0, second_->getWidth(), second_->getHeight()};
    // With an empty mouseable area and the mouse disabled, the meter never takes pointer events.
    const CRectangle none{};
    setMouseableArea(&none);
    setMouseEnabled(false);
    // Registering as a listener lets parameterChanged feed the levels from the parameter.
    if (levelParameter_)
        levelParameter_->addListener(this, true);
}

Vesk_VUBitmap::Vesk_VUBitmap(const Vesk_VUBitmap& other)
    : CControl(other), first_(other.first_), firstRect_(other.firstRect_), second_(other.second_),
      secondRect_(other.secondRect_), secondChannelOffset_(other.secondChannelOffset_),
      lastTick_(other.lastTick_), peakHeight_(other.peakHeight_), levelParameter_(other.levelParameter_)
{
    // The copy shows the same levels but listens to nothing.
    for (int i = 0; i < 2; ++i)
    {
        // Atomics cannot be copied, so each value is loaded and stored. The row ranges are not
        // copied and stay kUnknownRows, so the copy's first level change dirties its whole view.
        channels_[i].shown.store(other.channels_[i].shown.load());
        channels_[i].peak.store(other.channels_[i].peak.load());
        channels_[i].peakTick = other.channels_[i].peakTick;
    }
    // The copy shares the pictures, so each one is remembered again to match this object's forget.
    first_->remember();
    second_->remember();
}

Vesk_VUBitmap::~Vesk_VUBitmap()
{
    // The listener is removed before the pictures are released, so no change can arrive for a
    // half-destroyed meter.
    if (levelParameter_)
        levelParameter_->removeListener(this);
    first_->forget();
    second_->forget();
}

CBitmap* Vesk_VUBitmap::generateBitmap(float width, float split) const
{
    auto* bitmap = new CBitmap();
    const double height = size_.bottom - size_.top;
    // Both sides are at least one pixel, so an empty view or a zero width still gives a valid
    // bitmap.
    bitmap->create(uint32_t(std::max(1.0f, width)), uint32_t(std::max(1.0, height)));
    CDrawContext* context = bitmap->getDrawContext();
    AggCanvas* canvas = bitmap->getCanvas();
    if (!context || !canvas)
        return bitmap;
    const double w = bitmap->getWidth(), h = bitmap->getHeight();
    // Example: with height 100 and split 0.5, the red-to-yellow band covers rows 0 to 49 and the
    // yellow-to-green band starts at row 49.
    const double splitY = h * double(split);
    context->clear();
    context->setLineWidth(0.0);
    canvas->fillLinearGradient(0, 0, 0, splitY, CColorRGBA{255, 0, 0, 128}, CColorRGBA{255, 255, 0, 128}, 3.0);
    const CRectangle upper{0, 0, w, splitY - 1.0};
    context->drawRect(&upper, kDrawCanvasColours);
    canvas->fillLinearGradient(0, splitY - 1.0, 0, h, CColorRGBA{255, 255, 0, 128}, CColorRGBA{0, 255, 0, 128},
                               1.0);
    const CRectangle lower{0, splitY - 1.0, w, h};
    context->drawRect(&lower, kDrawCanvasColours);
    const CColorRGBA shine{255, 255, 255, 20};
    context->setFillColor(&shine);
    // The highlight covers the upper-left half, cut by the diagonal from top-right to bottom-left.
    const CPoint2D triangle[] = {{0, 0}, {w, 0}, {0, h}};
    context->drawPolygon(triangle, 3, kDrawFilled, true, true);
    return bitmap;
}

bool Vesk_VUBitmap::isTypeOf(const char* name) const
{
    return std::strcmp(name, "Vesk_VUBitmap") == 0 || CControl::isTypeOf(name);
}

CView* Vesk_VUBitmap::newCopy() const
{
    return new Vesk_VUBitmap(*this);
}

const char* Vesk_VUBitmap::getClassName() const
{
    return "Vesk_VUBitmap";
}

float Vesk_VUBitmap::getShownLevel(int channel) const
{
    // Every channel number other than 0 reads the second channel.
    return channels_[channel == 0 ? 0 : 1].shown.load(std::memory_order_relaxed);
}

float Vesk_VUBitmap::getPeak(int channel) const
{
    return channels_[channel == 0 ? 0 : 1].peak.load(std::memory_order_relaxed);
}

void Vesk_VUBitmap::updateChannel(Channel& channel, float magnitude, float step, uint32_t now)
{
    // 20·log10 plus 90 maps full scale (1.0) to 90. A magnitude of 2.0 gives about 96.02 and is
    // clamped to 96. The 1e-24 keeps log10 finite at zero, which gives -390 and clamps to 0.
    const float level = std::clamp(20.0f * std::log10(magnitude + 1e-24f) + 90.0f, 0.0f, kVUMeterScaleMax);
    const float shown = channel.shown.load(std::memory_order_relaxed);
    // The bar rises to a louder level at once; otherwise it falls by step and never goes below 0.
    channel.shown.store(level > shown ? level : std::max(0.0f, shown - step), std::memory_order_relaxed);
    const float peak = channel.peak.load(std::memory_order_relaxed);
    // A level at or above the peak raises the peak and restarts its hold time.
    if (level >= peak)
    {
        channel.peak.store(level, std::memory_order_relaxed);
        channel.peakTick = CoreGetTickCount();
    }
    else if (int32_t(now - channel.peakTick) > 1000)
    {
        // After more than 1000 ms the peak sinks at 0.8 times the bar's rate. The signed
        // difference stays correct when the tick counter wraps.
        channel.peak.store(peak - 0.8f * step, std::memory_order_relaxed);
    }
}

void Vesk_VUBitmap::setLevels(float first, float second)
{
    const uint32_t now = CoreGetTickCount();
    // Step is 60 units per second of elapsed time. For example, 50 ms later gives 0.05 × 60 = 3
    // units. The very first call has no previous tick and uses 1.
    const float step = lastTick_ == 0 ? 1.0f : float(now - lastTick_) * 0.001f * 60.0f;
    updateChannel(channels_[0], first, step, now);
    updateChannel(channels_[1], second, step, now);
    lastTick_ = now;
    recordChangedRows();
}

int Vesk_VUBitmap::peakRows() const
{
    // The picture's rows are blended corner to corner inclusive: a row more than the height.
    return int(std::ceil(double(peakHeight_))) + 1;
}

// Example: height 100 and shown level 48 give a fraction of 0.25 and row 75, so rows 75 to 99 are
// lit.
int Vesk_VUBitmap::litRow(const Channel& channel) const
{
    const double height = size_.bottom - size_.top;
    return int(height - double(meterFraction(channel.shown.load(std::memory_order_relaxed))) * height);
}

int Vesk_VUBitmap::peakRow(const Channel& channel) const
{
    const double height = size_.bottom - size_.top;
    return int(height - double(meterFraction(channel.peak.load(std::memory_order_relaxed))) * height);
}

CRectangle Vesk_VUBitmap::channelArea(const CBitmap* bitmap, double shift) const
{
    const double left = size_.left + shift;
    // Example: a view from 10 to 40 with shift 20 and a 16-pixel picture gives columns 30 to 46,
    // which the intersection trims to 30 to 40.
    CRectangle area{left, size_.top, std::min(size_.right + shift, left + bitmap->getWidth()), size_.bottom};
    area.intersect(&size_);
    return area;
}

void Vesk_VUBitmap::recordChangedRows()
{
    // Without a parent frame there is nothing to record an area in, so only the flag is set.
    if (!parentFrame_)
    {
        dirty_ = true;
        return;
    }
    const CBitmap* bitmaps[2] = {first_, second_};
    const double shifts[2] = {0.0, secondChannelOffset_};
    for (int i = 0; i < 2; ++i)
        if (channels_[i].litFrom.load() == kUnknownRows || channels_[i].peakFrom.load() == kUnknownRows)
        {
            setDirty(true);
            return;
        }
    for (int i = 0; i < 2; ++i)
    {
        const Channel& channel = channels_[i];
        const int lit = litRow(channel), peak = peakRow(channel);
        const int peakHeight = peakRows();
        // Rows between every lit start the screen may show and the new one, and the peak lines.
        const int rows[2][2] = {{std::min(channel.litFrom.load(), lit), std::max(channel.litTo.load(), lit)},
                                {std::min(channel.peakFrom.load(), peak), std::max(channel.peakTo.load(), peak)}};
        for (int part = 0; part < 2; ++part)
        {
            // The peak part is extended by the line's rows so its whole thickness is repainted.
            // This makes from differ from to for the peak part.
            const int from = rows[part][0], to = rows[part][1] + (part == 1 ? peakHeight : 0);
            // An unchanged lit row, or a peak line that stays where the screen already shows it,
            // needs no repaint.
            if (from == to || (part == 1 && channel.peakFrom.load() == peak && channel.peakTo.load() == peak))
                continue;
            CRectangle area = channelArea(bitmaps[i], shifts[i]);
            // Rows are offsets from the view's top, limited to the channel's area.
            area.top = std::max(area.top, size_.top + from);
            area.bottom = std::min(area.bottom, size_.top + to);
            if (!area.isEmpty())
                recordArea(area);
        }
    }
}

void Vesk_VUBitmap::parameterChanged(Tarsel::ParameterProperty* parameter)
{
    if (!parameter || parameter != levelParameter_)
        return;
    const float v = parameter->getValue();
    const float whole = std::floor(v);
    // Example: v = 500.00025 gives whole 500, so the second level is 0.5 and the first is about
    // 0.25, within float precision.
    setLevels(1000.0f * (v - whole), whole / 1000.0f);
}

void Vesk_VUBitmap::drawChannel(CDrawContext* context, CBitmap* bitmap, Channel& channel, double shift)
{
    if (!bitmap)
        return;
    const double left = size_.left + shift, right = size_.right + shift;
    const double top = size_.top, bottom = size_.bottom;
    const int y = litRow(channel);
    const CRectangle lit{left, top + y, right, bottom};
    const CPoint2D from{0, double(y)};
    // The picture's row y is aligned with the view's row y, so the picture's colours stay fixed to
    // the meter height.
    bitmap->drawAlphaBlend(context, &lit, &from, 255);
    const int peakY = peakRow(channel);
    // What the screen may show of the channel from now on: these rows alone once the draw
    // covered every row where what it showed could differ, these besides the earlier ones
    // otherwise.
    CRectangle clip;
    context->getLocalClipRect(&clip);
    const CRectangle area = channelArea(bitmap, shift);
    // A channel outside the view shows nothing: whatever it shows is known.
    auto covered = [&](int from, int to)
    {
        // The clip must span the channel's full width and the rows from top+from to top+to.
        return area.isEmpty() || (clip.left <= area.left && clip.right >= area.right &&
                                  clip.top <= std::max(area.top, top + from) &&
                                  clip.bottom >= std::min(area.bottom, top + to));
    };
    const int peakHeight = peakRows();
    const bool known = channel.litFrom.load() != kUnknownRows && channel.peakFrom.load() != kUnknownRows;
    // With unknown ranges, only a draw covering the full height makes the result known.
    const bool litCovered = known ? covered(std::min(channel.litFrom.load(), y), std::max(channel.litTo.load(), y))
                                  : covered(0, int(bottom - top));
    const bool peakCovered =
        known ? covered(std::min(channel.peakFrom.load(), peakY), std::max(channel.peakTo.load(), peakY) + peakHeight)
              : covered(0, int(bottom - top));
    // When the ranges are unknown and the draw did not cover everything, they stay unknown, so
    // recordChangedRows keeps dirtying the whole view.
    if (known || (litCovered && peakCovered))
    {
        channel.litFrom.store(litCovered ? y : std::min(channel.litFrom.load(), y));
        channel.litTo.store(litCovered ? y : std::max(channel.litTo.load(), y));
        channel.peakFrom.store(peakCovered ? peakY : std::min(channel.peakFrom.load(), peakY));
        channel.peakTo.store(peakCovered ? peakY : std::max(channel.peakTo.load(), peakY));
    }
    const CRectangle line{left, top + peakY, right, top + peakY + double(peakHeight_)};
    const CPoint2D peakFrom{0, double(peakY)};
    // The peak line is blended at half opacity over the bar.
    bitmap->drawAlphaBlend(context, &line, &peakFrom, 128);
}

void Vesk_VUBitmap::draw(CDrawContext* context)
{
    drawChannel(context, first_, channels_[0], 0.0);
    drawChannel(context, second_, channels_[1], secondChannelOffset_);
    setDirty(false);
}

} // namespace Vesk
