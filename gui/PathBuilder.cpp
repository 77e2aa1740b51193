/*
 * Forwards path calls to the context's canvas, adding the context's origin to every point; without
 * a canvas each call does nothing. init must come first: it takes the offset and canvas and clears
 * the old path.
 */
#include "gui/PathBuilder.h"

#include "gui/AggCanvas.h"
#include "gui/DrawContext.h"

namespace Vesk
{

void CPathBuilder::init(CDrawContext* context)
{
    originX = context->getOffset().x;
    originY = context->getOffset().y;
    canvas = context->getCanvas();
    if (canvas)
        canvas->resetPath();
}

void CPathBuilder::moveTo(float x, float y)
{
    if (canvas)
        canvas->moveTo(double(x) + originX, double(y) + originY);
}

void CPathBuilder::lineTo(float x, float y)
{
    if (canvas)
        canvas->lineTo(double(x) + originX, double(y) + originY);
}

void CPathBuilder::moveTo(const CPoint2D& p)
{
    moveTo(float(p.x), float(p.y));
}

void CPathBuilder::lineTo(const CPoint2D& p)
{
    lineTo(float(p.x), float(p.y));
}

void CPathBuilder::closePath()
{
    if (canvas)
        canvas->closePolygon();
}

void CPathBuilder::draw(int style)
{
    if (!canvas)
        return;
    const int flag = style == kDrawFilled ? 0 : style == kDrawStroked ? 1 : 2;
    // Restored after drawPath, so later drawing keeps its own opacity.
    const double saved = canvas->masterAlpha();
    canvas->masterAlpha(double(alpha) / 255.0);
    canvas->drawPath(flag);
    canvas->masterAlpha(saved);
}

} // namespace Vesk
