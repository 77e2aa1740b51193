/*
 * Draws the spectrum grid: an outline, then either logarithmic frequency lines or third-octave
 * band labels, then optional level lines, each with labels where the flags ask. drawSpectrumGrid
 * sets the line width, font and colours once and hands the rectangle to the helpers.
 * CSpectrumGridCache::draw copies the context's pixels under the rectangle and the label strip
 * into its bitmap and draws the grid into the bitmap's own context. After that it only copies the
 * bitmap until it is marked dirty or forced.
 */
#include "gui/controls/SpectrumGrid.h"

#include "gui/Bitmap.h"
#include "gui/DrawContext.h"
#include "gui/FontDesc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Vesk
{
namespace
{
// Each major line gets a label; drawFrequencyLines also places five minor lines between each pair.
constexpr float kGridFrequencies[] = {25, 50, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
// Level lines in dB below the top edge, which stands for 0 dB.
constexpr int kGridLevels[] = {-12, -24, -36, -48, -60, -72, -84};
constexpr const char* kBandNames[kThirdOctaveBandCount] = {
    " 20", " 25", " 31", " 40", " 50", " 63", " 80", "100", "125", "160", "200",  "250", "315", "400", "500", "630",
    "800", " 1K", "1.25", "1.6K", " 2K", "2.5K", "3.15", " 4K", " 5K", "6.3K", " 8K", "10K", "12.5", "16K", "20K"};
constexpr double kLabelHeight = kSpectrumGridLabelHeight;

// Splits the width into 30 steps of s and draws a line with a 24-pixel label box below it for
// every second band from index 2. For example, a grid from 0 to 300 gives s = 10, and band 2 sits
// at x = 25.
void drawBandLabels(CDrawContext* context, const CRectangle& grid, const SpectrumGridStyle& style)
{
    const double s = (grid.right - grid.left) / double(kThirdOctaveBandCount - 1);
    context->setFrameColor(&style.frequencyLineColour);
    for (int band = 2; band < kThirdOctaveBandCount; band += 2)
    {
        const double x = grid.left + s / 2.0 + double(band) * s;
        context->drawLine(x, grid.top + 1.0, x, grid.bottom);
        const CRectangle box{x - 12.0, grid.bottom + 1.0, x + 12.0, grid.bottom + kLabelHeight};
        context->drawString(kBandNames[band], &box, true, kAlignCenter);
    }
}

void drawFrequencyLines(CDrawContext* context, const CRectangle& grid, const SpectrumGridStyle& style)
{
    const double w = grid.right - grid.left;
    // Both ends are scaled by 0.1 before the log, which cancels in the fraction, so it equals
    // ln(f/min)/ln(max/min). For example, with 22 to 22050 Hz over 401 pixels, 1000 Hz gives 0.552
    // and a line at 220.5. A frequency above the maximum is held at the right edge.
    const double lnMin = std::log(double(style.minimumFrequency) * 0.1);
    const double lnMax = std::log(double(style.maximumFrequency) * 0.1);
    auto xOf = [&](double f)
    {
        const double fraction =
            (std::log(std::min(f, double(style.maximumFrequency)) * 0.1) - lnMin) / (lnMax - lnMin);
        // floor + 0.5 puts the one-pixel line on a pixel centre.
        return std::floor(grid.left + fraction * (w - 1.0)) + 0.5;
    };
    double previous = 0.0;
    for (float frequency : kGridFrequencies)
    {
        const double f = double(frequency);
        context->setFrameColor(&style.gridColour);
        // The minor lines split each gap linearly into sixths, so 25 to 50 Hz gets lines at about
        // 29.2, 33.3, 37.5, 41.7 and 45.8 Hz.
        if (previous > 0.0)
            for (int k = 1; k <= 5; ++k)
            {
                const double x = xOf(previous + double(k) * (f - previous) / 6.0);
                context->drawLine(x, grid.top, x, grid.bottom);
            }
        previous = f;
        const double x = xOf(f);
        context->setFrameColor(&style.frequencyLineColour);
        context->drawLine(x, grid.top, x, grid.bottom);
        if (!(style.flags & kGridFrequencyLabels))
            continue;
        char label[24];
        if (f >= 1000.0)
            std::snprintf(label, sizeof(label), "%.0f kHz", f / 1000.0);
        else
            std::snprintf(label, sizeof(label), "%.0f Hz", f);
        // The width is rounded down to an even number so that half of it is whole. The box is then
        // held inside the grid's left and right edges.
        const double width = double(int(context->getStringWidth(label)) & ~1);
        double left = std::max(grid.left, x - width / 2.0);
        left = std::min(left, grid.right - width);
        // Labels inside the grid take its bottom label-height strip; otherwise they go into the
        // strip below it.
        const double top = (style.flags & kGridFrequencyLabelsInside) ? grid.bottom - kLabelHeight : grid.bottom;
        const CRectangle box{left, top, left + width, top + kLabelHeight};
        context->drawString(label, &box, true, kAlignCenter);
    }
}

void drawLevelLines(CDrawContext* context, const CRectangle& grid, const SpectrumGridStyle& style)
{
    const double h = grid.bottom - grid.top;
    const float range = style.range;
    context->setFrameColor(&style.gridColour);
    for (int d : kGridLevels)
    {
        // y = bottom − (d + range)/range · (h − 1). For example, with range 90, top 0 and bottom
        // 101, −12 dB lands at 14.5.
        const double y = std::floor(grid.bottom - double((float(d) + range) / range) * (h - 1.0)) + 0.5;
        context->drawLine(grid.left, y, grid.right, y);
        if (!(style.flags & kGridDbLabels))
            continue;
        char label[16];
        // Only positive levels get an explicit plus sign.
        std::snprintf(label, sizeof(label), d > 0 ? "+%idb" : "%idb", d);
        const double left = (style.flags & kGridDbLabelsInside) ? grid.left : grid.left - 22.0;
        const CRectangle box{left, y - kLabelHeight / 2.0, left + 21.0, y + kLabelHeight / 2.0};
        context->drawString(label, &box, true, kAlignCenter);
    }
}
} // namespace

void drawSpectrumGrid(CDrawContext* context, const CRectangle& grid, const SpectrumGridStyle& style)
{
    context->setLineWidth(1.0);
    context->setFrameColor(&style.gridColour);
    context->drawRect(&grid, kDrawStroked);
    const double fontHeight = 8.0;
    const int face = 0;
    context->setFont(gDefaultFont, &fontHeight, &face);
    context->setFontColor(&style.labelColour);
    if (style.bandMode)
        drawBandLabels(context, grid, style);
    else
        drawFrequencyLines(context, grid, style);
    if (style.flags & kGridDbLines)
        drawLevelLines(context, grid, style);
}

// The bitmap is released through forget, not delete.
CSpectrumGridCache::~CSpectrumGridCache()
{
    if (bitmap_)
        bitmap_->forget();
}

void CSpectrumGridCache::draw(CDrawContext* context, const CRectangle& rect, bool force,
                              const SpectrumGridStyle& style)
{
    // A force is kept in dirty_ until a rebuild happens, so an empty rectangle that returns early
    // does not lose it.
    dirty_ = dirty_ || force;
    const double w = std::floor(rect.right - rect.left);
    const double h = std::floor(rect.bottom - rect.top);
    if (w < 1.0 || h < 1.0)
        return;
    // Sizes are floored to whole pixels, and the label strip is added below.
    const CRectangle extended{rect.left, rect.top, rect.left + w, rect.top + h + kLabelHeight};
    if (dirty_ || !bitmap_)
    {
        if (!bitmap_)
            bitmap_ = new CBitmap();
        bitmap_->create(uint32_t(w), uint32_t(h + kLabelHeight));
        // What lies under the grid becomes its background.
        const CPoint2D& o = context->getOffset();
        // copyFrom reads in canvas coordinates, so the context's offset is added.
        const CRectangle source{extended.left + o.x, extended.top + o.y, extended.right + o.x, extended.bottom + o.y};
        const CPoint2D origin{0, 0};
        bitmap_->copyFrom(context, &source, &origin);
        if (CDrawContext* own = bitmap_->getDrawContext())
            drawSpectrumGrid(own, CRectangle{0, 0, w, h}, style);
        dirty_ = false;
    }
    const CPoint2D origin{0, 0};
    bitmap_->draw(context, &extended, &origin);
}

} // namespace Vesk
