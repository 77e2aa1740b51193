/*
 * A rotary control that maps its value linearly to an angle, value = aCoef·angle + bCoef, across
 * rangeAngle from startAngle; the rest of the circle is a dead zone. It draws the background, then
 * a handle at the value's angle: a bitmap centred on that point, or two lines toward the centre. A
 * drag either follows the pointer's angle or, with Alt and the left button, moves linearly with
 * pointer distance. The wheel and the arrow keys step by wheelIncrement, and each change is
 * reported to the listener. The handle bitmap is held with remember and released with forget.
 */
#include "gui/controls/Knob.h"

#include "gui/Bitmap.h"
#include "gui/DrawContext.h"
#include "gui/Frame.h"

#include <cmath>
#include <cstring>

namespace Vesk
{
namespace
{
constexpr float kTwoPi = 6.2831855f;

// An angle difference brought once into 0..2 pi.
float wrapOnce(float d)
{
    // Adds or subtracts only one turn, so an input below -2π stays negative.
    if (d < 0.0f)
        return d + kTwoPi;
    if (d > kTwoPi)
        return d - kTwoPi;
    return d;
}

int32_t insetFor(const CBitmap* handle)
{
    // Half the handle's width plus 2.5, truncated: a width of 10 gives 7, which keeps the handle
    // inside the edge.
    return int32_t(handle->getWidth() * 0.5 + 2.5);
}
} // namespace

CKnob::CKnob(const CRectangle* size, CControlListener* listener, int32_t tag, CBitmap* background,
             CBitmap* handle, const CPoint2D* offset)
    : CControl(size, listener, tag, background), radius_(float((size->right - size->left) * 0.5))
{
    if (offset)
        offset_ = *offset;
    if (handle)
    {
        handle->remember();
        handleBitmap_ = handle;
        inset_ = insetFor(handle);
    }
    computeCoefficients();
    setWantsFocus(true);
}

CKnob::CKnob(const CKnob& other)
    : CControl(other), handleColor_(other.handleColor_), shadowColor_(other.shadowColor_),
      handleBitmap_(other.handleBitmap_), inset_(other.inset_), startAngle_(other.startAngle_),
      rangeAngle_(other.rangeAngle_), radius_(other.radius_), zoomFactor_(other.zoomFactor_)
{
    offset_ = other.offset_;
    // The copy shares the handle bitmap, so it takes a reference of its own, which its destructor
    // releases.
    if (handleBitmap_)
        handleBitmap_->remember();
    computeCoefficients();
    setWantsFocus(true);
}

CKnob::~CKnob()
{
    if (handleBitmap_)
        handleBitmap_->forget();
}

void CKnob::computeCoefficients()
{
    // Value per radian: min 0, max 1 and a range of 3π/2 give aCoef ≈ 0.212; halfAngle is half the
    // dead zone, here π/4.
    aCoef_ = (max_ - min_) / rangeAngle_;
    bCoef_ = min_ - aCoef_ * startAngle_;
    halfAngle_ = (kTwoPi - std::fabs(rangeAngle_)) * 0.5f;
}

void CKnob::setStartAngle(float angle)
{
    startAngle_ = angle;
    computeCoefficients();
    setDirty(true);
}

void CKnob::setRangeAngle(float angle)
{
    rangeAngle_ = angle;
    computeCoefficients();
    setDirty(true);
}

void CKnob::setShadowColor(const CColorRGBA& colour)
{
    shadowColor_ = colour;
    setDirty(true);
}

void CKnob::setHandleColor(const CColorRGBA& colour)
{
    handleColor_ = colour;
    setDirty(true);
}

void CKnob::setHandleBitmap(CBitmap* bitmap)
{
    // The new bitmap is retained before the old one is released, so passing the current bitmap
    // again keeps its count; a null bitmap leaves the inset unchanged.
    if (bitmap)
        bitmap->remember();
    if (handleBitmap_)
        handleBitmap_->forget();
    handleBitmap_ = bitmap;
    if (bitmap)
        inset_ = insetFor(bitmap);
}

void CKnob::valueToPoint(CPoint2D* out) const
{
    // This inverts the linear mapping; y is subtracted because screen y grows downward, and the
    // handle sits inset pixels inside the rim.
    const float alpha = (float(value_) - bCoef_) / aCoef_;
    const float reach = radius_ - float(inset_);
    out->x = 0.5 + double(radius_) + double(std::cos(alpha) * reach);
    out->y = 0.5 + double(radius_) - double(std::sin(alpha) * reach);
}

float CKnob::valueFromPoint(const CPoint2D* point) const
{
    // The y axis is flipped so the angle runs counter-clockwise from the right, then it is brought
    // into 0..2π.
    float alpha = std::atan2(radius_ - float(point->y), float(point->x) - radius_);
    if (alpha < 0.0f)
        alpha += kTwoPi;
    float d = alpha - startAngle_;
    if (rangeAngle_ < 0.0f)
    {
        // With a negative range, d is shifted by -range so the interpolation runs from max; aCoef
        // is then negative.
        d -= rangeAngle_;
        const float w = wrapOnce(d);
        if (w > halfAngle_ - rangeAngle_)
            return max_;
        if (w > -rangeAngle_)
            return min_;
        if (d > halfAngle_ - rangeAngle_)
            d -= kTwoPi;
        else if (d < -halfAngle_)
            d += kTwoPi;
        return aCoef_ * d + max_;
    }
    const float w = wrapOnce(d);
    // Past the first half of the dead zone, the pointer is nearer the start, so the value is min;
    // within the first half it is max. With start 0, range 4.712 and half 0.785, the angle 5.0
    // gives max and 6.0 gives min.
    if (w > rangeAngle_ + halfAngle_)
        return min_;
    if (w > rangeAngle_)
        return max_;
    // d is unwrapped into -half..range+half before the linear map.
    if (d > rangeAngle_ + halfAngle_)
        d -= kTwoPi;
    else if (d < -halfAngle_)
        d += kTwoPi;
    return aCoef_ * d + min_;
}

void CKnob::draw(CDrawContext* context)
{
    if (background_)
    {
        const CRectangle area = size_;
        if (transparency_)
            background_->drawTransparent(context, &area, &offset_);
        else
            background_->draw(context, &area, &offset_);
    }
    drawHandle(context);
    setDirty(false);
}

void CKnob::drawHandleLines(CDrawContext* context, const CPoint2D& handle)
{
    const double width = size_.right - size_.left;
    const double height = size_.bottom - size_.top;
    // The line runs from the handle point to the view's centre, shifted 1 left; the
    // handle-coloured line lies 1 right and 1 up from the shadow line.
    CPoint2D from{size_.left - 1 + handle.x, size_.top + handle.y};
    CPoint2D to{size_.left - 1 + width * 0.5, size_.top + height * 0.5};
    context->setLineWidth(1.0);
    context->setFrameColor(&shadowColor_);
    context->drawLine(from.x, from.y, to.x, to.y);
    context->setFrameColor(&handleColor_);
    context->drawLine(from.x + 1, from.y - 1, to.x + 1, to.y - 1);
}

void CKnob::drawHandle(CDrawContext* context)
{
    CPoint2D handle;
    valueToPoint(&handle);
    if (handleBitmap_)
    {
        const double width = handleBitmap_->getWidth();
        const double height = handleBitmap_->getHeight();
        const double left = size_.left - width / 2 + handle.x;
        const double top = size_.top - height / 2 + handle.y;
        const CRectangle area{left, top, left + width, top + height};
        const CPoint2D origin{0, 0};
        handleBitmap_->drawTransparent(context, &area, &origin);
    }
    else
        drawHandleLines(context, handle);
}

MouseEventResult CKnob::onMouseDown(CPoint2D* where, int* buttons)
{
    // A default-value click is handled on its own, without capture or a drag edit.
    if (checkDefaultValue(*buttons)) // one whole edit of its own
        return kMouseEventHandledNoCapture;
    beginEdit();
    firstPoint_ = *where;
    lastPoint_ = CPoint2D{-1, -1};
    startValue_ = oldValue_;
    linear_ = false;
    entryValue_ = float(value_);
    // In a linear drag, 200 pixels cover the whole range, or 200·zoomFactor with Shift: for 0..1
    // that is 0.005 per pixel.
    range_ = 200.0f;
    coefficient_ = (max_ - min_) / range_;
    oldButtons_ = *buttons;
    if ((*buttons & kMouseAlt) && (*buttons & kMouseLeft))
    {
        linear_ = true;
        if (*buttons & kMouseShift)
            range_ = 200.0f * zoomFactor_;
        lastPoint_ = *where;
        coefficient_ = (max_ - min_) / range_;
    }
    else
    {
        const CPoint2D local = relativeToView(where);
        startValue_ = valueFromPoint(&local);
    }
    // The press is handled as a move: an angle press has lastPoint (-1, -1) and jumps to the
    // pointer's angle, while a linear press returns at once because the point is unchanged.
    return onMouseMoved(where, buttons);
}

MouseEventResult CKnob::onMouseMoved(CPoint2D* where, int* buttons)
{
    if (!(*buttons & kMouseLeft))
        return CControl::onMouseMoved(where, buttons);
    if (where->x == lastPoint_.x && where->y == lastPoint_.y)
        return kMouseEventHandled;
    lastPoint_ = *where;
    if (linear_)
    {
        // Upward and rightward motion add: 10 pixels up and 5 right make a distance of 15.
        const float distance = float((firstPoint_.y - where->y) + (where->x - firstPoint_.x));
        // When the modifiers change, entryValue_ is rebased so the value stays continuous: at
        // distance 50, going from 0.005 to 0.0005 per pixel adds 0.225 to entryValue_.
        if (*buttons != oldButtons_)
        {
            range_ = 200.0f * ((*buttons & kMouseShift) ? zoomFactor_ : 1.0f);
            const float coefficient = (max_ - min_) / range_;
            entryValue_ += distance * (coefficient_ - coefficient);
            coefficient_ = coefficient;
            oldButtons_ = *buttons;
        }
        value_ = double(entryValue_ + distance * coefficient_);
        bounceValue();
    }
    else
    {
        const CPoint2D local = relativeToView(where);
        const float v = valueFromPoint(&local);
        // Half the value span. For 0..1, a move from 0.9 to 0.05 differs by 0.85, so the value
        // holds at max and startValue_ stays put until the pointer comes back.
        const float half = (max_ - min_) * 0.5f;
        // No wrap across the dead zone: a jump over it holds the nearer end.
        if (startValue_ - v > half)
            value_ = double(max_);
        else if (v - startValue_ > half)
            value_ = double(min_);
        else
            value_ = double(startValue_ = v);
    }
    if (listener_ && float(value_) != oldValue_)
        listener_->valueChanged(this);
    if (isDirty())
        setDirty(true);
    return kMouseEventHandled;
}

MouseEventResult CKnob::onMouseUp(CPoint2D*, int*)
{
    endEdit();
    return kMouseEventHandled;
}

float CKnob::arrowKeyCount(uint8_t virtualKey)
{
    switch (virtualKey)
    {
    case 11: // left
    case 14: // down
        return -1;
    case 12: // up
    case 13: // right
        return 1;
    default:
        return 0;
    }
}

void CKnob::stepValue(float count, bool fine)
{
    // wheelIncrement 0.1, count 2 and fine stepping give 0.02.
    float step = count * wheelIncrement_;
    if (fine)
        step *= 0.1f;
    value_ += double(step);
    bounceValue();
}

bool CKnob::onWheel(const CPoint2D*, const float* distance, int* buttons)
{
    if (!mouseEnabled_)
        return false;
    stepValue(*distance, (*buttons & kMouseShift) != 0);
    // The listener hears of the step only if the control is dirty afterwards, wrapped in an edit
    // of its own.
    if (isDirty() && listener_)
    {
        beginEdit();
        listener_->valueChanged(this);
        endEdit();
    }
    setDirty(true);
    return true;
}

int CKnob::onKeyDown(KeyStroke* key)
{
    // Keys count only while the knob has its frame's focus; -1 means the key was not handled.
    if (!parentFrame_ || parentFrame_->getFocusView() != this)
        return -1;
    const float count = arrowKeyCount(key->virtualKey);
    if (count == 0)
        return -1;
    // Modifier bit 1 selects the fine step.
    stepValue(count, (key->modifiers & 1) != 0);
    if (isDirty() && listener_)
    {
        beginEdit();
        listener_->valueChanged(this);
        endEdit();
    }
    return 1;
}

bool CKnob::isTypeOf(const char* name) const
{
    return std::strcmp(name, "CKnob") == 0 || CControl::isTypeOf(name);
}

CView* CKnob::newCopy() const
{
    return new CKnob(*this);
}

const char* CKnob::getClassName() const
{
    return "CKnob";
}

} // namespace Vesk
