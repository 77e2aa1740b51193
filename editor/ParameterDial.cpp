/*
 * Draws a parameter's state as a ring with a pointer, a box for a switch-type parameter with an
 * optional label beside either, or as a power symbol. Both functions return at once on a null
 * parameter. The ring branch and the label restore the line width and font they change; other
 * colour and width settings stay on the context.
 */
#include "editor/ParameterDial.h"

#include "framework/ParameterProperty.h"
#include "gui/DrawContext.h"
#include "gui/FontDesc.h"
#include "gui/controls/DisplayColors.h"

#include <cmath>
#include <cstring>

namespace Vesk
{
namespace
{
CRectangle inset(const CRectangle& r, double d)
{
    return CRectangle{r.left + d, r.top + d, r.right - d, r.bottom - d};
}

void drawCentreStroke(const CRectangle& rect, CDrawContext* context, double x, double y)
{
    CPoint2D centre;
    rect.getCenter(&centre);
    context->drawLine(centre.x, centre.y, x, y);
}
} // namespace

void drawParameterDial(const CRectangle& rect, CDrawContext* context, Tarsel::ParameterProperty* parameter,
                       const char* label, bool highlighted)
{
    if (!parameter)
        return;
    context->setFontColor(highlighted ? &kColorLine200 : &kColorLine120);
    context->setFrameColor(highlighted ? &kColorLine200 : &kColorLine60);
    // A switch shows a box, filled one pixel inside its border when the normalized value is at
    // least 0.5.
    if (parameter->getUnitKind() == Tarsel::kUnitSwitch)
    {
        const CColorRGBA fill = context->getFontColor();
        context->setFillColor(&fill);
        if (parameter->getNormalizedValue() >= 0.5f)
        {
            const CRectangle inner = inset(rect, 1.0);
            context->drawRect(&inner, kDrawFilled);
        }
        context->setLineWidth(1.0);
        context->drawRect(&rect, kDrawStroked);
    }
    else
    {
        const double savedWidth = context->getLineWidth();
        context->setLineWidth(0.8);
        context->drawEllipse(&rect, kDrawStroked);
        context->setLineWidth(2.5);
        // Maps the normalized value to radians: 0 gives about 3.93 (225 degrees, down-left), 0.5
        // gives 1.57 (straight up) and 1 gives -0.79 (-45 degrees, down-right).
        const double theta = (double(parameter->getNormalizedValue()) - 0.8333333) / -0.21220659;
        const double h = (rect.right - rect.left) / 2.0;
        // Half the width serves as the radius on both axes; y subtracts the sine because screen y
        // grows downward.
        drawCentreStroke(rect, context, rect.left + 0.5 + h + h * std::cos(theta),
                         rect.top + 0.5 + h - h * std::sin(theta));
        context->setLineWidth(savedWidth);
    }
    if (label && label[0])
    {
        CFontDesc* savedFont = context->getFont();
        // The saved height is kept as a whole number, and the font is restored only when one was
        // set.
        const double savedHeight = double(int(context->getFontHeight()));
        const int savedFace = savedFont ? savedFont->getFace() : 0;
        const double height = 10.0;
        const int face = 0;
        context->setFont(gDefaultFont, &height, &face);
        // The label box allows 12 pixels per character.
        const CRectangle area{rect.left + 15.0, rect.top,
                              rect.left + 15.0 + 12.0 * double(std::strlen(label)), rect.bottom};
        context->drawString(label, &area, true, kAlignLeft);
        if (savedFont)
            context->setFont(savedFont, &savedHeight, &savedFace);
    }
}

void drawPowerSymbol(const CRectangle& rect, CDrawContext* context, Tarsel::ParameterProperty* parameter)
{
    if (!parameter)
        return;
    context->setFrameColor(parameter->getBoolValue() ? &kColorLine120 : &kColorLine60);
    context->setLineWidth(1.5);
    const CRectangle ring = inset(rect, 1.0);
    context->drawArc(&ring, 300.0f, 300.0f, kDrawStroked);
    // The stroke runs from the centre to the middle of the top edge.
    drawCentreStroke(rect, context, (rect.left + rect.right) / 2.0, rect.top);
}

} // namespace Vesk
