// Mouse editing of the envelope display: hover focus, grabbing points and curve handles, coarse,
// fine and snapped drags that write the bound parameters, and the hint text.

#include "framework/ParameterValueText.h"
#include "gui/Frame.h"
#include "gui/controls/EnvelopeDisplay.h"

#include <algorithm>
#include <cmath>

namespace Vesk
{
namespace
{
// This is the normalized change per unit of mouse travel in fine drags: 200 units move a parameter
// by 0.1.
constexpr float kFineStep = 0.0005f;

bool boxContains(const CRectangle& box, const CPoint2D& p)
{
    return p.x >= box.left && p.x <= box.right && p.y >= box.top && p.y <= box.bottom;
}

CPoint2D boxCentre(const CRectangle& box)
{
    return CPoint2D{(box.left + box.right) * 0.5, (box.top + box.bottom) * 0.5};
}

// Start points and curve handles do not count as timed.
bool isTimed(const EnvelopePointDesc& point)
{
    return point.kind == kEnvelopeTimedPoint || point.kind == kEnvelopeTimedPointFixedLevel ||
           point.kind == kEnvelopeTimedPointFixedTime;
}

float signOf(float value)
{
    return value > 0.0f ? 1.0f : value < 0.0f ? -1.0f : 0.0f;
}
} // namespace

// Finds the point under a press, returning null when nothing is hit. Timed handles win, and among
// them the first in points_ order. Otherwise a curve handle is hit by its own box when
// exactCurveHandleHit_ is set, or else by nearness to the drawn curve.
EnvelopePointDesc* Vesk_EnvelopeDisplay::hitTestPoint(const CPoint2D& position)
{
    for (EnvelopePointDesc& point : points_)
        if (isTimed(point) && boxContains(point.handleBox, position))
            return &point;
    if (exactCurveHandleHit_)
    {
        for (EnvelopePointDesc& point : points_)
            if (point.kind == kEnvelopeCurveHandle && boxContains(point.handleBox, position))
                return &point;
        return nullptr;
    }
    // A press near the drawn curve grabs that segment's handle.
    for (EnvelopePointDesc& point : points_)
    {
        const EnvelopePointDesc* previous = getPoint(point.previousIndex);
        const EnvelopePointDesc* next = getPoint(point.nextIndex);
        if (point.kind != kEnvelopeCurveHandle || !previous || !next)
            continue;
        const CPoint2D c0 = boxCentre(previous->handleBox);
        const CPoint2D c1 = boxCentre(next->handleBox);
        // Only presses strictly between the centres of the two neighbours count, so the division
        // below never sees a zero span.
        if (!(c0.x < position.x && position.x < c1.x))
            continue;
        // t is the fraction across the span: neighbours at 100 and 200 and a press at 150 give
        // 0.5. The curve point there must lie within 10 units of the press on both axes.
        const float t = float((position.x - c0.x) / (c1.x - c0.x));
        // The bend comes from the curve parameter's plain value, and is 0 when there is no curve
        // parameter.
        const float k = point.curveParameter ? point.curveParameter->getValue() : 0.0f;
        const CPoint2D p = interpolate(c0, c1, k, double(t));
        if (std::fabs(p.x - position.x) < 10.0 && std::fabs(p.y - position.y) < 10.0)
            return &point;
    }
    return nullptr;
}

// Opens the edit gestures for a point: the curve parameter for a curve handle, otherwise level
// then time. endEditPoint closes the same set, so both must be called with a point of the same
// kind.
void Vesk_EnvelopeDisplay::beginEditPoint(const EnvelopePointDesc& point)
{
    if (point.kind == kEnvelopeCurveHandle)
    {
        beginEditParameter(point.curveParameter);
        return;
    }
    beginEditParameter(point.levelParameter);
    beginEditParameter(point.timeParameter);
}

void Vesk_EnvelopeDisplay::endEditPoint(const EnvelopePointDesc& point)
{
    if (point.kind == kEnvelopeCurveHandle)
    {
        endEditParameter(point.curveParameter);
        return;
    }
    endEditParameter(point.levelParameter);
    endEditParameter(point.timeParameter);
}

// Starts an edit on the point under the press. A middle press resets a value, while a left press
// opens gestures, fixes the drag start state and applies the first move at once. Other buttons
// leave the point grabbed without gestures, so onMouseUp closes nothing.
MouseEventResult Vesk_EnvelopeDisplay::onMouseDown(CPoint2D* where, int* buttons)
{
    if (!editable_)
        return kMouseEventNotHandled;
    mouseDown_ = true;
    gesturesOpen_ = false;
    EnvelopePointDesc* point = hitTestPoint(*where);
    grabbedIndex_ = indexOfPoint(point);
    // Cleared so that the first onMouseMoved below counts as movement.
    lastMouse_ = CPoint2D{};
    if (!point)
        return kMouseEventNotHandled;

    if (*buttons & kMouseMiddle)
    {
        // The reset press: no gestures, nothing grabbed.
        Tarsel::ParameterProperty* parameter =
            point->kind == kEnvelopeCurveHandle ? point->curveParameter : point->levelParameter;
        // A curve handle resets its curve, and any other point resets only its level; the time is
        // left as it is.
        if (parameter)
            parameter->resetToDefault();
        setDirty(true);
        grabbedIndex_ = -1;
        mouseDown_ = false;
        return kMouseEventHandledNoCapture;
    }
    if (!(*buttons & kMouseLeft))
        return kMouseEventNotHandled; // grabbed without gestures

    // This offset from the point to the press is kept for the whole drag, so the point does not
    // jump to the cursor. A point at 50, 30 in an inner area starting at 10, 5, with a press at
    // 62, 33, gives 2, -2.
    grabOffset_ = CPoint2D{where->x - (inner_.left + point->x), where->y - (inner_.top + point->y)};
    if (point->kind == kEnvelopeCurveHandle)
    {
        dragStart_ = *where;
        // The drag starts from the current normalized value, which is also set as the control's
        // own value.
        float u = point->curveParameter ? point->curveParameter->getNormalizedValue() : 0.0f;
        setValue(u);
        // With a skew, the start value is mapped through curveRational with the negated skew,
        // because dragCurveHandle applies the skew to each dragged value.
        if (point->skew != 0.0f)
        {
            const float n = std::clamp(2.0f * u - 1.0f, -1.0f, 1.0f);
            u = (1.0f + signOf(n) * curveRational(std::fabs(n), -point->skew)) * 0.5f;
        }
        handleBase_ = u;
        handleDirection_ = point->direction;
        // This is the initial step per unit of travel. stepButtons_ matches the buttons of the
        // first move, so that move does not re-base.
        handleStep_ = 0.005f;
        stepButtons_ = *buttons;
        // The base is pushed out by the detent width on its side of the centre, matching
        // dragCurveHandle pulling values in by the same width. A centre of 0.5, a width of 0.1 and
        // a value of 0.7 give a base of 0.8, which maps back to 0.7.
        if (point->detent)
        {
            const float c = point->detentCentre, w = point->detentWidth;
            handleBase_ = std::fabs(u - c) < 1e-5f ? u : u < c ? u - w : u + w;
        }
    }
    else
    {
        // Cleared so that a modifier held at the press counts as newly pressed and records its
        // start values in dragTimedPoint.
        shiftHeld_ = false;
        altHeld_ = false;
    }
    beginEditPoint(*point);
    gesturesOpen_ = true;
    // Applies the press position at once, through the same path as later moves.
    return onMouseMoved(where, buttons);
}

MouseEventResult Vesk_EnvelopeDisplay::onMouseUp(CPoint2D*, int*)
{
    mouseDown_ = false;
    // A press that opened no gestures closes none.
    if (EnvelopePointDesc* point = getPoint(grabbedIndex_); point && gesturesOpen_)
        endEditPoint(*point);
    gesturesOpen_ = false;
    grabbedIndex_ = -1;
    return kMouseEventHandled;
}

// Keeps the focus on a grabbed point. Otherwise the focus follows the hovered point when no button
// is down or while mouseDown_ is set. The method then updates the hint and, with the left button
// down and the mouse moved, drags the grabbed point.
MouseEventResult Vesk_EnvelopeDisplay::onMouseMoved(CPoint2D* where, int* buttons)
{
    if (!editable_)
        return kMouseEventNotHandled;
    if (grabbedIndex_ >= 0)
    {
        focusIndex_ = grabbedIndex_;
    }
    else if (*buttons == 0 || mouseDown_)
    {
        focusIndex_ = indexOfPoint(hitTestPoint(*where));
        setDirty(true);
    }
    MouseEventResult result = kMouseEventNotHandled;
    if (focusIndex_ >= 0)
    {
        result = kMouseEventHandled;
        setDirty(true);
    }
    showHint();

    EnvelopePointDesc* grabbed = getPoint(grabbedIndex_);
    // A move is applied only when the position differs from the last applied one; the drag
    // functions update lastMouse_.
    if (grabbed && (*buttons & kMouseLeft) && (where->x != lastMouse_.x || where->y != lastMouse_.y))
    {
        if (grabbed->kind == kEnvelopeCurveHandle)
            dragCurveHandle(grabbedIndex_, *where, *buttons);
        else
            dragTimedPoint(*grabbed, *where, *buttons);
        return kMouseEventHandled;
    }
    return result;
}

// Leaving the view drops the focus, which removes the pop-up and the handle highlight at the next
// drawing.
MouseEventResult Vesk_EnvelopeDisplay::onMouseExited(CPoint2D*, int*)
{
    focusIndex_ = -1;
    showHint();
    setDirty(true);
    return kMouseEventHandled;
}

// Converts a position in inner coordinates to values, writing only the outputs whose parameter
// exists. The level runs through the parameter's curve and is scaled to its range, so a range of 0
// to 10 and a shaped value of 0.3 give 3. The time is taken relative to the point's start time.
void Vesk_EnvelopeDisplay::pointValuesFromPosition(const EnvelopePointDesc& point, const CPoint2D& position,
                                                   float* time, float* level)
{
    if (Tarsel::ParameterProperty* parameter = point.levelParameter)
    {
        const float lo = parameter->getMin(), hi = parameter->getMax();
        *level = lo + (hi - lo) * curveRational(yToLevel(float(position.y)), parameter->getCurve());
    }
    if (point.timeParameter)
        *time = xToTime(float(position.x)) - point.startTime;
}

// Keeps a dragged point right of the point before it, skipping over a curve handle in between, and
// out of that point's handle. Nothing is constrained after a start point or when there is no
// previous point. Inside half a handle width on both axes, the position is pushed out diagonally:
// a previous point at 100, 50 with a half width of 5 turns a position of 102, 52 into 105, 55.
void Vesk_EnvelopeDisplay::constrainDragPosition(CPoint2D* position, const EnvelopePointDesc& point)
{
    const EnvelopePointDesc* previous = getPoint(point.previousIndex);
    if (previous && previous->kind == kEnvelopeCurveHandle)
        previous = getPoint(previous->previousIndex);
    if (!previous || previous->kind == kEnvelopeStartPoint)
        return;
    const double h = inner_.bottom - inner_.top;
    position->x = std::max(previous->x, position->x);
    position->y = std::clamp(position->y, 0.0, h);
    const double halfWidth = (previous->handleBox.right - previous->handleBox.left) * 0.5;
    if (std::fabs(position->x - previous->x) < halfWidth && std::fabs(position->y - previous->y) < halfWidth)
    {
        position->x = previous->x + halfWidth;
        position->y = position->y > previous->y ? previous->y + halfWidth : previous->y - halfWidth;
    }
}

void Vesk_EnvelopeDisplay::snapTime(const EnvelopePointDesc&, float*) {}

// Sets the value to its start value plus the upward travel times kFineStep, scaled by direction: a
// start of 0.5 and 100 units up give 0.55.
void Vesk_EnvelopeDisplay::applyFineDrag(const CPoint2D& start, const CPoint2D& current, float startValue,
                                         Tarsel::ParameterProperty* parameter, int32_t, float direction)
{
    if (!parameter)
        return;
    parameter->setNormalizedValue(startValue + direction * float(start.y - current.y) * kFineStep);
    performEditParameter(parameter);
}

// Moves a timed point to follow the cursor. Shift drags the level finely and Alt drags the time
// finely, each from the value and position recorded when the key went down. Otherwise the position
// is clamped, constrained, snapped and written as absolute values.
void Vesk_EnvelopeDisplay::dragTimedPoint(EnvelopePointDesc& point, const CPoint2D& position, int buttons)
{
    CPoint2D p{position.x - inner_.left - grabOffset_.x, position.y - inner_.top - grabOffset_.y};
    float level = point.levelParameter ? point.levelParameter->getValue() : point.fixedLevel;
    float time = point.timeParameter ? point.timeParameter->getValue() * tempoFactor() + timeOffset_ : point.duration;

    const bool shift = (buttons & kMouseShift) != 0;
    const bool alt = (buttons & kMouseAlt) != 0;
    if (shift != shiftHeld_)
    {
        shiftHeld_ = shift;
        shiftStartY_ = position.y;
        shiftStartLevel_ = point.levelParameter ? point.levelParameter->getNormalizedValue() : 0.0f;
    }
    if (alt != altHeld_)
    {
        altHeld_ = alt;
        // Stored negated so that position.x + altStartX_ is the travel to the right since Alt went
        // down.
        altStartX_ = -position.x;
        altStartTime_ = point.timeParameter ? point.timeParameter->getNormalizedValue() : 0.0f;
    }
    // True when the cursor, less the grab offset, lies right of the point yet moves left; the time
    // is then left unchanged for this move.
    const bool movingLeft = p.x > point.x && position.x < lastMouse_.x;

    const double h = inner_.bottom - inner_.top;
    p.x = std::clamp(p.x, 0.0, inner_.right - inner_.left);
    p.y = std::clamp(p.y, 0.0, h);
    constrainDragPosition(&p, point);
    // Snaps to the fixed time's x within 4 units unless Alt is down, and to the snap level's y
    // within 4 units unless Shift is down.
    if (point.fixedTimeSnap && !alt)
    {
        const double fx = double(timeToX(point.fixedTime));
        if (std::fabs(p.x - fx) < 4.0)
            p.x = fx;
    }
    if (point.levelSnap && !shift)
    {
        const double ly = double(levelToY(point.snapLevel));
        if (std::fabs(p.y - ly) < 4.0)
            p.y = ly;
    }
    pointValuesFromPosition(point, p, &time, &level);
    time += timeOffset_;
    snapTime(point, &time);

    // Writing a parameter re-places the points; keep what is needed by value.
    Tarsel::ParameterProperty* levelParameter = point.levelParameter;
    Tarsel::ParameterProperty* timeParameter = point.timeParameter;
    const int32_t kind = point.kind;
    const float fineDirection = float(point.fineDirection);
    // A fixed-level point never writes its level. Under Alt with a time parameter the level stays
    // put, so Alt moves the time alone.
    if (levelParameter && kind != kEnvelopeTimedPointFixedLevel)
    {
        if (shift)
            applyFineDrag(CPoint2D{0, shiftStartY_}, position, shiftStartLevel_, levelParameter, 0, fineDirection);
        else if (!(alt && timeParameter))
        {
            levelParameter->setValue(level);
            performEditParameter(levelParameter);
        }
    }
    if (timeParameter && kind != kEnvelopeTimedPointFixedTime && !movingLeft)
    {
        if (alt)
        {
            timeParameter->setNormalizedValue(altStartTime_ + float(position.x + altStartX_) * kFineStep);
            performEditParameter(timeParameter);
        }
        else
        {
            // With tempo scaling, the time is scaled by the tempo over 128, so at tempo 64 it is
            // halved.
            if (tempoScaling_)
                time = time * tempo_ / 128.0f;
            // Under Shift with a level parameter the time stays put, so Shift moves the level
            // alone.
            if (!(shift && levelParameter))
            {
                timeParameter->setValue(time);
                performEditParameter(timeParameter);
            }
        }
    }
    lastMouse_ = position;
    updateFromParameters(3);
    showHint();
    setDirty(true);
}

// Sets a curve handle's value from the vertical travel since the press; moving up raises it when
// handleDirection_ is positive. The step is 0.0025 per unit, or 0.0005 with Shift. A detent around
// detentCentre holds the value there, and a skew reshapes it before it is written as a normalized
// value.
void Vesk_EnvelopeDisplay::dragCurveHandle(int32_t index, const CPoint2D& position, int buttons)
{
    lastMouse_ = position;
    const EnvelopePointDesc& handle = points_[size_t(index)];
    const float dy = float(dragStart_.y - position.y);
    if (buttons != stepButtons_)
    {
        // Re-based so that the value does not jump when the step changes.
        const float step = (buttons & kMouseShift) ? 0.0005f : 0.0025f;
        // The new base plus dy times the new step equals the old base plus dy times the old step.
        // With direction 1, a base of 0.5, 20 units up and the step going from 0.005 to 0.0025,
        // the base becomes 0.55 and the value stays at 0.6.
        handleBase_ += handleDirection_ * dy * (handleStep_ - step);
        handleStep_ = step;
        stepButtons_ = buttons;
    }
    float v = handleBase_ + dy * handleStep_ * handleDirection_;
    if (handle.detent)
    {
        const float c = handle.detentCentre, w = handle.detentWidth;
        // Values within the detent width of the centre collapse onto it, and values beyond are
        // pulled in by the width, so the detent takes twice the width of travel without moving the
        // value.
        if (v >= c - w && v <= c + w)
            v = c;
        else
            v = v < c ? v + w : v - w;
    }
    if (handle.skew != 0.0f)
    {
        const float m = std::clamp(2.0f * v - 1.0f, -1.0f, 1.0f);
        v = (1.0f + signOf(m) * curveRational(std::fabs(m), handle.skew)) * 0.5f;
    }
    if (Tarsel::ParameterProperty* parameter = handle.curveParameter)
    {
        parameter->setNormalizedValue(v);
        performEditParameter(parameter);
    }
    placeCurveHandle(index);
    showHint();
}

// Writes the focused point's time and level into hint_, or failing that its curve value; hint_ is
// left empty when nothing is focused. Returns the cursor to show: 3 for a curve value, else 0.
int Vesk_EnvelopeDisplay::composeHint()
{
    const EnvelopePointDesc* focus = getPoint(focusIndex_);
    int cursor = 0;
    hint_[0] = 0;
    if (focus && (focus->timeParameter || focus->levelParameter))
    {
        Tarsel::formatParameterPair(focus->timeParameter, focus->levelParameter, hint_, sizeof(hint_));
    }
    else if (focus && focus->curveParameter)
    {
        Tarsel::formatParameterPair(focus->curveParameter, nullptr, hint_, sizeof(hint_));
        cursor = 3;
    }
    return cursor;
}

// Publishes the hint as the text of the hint parameter and notifies its listeners. Without a hint
// parameter nothing changes, not even the cursor.
void Vesk_EnvelopeDisplay::showHint()
{
    Tarsel::ParameterProperty* target = getHintParameter();
    if (!target)
        return;
    const int cursor = composeHint();
    if (parentFrame_)
        parentFrame_->setCursor(cursor);
    target->setTextBuffer(hint_, kHintBufferSize);
    target->notifyListeners();
}

} // namespace Vesk
