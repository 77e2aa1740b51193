/*
 * Builds, binds and maps the band envelope display. The constructor adds four points (start,
 * attack, hold, release) whose parameters it finds by list position in the manager, and listens to
 * them and to five more parameters found by id. parameterChanged sorts each change: the release
 * time picks a note type and reapplies the tempo; the position lays the view out; sensitivity,
 * trigger mode and scope source feed the threshold bands. Times map linearly onto the inner width
 * over the span, and levels onto the inner height from the top. The destructor removes the
 * listener from both sets.
 */
#include "editor/BandEnvelopeDisplay.h"

#include "editor/TimeBase.h"
#include "effect/YUF_GQO_Parameters.h"
#include "framework/PropertyManager.h"
#include "gui/Frame.h"
#include "gui/controls/ScopeRenderer.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr float kReleaseSnapTimeAt128 = 468.75f; // a quarter note at the reference tempo
} // namespace

void CEnvelopeDisplay::CInfo::create()
{
    view = new CEnvelopeDisplay(*this);
}

CEnvelopeDisplay::CEnvelopeDisplay(const CInfo& info)
    : Vesk_EnvelopeDisplay(info), manager_(info.manager), attackTimeIndex_(info.attackTimeIndex),
      attackCurveIndex_(info.attackCurveIndex), holdTimeIndex_(info.holdTimeIndex),
      releaseTimeIndex_(info.releaseTimeIndex), releaseCurveIndex_(info.releaseCurveIndex),
      strengthIndex_(info.strengthIndex), title_(info.title), homeRect_(info.rect), scope_(info.scope)
{
    // The inner rectangle must be set before points are added; listening without notifying leaves
    // the parameters' current values unapplied here.
    setCurveShape(kCurveShapePower);
    updateInnerRect();
    addEnvelopePoints();
    listenToListedParameters(false);
    // The release point is the last of the four added, so it sits at the last index.
    releaseIndex_ = getPointCount() - 1;
    if (manager_)
    {
        overlay_ = manager_->getPropertyById(info.overlayId);
        position_ = manager_->getPropertyById(info.positionId);
        sensitivityParameter_ = manager_->getPropertyById(info.sensitivityId);
        triggerModeParameter_ = manager_->getPropertyById(info.triggerModeId);
        // The scope source is found by the class's fixed id, not by a field of the info record.
        scopeSource_ = manager_->getPropertyById(kScopeSourceId);
    }
    for (Tarsel::ParameterProperty* p :
         {overlay_, position_, sensitivityParameter_, triggerModeParameter_, scopeSource_})
    {
        // Null entries (no manager, or an id the manager lacks) are skipped; the true argument is
        // the one listenToListedParameters passes as notifyNow.
        if (p)
            p->addListener(this, true);
    }
    // setTimeMultiplier also derives the time-base index that noteMarks reads.
    setAutoFit(0);
    setExactCurveHandleHit(false);
    setTimeMultiplier(1.0f);
    setDirty(true);
}

// scopeBackdrop_ and gridMarks_ are left out of the list, so a copy starts with a default backdrop
// and an invalid grid cache.
CEnvelopeDisplay::CEnvelopeDisplay(const CEnvelopeDisplay& other)
    : Vesk_EnvelopeDisplay(other), manager_(other.manager_), attackTimeIndex_(other.attackTimeIndex_),
      attackCurveIndex_(other.attackCurveIndex_), holdTimeIndex_(other.holdTimeIndex_),
      releaseTimeIndex_(other.releaseTimeIndex_), releaseCurveIndex_(other.releaseCurveIndex_),
      strengthIndex_(other.strengthIndex_), overlay_(other.overlay_), position_(other.position_),
      sensitivityParameter_(other.sensitivityParameter_), triggerModeParameter_(other.triggerModeParameter_),
      scopeSource_(other.scopeSource_), sensitivity_(other.sensitivity_), triggerMode_(other.triggerMode_),
      title_(other.title_), homeRect_(other.homeRect_), releaseIndex_(other.releaseIndex_),
      releaseNoteType_(other.releaseNoteType_), timeMultiplier_(other.timeMultiplier_),
      timeMultiplierIndex_(other.timeMultiplierIndex_), scope_(other.scope_),
      thresholdFlag_(other.thresholdFlag_), audioTriggerMode_(other.audioTriggerMode_)
{
}

CEnvelopeDisplay::~CEnvelopeDisplay()
{
    // parameters_ is the base's list of the points' parameters, the same list that
    // listenToListedParameters walks.
    for (Tarsel::ParameterProperty* p : parameters_)
    {
        if (p)
            p->removeListener(this);
    }
    for (Tarsel::ParameterProperty* p :
         {overlay_, position_, sensitivityParameter_, triggerModeParameter_, scopeSource_})
    {
        if (p)
            p->removeListener(this);
    }
    // The base takes the listener off the points' parameters.
}

void CEnvelopeDisplay::listenToListedParameters(bool notifyNow)
{
    for (Tarsel::ParameterProperty* p : parameters_)
    {
        if (p)
            p->addListener(this, notifyNow);
    }
}

void CEnvelopeDisplay::addEnvelopePoints()
{
    // Without a manager every lookup gives null, and the points are added with no parameters.
    auto byIndex = [this](int32_t index) { return manager_ ? manager_->getPropertyByIndex(index) : nullptr; };

    Vesk::EnvelopePointDesc start;
    start.kind = Vesk::kEnvelopeStartPoint;
    start.fineDirection = 1;
    addPoint(start);

    Vesk::EnvelopePointDesc attack;
    attack.kind = Vesk::kEnvelopeTimedPoint;
    attack.timeParameter = byIndex(attackTimeIndex_);
    // Attack and hold share the strength parameter as their level; the release point has no level
    // parameter.
    attack.levelParameter = byIndex(strengthIndex_);
    attack.curveParameter = byIndex(attackCurveIndex_);
    attack.fineDirection = -1;
    addPoint(attack);

    Vesk::EnvelopePointDesc hold;
    hold.kind = Vesk::kEnvelopeTimedPoint;
    hold.timeParameter = byIndex(holdTimeIndex_);
    hold.levelParameter = byIndex(strengthIndex_);
    hold.fineDirection = -1;
    addPoint(hold);

    Vesk::EnvelopePointDesc release;
    release.kind = Vesk::kEnvelopeTimedPoint;
    release.timeParameter = byIndex(releaseTimeIndex_);
    release.curveParameter = byIndex(releaseCurveIndex_);
    // This is 60000 / 128 ms; setTempo replaces it with the length of releaseNoteType_ at the
    // current tempo.
    release.fixedTime = kReleaseSnapTimeAt128;
    release.fixedTimeSnap = true;
    release.fineDirection = 1;
    addPoint(release);
}

void CEnvelopeDisplay::buildPoints()
{
    setCurveShape(kCurveShapePower);
    updateInnerRect();
    addEnvelopePoints();
    // Unlike the constructor, this notifies at once, so the new points take their parameters'
    // values.
    listenToListedParameters(true);
}

void CEnvelopeDisplay::relayoutPoints()
{
    updateFromParameters(1);
}

float CEnvelopeDisplay::getReleaseFixedTime() const
{
    // getPoint is not const, hence the cast; -1 means there is no release point.
    const Vesk::EnvelopePointDesc* release = const_cast<CEnvelopeDisplay*>(this)->getPoint(releaseIndex_);
    return release ? release->fixedTime : -1.0f;
}

void CEnvelopeDisplay::setTimeSpan(float)
{
    Vesk_EnvelopeDisplay::setTimeSpan(2.0f * noteValueToMilliseconds(tempo_, kNoteValueQuarter));
}

float CEnvelopeDisplay::getTimeSpan() const
{
    // With tempo scaling on, the span is converted to reference-tempo time, and every mapping
    // below divides by that value.
    return tempoScaling_ ? toReferenceTempoTime(timeSpan_, tempo_) : timeSpan_;
}

void CEnvelopeDisplay::setTempo(float bpm)
{
    Vesk_EnvelopeDisplay::setTempo(bpm);
    if (Vesk::EnvelopePointDesc* release = getPoint(releaseIndex_))
        release->fixedTime = noteValueToMilliseconds(tempo_, releaseNoteType_);
    // The argument is ignored: setTimeSpan recomputes two quarter-note lengths at tempo_.
    setTimeSpan(0.0f);
}

float CEnvelopeDisplay::timeToX(float ms) const
{
    // The result is an offset from the inner left edge; callers such as spanMarks add inner_.left.
    // With a 1000 ms span and a 400 px width, 250 ms maps to 100 px.
    return ms / getTimeSpan() * float(inner_.right - inner_.left);
}

float CEnvelopeDisplay::xToTime(float px) const
{
    return getTimeSpan() * px / float(inner_.right - inner_.left);
}

float CEnvelopeDisplay::yToLevel(float px) const
{
    // Level 0 is at the top of the inner rectangle and 1 at its full height.
    return px / float(inner_.bottom - inner_.top);
}

float CEnvelopeDisplay::levelToY(float level) const
{
    return level * float(inner_.bottom - inner_.top);
}

void CEnvelopeDisplay::snapTime(const Vesk::EnvelopePointDesc& point, float* time)
{
    if (!tempoScaling_ || !time)
        return;
    // A sixteenth lasts 15000 / tempo ms. Example at 120 bpm: the step is 125 ms. A start of 300
    // ms and a time of 70 ms give a total of 370 and 2.96 steps, which rounds up to 3, so 375 ms.
    // With xToTime(8) at 20 ms the 5 ms gap is within range, and the time becomes 75.
    const float sixteenth = 60.0f / tempo_ * 250.0f;
    const float total = point.startTime + *time;
    const float steps = total / sixteenth;
    int32_t n = int32_t(steps);
    if (steps - float(n) > 0.5f)
        ++n;
    // n > 0 keeps a point from snapping to time zero.
    if (n > 0 && std::fabs(sixteenth * float(n) - total) < xToTime(8.0f))
        *time = sixteenth * float(n) - point.startTime;
}

void CEnvelopeDisplay::setTimeMultiplier(float multiplier)
{
    timeMultiplier_ = multiplier;
    timeMultiplierIndex_ = timeBaseIndexOf(multiplier);
    setDirty(true);
}

void CEnvelopeDisplay::setAudioTriggerMode(int32_t mode)
{
    audioTriggerMode_ = mode;
    // Without a scope source parameter, 1.0 is used, which leaves the flag off.
    updateThresholdFlag(scopeSource_ ? scopeSource_->getValue() : 1.0f);
    setDirty(true);
}

void CEnvelopeDisplay::updateThresholdFlag(float scopeSource)
{
    // The 0.02 lifts values just under an integer: 1.99 truncates to 2. Bands show only for source
    // 2 with audio trigger mode 1.
    thresholdFlag_ = int32_t(scopeSource + 0.02f) == 2 && audioTriggerMode_ == 1 ? 1 : 0;
}

float CEnvelopeDisplay::thresholdBandHeight() const
{
    if (triggerMode_ != kTriggerAudio || !thresholdFlag_)
        return 0.0f;
    const float h = float(inner_.bottom - inner_.top);
    // Example: a height of 200 and a sensitivity of 1 give 0.125 × 100 = 12.5 px per band; a
    // sensitivity of 0 gives 100, so the two bands meet.
    const float cube = std::pow(1.0f - 0.5f * sensitivity_, 3.0f);
    // A zero or denormal power counts as nothing.
    const float a = float(double(h) * 0.5 * double(std::fpclassify(cube) == FP_NORMAL ? cube : 0.0f));
    return a > 0.0f ? a : 0.0f;
}

void CEnvelopeDisplay::applyPosition(int32_t position)
{
    const CRectangle& home = homeRect_;
    const double mx = home.left + (home.right - home.left) * 0.5;
    const double my = home.top + (home.bottom - home.top) * 0.5;
    // Position 1 is the whole rectangle; 2 and 3 are the left and right halves; 4–6 are the top
    // half (whole, left, right); 7–9 are the bottom half. Other values keep the current size, and
    // 0 hides the view.
    const CRectangle layouts[] = {{home.left, home.top, home.right, home.bottom},
                                  {home.left, home.top, mx, home.bottom},
                                  {mx, home.top, home.right, home.bottom},
                                  {home.left, home.top, home.right, my},
                                  {home.left, home.top, mx, my},
                                  {mx, home.top, home.right, my},
                                  {home.left, my, home.right, home.bottom},
                                  {home.left, my, mx, home.bottom},
                                  {mx, my, home.right, home.bottom}};
    if (position >= 1 && position <= 9)
        setViewSize(&layouts[position - 1], true);
    updateInnerRect();
    if (scope_)
        scope_->setWidth(int32_t(inner_.right - inner_.left));
    // The mouse area follows the new size; the focus is dropped and the hint redrawn, since points
    // move under the cursor.
    mouseableArea_ = size_;
    setVisible(position != 0);
    focusIndex_ = -1;
    showHint();
    relayoutPoints();
    setDirty(true);
}

void CEnvelopeDisplay::parameterChanged(Tarsel::ParameterProperty* parameter)
{
    // The base runs first, so the points already hold the new value when the release is examined.
    Vesk_EnvelopeDisplay::parameterChanged(parameter);
    if (!parameter)
        return;
    const Vesk::EnvelopePointDesc* release = getPoint(releaseIndex_);
    if (release && parameter == release->timeParameter)
    {
        const float v = parameter->getValue();
        // The release time picks whichever of an eighth or a quarter at the reference tempo is
        // nearer; a tie gives the quarter. setTempo then recomputes the release's fixed time at
        // the current tempo.
        const bool nearerEighth = std::fabs(noteValueToMilliseconds(kReferenceTempo, kNoteValueEighth) - v) <
                                  std::fabs(noteValueToMilliseconds(kReferenceTempo, kNoteValueQuarter) - v);
        releaseNoteType_ = nearerEighth ? kNoteValueEighth : kNoteValueQuarter;
        setTempo(getTempo());
    }
    if (parameter == position_)
        applyPosition(parameter->getIntValue());
    if (parameter == sensitivityParameter_)
        sensitivity_ = parameter->getValue();
    if (parameter == triggerModeParameter_)
        triggerMode_ = parameter->getIntValue();
    if (parameter == scopeSource_)
    {
        updateThresholdFlag(parameter->getValue());
        setDirty(true);
    }
}

void CEnvelopeDisplay::showHint()
{
    // composeHint's result is the cursor, and the hint reaches nothing while there is no parent
    // frame.
    const int cursor = composeHint();
    if (parentFrame_)
    {
        parentFrame_->setCursor(cursor);
        parentFrame_->setHintText(hint_);
    }
}

bool CEnvelopeDisplay::isTypeOf(const char* name) const
{
    // The class's own name is checked first, then the base chain.
    return std::strcmp(name, "CEnvelopeDisplay") == 0 || Vesk_EnvelopeDisplay::isTypeOf(name);
}

Vesk::CView* CEnvelopeDisplay::newCopy() const
{
    return new CEnvelopeDisplay(*this);
}

const char* CEnvelopeDisplay::getClassName() const
{
    return "CEnvelopeDisplay";
}
