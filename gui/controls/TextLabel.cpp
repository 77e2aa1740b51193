/*
 * CTextLabel keeps its text in a heap buffer that starts at kDisplayTextSize bytes and grows to
 * twice the length of any longer text. Vesk_Label adds a remembered font, size and style. It also
 * registers as a listener on a parameter, copies the parameter's name into its text on each change
 * notice, and unregisters when destroyed.
 */
#include "gui/controls/TextLabel.h"

#include "gui/DrawContext.h"
#include "gui/controls/ParameterBinding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Vesk
{

// The buffer is zero-filled, so it holds an empty string before any text. capacity_ counts
// characters without the terminator.
CTextLabel::CTextLabel(const CRectangle* size, const char* text, CBitmap* background, int32_t style)
    : CParamDisplay(size, background, style), text_(new char[kDisplayTextSize]()),
      capacity_(kDisplayTextSize - 1)
{
    if (text)
        copyDisplayText(text_.get(), text, capacity_);
    setDirty(true);
}

CTextLabel::CTextLabel(const CTextLabel& other)
    : CParamDisplay(other), text_(new char[kDisplayTextSize]()), capacity_(kDisplayTextSize - 1)
{
    // The copy starts from the default buffer and lets setText grow it to fit the other label's
    // text.
    setText(other.getText());
}

void CTextLabel::setText(const char* text)
{
    if (text)
    {
        const size_t length = std::strlen(text);
        // For example, a 300-byte text over a smaller capacity gets a 601-byte buffer and a
        // capacity of 600.
        if (length > size_t(capacity_))
        {
            const size_t capacity = length * 2;
            text_.reset(new char[capacity + 1]());
            capacity_ = int32_t(std::min<size_t>(capacity, size_t(INT32_MAX - 1)));
        }
        copyDisplayText(text_.get(), text, capacity_);
    }
    setDirty(true);
}

void CTextLabel::draw(CDrawContext* context)
{
    drawText(context, text_.get(), nullptr);
    setDirty(false);
}

bool CTextLabel::isTypeOf(const char* name) const
{
    return std::strcmp(name, "CTextLabel") == 0 || CParamDisplay::isTypeOf(name);
}

CView* CTextLabel::newCopy() const
{
    return new CTextLabel(*this);
}

const char* CTextLabel::getClassName() const
{
    return "CTextLabel";
}

void Vesk_Label::CInfo::create()
{
    view = new Vesk_Label(this);
}

Vesk_Label::Vesk_Label(const CRectangle* size, const char* text, CBitmap* background, int32_t style,
                       Tarsel::ParameterProperty* parameter)
    : CTextLabel(size, text, background, style)
{
    setFont(gDefaultFont, 10);
    horiAlign_ = kAlignLeft;
    parameter_ = parameter;
    if (parameter)
        parameter->addListener(this, true);
}

Vesk_Label::Vesk_Label(const CInfo* info)
    : CTextLabel(&info->rect, info->text, info->background, info->style), labelStyle_(info->style)
{
    // The record's style is kept in labelStyle_ as well as given to the display, and the mouse is
    // turned off when the record asks.
    setTransparency(info->transparent != 0);
    parameter_ = info->parameter;
    if (parameter_)
        parameter_->addListener(this, true);
    setFont(info->font, info->fontSize);
    fontColor_ = info->fontColor;
    horiAlign_ = info->alignment;
    if (!info->mouseEnabled)
        disableMouse();
}

Vesk_Label::Vesk_Label(const Vesk_Label& other)
    : CTextLabel(other), info_(other.info_), labelFont_(other.labelFont_),
      labelFontSize_(other.labelFontSize_), labelStyle_(other.labelStyle_)
{
    font_ = other.font_;
    fontSize_ = other.fontSize_;
}

// Unregistering stops the parameter from calling back into a destroyed label.
Vesk_Label::~Vesk_Label()
{
    if (parameter_)
        parameter_->removeListener(this);
}

void Vesk_Label::setFont(CFontDesc* font, int32_t size)
{
    // The font and size are remembered before the base class gets them, so the copy constructor
    // can carry them over.
    labelFont_ = font;
    labelFontSize_ = size;
    CTextLabel::setFont(font, size);
}

void Vesk_Label::setParameter(Tarsel::ParameterProperty* parameter)
{
    bindListenedParameter(this, parameter);
}

void Vesk_Label::parameterChanged(Tarsel::ParameterProperty* parameter)
{
    // A notice from any other parameter only marks the label dirty.
    if (parameter && parameter == parameter_)
        setText(parameter->getName());
    setDirty(true);
}

bool Vesk_Label::isTypeOf(const char* name) const
{
    return std::strcmp(name, "Vesk_Label") == 0 || CTextLabel::isTypeOf(name);
}

CView* Vesk_Label::newCopy() const
{
    return new Vesk_Label(*this);
}

const char* Vesk_Label::getClassName() const
{
    return "Vesk_Label";
}

} // namespace Vesk
