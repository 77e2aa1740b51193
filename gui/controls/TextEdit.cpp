/*
 * A text edit that keeps its own fixed buffer of kDisplayTextSize bytes. Text passes through the
 * optional conversion when set or copied. draw shows it through whichever callback is present, in
 * a fixed order of priority. A left click starts the edit gesture and takes the focus.
 */
#include "gui/controls/TextEdit.h"

#include "gui/Frame.h"

#include <cstring>

namespace Vesk
{

CTextEdit::CTextEdit(const CRectangle* size, CControlListener* listener, int32_t tag, const char* text,
                     CBitmap* background, int32_t style)
    : CParamDisplay(size, background, style)
{
    listener_ = listener;
    tag_ = tag;
    copyDisplayText(text_, text, kDisplayTextSize - 1);
}

// The conversion is applied again to the other edit's text, so the copy holds its converted form.
CTextEdit::CTextEdit(const CTextEdit& other)
    : CParamDisplay(other), textConvert_(other.textConvert_), textConvertWithData_(other.textConvertWithData_)
{
    if (textConvert_)
    {
        char converted[kDisplayTextSize] = {};
        textConvert_(other.text_, converted);
        converted[kDisplayTextSize - 1] = 0;
        copyDisplayText(text_, converted, kDisplayTextSize - 1);
    }
    else
        std::memcpy(text_, other.text_, sizeof(text_));
}

void CTextEdit::setText(const char* text)
{
    if (!text)
        text_[0] = 0;
    else
    {
        // The last byte is forced to 0 after converting, so a callback that fills the buffer still
        // leaves a terminated string.
        char converted[kDisplayTextSize] = {};
        if (textConvert_)
        {
            textConvert_(text, converted);
            converted[kDisplayTextSize - 1] = 0;
            text = converted;
        }
        // An unchanged text skips the copy but is still marked dirty.
        if (std::strcmp(text, text_) != 0)
            copyDisplayText(text_, text, kDisplayTextSize - 1);
    }
    setDirty(true);
}

void CTextEdit::copyText(char* out) const
{
    if (out)
        std::memcpy(out, text_, sizeof(text_));
}

void CTextEdit::setTextConvertWithData(TextConvertWithData callback, void* userData)
{
    textConvertWithData_ = callback;
    userData_ = userData;
}

void CTextEdit::setMaxLength(int32_t length)
{
    // Negative lengths become 0, lengths below kDisplayTextSize − 1 are kept, and anything larger
    // becomes kDisplayTextSize − 2.
    maxLength_ = length < kDisplayTextSize - 1 ? (length > 0 ? length : 0) : kDisplayTextSize - 2;
}

void CTextEdit::draw(CDrawContext* context)
{
    char shown[kDisplayTextSize] = {};
    // Priority order: the callback with data, then the plain conversion, then the value callbacks,
    // then the raw text. With a value callback, the formatted value also overwrites text_, so
    // getText returns the last value drawn.
    if (textConvertWithData_)
        textConvertWithData_(text_, shown, userData_);
    else if (textConvert_)
        textConvert_(text_, shown);
    else if (valueToTextWithData_ || valueToText_)
    {
        formatValue(shown);
        copyDisplayText(text_, shown, kDisplayTextSize - 1);
    }
    else
        std::memcpy(shown, text_, sizeof(shown));
    shown[kDisplayTextSize - 1] = 0;
    drawText(context, shown, nullptr);
    setDirty(false);
}

MouseEventResult CTextEdit::onMouseDown(CPoint2D*, int* buttons)
{
    if (!(*buttons & kMouseLeft))
        return kMouseEventNotHandled;
    // An edit that already has the focus lets the click pass to its text field.
    if (parentFrame_ && parentFrame_->getFocusView() == this)
        return kMouseEventNotHandled;
    if ((style_ & kStyleDoubleClickEdit) && !(*buttons & kMouseDoubleClick))
        return kMouseEventNotHandled;
    beginEdit();
    takeFocus();
    return kMouseEventHandledNoCapture;
}

bool CTextEdit::isTypeOf(const char* name) const
{
    return std::strcmp(name, "CTextEdit") == 0 || CParamDisplay::isTypeOf(name);
}

CView* CTextEdit::newCopy() const
{
    return new CTextEdit(*this);
}

const char* CTextEdit::getClassName() const
{
    return "CTextEdit";
}

} // namespace Vesk
