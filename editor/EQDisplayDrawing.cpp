// The EQ display's drawing: the cached grid, the response curve, the handles with their rings,
// the read-out and the band bars, then the spectrum.

#include "editor/EQDisplay.h"

#include "editor/EQResponse.h"
#include "framework/ParameterValueText.h"
#include "gui/AggCanvas.h"
#include "gui/Bitmap.h"
#include "gui/DrawContext.h"
#include "gui/FontDesc.h"
#include "gui/PathBuilder.h"
#include "gui/controls/DisplayColors.h"
#include "gui/controls/FFTRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace EQDISPLAY
{
namespace
{
// Grid frequencies: the full and the half-height layouts have room for more labels.
constexpr float kWideGrid[] = {22, 50, 100, 200, 400, 800, 1600, 3200, 6400, 12800, 22050};
// Every layout other than 1, 4 and 7 takes this shorter table (see rebuildGrid); both tables end
// at 22,050 Hz, the axis's right end, so the last line sits at the right edge.
constexpr float kNarrowGrid[] = {22, 55, 110, 220, 440, 1000, 2000, 4000, 8000, 22050};

void setFont(Vesk::CDrawContext* context, double height, int face)
{
    context->setFont(gDefaultFont, &height, &face);
}

void drawLabel(Vesk::CDrawContext* context, const char* text, const CRectangle& r, int alignment)
{
    context->drawString(text, &r, true, alignment);
}
} // namespace

// The steps run in a fixed order: points buffer, background grid, curve, handles, read-out, band
// bars, then the spectrum on top. Each later layer paints over the earlier ones.
void CEQDisplay::draw(Vesk::CDrawContext* context)
{
    if (pointsMustGrow_)
    {
        // The buffer gets ten spare slots over the point count, and a negative count is taken as
        // 0. For example, 300 points give 310 slots. drawCurve writes no further than this size.
        points_.assign(size_t(std::max(pointCount_, 0) + 10), CPoint2D{});
        pointsMustGrow_ = false;
    }
    // The point buffer is already sized at this point. Without a spectrum renderer nothing is
    // drawn and the dirty flag is left as it is.
    if (!spectrum_)
        return;
    if (gridStale_)
        rebuildGrid(context);
    if (grid_)
    {
        const CPoint2D origin{0, 0};
        // The cached bitmap is as large as the view, so it is copied whole from its own origin
        // into the view rectangle.
        grid_->draw(context, &size_, &origin);
    }
    drawCurve(context);
    drawHandles(context);
    drawReadout(context);
    drawBandBars(context);
    spectrum_->draw(context, size_);
    setDirty(false);
}

// Rebuilds the cache: a bitmap of the view's size, filled with whatever the context already shows
// under the view, with the frequency lines, dB lines, labels and border drawn on it. gridStale_ is
// cleared only when drawing got through.
void CEQDisplay::rebuildGrid(Vesk::CDrawContext* context)
{
    const double width = size_.right - size_.left;
    const double height = size_.bottom - size_.top;
    const int w = int(width);
    const int h = int(height);
    if (!grid_)
        grid_ = new Vesk::CBitmap();
    // Negative sizes are created as 0.
    grid_->create(uint32_t(std::max(w, 0)), uint32_t(std::max(h, 0)));
    // The cache starts as the background the display sits on.
    const CPoint2D& offset = context->getOffset();
    // The view rectangle moved by the context offset, which gives the spot in the context's
    // coordinates where the background under the view lies.
    const CRectangle source{size_.left + offset.x, size_.top + offset.y, size_.right + offset.x,
                            size_.bottom + offset.y};
    const CPoint2D destination{0, 0};
    grid_->copyFrom(context, &source, &destination);

    Vesk::CDrawContext* g = grid_->getDrawContext();
    // When the bitmap has no context, gridStale_ stays set and the next draw creates and copies
    // the bitmap again.
    if (!g)
        return;
    g->setLineWidth(1.0);
    g->setFrameColor(&kColorLine20);
    setFont(g, 9.0, 1);
    g->setFontColor(&kColorTextDim);
    if (AggCanvas* canvas = g->getCanvas())
    {
        canvas->fontWidthScale(1.2);
        canvas->fontWeight(0.5);
    }

    const bool wide = layoutCode_ == 1 || layoutCode_ == 4 || layoutCode_ == 7;
    const float* table = wide ? kWideGrid : kNarrowGrid;
    const size_t count = wide ? std::size(kWideGrid) : std::size(kNarrowGrid);
    char text[32];
    for (size_t i = 0; i < count; ++i)
    {
        // The axis is one pixel narrower than the view, so 22 Hz lands on column 0 and 22,050 Hz
        // on the last column. Taking the floor and adding 0.5 centres the 1-pixel line on a pixel.
        const double xg = std::floor(frequencyToAxis(table[i], float(width - 1.0))) + 0.5;
        // Lines stop 10 pixels above the bottom, which leaves a strip for the labels.
        g->drawLine(xg, 0.0, xg, double(h) - 10.0);
        std::snprintf(text, sizeof(text), "%d", int(table[i]));
        // Half the label's width plus 4 pixels of padding on each side.
        const double half = g->getStringWidth(text) / 2.0 + 4.0;
        CRectangle label{xg - half, std::floor(double(h) - 10.0) + 0.5, xg + half, double(h)};
        // The label is pulled back inside the view, right edge first and then left edge. A label
        // wider than the view therefore ends up starting at 0. The 22 Hz label, centred at 0.5, is
        // one that gets shifted right.
        if (label.right > width)
        {
            const CPoint2D shift{width - label.right, 0};
            label.offset(&shift);
        }
        if (label.left < 0)
        {
            const CPoint2D shift{-label.left, 0};
            label.offset(&shift);
        }
        drawLabel(g, text, label, Vesk::kAlignCenter);
    }

    // Each quarter of the half height is 5 dB, so ±20 dB would fall on the edges, matching the
    // curve's scale. For a height of 200, hh is 100 and k = 1 puts lines at 75.5 (+5dB) and 125.5
    // (-5dB).
    const int hh = int(height * 0.5);
    for (int k = 0; k < 4; ++k)
    {
        const int off = int(k * 0.25 * hh);
        const double yu = std::floor(double(hh - off)) + 0.5;
        // Lines start at x = 25 so that they leave room for the labels drawn from x = 2.5.
        g->drawLine(25.0, yu, width, yu);
        std::snprintf(text, sizeof(text), "+%idB", 5 * k);
        drawLabel(g, text, CRectangle{2.5, yu - 6.0, 60.5, yu + 6.0}, Vesk::kAlignLeft);
        // For k = 0 the up and down lines are the same 0 dB line, so it is drawn only once.
        if (k > 0)
        {
            const double yd = std::floor(double(off + hh)) + 0.5;
            g->drawLine(25.0, yd, width, yd);
            std::snprintf(text, sizeof(text), "-%idB", 5 * k);
            drawLabel(g, text, CRectangle{2.5, yd - 6.0, 60.5, yd + 6.0}, Vesk::kAlignLeft);
        }
    }
    // The border is inset half a pixel so the 1-pixel stroke lands inside the bitmap.
    const CRectangle border{0.5, 0.5, std::floor(width - 1.0) - 0.5, std::floor(height - 1.0) - 0.5};
    g->drawRect(&border, Vesk::kDrawStroked);
    gridStale_ = false;
}

// A band's response is recomputed only when it is stale or its length no longer matches the point
// count. The frequencies are worked out at most once per call, and only when some band needs them.
void CEQDisplay::drawCurve(Vesk::CDrawContext* context)
{
    context->setFrameColor(&kColorCurve);
    context->setLineWidth(2.0);
    std::vector<float> frequencies(size_t(std::max(pointCount_, 0)));
    bool frequenciesKnown = false;
    for (Band& band : bands_)
    {
        if (!band.stale && band.response.size() == size_t(pointCount_))
            continue;
        if (!frequenciesKnown)
        {
            for (int32_t j = 0; j < pointCount_; ++j)
                frequencies[size_t(j)] = pointFrequency(j);
            frequenciesKnown = true;
        }
        // The buffer is sized before peakingResponse writes pointCount_ values into it.
        band.response.assign(size_t(pointCount_), 0.0f);
        peakingResponse(band.frequency, band.gain, band.width, frequencies.data(), band.response.data(),
                        pointCount_);
        band.stale = false;
    }

    const double height = size_.bottom - size_.top;
    // The count is capped at the buffer size so the loop never writes past the slots draw
    // allocated.
    const int32_t count = std::min(pointCount_, int32_t(points_.size()));
    for (int32_t j = 0; j < count; ++j)
    {
        float value = 0.0f;
        // The dB values of the bands add up. With no bands the sum is 0, which gives a flat line
        // through the middle.
        for (const Band& band : bands_)
            value += band.response[size_t(j)];
        // Points sit kPointStep pixels apart. y maps +20 dB to the top and -20 dB to the bottom.
        // For a height of 200, 0 dB gives (0-20)*(-5) = 100, the middle.
        points_[size_t(j)] = CPoint2D{size_.left + kPointStep * j,
                                      double((value - kDisplayRangeDb) * float(-0.025 * height)) + size_.top};
    }
    if (count <= 0)
        return;

    const double cy = size_.top + height / 2.0;
    // The fill is drawn only on an AggCanvas. Its gradient runs from alpha 200 at the top and
    // bottom edges to alpha 20 in the middle, so the fill gets stronger further from 0 dB. The
    // gradient is given in context coordinates, which is why the offset is added.
    if (AggCanvas* canvas = context->getCanvas())
    {
        const CPoint2D& offset = context->getOffset();
        CColorRGBA outer = kColorCurve;
        outer.alpha = 200;
        CColorRGBA centre = kColorCurve;
        centre.alpha = 20;
        canvas->fillLinearGradient3(offset.x, cy - height / 2.0 + offset.y, offset.x,
                                    cy + height / 2.0 + offset.y, outer, centre, outer);
        Vesk::CPathBuilder path;
        path.init(context);
        // The path runs from the middle of the left edge through every point to the middle of the
        // right edge and closes, so the area between the curve and the 0 dB line is filled.
        path.moveTo(float(size_.left), float(cy));
        for (int32_t j = 0; j < count; ++j)
            path.lineTo(points_[size_t(j)]);
        path.lineTo(float(size_.right), float(cy));
        path.closePath();
        path.draw(Vesk::kDrawFilled);
    }
    // The outline is drawn on every context, over the fill.
    context->drawPolygon(points_.data(), count, Vesk::kDrawStroked, false, false);
}

void CEQDisplay::drawHandles(Vesk::CDrawContext* context)
{
    const double height = size_.bottom - size_.top;
    for (Band& band : bands_)
    {
        context->setFrameColor(&kColorLine130);
        context->setFillColor(&kColorLine200);
        // Each draw recomputes the handle rectangle and stores it in the band, and the read-out
        // and getHandleRect use it from there.
        const double x = frequencyToX(band.frequency);
        // +20 dB moves the handle up half the height, to the top edge. The offset is then rounded
        // half a pixel away from zero. Example: height 200 and gain 6 give o = -30, then -30.5, so
        // y = top + 69.5.
        double o = height * 0.5 * (-band.gain * 0.5 / 10.0);
        o = o > 0 ? o + 0.5 : o - 0.5;
        const double y = size_.top + height / 2.0 + o;
        band.handle =
            CRectangle{x - kHandleHalfSize, y - kHandleHalfSize, x + kHandleHalfSize, y + kHandleHalfSize};
        // The ring lies 3 pixels outside the 10-pixel handle.
        const CRectangle ring{band.handle.left - 3.0, band.handle.top - 3.0, band.handle.right + 3.0,
                              band.handle.bottom + 3.0};
        context->setLineWidth(0.5);
        // A thin 290° track, with a thick arc over it whose length is widthPosition times 290°.
        // For example, 0.5 gives 145°, and a negative sweep has 360 added to it.
        context->drawArc(&ring, 125.0f, 290.0f, Vesk::kDrawStroked);
        context->setLineWidth(3.0);
        float sweep = band.widthPosition * 290.0f;
        if (sweep < 0.0f)
            sweep += 360.0f;
        context->drawArc(&ring, 125.0f, sweep, Vesk::kDrawStroked);
        // The handle is filled last, over its ring.
        context->drawEllipse(&band.handle, Vesk::kDrawFilled);
    }
}

void CEQDisplay::drawReadout(Vesk::CDrawContext* context)
{
    if (readoutBand_ < 0 || readoutBand_ >= getNumBands())
        return;
    const CRectangle& handle = bands_[size_t(readoutBand_)].handle;
    context->setFontColor(&kColorText);
    setFont(context, 9.0, 0);
    // handle.left + 5 is the handle's centre. From there the cross-hair lines run to the left and
    // bottom edges.
    const double gx = std::floor(handle.left + 5.0) + 0.5;
    const double gy = std::floor(handle.top + 5.0) + 0.5;
    context->setLineWidth(1.0);
    context->setFrameColor(&kColorLine60);
    context->drawLine(gx, gy, size_.left, gy);
    context->drawLine(gx, gy, gx, size_.bottom);
    // Near the right edge the text boxes move left. Example: with right 500 and handle.left 460,
    // shift is 30, so the boxes span 445 to 530.
    const double shift = std::max(0.0, std::trunc(70.0 - size_.right + handle.left));
    const double left = handle.left + 15.0 - shift;
    const double right = handle.left + 100.0 - shift;
    const CRectangle rects[3] = {{left, handle.top - 16.0, right, handle.top},
                                 {left, handle.top, right, handle.top + 38.0},
                                 {left, handle.top, right, handle.top + 54.0}};
    for (int i = 0; i < 3; ++i)
    {
        // Each read-out slot that has no parameter is skipped.
        if (!readout_[i])
            continue;
        char text[Tarsel::kValueTextSize] = {};
        Tarsel::formatParameterValue(readout_[i], text, true, true, true);
        drawLabel(context, text, rects[i], Vesk::kAlignLeft);
    }
}

void CEQDisplay::drawBandBars(Vesk::CDrawContext* context)
{
    float depth[2];
    for (int i = 0; i < 2; ++i)
    {
        // The levels are read once per draw with relaxed loads, since another thread writes them.
        // The peak holds the largest value seen.
        depth[i] = depth_[i].load(std::memory_order_relaxed);
        depthPeak_[i] = std::max(depthPeak_[i], depth[i]);
    }
    context->setLineWidth(0.5);
    const double height = size_.bottom - size_.top;
    const double half = height / 2.0;
    // No split frequency yet (0 Hz): the low bar has no width.
    const double xs = splitFrequency_ > 0.0f
                          ? std::clamp(double(frequencyToX(splitFrequency_)), size_.left, size_.right)
                          : size_.left;

    context->setFrameColor(&kColorLine20);
    context->setFillColor(&kColorLine20);
    // The bar's height is half the view times (1 - level). A level of 1 draws no bar and 0 fills
    // the lower half.
    const CRectangle low{size_.left, size_.bottom - half * (1.0 - depth[0]), xs, size_.bottom};
    context->drawRect(&low, Vesk::kDrawFilledAndStroked);
    context->setFrameColor(&kColorLine60);
    context->setLineWidth(1.0);
    double yp = size_.bottom - half * (1.0 - depthPeak_[0]);
    context->drawLine(size_.left, yp, xs - 1.0, yp);

    // The high bar is drawn only when there is room to the right of the split.
    if (size_.right > xs)
    {
        context->setLineWidth(0.5);
        context->setFillColor(&kColorLine60);
        const CRectangle high{xs, size_.bottom - half * (1.0 - depth[1]), size_.right, size_.bottom};
        context->drawRect(&high, Vesk::kDrawFilledAndStroked);
        context->setLineWidth(1.0);
        yp = size_.bottom - half * (1.0 - depthPeak_[1]);
        context->drawLine(xs, yp, size_.right - 1.0, yp);
    }
    // After drawing, each held peak falls by 0.02 per draw and stops at 0. For example, a peak of
    // 0.5 is gone after 25 draws.
    for (float& peak : depthPeak_)
    {
        if (peak > 0.0f)
            peak = std::max(0.0f, peak - 0.02f);
    }
}

} // namespace EQDISPLAY
