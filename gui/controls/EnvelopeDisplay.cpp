/*
 * Implements the envelope control's point list, layout and parameter listening. addPoint keeps
 * each point by value, links it by index to the previous point, puts a curve handle before it when
 * it has a curve parameter, and listens to its parameters. Each parameter change runs
 * updateFromParameters, which may re-fit the span, chains start times along the links, turns times
 * and levels into inner-rectangle pixels and then places the handles. The span, tempo, zoom and
 * offset setters feed the same layout.
 */
#include "gui/controls/EnvelopeDisplay.h"

#include "gui/Bitmap.h"
#include "gui/Frame.h"
#include "gui/controls/DisplayColors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vesk
{

void Vesk_EnvelopeDisplay::CInfo::create()
{
    view = new Vesk_EnvelopeDisplay(*this);
}

Vesk_EnvelopeDisplay::Vesk_EnvelopeDisplay(const CInfo& info)
    : CControl(&info), handleBitmap_(info.handleBitmap), parameters_(info.parameters),
      tempoScaling_(info.tempoScaling), absoluteTime_(info.absoluteTime),
      playPositionSource_(info.playPositionSource), guideLineColor_(kColorLine200), curveColor_(kColorCurve)
{
    // Each holder of the bitmap remembers it once here or in the copy constructor and forgets it
    // once in the destructor.
    if (handleBitmap_)
    {
        handleBitmap_->remember();
        handleWidth_ = handleBitmap_->getWidth();
        // A 24 px tall bitmap gives 12 px handles with two stacked states, or 8 px with three.
        handleHeight_ = info.threeStateHandle ? handleBitmap_->getHeight() / 3.0 : handleBitmap_->getHeight() * 0.5;
    }
    if (info.frame)
        setParentFrame(info.frame);
    updateInnerRect();
}

Vesk_EnvelopeDisplay::Vesk_EnvelopeDisplay(const Vesk_EnvelopeDisplay& other)
    : CControl(other), handleBitmap_(other.handleBitmap_), handleWidth_(other.handleWidth_),
      handleHeight_(other.handleHeight_), parameters_(other.parameters_), inner_(other.inner_),
      tempoScaling_(other.tempoScaling_), tempo_(other.tempo_), absoluteTime_(other.absoluteTime_),
      timeOffset_(other.timeOffset_), timeSpan_(other.timeSpan_), points_(other.points_),
      editable_(other.editable_), playIndex_(other.playIndex_), playFraction_(other.playFraction_),
      playDot_(other.playDot_), meterLevel_(other.meterLevel_), curveShape_(other.curveShape_),
      playPositionSource_(other.playPositionSource_), guideLineColor_(other.guideLineColor_),
      curveColor_(other.curveColor_), lineWidth_(other.lineWidth_),
      exactCurveHandleHit_(other.exactCurveHandleHit_), zoom_(other.zoom_), autoFit_(other.autoFit_),
      fill_(other.fill_), centreBaseline_(other.centreBaseline_), topBaseline_(other.topBaseline_),
      fillAlpha_(other.fillAlpha_), interpolator_(other.interpolator_), curve_(other.curve_)
{
    // The copy listens to nothing: its points move only when its owner registers it.
    std::memcpy(hint_, other.hint_, sizeof(hint_));
    std::memcpy(flashCounters_, other.flashCounters_, sizeof(flashCounters_));
    if (handleBitmap_)
        handleBitmap_->remember();
}

Vesk_EnvelopeDisplay::~Vesk_EnvelopeDisplay()
{
    // Listeners are removed first, so no parameter notifies a control that is being torn down.
    stopListening();
    // The hint parameter must not keep pointing at this control's buffer.
    if (hintParameter_ && hintParameter_->getUserData() == hint_)
        hintParameter_->setTextBuffer(nullptr, 0);
    if (handleBitmap_)
        handleBitmap_->forget();
}

void Vesk_EnvelopeDisplay::stopListening()
{
    for (EnvelopePointDesc& point : points_)
    {
        for (Tarsel::ParameterProperty* parameter : {point.curveParameter, point.timeParameter, point.levelParameter})
            if (parameter)
                parameter->removeListener(this);
    }
}

bool Vesk_EnvelopeDisplay::isTypeOf(const char* name) const
{
    return std::strcmp(name, "Vesk_EnvelopeDisplay") == 0 || CControl::isTypeOf(name);
}

CView* Vesk_EnvelopeDisplay::newCopy() const
{
    return new Vesk_EnvelopeDisplay(*this);
}

const char* Vesk_EnvelopeDisplay::getClassName() const
{
    return "Vesk_EnvelopeDisplay";
}

void Vesk_EnvelopeDisplay::updateInnerRect()
{
    // Example: a view from 0 to 100 gives inner edges 10.5 and 89.5; one from 0 to 15 gives 5.5
    // and 9.5.
    const double left = size_.left + 10.0, right = size_.right - 10.0;
    const double top = size_.top + 10.0, bottom = size_.bottom - 10.0;
    // A view narrower than 20 px still gives an ordered rectangle.
    inner_.left = std::floor(std::min(left, right)) + 0.5;
    inner_.right = std::floor(std::max(left, right)) - 0.5;
    inner_.top = std::floor(std::min(top, bottom)) + 0.5;
    inner_.bottom = std::floor(std::max(top, bottom)) - 0.5;
}

EnvelopePointDesc* Vesk_EnvelopeDisplay::getPoint(int32_t index)
{
    // Out-of-range indices, including the -1 used for no link, grab or focus, answer null.
    return index >= 0 && index < int32_t(points_.size()) ? &points_[size_t(index)] : nullptr;
}

int32_t Vesk_EnvelopeDisplay::indexOfPoint(const EnvelopePointDesc* point) const
{
    if (!point || points_.empty() || point < points_.data() || point >= points_.data() + points_.size())
        return -1;
    return int32_t(point - points_.data());
}

void Vesk_EnvelopeDisplay::addPoint(const EnvelopePointDesc& desc)
{
    EnvelopePointDesc point = desc;
    // The desc's own links are ignored; the last stored entry is always the previous point, since
    // a handle is pushed before its point.
    point.previousIndex = -1;
    point.nextIndex = -1;
    if (!points_.empty())
        point.previousIndex = int32_t(points_.size()) - 1;
    // Each registration notifies at once and places the points known so far.
    for (Tarsel::ParameterProperty* parameter : {point.curveParameter, point.timeParameter, point.levelParameter})
        if (parameter)
            parameter->addListener(this, true);
    // The handle copies the point's snapping and detent settings and sits in the list just before
    // the point.
    if (point.curveParameter)
    {
        EnvelopePointDesc handle{};
        handle.kind = kEnvelopeCurveHandle;
        handle.curveParameter = point.curveParameter;
        handle.fineDirection = 1;
        handle.direction = 0.0f;
        handle.fixedTime = point.fixedTime;
        handle.fixedTimeSnap = point.fixedTimeSnap;
        handle.snapLevel = point.snapLevel;
        handle.levelSnap = point.levelSnap;
        handle.skew = point.skew;
        handle.detentWidth = point.detentWidth;
        handle.detentCentre = point.detentCentre;
        handle.detent = point.detent;
        handle.previousIndex = point.previousIndex;
        // With four entries stored, the handle lands at 4 and the point at 5.
        handle.nextIndex = int32_t(points_.size()) + 1;
        points_.push_back(handle);
    }
    points_.push_back(point);
    const int32_t index = int32_t(points_.size()) - 1;
    // The previous point's link skips the handle and goes straight to the new point; the first
    // point has no previous one.
    if (EnvelopePointDesc* previous = getPoint(point.previousIndex))
        previous->nextIndex = index;
}

void Vesk_EnvelopeDisplay::removeAllPoints()
{
    stopListening();
    points_.clear();
    grabbedIndex_ = -1;
    focusIndex_ = -1;
    gesturesOpen_ = false;
}

void Vesk_EnvelopeDisplay::setTimeSpan(float ms)
{
    // Example: 500 ms at 64 BPM stores 1000; tempo_ starts at 1, so before setTempo the factor is
    // 128.
    timeSpan_ = tempoScaling_ ? ms * (128.0f / tempo_) : ms;
}

void Vesk_EnvelopeDisplay::setTempo(float bpm)
{
    tempo_ = std::clamp(bpm, 10.0f, 1000.0f);
    // Flags 3 include the re-fit bit, so the span follows the new tempo factor before the points
    // move.
    updateFromParameters(3);
    setDirty(true);
}

float Vesk_EnvelopeDisplay::timeToX(float ms) const
{
    // Example: span 1000 ms, inner width 400 px and zoom 1 put 250 ms at 100 px; zoom 2 halves
    // that.
    return ms / getTimeSpan() * float(inner_.right - inner_.left) / zoom_;
}

float Vesk_EnvelopeDisplay::xToTime(float px) const
{
    return px / float(inner_.right - inner_.left) * getTimeSpan() * zoom_;
}

float Vesk_EnvelopeDisplay::yToLevel(float px) const
{
    return 1.0f - px / float(inner_.bottom - inner_.top);
}

float Vesk_EnvelopeDisplay::levelToY(float level) const
{
    const float h = float(inner_.bottom - inner_.top);
    // Screen y grows downward: with a 200 px tall inner rectangle, level 1 maps to 0 and level
    // 0.25 to 150.
    return h - level * h;
}

CRectangle Vesk_EnvelopeDisplay::handleBoxAt(double x, double y) const
{
    const double halfWidth = double(float(handleWidth_ * 0.5));
    const double halfHeight = double(float(handleHeight_ * 0.5));
    CRectangle box{x - halfWidth, y - halfHeight, x + halfWidth, y + halfHeight};
    if (box.left > box.right)
        std::swap(box.left, box.right);
    if (box.top > box.bottom)
        std::swap(box.top, box.bottom);
    const CPoint2D shift{inner_.left, inner_.top};
    box.offset(&shift);
    return box;
}

void Vesk_EnvelopeDisplay::updateFromParameters(int32_t flags)
{
    const float factor = tempoFactor();
    if (flags & 2)
    {
        // The sum is in reference milliseconds, before the tempo factor.
        float sum = 0.0f;
        for (const EnvelopePointDesc& point : points_)
            if (point.kind != kEnvelopeCurveHandle && point.timeParameter)
                sum += point.timeParameter->getValue();
        if ((autoFit_ & 1) == 0)
        {
            // Without auto-fit bit 1 the span is the total plus 50 ms, at least 50: a total of 300
            // gives 350.
            setTimeSpan(std::max(50.0f, sum + 50.0f));
        }
        else
        {
            const float s = sum * factor;
            const float span = getTimeSpan();
            const float a = xToTime(20.0f);
            const float b = xToTime(float(getRightMargin()));
            float fitted = -1.0f;
            // The span changes only when the end comes within 20 px of the right edge or leaves
            // more than the right margin free. At factor 1, width 400 px and span 1000 ms, a = 50
            // and b = 375: total 980 gives 1030, 500 gives 875, totals from 625 to 950 keep it.
            if (s > span - a)
                fitted = s + a;
            else if (s < span - b)
                fitted = s + b;
            // Handed over in reference time, so the span stored is the one fitted.
            if (fitted >= 0.0f)
                setTimeSpan(fitted / factor);
        }
    }

    for (EnvelopePointDesc& point : points_)
    {
        if (point.kind == kEnvelopeCurveHandle)
            continue;
        // Durations are scaled by the tempo factor; a point without a time parameter takes no
        // time.
        point.duration = point.timeParameter ? point.timeParameter->getValue() * factor : 0.0f;
        // The next point's start is written before that point is visited, which needs each point
        // to follow its predecessor in the list.
        if (EnvelopePointDesc* next = getPoint(point.nextIndex))
            next->startTime = point.startTime + point.duration;
        // x marks the end of the point's own time, less the offset: start 200, duration 100 and
        // offset 50 place it at 250 ms.
        point.x = double(timeToX(point.duration + point.startTime - timeOffset_));
        const float level = point.levelParameter ? point.levelParameter->getNormalizedValue() : point.fixedLevel;
        point.y = double(levelToY(level));
        point.handleBox = handleBoxAt(point.x, point.y);
    }
    // Handles are placed last because they read both neighbours' final positions.
    for (int32_t i = 0; i < int32_t(points_.size()); ++i)
        if (points_[size_t(i)].kind == kEnvelopeCurveHandle)
            placeCurveHandle(i);
}

void Vesk_EnvelopeDisplay::placeCurveHandle(int32_t index)
{
    EnvelopePointDesc& handle = points_[size_t(index)];
    const float k = handle.curveParameter ? handle.curveParameter->getValue() : 0.0f;
    handle.curveValue = k;
    EnvelopePointDesc* next = getPoint(handle.nextIndex);
    if (next)
    {
        next->curveValue = k;
        handle.duration = next->duration;
    }
    // The entry just before a handle is its previous point; a handle at index 0 takes the last
    // point in the list instead.
    const EnvelopePointDesc* before = nullptr;
    if (index > 0)
        before = &points_[size_t(index - 1)];
    else
        for (size_t i = points_.size(); i-- > 0;)
            if (points_[i].kind != kEnvelopeCurveHandle)
            {
                before = &points_[i];
                break;
            }
    // A missing neighbour reads as the inner top-left corner.
    const CPoint2D p0 = before ? CPoint2D{before->x, before->y} : CPoint2D{};
    const CPoint2D p1 = next ? CPoint2D{next->x, next->y} : CPoint2D{};
    // The handle sits 40 % of the way along the segment: a straight segment from (0, 100) to (100,
    // 0) puts it at (40, 60).
    const CPoint2D at = interpolate(p0, p1, k, 0.4);
    handle.x = at.x;
    handle.y = at.y;
    handle.direction = p1.y > p0.y ? 1.0f : -1.0f;
    CRectangle box = handleBoxAt(at.x, at.y);
    // The box shrinks by 3 px on each side, so 8 px handles get a 2 px box.
    box.left += 3.0;
    box.top += 3.0;
    box.right -= 3.0;
    box.bottom -= 3.0;
    handle.handleBox = box;
}

void Vesk_EnvelopeDisplay::setTimeOffset(float ms)
{
    // Flags 0 move the points without re-fitting the span.
    timeOffset_ = std::max(0.0f, ms);
    updateFromParameters(0);
    setDirty(true);
}

void Vesk_EnvelopeDisplay::setZoom(float zoom)
{
    zoom_ = zoom;
    // Zoom scales every time-to-pixel conversion, so the span is re-fitted before the points are
    // placed again.
    updateFromParameters(3);
}

void Vesk_EnvelopeDisplay::setCurveShape(int32_t shape)
{
    curveShape_ = shape;
    switch (shape)
    {
    case kCurveShapeRational:
        curve_ = curveRational;
        interpolator_ = interpolateRational;
        break;
    case kCurveShapePower:
        curve_ = curvePower;
        interpolator_ = interpolatePower;
        break;
    case kCurveShapeCubicBlend:
        curve_ = curveCubicBlend;
        interpolator_ = interpolateCubicBlend;
        break;
    default:
        break;
    }
}

void Vesk_EnvelopeDisplay::setEditable(bool editable)
{
    editable_ = editable;
    setDirty(true);
}

void Vesk_EnvelopeDisplay::setPlayPosition(int32_t index, float fraction)
{
    // Moving on to a later index starts a count of 3 for the index left, if it has a counter;
    // leaving kNoPlayIndex starts none.
    if (index > playIndex_ && playIndex_ >= 0 && playIndex_ < kFlashCounters)
        flashCounters_[playIndex_] = 3;
    if (!(fraction >= 0.0f && fraction <= 1.0f))
        fraction = 0.0f;
    playIndex_ = index;
    playFraction_ = fraction;
}

void Vesk_EnvelopeDisplay::pollPlayPosition()
{
    if (!playPositionSource_)
        return;
    float fraction = 0.0f;
    int32_t index = 0;
    playPositionSource_->getPlayPosition(&fraction, &index);
    setPlayPosition(index, fraction);
}

void Vesk_EnvelopeDisplay::setMeterLevel(float level)
{
    meterLevel_ = level;
    setDirty(true);
}

void Vesk_EnvelopeDisplay::setFillMode(bool fill, bool centreBaseline, bool topBaseline, float alpha)
{
    fill_ = fill;
    centreBaseline_ = centreBaseline;
    topBaseline_ = topBaseline;
    fillAlpha_ = alpha;
}

void Vesk_EnvelopeDisplay::setCurveColor(const CColorRGBA* colour)
{
    if (colour)
        curveColor_ = *colour;
}

void Vesk_EnvelopeDisplay::resetPointParameters()
{
    for (EnvelopePointDesc& point : points_)
    {
        for (Tarsel::ParameterProperty* parameter : {point.curveParameter, point.timeParameter, point.levelParameter})
            if (parameter)
                parameter->resetToDefault();
    }
}

void Vesk_EnvelopeDisplay::parameterChanged(Tarsel::ParameterProperty*)
{
    // Any change re-fits the span and re-lays out every point before the redraw.
    updateFromParameters(3);
    setDirty(true);
}

} // namespace Vesk
