/*
 * Implements a text edit that is bound to a parameter and shows its formatted value. It can be
 * dragged to change that value, and it opens a native text field for typing. Parameter changes
 * arrive through parameterChanged, which updates value_ and text_. A drag runs onMouseDown, then
 * onMouseMoved, then onMouseUp inside one begin/end edit. A left double click calls takeFocus,
 * which asks the frame for a native field. The field reports back through the ITextEditCallback
 * methods. editingFinished sets commit_ and closes the field through looseFocus, which applies the
 * typed text only when it changed and was committed.
 */
#include "gui/controls/VeskTextEdit.h"

#include "framework/ParameterValueText.h"
#include "gui/DrawContext.h"
#include "gui/Frame.h"
#include "gui/PlatformFrame.h"
#include "gui/controls/ParameterBinding.h"
#include "gui/controls/VeskParamDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vesk
{
void Vesk_TextEdit::CInfo::create()
{
    view = new Vesk_TextEdit(this);
}

Vesk_TextEdit::Vesk_TextEdit(const CRectangle* size, int32_t tag, const char* text, CBitmap* background,
                             int32_t style, Tarsel::ParameterProperty* parameter)
    : CTextEdit(size, nullptr, tag, text, background, style)
{
    setWantsFocus(true);
    parameter_ = parameter;
    if (parameter)
        parameter->addListener(this, true);
}

Vesk_TextEdit::Vesk_TextEdit(const CInfo* info)
    : CTextEdit(&info->rect, nullptr, 0, nullptr, nullptr, 0), draggable_(info->draggable != 0),
      showUnit_(info->showUnit != 0), unitOnSecondLine_(info->unitOnSecondLine != 0), fine_(info->fine != 0)
{
    setWantsFocus(true);
    setTransparency(true);
    // Clamps the record's length into 0 .. kDisplayTextSize − 2: a negative length gives 0, and a
    // length at or above the limit gives the limit.
    maxLength_ =
        info->maxTextLength < kDisplayTextSize - 2 ? std::max(0, info->maxTextLength) : kDisplayTextSize - 2;
    parameter_ = info->parameter;
    if (parameter_)
        parameter_->addListener(this, true);
    // Mouse use follows the record's mouse flag; when editing is off the mouse is disabled
    // entirely.
    setEditable(info->mouseEnabled != 0);
    setFont(info->font, info->fontSize);
    horiAlign_ = info->alignment;
    fontColor_ = info->fontColor;
    backColor_ = info->backColor;
    editFontSize_ = info->editFontSize;
    setVisibilityParameter(info->visibilityParameter);
}

Vesk_TextEdit::Vesk_TextEdit(const Vesk_TextEdit& other)
    : CTextEdit(other), ITextEditCallback(), draggable_(other.draggable_), showUnit_(other.showUnit_),
      unitOnSecondLine_(other.unitOnSecondLine_), fine_(other.fine_), dragRange_(other.dragRange_),
      fineFactor_(other.fineFactor_)
{
    setWantsFocus(true);
    maxLength_ = other.maxLength_;
    editFontSize_ = other.editFontSize_;
    // The copy registers as a listener of its own on the same parameter; nativeEdit_ keeps its
    // default null, so no field is open in the copy.
    parameter_ = other.parameter_;
    if (parameter_)
        parameter_->addListener(this, true);
}

Vesk_TextEdit::~Vesk_TextEdit()
{
    // Nothing is applied from a destructor: the frame must not hear of a view that is going.
    delete nativeEdit_;
    nativeEdit_ = nullptr;
    // Stops the parameter from calling back into the destroyed edit.
    if (parameter_)
        parameter_->removeListener(this);
}

void Vesk_TextEdit::setEditable(bool editable)
{
    if (!editable)
    {
        disableMouse();
        return;
    }
    // Enabling also makes the whole view rectangle mouseable.
    setMouseEnabled(true);
    setMouseableArea(&size_);
}

void Vesk_TextEdit::setParameter(Tarsel::ParameterProperty* parameter)
{
    bindListenedParameter(this, parameter);
}

void Vesk_TextEdit::setUnitOnSecondLine(bool on)
{
    unitOnSecondLine_ = on;
    // Runs parameterChanged again so the text is reformatted at once with the new unit placement;
    // setShowDecimals does the same for the decimals.
    if (parameter_)
        parameterChanged(parameter_);
}

void Vesk_TextEdit::setShowDecimals(bool on)
{
    fine_ = on;
    if (parameter_)
        parameterChanged(parameter_);
}

void Vesk_TextEdit::copyTextParameter()
{
    // Only text parameters are copied, limited to maxLength_ characters; for other kinds text_
    // keeps the formatted value.
    if (parameter_ && parameter_->getUnitKind() == Tarsel::kUnitText)
        copyDisplayText(text_, static_cast<const char*>(parameter_->getUserData()), maxLength_);
}

void Vesk_TextEdit::parameterChanged(Tarsel::ParameterProperty* parameter)
{
    if (!parameter || parameter != parameter_)
    {
        CControl::parameterChanged(parameter);
        return;
    }
    value_ = double(parameter->getNormalizedValue());
    if (parameter->getUnitKind() == Tarsel::kUnitText)
        copyTextParameter();
    else
    {
        char text[kDisplayTextSize] = {};
        // Formatted into a local buffer and passed through setText; the unit is included only when
        // it is shown and not drawn on a second line.
        Tarsel::formatParameterValue(parameter, text, true, showUnit_ && !unitOnSecondLine_, fine_);
        setText(text);
    }
    setDirty(true);
}

void Vesk_TextEdit::draw(CDrawContext* context)
{
    selectFont(context);
    context->setFontColor(&fontColor_);
    drawValueAndUnit(context, size_, text_, parameter_, unitOnSecondLine_, fontSize_, horiAlign_);
    setDirty(false);
}

MouseEventResult Vesk_TextEdit::onMouseDown(CPoint2D* where, int* buttons)
{
    const int word = *buttons;
    // A left double click opens typing instead of a drag; text_ is refreshed from a text parameter
    // first.
    if ((word & kMouseLeft) && (word & kMouseDoubleClick))
    {
        copyTextParameter();
        if (parentFrame_)
            parentFrame_->setFocusView(this);
        takeFocus();
        return kMouseEventHandledNoCapture;
    }
    // A single click on an edit that is not draggable is left unhandled.
    if (!draggable_)
        return kMouseEventNotHandled;

    dragging_ = true;
    beginEdit();
    // Exact button words only: the middle button alone, or the left button with Control. The reset
    // ends its own edit and clears dragging_ at once, so no capture follows.
    if (word == kMouseMiddle || word == (kMouseLeft | kMouseControl))
    {
        // getDefaultValue applies when no parameter is bound; a bound parameter's normalized
        // default replaces it.
        value_ = double(getDefaultValue());
        dragging_ = false;
        if (parameter_)
        {
            value_ = double(parameter_->getNormalizedDefaultValue());
            parameter_->setNormalizedValue(float(value_));
            performEditParameter(parameter_);
        }
        endEdit();
        setDirty(true);
        return kMouseEventHandledNoCapture;
    }
    if (parameter_)
        value_ = double(parameter_->getNormalizedValue());
    // drag_ records the start point, the start value, the range width, the pixel span and the fine
    // factor; the call to onMouseMoved then applies the first position.
    drag_.begin(*where, word, float(value_), max_ - min_, dragRange_, fineFactor_);
    return onMouseMoved(where, buttons);
}

MouseEventResult Vesk_TextEdit::onMouseMoved(CPoint2D* where, int* buttons)
{
    const int word = *buttons;
    // Without an active drag on a draggable edit under the left or right button, a move only shows
    // the hint and, on a draggable edit, the north-south cursor.
    if (!(dragging_ && draggable_ && (word & (kMouseLeft | kMouseRight))))
    {
        showHint();
        if (draggable_ && parentFrame_)
            parentFrame_->setCursor(kCursorSizeNorthSouth);
        return kMouseEventNotHandled;
    }
    if (parentFrame_)
        parentFrame_->setCursor(kCursorSizeNorthSouth);
    // Only vertical motion counts: an unchanged y returns at once, so horizontal moves neither
    // edit nor redraw.
    if (where->y == drag_.lastPoint.y)
        return kMouseEventHandled;
    drag_.lastPoint = *where;
    float value = drag_.valueAt(*where, word);
    value = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    value_ = double(value);
    bounceValue();
    // The parameter is written only when the value differs from oldValue_.
    if (float(value_) != oldValue_ && parameter_)
    {
        // Integer parameters snap to whole steps, with steps = |min| + |max|, and a step is
        // reached 0.02 before it. Example: min −2 and max 10 give 12 steps. A value of 0.4985
        // gives 5.982 + 0.02 = 6.002, so k = 6; value_ becomes 0.5 and the parameter 6 + (−2) = 4.
        if (parameter_->getUnitKind() == Tarsel::kUnitInteger)
        {
            const float minimum = parameter_->getMin();
            const int steps = int(std::fabs(minimum) + std::fabs(parameter_->getMax()));
            if (steps > 0)
            {
                const double product = double(steps) * value_;
                const int k = product >= 0.0 ? int(product + 0.02) : int(product - 0.02);
                value_ = double(k) / double(steps);
                parameter_->setValue(float(k) + minimum);
            }
        }
        else
            parameter_->setNormalizedValue(float(value_));
        performEditParameter(parameter_);
    }
    setDirty(true);
    showHint();
    return kMouseEventHandled;
}

MouseEventResult Vesk_TextEdit::onMouseUp(CPoint2D*, int*)
{
    // Ends the edit that onMouseDown began and restores the default cursor on a draggable edit.
    endEdit();
    if (draggable_ && parentFrame_)
        parentFrame_->setCursor(kCursorDefault);
    dragging_ = false;
    return kMouseEventHandled;
}

MouseEventResult Vesk_TextEdit::onMouseExited(CPoint2D* where, int* buttons)
{
    if (draggable_ && parentFrame_)
        parentFrame_->setCursor(kCursorDefault);
    return CControl::onMouseExited(where, buttons);
}

int Vesk_TextEdit::onKeyDown(KeyStroke* key)
{
    return nativeEdit_ ? nativeEdit_->forwardKeyDown(*key) : -1;
}

int Vesk_TextEdit::onKeyUp(KeyStroke* key)
{
    return nativeEdit_ ? nativeEdit_->forwardKeyUp(*key) : -1;
}

void Vesk_TextEdit::takeFocus()
{
    copyTextParameter();
    // A second call while a field is open, or a call without a frame, only refreshes the text.
    if (nativeEdit_ || !parentFrame_)
        return;
    // commit_ starts false, so a field that closes without a committed finish applies nothing.
    commit_ = false;
    nativeEdit_ = parentFrame_->createTextEdit(this);
}

bool Vesk_TextEdit::applyTypedText(const char* typed)
{
    // Without a parameter the typed text simply becomes the shown text.
    if (!parameter_)
    {
        setText(typed);
        return true;
    }
    // Text the parameter cannot read is refused before anything is written.
    if (!Tarsel::isParsableValueText(parameter_, typed))
        return false;
    parameter_->setValueFromText(typed);
    return true;
}

void Vesk_TextEdit::looseFocus()
{
    IOSTextEdit* edit = nativeEdit_;
    if (!edit)
        return;
    // Cleared before any other work, so a nested call finds no field and returns at once.
    nativeEdit_ = nullptr;
    remember(); // listeners may drop the last other reference
    char typed[kDisplayTextSize] = {};
    // Copied into a local buffer, limited to kDisplayTextSize − 1 characters, before it is
    // compared with the shown text.
    copyDisplayText(typed, edit->getText(), kDisplayTextSize - 1);
    // Unchanged text skips the edit entirely. Changed text is wrapped in a begin/end edit of the
    // parameter, and the listener hears of it only when the edit was committed and the text
    // applied.
    if (std::strcmp(typed, text_) != 0)
    {
        if (parameter_)
            beginEditParameter(parameter_);
        if (commit_ && applyTypedText(typed) && listener_)
            listener_->valueChanged(this);
        if (parentFrame_)
            parentFrame_->setDirty(true);
        if (parameter_)
            endEditParameter(parameter_);
    }
    commit_ = false;
    // The field is deleted first, and the reference taken above is released last, because forget
    // may drop the last reference to this view.
    delete edit;
    forget();
}

void Vesk_TextEdit::editingFinished(bool commit)
{
    remember();
    commit_ = commit;
    // commit_ is already set at this point, so a looseFocus that this focus change triggers
    // applies the text as committed.
    if (parentFrame_)
        parentFrame_->setFocusView(nullptr);
    // The field must go even when the focus had already moved elsewhere.
    if (nativeEdit_)
        looseFocus();
    forget();
}

void Vesk_TextEdit::getFontColor(CColorRGBA* out)
{
    // The font colour is handed over premultiplied.
    premultiplyColor(out, &fontColor_);
}

void Vesk_TextEdit::getTextRect(CRectangle* out)
{
    // The frame coordinates of the view's top-left corner, plus the view's width and height.
    CPoint2D topLeft{size_.left, size_.top};
    localToFrame(&topLeft);
    *out = CRectangle{topLeft.x, topLeft.y, topLeft.x + (size_.right - size_.left),
                      topLeft.y + (size_.bottom - size_.top)};
}

void Vesk_TextEdit::getVisibleTextRect(CRectangle* out)
{
    getVisibleSize(out);
    if (parentFrame_)
        parentFrame_->convertRectToFrame(this, out);
}

bool Vesk_TextEdit::forwardKeyDown(KeyStroke& key)
{
    // Keys go to the frame; the result is true only when the frame's handler returns 1.
    return parentFrame_ && parentFrame_->onKeyDown(&key) == 1;
}

void Vesk_TextEdit::toWindowRect(CRectangle* rect)
{
    // The rectangle is left unchanged when there is no frame or no editor.
    if (parentFrame_ && parentFrame_->getEditor())
        parentFrame_->rectToWindow(rect, rect);
}

bool Vesk_TextEdit::isTypeOf(const char* name) const
{
    return std::strcmp(name, "Vesk_TextEdit") == 0 || CTextEdit::isTypeOf(name);
}

CView* Vesk_TextEdit::newCopy() const
{
    return new Vesk_TextEdit(*this);
}

const char* Vesk_TextEdit::getClassName() const
{
    return "Vesk_TextEdit";
}

} // namespace Vesk
