/*
 * Implements the text-showing control. The setters store font, colour, alignment and style
 * settings and mark the view for redraw. formatValue turns the control value into text through a
 * callback or a two-decimal default, and drawText paints the background, the plain or 3D frame and
 * the text with its optional shadow. draw ties these together on every draw, so the text is
 * rebuilt from the value each time rather than kept. copyDisplayText is the bounded, UTF-8-aware
 * copy that the radio group also uses for its labels and title.
 */
#include "gui/controls/ParamDisplay.h"

#include "CORE/CoreFormat.h"
#include "gui/Bitmap.h"
#include "gui/DrawContext.h"
#include "gui/FontDesc.h"

#include <cstring>

namespace Vesk
{

void copyDisplayText(char* out, const char* text, int32_t maxBytes)
{
    // A negative limit is treated as zero, which yields the empty text.
    if (maxBytes < 0)
        maxBytes = 0;
    // Scanning at most maxBytes + 1 bytes is enough to tell whether the text is too long; a null
    // text counts as length zero.
    size_t length = text ? strnlen(text, size_t(maxBytes) + 1) : 0;
    if (length > size_t(maxBytes))
    {
        // Cut at maxBytes, then step back while the byte at the cut is a UTF-8 continuation byte
        // (10xxxxxx). Example: maxBytes 3 with the bytes a, b, C3, A9 gives length 4, cut to 3;
        // text[3] is A9, so length becomes 2 and the copy is "ab".
        length = size_t(maxBytes);
        // Never leave half a character behind.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    // memmove keeps the copy defined even when out and text overlap.
    if (length > 0)
        std::memmove(out, text, length);
    out[length] = 0;
}

CParamDisplay::CParamDisplay(const CRectangle* size, CBitmap* background, int32_t style)
    : CControl(size, nullptr, 0, background), style_(style), font_(gDefaultFont)
{
    // The background bitmap is drawn from its top-left corner.
    const CPoint2D origin{0, 0};
    setOffsetPoint(&origin);
    // A display that never draws starts with no redraw pending.
    if (style & kStyleNoDraw)
        setDirty(false);
}

CParamDisplay::CParamDisplay(const CParamDisplay& other)
    : CControl(other), valueToText_(other.valueToText_), valueToTextWithData_(other.valueToTextWithData_),
      userPointer_(other.userPointer_), userData_(other.userData_), horiAlign_(other.horiAlign_),
      style_(other.style_), font_(other.font_), fontFace_(other.fontFace_), fontColor_(other.fontColor_),
      backColor_(other.backColor_), frameColor_(other.frameColor_), shadowColor_(other.shadowColor_),
      textTransparency_(other.textTransparency_), textFlag_(other.textFlag_), fontSize_(10)
{
}

void CParamDisplay::setFont(CFontDesc* font, int32_t size)
{
    // Marks the view dirty even when the font and size are unchanged.
    setDirty(true);
    font_ = font;
    fontSize_ = size;
}

namespace
{
// T needs only operator==; the view is marked dirty only on a change, but the value is stored in
// either case.
template <typename T> void storeAndRedraw(CParamDisplay* display, T& field, const T& value)
{
    if (!(field == value))
        display->setDirty(true);
    field = value;
}
} // namespace

void CParamDisplay::setFontColor(const CColorRGBA& colour)
{
    storeAndRedraw(this, fontColor_, colour);
}

void CParamDisplay::setBackColor(const CColorRGBA& colour)
{
    storeAndRedraw(this, backColor_, colour);
}

void CParamDisplay::setFrameColor(const CColorRGBA& colour)
{
    storeAndRedraw(this, frameColor_, colour);
}

void CParamDisplay::setShadowColor(const CColorRGBA& colour)
{
    storeAndRedraw(this, shadowColor_, colour);
}

void CParamDisplay::setHoriAlign(int32_t alignment)
{
    storeAndRedraw(this, horiAlign_, alignment);
}

void CParamDisplay::setStyle(int32_t style)
{
    storeAndRedraw(this, style_, style);
}

void CParamDisplay::setFontFace(int32_t face)
{
    storeAndRedraw(this, fontFace_, face);
}

void CParamDisplay::setValueToTextWithData(ValueToTextWithData callback, void* userData)
{
    // No redraw is requested; while set, this callback takes precedence over the plain one in
    // formatValue.
    valueToTextWithData_ = callback;
    userData_ = userData;
}

void CParamDisplay::formatValue(char* text)
{
    // Zeroing the whole buffer leaves a terminated text even when a callback writes nothing.
    std::memset(text, 0, kDisplayTextSize);
    if (valueToTextWithData_)
        valueToTextWithData_(float(value_), text, userData_);
    else if (valueToText_)
        valueToText_(float(value_), text);
    else
        CoreFormatToBuffer(text, kDisplayTextSize, "%2.2f", CoreZeroIfShownAsZero(value_, 2));
    text[kDisplayTextSize - 1] = 0; // whatever a callback did
}

void CParamDisplay::draw(CDrawContext* context)
{
    // Cleared before and again after formatting, so a redraw request raised while formatting does
    // not stay pending after this draw.
    setDirty(false);
    char text[kDisplayTextSize];
    formatValue(text);
    setDirty(false);
    drawText(context, text, nullptr);
}

void CParamDisplay::selectFont(CDrawContext* context)
{
    const double height = double(fontSize_);
    const int face = fontFace_;
    context->setFont(font_ ? font_ : gDefaultFont, &height, &face);
}

void CParamDisplay::disableMouse()
{
    setMouseEnabled(false);
    // Every edge at -1 gives zero width and height, so no point lies inside.
    const CRectangle none{-1, -1, -1, -1};
    setMouseableArea(&none);
}

void CParamDisplay::drawText(CDrawContext* context, const char* text, CBitmap* background)
{
    // Cleared first, so a kStyleNoDraw display does not keep asking to be drawn.
    setDirty(false);
    if (style_ & kStyleNoDraw)
        return;
    const CRectangle area = size_;
    // A caller's bitmap wins over the view's own; with neither, an opaque display gets a box in
    // backColor_ and a transparent one leaves what is behind it.
    if (!background)
        background = background_;
    if (background)
    {
        if (transparency_)
            background->drawTransparent(context, &area, &offset_);
        else
            background->draw(context, &area, &offset_);
    }
    else if (!transparency_)
    {
        context->setFillColor(&backColor_);
        context->drawRect(&area, kDrawFilled);
        // The plain one-pixel frame appears only without a 3D style and without kStyleNoFrame.
        if (!(style_ & (kStyle3DIn | kStyle3DOut | kStyleNoFrame)))
        {
            context->setLineWidth(1.0);
            context->setFrameColor(&frameColor_);
            context->drawRect(&area, kDrawStroked);
        }
    }

    if (style_ & (kStyle3DIn | kStyle3DOut))
    {
        context->setLineWidth(1.0);
        // Top and right are pulled in one pixel so the lines stay inside the area. Sunken draws
        // left and top in backColor_ and right and bottom in frameColor_; raised swaps the two.
        const double left = area.left, top = area.top + 1, right = area.right - 1, bottom = area.bottom;
        const bool sunken = (style_ & kStyle3DIn) != 0;
        context->setFrameColor(sunken ? &backColor_ : &frameColor_);
        CPoint2D p{left, bottom};
        context->moveTo(&p);
        p = CPoint2D{left, top};
        context->lineTo(&p);
        p = CPoint2D{right, top};
        context->lineTo(&p);
        context->setFrameColor(sunken ? &frameColor_ : &backColor_);
        p = CPoint2D{right, bottom};
        context->lineTo(&p);
        p = CPoint2D{left, bottom};
        context->lineTo(&p);
    }

    // Background and frames are drawn even when there is no text.
    if ((style_ & kStyleNoText) || !text || !*text)
        return;

    // Text is clipped to the area within the current clip, which is restored afterwards.
    CRectangle savedClip;
    context->getLocalClipRect(&savedClip);
    CRectangle clip = area;
    clip.intersect(&savedClip);
    context->setClipRect(&clip);
    selectFont(context);
    // The shadow goes first so the main text lands on top of it.
    if (style_ & kStyleShadowText)
    {
        context->setFontColor(&shadowColor_);
        CRectangle shadow = area;
        const CPoint2D by{1, 1};
        shadow.offset(&by);
        context->drawString(text, &shadow, !textTransparency_, horiAlign_);
    }
    context->setFontColor(&fontColor_);
    context->drawString(text, &area, true, horiAlign_);
    context->setClipRect(&savedClip);
}

bool CParamDisplay::isTypeOf(const char* name) const
{
    return std::strcmp(name, "CParamDisplay") == 0 || CControl::isTypeOf(name);
}

CView* CParamDisplay::newCopy() const
{
    return new CParamDisplay(*this);
}

const char* CParamDisplay::getClassName() const
{
    return "CParamDisplay";
}

} // namespace Vesk
