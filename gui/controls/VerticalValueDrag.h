#pragma once
// A value dragged vertically: it follows the pointer's height above where the drag began, the
// range's span over `dragRange` pixels, `fineFactor` times longer while the right button or Shift
// is held. A change of buttons mid-drag re-bases the start, so the value does not jump when the
// rate changes. The knob-like widgets (text edit, mini dial) share it.

#include "framework/EditorRecords.h"
#include "gui/MouseCodes.h"

namespace Vesk
{

inline bool isFineDrag(int buttons)
{
    return (buttons & (kMouseRight | kMouseShift)) != 0;
}

class CVerticalValueDrag
{
public:
    // Starts at where from startValue. Without the left or right button nothing is dragged yet:
    // the last point stays unset and the fine rate waits for the first move.
    void begin(const CPoint2D& where, int buttons, float startValue, float span, float dragRange,
               float fineFactor)
    {
        first_ = where;
        lastPoint = CPoint2D{-1, -1};
        start_ = startValue;
        span_ = span;
        dragRange_ = dragRange;
        fineFactor_ = fineFactor;
        perPixel_ = span / dragRange;
        buttons_ = buttons;
        if (buttons & (kMouseLeft | kMouseRight))
        {
            if (isFineDrag(buttons))
                perPixel_ = span / (dragRange * fineFactor);
            lastPoint = where;
        }
    }

    // The value, not yet clamped, with the pointer at where.
    float valueAt(const CPoint2D& where, int buttons)
    {
        const float distance = float(first_.y - where.y);
        if (buttons != buttons_)
        {
            const float perPixel = span_ / (dragRange_ * (isFineDrag(buttons) ? fineFactor_ : 1.0f));
            start_ += (perPixel_ - perPixel) * distance;
            perPixel_ = perPixel;
            buttons_ = buttons;
        }
        return start_ + distance * perPixel_;
    }

    // Where the pointer was last taken; callers skip moves that do not leave it.
    CPoint2D lastPoint{-1, -1};

private:
    CPoint2D first_;
    float start_ = 0.0f;
    float span_ = 1.0f;
    float dragRange_ = 200.0f;
    float fineFactor_ = 10.0f;
    float perPixel_ = 0.0f;
    int buttons_ = 0;
};

} // namespace Vesk
