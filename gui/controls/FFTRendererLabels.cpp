// The renderer's spectrum grid, drawn onto a context or cached in a bitmap.

#include "gui/controls/FFTRenderer.h"

namespace Vesk
{

// Gathers the grid settings into one style for both grid paths, so a change of flags, range, band
// mode or a colour shows at the next grid drawing.
SpectrumGridStyle CFFTRenderer::gridStyle() const
{
    SpectrumGridStyle style;
    style.flags = gridFlags_;
    style.minimumFrequency = minimumFrequency_;
    style.maximumFrequency = maximumFrequency_;
    // Band mode scales the grid with its own range (48 dB by default) instead of the spectrum
    // range (90 dB by default).
    style.range = bandMode_ ? bandModeRange_ : range_;
    style.bandMode = bandMode_;
    style.gridColour = gridColour_;
    style.frequencyLineColour = frequencyLineColour_;
    style.labelColour = labelColour_;
    return style;
}

void CFFTRenderer::drawLabelsDirect(CDrawContext* context, const CRectangle& rect)
{
    drawSpectrumGrid(context, rect, gridStyle());
}

void CFFTRenderer::drawLabels(CDrawContext* context, const CRectangle& rect, bool force)
{
    // The cache rebuilds its bitmap only when it is dirty or force is set.
    gridCache_.draw(context, rect, force, gridStyle());
}

} // namespace Vesk
