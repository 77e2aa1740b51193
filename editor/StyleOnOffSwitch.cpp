/*
 * Draws and drives a two-state switch bound to a parameter. Construction and copying each take a
 * reference on the bitmap and register the switch as a listener of the bound and activity
 * parameters, and the destructor gives both back. A left press opens the frame's edit gesture and
 * writes the new value. A change to the bound parameter sets the on state and restarts the fade
 * clock. draw paints one of three vector styles or blends the bitmap's off and on frames by a fade
 * alpha that each draw advances, and the switch stays dirty until the fade reaches its state.
 */
#include "editor/StyleOnOffSwitch.h"

#include "CORE/CoreSystem.h"
#include "framework/ParameterValueText.h"
#include "gui/Bitmap.h"
#include "gui/DrawContext.h"
#include "gui/FontDesc.h"
#include "gui/Frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Veskane
{
namespace
{
// Alpha for faces and label text while the control is inactive.
constexpr uint8_t kInactiveAlpha = 60;

// Shrinks every side by d, so the rectangle loses 2d in width and height.
CRectangle inset(const CRectangle& r, double d)
{
    return CRectangle{r.left + d, r.top + d, r.right - d, r.bottom - d};
}

// a moved toward b by x (0..1), per channel.
CColorRGBA mix(const CColorRGBA& a, const CColorRGBA& b, float x)
{
    // Each channel moves linearly and is clamped to 0..255; from 0 to 200 at x = 0.2 gives 40.
    auto channel = [x](uint8_t from, uint8_t to)
    { return uint8_t(std::clamp(float(from) + (float(to) - float(from)) * x, 0.0f, 255.0f)); };
    return CColorRGBA{channel(a.red, b.red), channel(a.green, b.green), channel(a.blue, b.blue),
                      channel(a.alpha, b.alpha)};
}
} // namespace

void Vesk_StyleOnOffSwitch::CInfo::create()
{
    view = new Vesk_StyleOnOffSwitch(this);
}

Vesk_StyleOnOffSwitch::Vesk_StyleOnOffSwitch(const CInfo* info) : CControl(&info->rect, nullptr, 0, nullptr)
{
    parameter_ = info->parameter;
    activityParameter_ = info->activityParameter;
    hintParameter_ = info->hintParameter;
    bitmap_ = info->bitmap;
    animate_ = info->animate;
    // An out-of-range style falls back to the plain box instead of being rejected.
    style_ = info->style >= 0 && info->style < kStyleCount ? info->style : kStyleBox;
    label_ = info->label;
    onColor_ = info->onColor;
    offColor_ = info->offColor;
    resetFadeColors();
    if (!info->mouseableRect.isEmpty())
        mouseableArea_ = info->mouseableRect;
    bitmapRect_ = size_;
    if (bitmap_)
    {
        bitmap_->remember();
        // One frame is half the bitmap, off above and on below; a 40-pixel bitmap gives 20 (41
        // also gives 20), and the bitmap rectangle is cut to that height from the control's top.
        frameHeight_ = int32_t(0.5 * bitmap_->getHeight());
        bitmapRect_.bottom = bitmapRect_.top + frameHeight_;
    }
    // Listeners are added only after every field is set.
    register_();
}

Vesk_StyleOnOffSwitch::Vesk_StyleOnOffSwitch(const Vesk_StyleOnOffSwitch& other)
    : CControl(other), bitmapRect_(other.bitmapRect_), bitmap_(other.bitmap_),
      frameHeight_(other.frameHeight_), on_(other.on_), clipReset_(other.clipReset_),
      lastTick_(other.lastTick_), fadeAlpha_(other.fadeAlpha_), animate_(other.animate_),
      style_(other.style_), onColor_(other.onColor_), offColor_(other.offColor_),
      fadeOnColor_(other.fadeOnColor_), fadeOffColor_(other.fadeOffColor_), label_(other.label_)
{
    parameter_ = other.parameter_;
    activityParameter_ = other.activityParameter_;
    hintParameter_ = other.hintParameter_;
    // Each copy holds its own reference, matching the forget in its own destructor.
    if (bitmap_)
        bitmap_->remember();
    // The copy listens on its own, so both switches follow the parameters.
    register_();
}

Vesk_StyleOnOffSwitch::~Vesk_StyleOnOffSwitch()
{
    // The control's destructor takes the listener off the activity parameter.
    if (parameter_)
        parameter_->removeListener(this);
    // Releases the reference taken in the constructor or copy constructor.
    if (bitmap_)
        bitmap_->forget();
}

void Vesk_StyleOnOffSwitch::register_()
{
    if (parameter_)
        parameter_->addListener(this, true);
    if (activityParameter_)
        activityParameter_->addListener(this, true);
}

void Vesk_StyleOnOffSwitch::resetFadeColors()
{
    fadeOnColor_ = onColor_;
    fadeOffColor_ = offColor_;
}

void Vesk_StyleOnOffSwitch::setStyle(int32_t style)
{
    if (style < 0 || style >= kStyleCount)
        return;
    style_ = style;
    setDirty(true);
}

void Vesk_StyleOnOffSwitch::parameterChanged(Tarsel::ParameterProperty* parameter)
{
    if (parameter && parameter == parameter_)
    {
        // The value button's on state is only its click flash, so the parameter value does not set
        // it; 0.985 + 0.02 floors to 1 (on), while 0.97 + 0.02 floors to 0.
        if (style_ != kStyleValueButton)
            on_ = int32_t(std::floor(parameter->getValue() + 0.02f));
        resetFadeColors();
        // Restarting the clock makes the next fade step measure only the time since this change.
        lastTick_ = CoreGetTickCount();
        setDirty(true);
        return;
    }
    CControl::parameterChanged(parameter);
}

void Vesk_StyleOnOffSwitch::beginEdit()
{
    if (parentFrame_ && parameter_)
        parentFrame_->beginEdit(parameter_);
}

void Vesk_StyleOnOffSwitch::endEdit()
{
    if (parentFrame_ && parameter_)
        parentFrame_->endEdit(parameter_);
}

MouseEventResult Vesk_StyleOnOffSwitch::onMouseDown(CPoint2D*, int* buttons)
{
    // Other buttons still report handled, so the event goes no further.
    if (!(*buttons & kMouseLeft))
        return kMouseEventHandled;
    // The gesture opens before the value is written, so the frame sees the edit begin first.
    beginEdit();
    // While pressed, fadeStep keeps the value button lit.
    pressed_ = 1;
    if (style_ == kStyleValueButton)
    {
        on_ = 1;
        if (parameter_)
        {
            int32_t next = parameter_->getIntValue() + 1;
            // Past the maximum the value wraps: with a minimum of 0 and a maximum of 3, a value of
            // 3 gives 4, which is above 3, so 0 is written.
            if (parameter_->getMax() < float(next))
                next = int32_t(parameter_->getMin());
            parameter_->setValue(float(next));
        }
    }
    else
    {
        on_ = on_ ? 0 : 1;
        if (parameter_)
            parameter_->setValue(float(on_));
    }
    resetFadeColors();
    setDirty(true);
    return kMouseEventHandled;
}

MouseEventResult Vesk_StyleOnOffSwitch::onMouseUp(CPoint2D*, int*)
{
    pressed_ = 0;
    endEdit();
    // A redraw lets fadeStep end the flash now that the button is released.
    if (style_ == kStyleValueButton)
        setDirty(true);
    return kMouseEventHandled;
}

void Vesk_StyleOnOffSwitch::fadeStep()
{
    const uint32_t now = CoreGetTickCount();
    // The unsigned difference is taken before the cast, so elapsed time stays right across a tick
    // wrap; the rate is 2 per millisecond, so 16 ms adds 32 and a full fade takes about 128 ms.
    const float step = float(int32_t(now - lastTick_)) / 60.0f * 120.0f;
    lastTick_ = now;
    if (on_ && fadeAlpha_ < 255.0f)
        fadeAlpha_ += step;
    else if (!on_ && fadeAlpha_ > 0.0f)
        fadeAlpha_ -= step;
    // The step can overshoot: 240 + 32 = 272 is clamped to 255.
    fadeAlpha_ = std::clamp(fadeAlpha_, 0.0f, 255.0f);
    // The value button flashes once per click.
    if (style_ == kStyleValueButton && fadeAlpha_ >= 255.0f && !pressed_)
        on_ = 0;
}

void Vesk_StyleOnOffSwitch::drawFace(Vesk::CDrawContext* context, int frameIndex, uint8_t alpha)
{
    if (bitmap_ && bitmap_->isValid())
    {
        // Frame 1 starts one frame height down the bitmap.
        const CPoint2D source{0, double(frameIndex * frameHeight_)};
        if (alpha == 255)
            bitmap_->draw(context, &bitmapRect_, &source);
        else
            bitmap_->drawAlphaBlend(context, &bitmapRect_, &source, alpha);
        return;
    }
    // No picture: an outlined box for off, a filled one for on.
    CColorRGBA colour = frameIndex ? onColor_ : offColor_;
    // Scales the colour's own alpha: 200 at alpha 60 gives 200 * 60 / 255 = 47.
    colour.alpha = uint8_t(colour.alpha * alpha / 255);
    // Half a pixel in keeps the 1-pixel outline inside the bitmap rectangle.
    const CRectangle box = inset(bitmapRect_, 0.5);
    context->setLineWidth(1.0);
    context->setFrameColor(&colour);
    context->setFillColor(&colour);
    context->drawRect(&box, frameIndex ? Vesk::kDrawFilled : Vesk::kDrawStroked);
}

void Vesk_StyleOnOffSwitch::drawBitmapFaces(Vesk::CDrawContext* context)
{
    if (clipReset_)
        context->resetClipRect();
    // Without animation the state picks one face and no fade is kept.
    if (!animate_)
    {
        drawFace(context, on_ ? 1 : 0, active_ ? 255 : kInactiveAlpha);
        return;
    }
    fadeStep();
    if (fadeAlpha_ != 0.0f)
    {
        drawFace(context, 0, active_ ? 255 : kInactiveAlpha);
        // The on face lies over the off face at the fade alpha, cut to a quarter when inactive:
        // 200 becomes 50.
        const float alpha = active_ ? fadeAlpha_ : fadeAlpha_ * 0.25f;
        drawFace(context, 1, uint8_t(alpha));
    }
    else
    {
        drawFace(context, 0, active_ ? 255 : kInactiveAlpha);
        fadeAlpha_ = 0.0f;
    }
}

void Vesk_StyleOnOffSwitch::drawLabelText(Vesk::CDrawContext* context, const char* text)
{
    CColorRGBA colour;
    // While fading, the label moves between the colours captured at the last change: 0 to 200 at a
    // fade of 51 gives 40.
    if (animate_ && fadeAlpha_ != 0.0f)
        colour = mix(fadeOffColor_, fadeOnColor_, fadeAlpha_ / 255.0f);
    else if (style_ == kStyleValueButton && !animate_)
        colour = fadeAlpha_ > 0.0f ? onColor_ : offColor_;
    else
        colour = on_ ? onColor_ : offColor_;
    // Inactive text keeps its colour but takes the inactive alpha.
    if (!active_)
        colour.alpha = kInactiveAlpha;
    const double height = 10.0;
    const int face = 0;
    context->setFont(gDefaultFont, &height, &face);
    context->setFontColor(&colour);
    // The text is centred in the mouseable area, lifted 2 pixels from its bottom.
    CRectangle area = mouseableArea_;
    area.bottom -= 2.0;
    // A null text sets the font and colour but draws nothing.
    if (text)
        context->drawString(text, &area, true, Vesk::kAlignCenter);
}

void Vesk_StyleOnOffSwitch::draw(Vesk::CDrawContext* context)
{
    const CRectangle r = size_;
    switch (style_)
    {
    case kStyleBox:
    {
        context->setFrameColor(&offColor_);
        context->setFillColor(&onColor_);
        context->drawRect(&r, Vesk::kDrawStroked);
        // When on, the fill sits 1.5 pixels inside the outline.
        if (on_)
        {
            const CRectangle inner = inset(r, 1.5);
            context->drawRect(&inner, Vesk::kDrawFilled);
        }
        // Vector styles have no fade, so one draw leaves them clean.
        setDirty(false);
        return;
    }
    case kStylePowerSymbol:
    {
        context->setFrameColor(on_ ? &onColor_ : &offColor_);
        context->setDrawMode(Vesk::kDrawModeNormal);
        // Stroke width scales with the control: 24 pixels wide gives 4.
        context->setLineWidth((r.right - r.left) / 6.0);
        const CRectangle ring = inset(r, 1.0);
        context->drawArc(&ring, 310.0f, 280.0f, Vesk::kDrawStroked);
        CPoint2D centre;
        r.getCenter(&centre);
        // The stem runs from the centre up to the top edge, through the arc's gap.
        context->drawLine(centre.x, centre.y, centre.x, r.top);
        setDirty(false);
        return;
    }
    case kStyleLabelledBox:
    {
        context->setFrameColor(&offColor_);
        context->setFillColor(&onColor_);
        context->drawRect(&r, Vesk::kDrawStroked);
        // Black text on the filled box when on; the on colour over the empty box when off.
        const CColorRGBA labelColour = on_ ? gColorBlack : onColor_;
        // The font fills the box less 3 pixels: 16 high gives 13.
        const double height = (r.bottom - r.top) - 3.0;
        const int face = 0;
        context->setFont(gDefaultFont, &height, &face);
        if (on_)
        {
            const CRectangle inner = inset(r, 1.0);
            context->drawRect(&inner, Vesk::kDrawFilled);
        }
        context->setFontColor(&labelColour);
        if (label_)
            context->drawString(label_, &r, true, Vesk::kAlignCenter);
        setDirty(false);
        return;
    }
    default:
        break;
    }

    // Bitmap styles fall through here; their faces come before any label.
    drawBitmapFaces(context);
    if (style_ == kStyleBitmapLabel)
    {
        drawLabelText(context, label_);
    }
    else if (style_ == kStyleValueButton)
    {
        // Zeroed, so without a parameter the label is empty.
        char text[Tarsel::kValueTextSize] = {};
        if (parameter_)
            Tarsel::formatParameterValue(parameter_, text, true, false, true);
        drawLabelText(context, text);
    }
    context->setClipRect(&r);
    // A fade keeps the switch drawing until it reaches its state.
    const bool fading = animate_ && fadeAlpha_ != (on_ ? 255.0f : 0.0f);
    // An animated switch stays dirty until the fade reaches 255 (on) or 0 (off), so the next frame
    // advances it; without animation it is left clean.
    setDirty(fading);
}

bool Vesk_StyleOnOffSwitch::isTypeOf(const char* name) const
{
    return std::strcmp(name, "Vesk_StyleOnOffSwitch") == 0 || CControl::isTypeOf(name);
}

Vesk::CView* Vesk_StyleOnOffSwitch::newCopy() const
{
    return new Vesk_StyleOnOffSwitch(*this);
}

const char* Vesk_StyleOnOffSwitch::getClassName() const
{
    return "Vesk_StyleOnOffSwitch";
}

} // namespace Veskane
