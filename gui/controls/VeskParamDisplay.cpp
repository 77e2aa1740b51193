/*
 * Builds value displays from text-label records and draws them. A factory function given to the
 * editor turns each record into a Vesk_ParamDisplay that listens to its bound parameter. Each
 * change of that parameter rewrites the fixed-size text buffer and marks the view dirty. draw then
 * paints the back colour (unless transparent) and passes the text to drawValueAndUnit, which the
 * text edit also uses. The unit line is read from the parameter at draw time, so with the unit on
 * a second line the buffer holds the value alone.
 */
#include "gui/controls/VeskParamDisplay.h"

#include "framework/ParameterValueText.h"
#include "gui/DrawContext.h"
#include "gui/VeskaneEditor.h"
#include "gui/controls/ParameterBinding.h"

#include <cmath>
#include <cstring>

namespace Vesk
{
namespace
{
CView* makeTextDisplay(Vesk_ObjectConstructorInfoBase* info)
{
    // A record of any other kind gives null, so the caller gets no view from it; on success the
    // record also keeps the new view in its view field.
    auto* record = dynamic_cast<CTextLabelInfo*>(info);
    if (!record)
        return nullptr; // a bare record carries no styling to build from
    auto* display = new Vesk_ParamDisplay(record);
    record->view = display;
    return display;
}
} // namespace

void installTextDisplayFactory()
{
    // Hands the editor the factory above as the maker of text display views.
    setTextDisplayFactory(&makeTextDisplay);
}

void drawValueAndUnit(CDrawContext* context, const CRectangle& area, const char* text,
                      Tarsel::ParameterProperty* parameter, bool unitOnSecondLine, int32_t fontSize,
                      int32_t alignment)
{
    if (!unitOnSecondLine)
    {
        context->drawString(text, &area, true, alignment);
        return;
    }
    // Integer halving: a font size of 13 gives a shift of 6, so the value's rectangle moves 6 up
    // and the unit's rectangle 6 down from the given area.
    const double shift = double(fontSize / 2);
    CRectangle upper = area;
    CPoint2D by{0, -shift};
    upper.offset(&by);
    context->drawString(text, &upper, true, alignment);
    // Zero-filled so a call without a parameter draws an empty unit line; the copy is limited to
    // one less than the size, which leaves room for the terminator.
    char unit[kDisplayTextSize] = {};
    if (parameter)
        copyDisplayText(unit, parameter->getUnit(), kDisplayTextSize - 1);
    CRectangle lower = area;
    by.y = shift;
    lower.offset(&by);
    context->drawString(unit, &lower, true, alignment);
}

Vesk_ParamDisplay::Vesk_ParamDisplay(const CRectangle* size, CBitmap* background, int32_t style)
    : CParamDisplay(size, background, style)
{
}

Vesk_ParamDisplay::Vesk_ParamDisplay(const CTextLabelInfo* info)
    : CParamDisplay(&info->rect, info->background, info->style), fine_(info->fine != 0),
      unitOnSecondLine_(info->unitOnSecondLine != 0), showUnit_(info->showUnit != 0)
{
    setFont(info->font, info->fontSize);
    fontColor_ = info->fontColor;
    backColor_ = info->backColor;
    setTransparency(info->transparent != 0);
    horiAlign_ = info->alignment;
    parameter_ = info->parameter;
    if (parameter_)
        parameter_->addListener(this, true);
    if (!info->mouseEnabled)
        disableMouse();
    setVisibilityParameter(info->visibilityParameter);
}

Vesk_ParamDisplay::Vesk_ParamDisplay(const Vesk_ParamDisplay& other)
    : CParamDisplay(other), fine_(other.fine_), unitOnSecondLine_(other.unitOnSecondLine_),
      showUnit_(other.showUnit_)
{
    // The text buffer is copied so the copy shows the same value before any parameter change
    // reaches it.
    std::memcpy(text_, other.text_, sizeof(text_));
}

Vesk_ParamDisplay::~Vesk_ParamDisplay()
{
    // Unregisters so the parameter no longer calls into a destroyed view.
    if (parameter_)
        parameter_->removeListener(this);
}

void Vesk_ParamDisplay::setParameter(Tarsel::ParameterProperty* parameter)
{
    bindListenedParameter(this, parameter);
}

void Vesk_ParamDisplay::parameterChanged(Tarsel::ParameterProperty* parameter)
{
    // Changes of any other parameter, such as the visibility parameter, go to the base control.
    if (!parameter || parameter != parameter_)
    {
        CControl::parameterChanged(parameter);
        return;
    }
    // Text parameters show their user-data string as it is; every other kind is formatted, with
    // the unit appended only when it is shown and not drawn on a line of its own.
    if (parameter->getUnitKind() == Tarsel::kUnitText)
        copyDisplayText(text_, static_cast<const char*>(parameter->getUserData()), kDisplayTextSize - 1);
    else
        Tarsel::formatParameterValue(parameter, text_, true, showUnit_ && !unitOnSecondLine_, fine_);
    setDirty(true);
}

void Vesk_ParamDisplay::draw(CDrawContext* context)
{
    setDirty(false);
    const CRectangle area = size_;
    if (!transparency_)
    {
        // Each edge is floored and moved half a pixel, so the filled rectangle lines up with pixel
        // centres; for example a left edge of 10.7 becomes 10.5.
        const CRectangle snapped{std::floor(area.left) + 0.5, std::floor(area.top) + 0.5,
                                 std::floor(area.right) + 0.5, std::floor(area.bottom) + 0.5};
        context->setFillColor(&backColor_);
        context->drawRect(&snapped, kDrawFilled);
    }
    selectFont(context);
    context->setFontColor(&fontColor_);
    drawValueAndUnit(context, area, text_, parameter_, unitOnSecondLine_, fontSize_, horiAlign_);
}

bool Vesk_ParamDisplay::isTypeOf(const char* name) const
{
    // Answers true for its own class name and for every name the base display answers true for.
    return std::strcmp(name, "Vesk_ParamDisplay") == 0 || CParamDisplay::isTypeOf(name);
}

CView* Vesk_ParamDisplay::newCopy() const
{
    return new Vesk_ParamDisplay(*this);
}

const char* Vesk_ParamDisplay::getClassName() const
{
    return "Vesk_ParamDisplay";
}

} // namespace Vesk
