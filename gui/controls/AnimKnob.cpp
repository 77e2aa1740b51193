/*
 * Draws a knob as one frame of a vertical film strip, chosen from the value by frameOffsetFor, or
 * as handle lines when there is no bitmap. The frame count is the bitmap's height over the frame
 * height when both are known, and the given count otherwise. draw records where the handle lay, so
 * isDirty can skip repaints while the handle's position is unchanged.
 */
#include "gui/controls/AnimKnob.h"

#include "gui/Bitmap.h"

#include <cmath>
#include <cstring>

namespace Vesk
{
namespace
{
// Counts computed from pictures pass through a 16-bit signed value.
int32_t framesIn(const CBitmap* strip, double frameHeight)
{
    // The quotient is cut to whole frames: a 100-row strip of 30-row frames gives 3.
    return int32_t(int16_t(int32_t(strip->getHeight() / frameHeight)));
}
} // namespace

CAnimKnob::CAnimKnob(const CRectangle* size, CControlListener* listener, int32_t tag, CBitmap* background,
                     const CPoint2D* offset)
    : CKnob(size, listener, tag, background, nullptr, offset)
{
    inset_ = 0;
    frameHeight_ = size->bottom - size->top;
    frameCount_ = background && frameHeight_ != 0 ? framesIn(background, frameHeight_) : 1;
}

CAnimKnob::CAnimKnob(const CRectangle* size, CControlListener* listener, int32_t tag, int32_t frameCount,
                     double frameHeight, CBitmap* background, const CPoint2D* offset)
    : CKnob(size, listener, tag, background, nullptr, offset)
{
    inset_ = 0;
    frameHeight_ = frameHeight;
    frameCount_ = background && frameHeight != 0 ? framesIn(background, frameHeight) : frameCount;
}

CAnimKnob::CAnimKnob(const CAnimKnob& other)
    : CKnob(other), IMultiBitmapControl(other), lastDrawnPoint_(other.lastDrawnPoint_)
{
}

double CAnimKnob::frameOffsetFor(double value) const
{
    // Negative values, zero-height frames and a count below one all show the top frame.
    if (value < 0.0 || frameHeight_ == 0 || frameCount_ < 1)
        return 0.0;
    // Example: 20-row frames and 5 frames give last = 80. Value 0.63 gives y = 50.4, which floors
    // to frame 2 at row 40, and any value of 1 or more gives row 80.
    const double last = frameHeight_ * double(frameCount_ - 1);
    const double y = value * last;
    if (y >= last)
        return last;
    // Down to the frame boundary at or below it.
    return std::floor(y / frameHeight_) * frameHeight_;
}

void CAnimKnob::draw(CDrawContext* context)
{
    if (background_)
    {
        const CRectangle area = size_;
        const CPoint2D source{0, frameOffsetFor(value_)};
        if (transparency_)
            background_->drawTransparent(context, &area, &source);
        else
            background_->draw(context, &area, &source);
    }
    else
    {
        CPoint2D handle;
        valueToPoint(&handle);
        drawHandleLines(context, handle);
    }
    // Recorded after drawing, so isDirty compares against what is on screen.
    valueToPoint(&lastDrawnPoint_);
    setDirty(false);
}

bool CAnimKnob::isDirty() const
{
    CPoint2D point;
    valueToPoint(&point);
    if (!dirty_ && point.x == lastDrawnPoint_.x && point.y == lastDrawnPoint_.y)
        return false;
    return CControl::isDirty();
}

bool CAnimKnob::isTypeOf(const char* name) const
{
    return std::strcmp(name, "CAnimKnob") == 0 || CKnob::isTypeOf(name);
}

CView* CAnimKnob::newCopy() const
{
    return new CAnimKnob(*this);
}

const char* CAnimKnob::getClassName() const
{
    return "CAnimKnob";
}

} // namespace Vesk
