#pragma once
// The text-showing control every label, value display, option menu and text edit derives from:
// one line of text in a font, colours and alignment of its own, over a background bitmap or a
// filled and framed box, with an optional shadow and 3D frame. The text is never stored here:
// each draw formats the control value anew (drawText draws a text a derived class made).

#include "gui/Color.h"
#include "gui/Control.h"

#include <cstdint>

namespace Vesk
{

class CFontDesc;

// The style word of every text-showing control; each class reads the bits that concern it.
enum ParamDisplayStyle : int32_t
{
    kStyleCheckMarks = 0x1,         // option menu: entries show check marks, choosing toggles one
    kStyleShadowText = 0x4,         // the text once more, one pixel right and down, first
    kStyle3DIn = 0x80,              // sunken 3D frame
    kStyle3DOut = 0x100,            // raised 3D frame
    kStylePopupOverControl = 0x200, // option menu: the popup opens over the control
    kStyleCheckCurrentOnly = 0x400, // option menu: the current entry alone carries the mark
    kStyleNoText = 0x800,
    kStyleNoDraw = 0x1000,
    kStyleDoubleClickEdit = 0x2000, // text edit: editing starts only on a double click
    kStyleNoFrame = 0x4000,         // no plain frame around the filled box
};

// Texts the controls format into: 255 characters and the terminating zero.
constexpr int32_t kDisplayTextSize = 256;

class CParamDisplay : public CControl
{
public:
    using ValueToText = void (*)(float value, char* text);
    using ValueToTextWithData = void (*)(float value, char* text, void* userData);

    CParamDisplay(const CRectangle* size, CBitmap* background, int32_t style);
    // Settings, callbacks and colours; the font size goes back to 10.
    CParamDisplay(const CParamDisplay& other);

    // Formats the value (callback with data, plain callback, else "%2.2f") and draws it.
    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
    const char* getClassName() const override;

    // Always redraws.
    virtual void setFont(CFontDesc* font, int32_t size);
    // These redraw only when the setting changes.
    virtual void setFontColor(const CColorRGBA& colour);
    virtual void setBackColor(const CColorRGBA& colour);
    virtual void setFrameColor(const CColorRGBA& colour);
    virtual void setShadowColor(const CColorRGBA& colour);
    virtual void setTextFlag(bool on) { textFlag_ = on; }
    virtual void setHoriAlign(int32_t alignment);
    virtual void setValueToTextWithData(ValueToTextWithData callback, void* userData);
    virtual void setValueToText(ValueToText callback) { valueToText_ = callback; }
    virtual void setUserPointer(void* pointer) { userPointer_ = pointer; }
    virtual void setStyle(int32_t style);
    virtual void setFontFace(int32_t face);
    // With transparency on, the shadow text takes the context's own colours.
    virtual void setTextTransparency(bool on) { textTransparency_ = on; }

    // Draws the text with the display's settings; a given background replaces the view's own.
    void drawText(CDrawContext* context, const char* text, CBitmap* background);

    CFontDesc* getFont() const { return font_; }
    int32_t getFontSize() const { return fontSize_; }
    int32_t getFontFace() const { return fontFace_; }
    const CColorRGBA& getFontColor() const { return fontColor_; }
    const CColorRGBA& getBackColor() const { return backColor_; }
    const CColorRGBA& getFrameColor() const { return frameColor_; }
    const CColorRGBA& getShadowColor() const { return shadowColor_; }
    int32_t getHoriAlign() const { return horiAlign_; }
    int32_t getStyle() const { return style_; }
    void* getUserPointer() const { return userPointer_; }
    void* getUserData() const { return userData_; }

protected:
    // Formats the control value into a zeroed text of kDisplayTextSize bytes.
    void formatValue(char* text);
    // The font, height and face of the display on the context.
    void selectFont(CDrawContext* context);
    // No mouse input, and an area no point hits.
    void disableMouse();

    ValueToText valueToText_ = nullptr;
    ValueToTextWithData valueToTextWithData_ = nullptr;
    void* userPointer_ = nullptr;
    void* userData_ = nullptr;
    int32_t horiAlign_ = 1;
    int32_t style_;
    CFontDesc* font_;
    int32_t fontFace_ = 0;
    CColorRGBA fontColor_ = gColorWhite;
    CColorRGBA backColor_ = gColorBlack;
    CColorRGBA frameColor_ = gColorBlack;
    CColorRGBA shadowColor_ = gColorRed;
    bool textTransparency_ = true;
    bool textFlag_ = true;
    int32_t fontSize_ = 10;
};

// Copies at most maxBytes bytes of text into out (which holds maxBytes + 1), never cutting a
// UTF-8 sequence in two, and terminates it; null text gives the empty text.
void copyDisplayText(char* out, const char* text, int32_t maxBytes);

} // namespace Vesk
