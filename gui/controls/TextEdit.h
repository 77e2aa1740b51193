#pragma once
// The library's text edit: a display with a text of its own, conversion callbacks and a
// maximum length. Editing itself (the window's text field) is Vesk_TextEdit's.

#include "gui/controls/ParamDisplay.h"

namespace Vesk
{

class CTextEdit : public CParamDisplay
{
public:
    using TextConvert = void (*)(const char* in, char* out);
    using TextConvertWithData = void (*)(const char* in, char* out, void* userData);

    // A null text leaves it empty.
    CTextEdit(const CRectangle* size, CControlListener* listener, int32_t tag, const char* text,
              CBitmap* background, int32_t style);
    // The display, both callbacks and the text (through the conversion when set); length 255.
    CTextEdit(const CTextEdit& other);

    // Null empties the text. The conversion applies; at most 255 bytes are kept. Redraws.
    virtual void setText(const char* text);
    virtual const char* getText() const { return text_; }
    // Into out (kDisplayTextSize bytes); nothing for null.
    virtual void copyText(char* out) const;
    virtual void setTextConvertWithData(TextConvertWithData callback, void* userData);
    virtual void setTextConvert(TextConvert callback) { textConvert_ = callback; }
    // The longest text a text parameter gives the edit: n below 255, else 254.
    virtual void setMaxLength(int32_t length);

    // The text through the conversion, or the value through a value callback, drawn.
    void draw(CDrawContext* context) override;
    // The left button, unless the edit already has the focus or (style 0x2000) the click is
    // no double click: the edit gesture begins and the edit takes the focus.
    MouseEventResult onMouseDown(CPoint2D* where, int* buttons) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
    const char* getClassName() const override;

    int32_t getMaxLength() const { return maxLength_; }
    int32_t getEditFontSize() const { return editFontSize_; }
    void setEditFontSize(int32_t size) { editFontSize_ = size; }

protected:
    bool commit_ = false;
    char text_[kDisplayTextSize] = {};
    TextConvert textConvert_ = nullptr;
    TextConvertWithData textConvertWithData_ = nullptr;
    int32_t maxLength_ = kDisplayTextSize - 1;
    int32_t editFontSize_ = 9;
};

} // namespace Vesk
