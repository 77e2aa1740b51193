/*
 * A GUI control that holds a value between a minimum and a maximum, tracks whether it needs
 * redrawing through a remembered old value, and reports edits. An edit runs as beginEdit,
 * performEdit and endEdit, telling the listener and, when a bound parameter and a parent frame
 * exist, the frame. Visibility and activity parameters drive setVisible and setActive through
 * parameterChanged. Hint text is formatted from the bound parameter into a fixed buffer handed to
 * the frame.
 */
#include "gui/Control.h"

#include "framework/ParameterValueText.h"
#include "gui/Frame.h"
#include "gui/ObjectConstructorInfo.h"

#include <cmath>
#include <cstring>

namespace Vesk
{
namespace
{
// Copies text into a hint buffer, cut before a UTF-8 sequence that would not fit whole.
void copyHint(char* out, const char* text)
{
    size_t length = std::strlen(text);
    if (length > size_t(CControl::kHintTextSize - 1))
    {
        length = CControl::kHintTextSize - 1;
        // text[length] is the first byte left out; while it is a continuation byte (10xxxxxx) the
        // cut would split a sequence, so length steps back to the sequence's lead byte and the
        // whole sequence is dropped.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(out, text, length);
    out[length] = 0;
}
} // namespace

int CControlListener::onModifiedMouseDown(CControl*, int)
{
    return 0;
}

void CControlListener::editStarted(CControl*) {}

void CControlListener::editFinished(CControl*) {}

CControl::CControl(const CRectangle* size, CControlListener* listener, int32_t tag, CBitmap* background)
    : CView(size), listener_(listener), tag_(tag)
{
    setBackground(background);
    setDirty(true);
}

CControl::CControl(const Vesk_ObjectConstructorInfoBase* info)
    : CView(&info->rect), tag_(info->tag), oldValue_(1.0f), hintParameter_(info->hintParameter),
      visibilityParameter_(info->visibilityParameter), activityParameter_(info->activityParameter)
{
}

CControl::CControl(const CControl& other)
    : CView(other), Tarsel::ParameterViewListener(), listener_(other.listener_), tag_(other.tag_),
      oldValue_(other.oldValue_), defaultValue_(other.defaultValue_), value_(other.value_), min_(other.min_),
      max_(other.max_), wheelIncrement_(other.wheelIncrement_)
{
}

CControl::~CControl()
{
    if (visibilityParameter_)
        visibilityParameter_->removeListener(this);
    if (activityParameter_)
        activityParameter_->removeListener(this);
}

bool CControl::isDirty() const
{
    const double old = double(oldValue_);
    // Dirty while the value differs from the one recorded by the last setDirty(false); a NaN on
    // either side counts as differing.
    if (std::isnan(value_) || std::isnan(old) || value_ != old)
        return true;
    return CView::isDirty();
}

void CControl::setDirty(bool dirty)
{
    CView::setDirty(dirty);
    if (dirty)
        oldValue_ = value_ == -1.0 ? 0.0f : -1.0f;
    else
        oldValue_ = float(value_);
}

float CControl::getDefaultValue() const
{
    return parameter_ ? parameter_->getNormalizedDefaultValue() : defaultValue_;
}

double CControl::bounceValue()
{
    // Clamps into min and max and returns the clamped value.
    if (value_ > double(max_))
        value_ = double(max_);
    else if (double(min_) > value_)
        value_ = double(min_);
    return value_;
}

bool CControl::checkDefaultValue(int buttons)
{
    // Only a middle click or a control-left click resets to the default.
    if (buttons != kMouseMiddle && buttons != (kMouseLeft | kMouseControl))
        return false;
    // The reset runs as a full edit: begin, set, push to the parameter, perform, notify the
    // listener, end.
    beginEdit();
    const float value = getDefaultValue();
    setValue(value);
    if (parameter_)
        parameter_->setNormalizedValue(value);
    performEdit();
    if (listener_)
        listener_->valueChanged(this);
    endEdit();
    return true;
}

void CControl::beginEdit()
{
    if (listener_)
        listener_->editStarted(this);
    if (parentFrame_)
    {
        // Focus moves to this control even when no parameter is bound; the frame's edit starts
        // only with one.
        parentFrame_->setFocusView(this);
        if (parameter_)
            parentFrame_->beginEdit(parameter_);
    }
}

void CControl::beginEditParameter(Tarsel::ParameterProperty* parameter)
{
    if (parentFrame_ && parameter)
    {
        parentFrame_->setFocusView(this);
        parentFrame_->beginEdit(parameter);
    }
}

void CControl::performEdit()
{
    performEditParameter(parameter_);
}

void CControl::performEditParameter(Tarsel::ParameterProperty* parameter)
{
    if (parentFrame_ && parameter)
        parentFrame_->performEdit(parameter);
}

void CControl::endEdit()
{
    if (parentFrame_ && parameter_)
        parentFrame_->endEdit(parameter_);
    if (listener_)
        listener_->editFinished(this);
}

void CControl::endEditParameter(Tarsel::ParameterProperty* parameter)
{
    if (parentFrame_ && parameter)
        parentFrame_->endEdit(parameter);
}

void CControl::resetOffsetPoint()
{
    offset_ = CPoint2D{size_.left, size_.top};
}

void CControl::setParameter(Tarsel::ParameterProperty* parameter)
{
    parameter_ = parameter;
    // The new parameter's state applies at once, though parameterChanged acts only for the
    // visibility or activity parameter.
    if (parameter)
        parameterChanged(parameter);
}

void CControl::setVisibilityParameter(Tarsel::ParameterProperty* parameter)
{
    if (visibilityParameter_)
        visibilityParameter_->removeListener(this);
    visibilityParameter_ = parameter;
    if (parameter)
        parameter->addListener(this, true);
}

void CControl::parameterChanged(Tarsel::ParameterProperty* parameter)
{
    if (!parameter)
        return;
    if (parameter == visibilityParameter_)
        setVisible(parameter->getBoolValue());
    else if (parameter == activityParameter_)
        setActive(parameter->getBoolValue());
}

void CControl::showHint()
{
    if (!active_)
        return;
    // Cleared first, so a control with no parameter hands the frame an empty hint.
    hintText_[0] = 0;
    if (parameter_)
    {
        // Parameters of text unit carry their hint as a string in their user data; the others are
        // formatted from their value.
        if (parameter_->getUnitKind() == Tarsel::kUnitText)
        {
            if (const char* text = static_cast<const char*>(parameter_->getUserData()))
                copyHint(hintText_, text);
        }
        else
        {
            char text[Tarsel::kValueTextSize] = {};
            Tarsel::formatParameterValue(parameter_, text, false, true, true);
            copyHint(hintText_, text);
        }
    }
    if (parentFrame_)
    {
        parentFrame_->setHintText(hintText_);
        parentFrame_->setHintOwner(this);
    }
}

MouseEventResult CControl::onMouseEntered(CPoint2D*, int* buttons)
{
    // A hint shows only when the mouse enters with no button held.
    if (*buttons == 0)
        showHint();
    return kMouseEventHandled;
}

MouseEventResult CControl::onMouseMoved(CPoint2D* where, int* buttons)
{
    if (hitTest(where, *buttons))
    {
        showHint();
        return kMouseEventHandled;
    }
    return kMouseEventNotImplemented;
}

MouseEventResult CControl::onMouseExited(CPoint2D*, int* buttons)
{
    if (*buttons == 0 && parentFrame_)
    {
        parentFrame_->setHintText("");
        // Ownership is released only if this control holds it, so another control's claim stays,
        // though the text is cleared either way.
        if (parentFrame_->getHintOwner() == this)
            parentFrame_->setHintOwner(nullptr);
    }
    return kMouseEventHandled;
}

bool CControl::isTypeOf(const char* name) const
{
    // Matches its own name, otherwise asks the base class.
    return std::strcmp(name, "CControl") == 0 || CView::isTypeOf(name);
}

} // namespace Vesk
