/*
 * Draws the Keyrelay's activity strip. The renderer turns each point of a layer into a one-pixel
 * vertical line at the rectangle's left edge plus the point's index, with an opacity taken from
 * the point's maximum. The view passes its own rectangle to the renderer it was given, then clears
 * its dirty flag.
 */
#include "editor/KeyrelayDisplay.h"

#include "gui/DrawContext.h"
#include "gui/controls/DisplayColors.h"

#include <algorithm>
#include <cmath>

void CKeyrelayScopeRenderer::drawLayer(Vesk::CDrawContext* context, const CRectangle& rect, int32_t layer)
{
    const ScopePoint* points = getLayerPoints(layer);
    if (!context || !points)
        return;
    // The smaller of the requested point count and the points the layer holds, so the loop never
    // reads past the layer's end.
    const int32_t count = std::min(pointCount_, int32_t(layers_[size_t(layer)].points.size()));
    context->setLineWidth(1.0);
    for (int32_t i = 0; i < count; ++i)
    {
        // Held to 0 .. 1; a value that is no number shows nothing.
        const float maximum = points[i].maximum;
        // Worked: a maximum of 0.5 gives alpha int(127.5) = 127, 1.7 is held to 1 and gives 255,
        // and any negative value gives 0.
        const float activity = maximum > 0.0f ? std::min(maximum, 1.0f) : 0.0f;
        CColorRGBA colour = kColorLine200;
        colour.alpha = uint8_t(int(activity * 255.0f));
        context->setFrameColor(&colour);
        // Floor plus 0.5 puts the one-pixel line on a pixel centre so it is not smeared over two
        // columns. With left 42 and i 3, x is 45.5.
        const double x = double(float(std::floor(rect.left + double(i)) + 0.5));
        context->drawLine(x, rect.top, x, rect.bottom);
    }
}

CKeyrelayDisplay::CKeyrelayDisplay(const CRectangle& size, Vesk::CNewScopeRenderer* renderer)
    : Vesk::CView(&size), renderer_(renderer)
{
}

void CKeyrelayDisplay::draw(Vesk::CDrawContext* context)
{
    if (renderer_)
        renderer_->draw(context, size_);
    setDirty(false);
}
