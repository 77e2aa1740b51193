/*
 * Implements the link button. The lamp's lit half fades in while the bound parameter's state is
 * non-zero and fades out while it is zero. parameterChanged stores the parameter's value as a
 * whole number and marks the view dirty. draw then moves the glow by an amount taken from the
 * elapsed ticks and keeps the view dirty while a fade runs. A left click steps the parameter, and
 * the new state comes back through parameterChanged. The lamp is the top or bottom half of the
 * bitmap, or a drawn ring and disc when there is no bitmap.
 */
#include "editor/LinkButton.h"

#include "CORE/CoreSystem.h"
#include "gui/AnimationTiming.h"
#include "gui/Bitmap.h"
#include "gui/DrawContext.h"
#include "gui/Frame.h"
#include "gui/controls/DisplayColors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace LINKBUTTON
{
namespace
{
// Alpha of the off lamp while the control is inactive; an active control uses 255.
constexpr uint8_t kInactiveAlpha = 60;
} // namespace

void LinkButtonInfo::create()
{
    view = new CLinkButton(this);
}

CLinkButton::CLinkButton(const LinkButtonInfo* info) : CControl(&info->rect, nullptr, 0, nullptr)
{
    // An empty area leaves the base's mouseable area as it is.
    if (!info->mouseableArea.isEmpty())
        mouseableArea_ = info->mouseableArea;
    bitmap_ = info->bitmap;
    double width = kPlainLampSize;
    double height = kPlainLampSize;
    if (bitmap_)
    {
        bitmap_->remember();
        width = bitmap_->getWidth();
        // The bitmap stacks two lamp states, so the lamp is half its height: a 24-pixel bitmap
        // gives a 12-pixel lamp and a source offset of 12 for the lit state.
        halfHeight_ = int32_t(bitmap_->getHeight() / 2);
        height = halfHeight_;
    }
    // The lamp is anchored at the view's top-left corner, whatever the view's own size.
    lampRect_ = CRectangle{size_.left, size_.top, size_.left + width, size_.top + height};
    parameter_ = info->parameter;
    if (parameter_)
        parameter_->addListener(this, true);
}

CLinkButton::CLinkButton(const CLinkButton& other)
    : CControl(other), lampRect_(other.lampRect_), bitmap_(other.bitmap_), halfHeight_(other.halfHeight_),
      state_(other.state_), lastTick_(other.lastTick_), glow_(other.glow_)
{
    // The copy shares the bitmap, so it remembers it too; each button forgets it once in its
    // destructor.
    if (bitmap_)
        bitmap_->remember();
    parameter_ = other.parameter_;
    if (parameter_)
        parameter_->addListener(this, false);
}

CLinkButton::~CLinkButton()
{
    if (bitmap_)
        bitmap_->forget();
    if (parameter_)
        parameter_->removeListener(this);
}

void CLinkButton::parameterChanged(Tarsel::ParameterProperty* parameter)
{
    if (parameter && parameter == parameter_)
    {
        // The 0.02 absorbs float error before flooring: 0.999 becomes floor(1.019) = 1, while 1.5
        // still becomes 1.
        state_ = int32_t(std::floor(parameter->getValue() + 0.02f));
        setDirty(true);
        return;
    }
    // Any other parameter goes to the base handling.
    CControl::parameterChanged(parameter);
}

void CLinkButton::drawLamp(Vesk::CDrawContext* context, int half, uint8_t alpha)
{
    if (bitmap_ && bitmap_->isValid())
    {
        // half 0 reads the upper state from y 0; half 1 reads the lower state from y halfHeight_.
        const CPoint2D source{0, double(half * halfHeight_)};
        bitmap_->drawAlphaBlend(context, &lampRect_, &source, alpha);
        return;
    }
    // No picture: a ring, and a disc that lights up.
    CColorRGBA colour = kColorLine200;
    // Scales the line colour's own alpha: a colour alpha of 200 with an alpha argument of 60 gives
    // 200 * 60 / 255 = 47.
    colour.alpha = uint8_t(colour.alpha * alpha / 255);
    context->setLineWidth(1.0);
    context->setFrameColor(&colour);
    context->setFillColor(&colour);
    const CRectangle ring{lampRect_.left + 0.5, lampRect_.top + 0.5, lampRect_.right - 0.5,
                          lampRect_.bottom - 0.5};
    // Inset 3 pixels on each side: a 12-pixel plain lamp gets a 6-pixel disc inside the ring.
    const CRectangle disc{lampRect_.left + 3, lampRect_.top + 3, lampRect_.right - 3, lampRect_.bottom - 3};
    if (half)
        context->drawEllipse(&disc, Vesk::kDrawFilled);
    else
        context->drawEllipse(&ring, Vesk::kDrawStroked);
}

void CLinkButton::draw(Vesk::CDrawContext* context)
{
    const float step = getAnimationStep(&lastTick_);
    // Taken before the glow moves, so the draw that ends a fade still marks itself dirty once more
    // and the final glow gets painted.
    const bool wasAnimating = glow_ > 0.0f && glow_ < 255.0f;
    if (state_ != 0 && glow_ < 255.0f)
        glow_ += kGlowPerStep * step;
    else if (state_ == 0 && glow_ > 0.0f)
        glow_ -= kGlowPerStep * step;
    // Only the upper bound is clamped here; a negative glow is reset to 0 below, after the base
    // lamp is drawn.
    glow_ = std::min(glow_, 255.0f);

    drawLamp(context, 0, active_ ? 255 : kInactiveAlpha);
    if (glow_ <= 0.0f)
        glow_ = 0.0f;
    else
        drawLamp(context, 1, uint8_t(active_ ? glow_ : glow_ * 0.25f));

    const bool animating = glow_ > 0.0f && glow_ < 255.0f;
    setDirty(wasAnimating || animating);
}

MouseEventResult CLinkButton::onMouseDown(CPoint2D* where, int* buttons)
{
    if ((*buttons & kMouseLeft) && parameter_)
    {
        // Worked: with a maximum of 1, state 0 sets 1 and state 1 sets 0, because 2 is past the
        // maximum. state_ itself changes only when parameterChanged reports the new value.
        const int32_t next = state_ + 1;
        parameter_->setValue(float(next) > parameter_->getMax() ? 0.0f : float(next));
        // Restarts the tick count, so the first fade step after a click is measured from the click
        // and not from an old draw.
        lastTick_ = parentFrame_ ? parentFrame_->getTicks() : CoreGetTickCount();
        setDirty(true);
    }
    // Goes through onMouseMoved so the click also shows the hint text.
    return onMouseMoved(where, buttons);
}

MouseEventResult CLinkButton::onMouseMoved(CPoint2D* where, int* buttons)
{
    const MouseEventResult result = CControl::onMouseMoved(where, buttons);
    if (parentFrame_)
        parentFrame_->setHintText("Link Low & High Envelope");
    return result;
}

bool CLinkButton::isTypeOf(const char* name) const
{
    return std::strcmp(name, "CLinkButton") == 0 || CControl::isTypeOf(name);
}

Vesk::CView* CLinkButton::newCopy() const
{
    return new CLinkButton(*this);
}

const char* CLinkButton::getClassName() const
{
    return "CLinkButton";
}

} // namespace LINKBUTTON
