/*
 * Implements the mini dial. The constructor moves the control's edges onto pixel centres, places
 * the dial at the top-left plus its offset, and builds the value text beside the dial, clipped to
 * the control and bound to the same parameter. A mouse down does one of four things: it hands the
 * click to the value text, resets the parameter to its default, toggles a switch parameter, or
 * starts a vertical drag. Each drag move passes the value through the snap zone, clamps it to 0 ..
 * 1 and may quantise it before setting the parameter. Mouse up ends the gesture.
 */
#include "editor/MiniDial.h"

#include "editor/ParameterDial.h"
#include "gui/FontDesc.h"
#include "gui/Frame.h"
#include "gui/controls/DisplayColors.h"
#include "gui/controls/VeskTextEdit.h"

#include <cmath>
#include <cstring>

namespace Vesk
{
void Vesk_MiniDial::CInfo::create()
{
    view = new Vesk_MiniDial(this);
}

Vesk_MiniDial::Vesk_MiniDial(const CInfo* info)
    : CControl(&info->rect, nullptr, 0, nullptr), flags_(info->flags), fontSize_(info->fontSize),
      dialOffset_(info->dialOffset), dialRect_(info->dialRect), snapEnabled_(info->snapEnabled),
      snapValue_(info->snapValue), snapWidth_(info->snapWidth), stepped_(info->stepped),
      stepCount_(info->stepCount), valueTextEditable_(info->valueTextEditable),
      labelOffset_(info->labelOffset), labelText_(info->labelText), colour_(info->colour)
{
    setParentFrame(info->frame);
    // Edges on pixel centres, so the thin ring and box stay sharp.
    size_ = CRectangle{std::floor(size_.left) + 0.5, std::floor(size_.top) + 0.5,
                       std::floor(size_.right) - 0.5, std::floor(size_.bottom) - 0.5};
    // Clicks are tested against the rectangle after its edges were moved.
    mouseableArea_ = size_;
    parameter_ = info->parameter;
    if (parameter_)
        parameter_->addListener(this, true);
    hintParameter_ = info->hintParameter;
    // The size is taken first and set again after the move, so the dial keeps its CInfo size at
    // its new place. Worked: a 12 by 12 dial, offset (2, 3) and a control top-left of (10.5, 20.5)
    // give a dial from (12.5, 23.5) to (24.5, 35.5).
    const CPoint2D dialSize{dialRect_.right - dialRect_.left, dialRect_.bottom - dialRect_.top};
    const CPoint2D dialTopLeft{size_.left + dialOffset_.x, size_.top + dialOffset_.y};
    dialRect_.setTopLeft(&dialTopLeft);
    dialRect_.setSize(&dialSize);

    Vesk_TextEdit::CInfo text;
    text.rect = size_;
    // The text starts 2 pixels right of the dial: a 12-pixel dial at offset 0 shifts the text
    // rectangle by 14.
    const CPoint2D shift{dialOffset_.x + dialSize.x + 2.0, dialOffset_.y};
    text.rect.offset(&shift);
    // Clipped so the value text never reaches outside the control.
    text.rect.intersect(&size_);
    text.parameter = parameter_;
    text.frame = info->frame;
    text.fontColor = colour_;
    text.backColor = CColorRGBA{0, 0, 0, 255};
    text.transparent = 1;
    text.font = gDefaultFont;
    text.alignment = info->valueTextAlignment;
    text.fontSize = int32_t(fontSize_);
    text.showUnit = 1;
    text.unitOnSecondLine = 0;
    text.fine = 1;
    text.maxTextLength = 200;
    // The typed text is drawn one size larger than the shown value.
    text.editFontSize = int32_t(fontSize_ + 1.0);
    text.draggable = 0;
    text.mouseEnabled = 1;
    text.style = 0;
    // Created here and owned by the dial; it is never added to a container, so the dial draws it
    // and forwards clicks to it.
    valueText_ = new Vesk_TextEdit(&text);
    valueText_->setParentFrame(info->frame);
    valueText_->setParentView(this);
}

Vesk_MiniDial::Vesk_MiniDial(const Vesk_MiniDial& other)
    : CControl(other), flags_(other.flags_), fontSize_(other.fontSize_), dialOffset_(other.dialOffset_),
      dialRect_(other.dialRect_), dragRange_(other.dragRange_), fineFactor_(other.fineFactor_),
      snapEnabled_(other.snapEnabled_), snapValue_(other.snapValue_), snapWidth_(other.snapWidth_),
      stepped_(other.stepped_), stepCount_(other.stepCount_), valueTextEditable_(other.valueTextEditable_),
      labelOffset_(other.labelOffset_), labelText_(other.labelText_), colour_(other.colour_),
      enabledLook_(other.enabledLook_), valueText_(other.valueText_)
{
    // The shared value text is remembered, which balances the forget in each dial's destructor.
    hintParameter_ = other.hintParameter_;
    if (valueText_)
        valueText_->remember();
    parameter_ = other.parameter_;
    if (parameter_)
        parameter_->addListener(this, true);
}

Vesk_MiniDial::~Vesk_MiniDial()
{
    if (parameter_)
        parameter_->removeListener(this);
    if (valueText_)
    {
        // The value text is in no container: the frame must not keep it as its focus view.
        if (parentFrame_)
            parentFrame_->onViewRemoved(valueText_);
        valueText_->forget();
    }
}

void Vesk_MiniDial::setParameter(Tarsel::ParameterProperty* parameter)
{
    if (parameter_)
        parameter_->removeListener(this);
    parameter_ = parameter;
    if (parameter_)
        parameter_->addListener(this, true);
    // The value text follows the new parameter too, so the dial and the text always show the same
    // one.
    if (valueText_)
        valueText_->setParameter(parameter);
}

void Vesk_MiniDial::parameterChanged(Tarsel::ParameterProperty* parameter)
{
    // Changes of any other parameter are ignored.
    if (parameter && parameter == parameter_)
        setDirty(true);
}

void Vesk_MiniDial::beginEdit()
{
    if (parentFrame_ && parameter_)
        parentFrame_->beginEdit(parameter_);
}

void Vesk_MiniDial::endEdit()
{
    if (parentFrame_ && parameter_)
        parentFrame_->endEdit(parameter_);
}

void Vesk_MiniDial::draw(CDrawContext* context)
{
    // Without a parameter nothing is drawn and the dirty flag stays set.
    if (!parameter_)
        return;
    const int face = 0;
    context->setFont(gDefaultFont, &fontSize_, &face);
    CColorRGBA colour = colour_;
    if (!enabledLook_)
        colour.alpha = uint8_t(float(colour.alpha) * 0.8f);
    context->setFontColor(&colour);
    if (flags_ & kMiniDialCaption)
    {
        const char* caption = labelText_ ? labelText_ : parameter_->getName();
        CRectangle area = size_;
        area.offset(&labelOffset_);
        // The caption uses the control rectangle shifted by labelOffset_, aligned right unless
        // kMiniDialCaptionLeft is set.
        context->drawString(caption, &area, true, (flags_ & kMiniDialCaptionLeft) ? kAlignLeft : kAlignRight);
    }
    if (flags_ & kMiniDialPowerSymbol)
        drawPowerSymbol(dialRect_, context, parameter_);
    else
        drawParameterDial(dialRect_, context, parameter_, nullptr, enabledLook_ != 0);
    if ((flags_ & kMiniDialValueText) && valueText_)
    {
        valueText_->setFontColor(enabledLook_ ? kColorLine200 : kColorLine60);
        valueText_->draw(context);
    }
    setDirty(false);
}

MouseEventResult Vesk_MiniDial::onMouseDown(CPoint2D* where, int* buttons)
{
    if (!active_)
        return kMouseEventNotHandled;
    dragging_ = 1;
    if (valueTextEditable_ && valueText_)
    {
        // A double click opens the text field; the dial's own handling follows all the same.
        if (valueText_->onMouseDown(where, buttons) == kMouseEventHandled)
            return kMouseEventHandled;
    }
    beginEdit();
    const int word = *buttons;
    // The whole button word must match: the middle button alone, or left plus control. Any other
    // modifier falls through to the drag.
    if (word == kMouseMiddle || word == (kMouseLeft | kMouseControl))
    {
        value_ = double(getDefaultValue());
        dragging_ = 0;
        if (parameter_)
        {
            // The parameter's normalised default replaces the control's own default whenever a
            // parameter is bound.
            value_ = double(parameter_->getNormalizedDefaultValue());
            parameter_->setNormalizedExcept(this, float(value_));
        }
        endEdit();
        showHint();
        setDirty(true);
        return kMouseEventHandled;
    }
    // Switch parameters flip on a left click with no drag, and the event is not captured for the
    // moves that follow.
    if ((word & kMouseLeft) && parameter_ && parameter_->getUnitKind() == Tarsel::kUnitSwitch)
    {
        parameter_->setValue(parameter_->getBoolValue() ? 0.0f : 1.0f);
        endEdit();
        dragging_ = 0;
        return kMouseEventHandledNoCapture;
    }
    if (parameter_)
        value_ = double(parameter_->getNormalizedValue());
    const float value = float(value_);
    // Outside the snap zone the drag starts where the value sits once the zone is taken out.
    float startValue = value;
    // Worked with a snap value of 0.5 and a width of 0.1: a value of 0.7 starts the drag at 0.8. A
    // move takes the width off outside the zone, so 0.8 maps back to 0.7 and the value does not
    // jump.
    if (snapEnabled_ && std::fabs(value - snapValue_) >= 0.00001f)
        startValue = value < snapValue_ ? value - snapWidth_ : value + snapWidth_;
    drag_.begin(*where, word, startValue, max_ - min_, dragRange_, fineFactor_);
    return onMouseMoved(where, buttons);
}

MouseEventResult Vesk_MiniDial::onMouseMoved(CPoint2D* where, int* buttons)
{
    if (!active_)
        return kMouseEventNotHandled;
    const int word = *buttons;
    // Only a move with the left or right button held, and to a new point, changes the value.
    if (dragging_ && (word & (kMouseLeft | kMouseRight)) &&
        (where->x != drag_.lastPoint.x || where->y != drag_.lastPoint.y))
    {
        drag_.lastPoint = *where;
        float value = drag_.valueAt(*where, word);
        if (snapEnabled_)
        {
            // Worked with a snap value of 0.5 and a width of 0.1: raw values from 0.4 to 0.6 give
            // 0.5, 0.3 gives 0.4 and 0.9 gives 0.8. This leaves the full 0 .. 1 range reachable
            // outside the zone.
            if (value >= snapValue_ - snapWidth_ && value <= snapValue_ + snapWidth_)
                value = snapValue_;
            else if (value < snapValue_)
                value += snapWidth_;
            else
                value -= snapWidth_;
        }
        value = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
        value_ = double(value);
        bounceValue();
        if (float(value_) != oldValue_)
        {
            if (stepped_ && stepCount_ > 0)
                value_ = std::floor(value_ * double(stepCount_) + 0.5) / double(stepCount_);
            if (parameter_)
                parameter_->setNormalizedValue(float(value_));
        }
        showHint();
        setDirty(true);
        return kMouseEventHandled;
    }
    // With no drag running, hovering over the dial or the editable text shows the hint.
    if (hitTest(where, word))
    {
        showHint();
        return kMouseEventHandled;
    }
    return kMouseEventNotHandled;
}

MouseEventResult Vesk_MiniDial::onMouseUp(CPoint2D*, int*)
{
    if (!active_)
        return kMouseEventNotHandled;
    // A momentary dial puts its parameter back to 0 on every release.
    if ((flags_ & kMiniDialMomentary) && parameter_)
        parameter_->setValue(0.0f);
    endEdit();
    dragging_ = 0;
    return kMouseEventHandled;
}

bool Vesk_MiniDial::hitTest(const CPoint2D* where, int buttons)
{
    // The dial's edges count as inside.
    if (where->x >= dialRect_.left && where->x <= dialRect_.right && where->y >= dialRect_.top &&
        where->y <= dialRect_.bottom)
        return true;
    // The value text area counts only when it can be edited.
    return valueTextEditable_ && valueText_ && valueText_->hitTest(where, buttons);
}

bool Vesk_MiniDial::isTypeOf(const char* name) const
{
    return std::strcmp(name, "Vesk_MiniDial") == 0 || CControl::isTypeOf(name);
}

CView* Vesk_MiniDial::newCopy() const
{
    return new Vesk_MiniDial(*this);
}

const char* Vesk_MiniDial::getClassName() const
{
    return "Vesk_MiniDial";
}

} // namespace Vesk
