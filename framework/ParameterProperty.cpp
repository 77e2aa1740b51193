/*
 * Keeps one parameter's plain value inside a range that may be reversed, maps it to and from 0..1
 * through a curve, and derives its unit text from the unit kind. Every setter clamps, stores the
 * value with relaxed order and ends in notifyListeners, which a ParameterChangeBatch on the
 * calling thread may hold back. Direct listeners are told at once through the lock-free list.
 * Views live in a vector under the relay's recursive lock and are told at once only on the thread
 * that last added one; otherwise viewsDue flags them for the relay.
 */
#include "framework/ParameterProperty.h"

#include "framework/ParameterChangeBatch.h"
#include "framework/ParameterViewRelay.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The audio thread compares thread ids in notifyListeners: never behind a lock.
static_assert(std::atomic<std::thread::id>::is_always_lock_free);

namespace Tarsel
{

namespace
{

// Only the listed kinds have a unit text; every other kind, known or not, gives an empty one.
const char* unitTextOf(int32_t kind)
{
    switch (kind)
    {
    case kUnitMilliseconds:
        return "ms";
    case kUnitPercentOfRange:
    case kUnitPercent:
        return "%";
    case kUnitGain:
    case kUnitDecibels:
        return "dB";
    case kUnitHertz:
        return "Hz";
    default:
        return "";
    }
}

} // namespace

ParameterProperty::ParameterProperty()
{
    // Brings the unit text in step with the default kind, kUnitPercentOfRange, so a fresh
    // parameter shows "%".
    unit.setText(unitTextOf(unitKind));
}

ParameterProperty::~ParameterProperty()
{
    // A view that outlives its parameter is its own fault; the relay at least forgets the
    // parameter. One that never had a view leaves the relay alone (it may be gone already).
    if (viewThread.load() == std::thread::id())
        return;
    std::lock_guard<std::recursive_mutex> hold(ParameterViewRelay::viewLock());
    if (!viewListeners.empty())
        ParameterViewRelay::unwatch(this);
}

ParameterProperty& ParameterProperty::operator=(const ParameterProperty& other)
{
    if (this == &other)
        return *this;
    id = other.id;
    identifier.setText(other.identifier.getText());
    name.setText(other.name.getText());
    shortName.setText(other.shortName.getText());
    unit.setText(other.unit.getText());
    maximum = other.maximum;
    minimum = other.minimum;
    // Rebuilds the unit text just copied from the kind and this property's own carriesUnit, so a
    // property whose hook writes its unit keeps an empty unit text.
    setUnitKind(other.unitKind);
    curve = other.curve;
    automatable = other.automatable;
    defaultValue = other.defaultValue;
    // The range is copied first so the copied value is clamped into it; listeners are told even
    // when the value is unchanged.
    setValue(other.getValue());
    return *this;
}

// --- curve mapping (single precision; the double slots convert only at their boundary)

float ParameterProperty::mapToNormalized(float plain) const
{
    const float extent = maximum - minimum;
    // A range without extent has one value; it maps to 0 rather than to 0 / 0.
    const float a = extent != 0.0f ? (plain - minimum) / extent : 0.0f;
    const float c = curve;
    // With curve 1 and a share a of 0.5, (2 × 0.5) / 1.5 gives 0.667; with curve -1 the other
    // branch gives 0.333; curve 0 leaves a unchanged.
    if (c > 0.0f)
        return (1.0f + c) * a / (1.0f + c * a);
    return 1.0f - (1.0f - c) * (1.0f - a) / (1.0f - c * (1.0f - a));
}

float ParameterProperty::mapFromNormalized(float normalized) const
{
    const float n = normalized;
    const float c = curve;
    float a;
    // The branches mirror those of mapToNormalized: for curve 1 a normalised 0.667 gives 1 - 2 ×
    // 0.333 / 1.333 = 0.5 of the range; at curve 0 both give n.
    if (c < 0.0f)
        a = (1.0f - c) * n / (1.0f - c * n);
    else
        a = 1.0f - (1.0f + c) * (1.0f - n) / (1.0f + c * (1.0f - n));
    return minimum + (maximum - minimum) * a;
}

double ParameterProperty::getNormalized() const
{
    return mapToNormalized(getValue());
}

void ParameterProperty::setNormalized(double normalized)
{
    setNormalizedExcept(nullptr, float(normalized));
}

double ParameterProperty::toNormalized(double plain) const
{
    return mapToNormalized(float(plain));
}

double ParameterProperty::fromNormalized(double normalized) const
{
    return mapFromNormalized(float(normalized));
}

double ParameterProperty::getDefaultNormalized() const
{
    return getNormalizedDefault();
}

float ParameterProperty::getNormalizedDefault() const
{
    return mapToNormalized(defaultValue);
}

float ParameterProperty::getNormalizedValue() const
{
    return mapToNormalized(getValue());
}

// --- texts and unit kind

void ParameterProperty::setName(const char* text)
{
    name.setText(text);
}

void ParameterProperty::setShortName(const char* text)
{
    shortName.setText(text);
}

void ParameterProperty::setIdentifier(const char* text)
{
    identifier.setText(text);
}

void ParameterProperty::setUnitKind(int32_t kind)
{
    unitKind = kind;
    unit.setText(carriesUnit ? "" : unitTextOf(kind));
}

void ParameterProperty::setTextCarriesUnit(bool carries)
{
    carriesUnit = carries;
    // Re-applies the stored kind so the unit text empties or comes back at once.
    setUnitKind(unitKind);
}

void ParameterProperty::setTextBuffer(char* buffer, int32_t capacity)
{
    userData = buffer;
    sizedTextBuffer = buffer;
    textCapacity = capacity;
}

// --- range and value

float ParameterProperty::clamp(float candidate) const
{
    // Not a number (a damaged chunk, say) falls back to the default, itself clamped.
    if (std::isnan(candidate))
        candidate = std::isnan(defaultValue) ? minimum : defaultValue;
    // In a reversed range minimum is the upper end: with minimum 10 and maximum 0, 12 gives 10, -3
    // gives 0 and 5 stays 5.
    if (minimum > maximum)
        return candidate > minimum ? minimum : std::max(maximum, candidate);
    return candidate < minimum ? minimum : std::min(maximum, candidate);
}

void ParameterProperty::moveBound(float& bound, float newBound)
{
    // An unchanged bound neither re-clamps nor tells anyone; the default is not re-clamped.
    if (newBound == bound)
        return;
    bound = newBound;
    const float clamped = clamp(getValue());
    if (clamped != getValue())
        setValue(clamped);
}

void ParameterProperty::setMin(float bound)
{
    moveBound(minimum, bound);
}

void ParameterProperty::setMax(float bound)
{
    moveBound(maximum, bound);
}

void ParameterProperty::setNormalizedExcept(ParameterChangeListener* except, float normalized)
{
    value.store(mapFromNormalized(withinRange(normalized)), std::memory_order_relaxed);
    notifyListeners(except);
}

float ParameterProperty::normalizedValueAfterSetting(float normalized) const
{
    // Makes the same float round trip as the setter and getNormalizedValue, so rounding matches
    // what is read back; not-a-number gives 1.
    return mapToNormalized(mapFromNormalized(withinRange(normalized)));
}

float ParameterProperty::withinRange(float normalized)
{
    // std::clamp would pass not-a-number through, so it is caught first and read as 1.
    return std::isnan(normalized) ? 1.0f : std::clamp(normalized, 0.0f, 1.0f);
}

void ParameterProperty::setNormalizedValue(float normalized)
{
    setNormalizedExcept(nullptr, normalized);
}

void ParameterProperty::setValueExcept(ParameterChangeListener* except, float newValue)
{
    value.store(clamp(newValue), std::memory_order_relaxed);
    notifyListeners(except);
}

void ParameterProperty::setValue(float newValue)
{
    setValueExcept(nullptr, newValue);
}

void ParameterProperty::resetToDefault()
{
    setValue(defaultValue);
}

void ParameterProperty::setDefault(float newDefault)
{
    defaultValue = clamp(newDefault);
}

void ParameterProperty::setCurve(float newCurve)
{
    curve = newCurve;
    // The plain value stays, but its normalised value moves with the curve, so listeners are told.
    notifyListeners(nullptr);
}

int32_t ParameterProperty::getIntValue() const
{
    const double v = getValue();
    // 2.99 becomes 3.01 and gives 3; -0.99 becomes -1.01 and gives -1; 2.5 becomes 2.52 and gives
    // 2.
    const double moved = v >= 0.0 ? v + 0.02 : v - 0.02;
    // Beyond the int32 range (or not a number) the nearest representable answer.
    if (!(moved > double(std::numeric_limits<int32_t>::min()) - 1.0))
        return std::numeric_limits<int32_t>::min();
    // The negated lower test also catches not-a-number, giving the minimum; below max + 1
    // truncation stays within int32.
    if (moved >= double(std::numeric_limits<int32_t>::max()) + 1.0)
        return std::numeric_limits<int32_t>::max();
    return int32_t(moved);
}

void ParameterProperty::initFromDescription(const ParameterDescription& description)
{
    id = description.id;
    identifier.setText(description.identifier.c_str());
    name.setText(description.name.c_str());
    shortName.setText(description.shortName.c_str());
    maximum = description.maximum;
    minimum = description.minimum;
    // The unit text comes from the kind, not the description; the range is set before setValue so
    // the initial value is clamped.
    setUnitKind(description.unitKind);
    curve = description.curve;
    automatable = description.isPublic != 0;
    defaultValue = description.defaultValue;
    setValue(description.initial);
}

// --- listeners

void ParameterProperty::addListener(ParameterChangeListener* listener, bool notifyNow)
{
    if (listener == nullptr)
        return;
    // hearsAtIdle, asked once when the listener is added, decides between the view vector and the
    // lock-free list.
    if (listener->hearsAtIdle())
    {
        std::lock_guard<std::recursive_mutex> hold(ParameterViewRelay::viewLock());
        viewThread.store(std::this_thread::get_id());
        if (std::find(viewListeners.begin(), viewListeners.end(), listener) == viewListeners.end())
        {
            viewListeners.push_back(listener);
            // watch only when the vector goes from empty to one view, matching the unwatch when
            // removeListener empties it.
            if (viewListeners.size() == 1)
                ParameterViewRelay::watch(this);
        }
    }
    else
    {
        listeners.add(listener);
    }
    if (notifyNow)
        listener->parameterChanged(this);
}

void ParameterProperty::removeListener(ParameterChangeListener* listener)
{
    if (listener == nullptr)
        return;
    {
        // The pointer alone decides: a listener on its way out is not asked what it is.
        std::lock_guard<std::recursive_mutex> hold(ParameterViewRelay::viewLock());
        // std::remove drops every copy of the pointer; a listener found among the views returns
        // without the direct list being looked at.
        const auto end = std::remove(viewListeners.begin(), viewListeners.end(), listener);
        if (end != viewListeners.end())
        {
            viewListeners.erase(end, viewListeners.end());
            if (viewListeners.empty())
                ParameterViewRelay::unwatch(this);
            return;
        }
    }
    if (listeners.contains(listener))
        listeners.remove(listener);
}

bool ParameterProperty::editorGestureEnds()
{
    int32_t open = editorGestures.load(std::memory_order_acquire);
    // compare_exchange_weak reloads open on failure, so a racing begin or end is retried; at zero
    // nothing is stored. Ending at 1 stores 0 and returns true; ending at 0 returns false.
    while (open > 0 && !editorGestures.compare_exchange_weak(open, open - 1, std::memory_order_acq_rel))
    {
    }
    return open > 0;
}

int32_t ParameterProperty::getListenerCount() const
{
    std::lock_guard<std::recursive_mutex> hold(ParameterViewRelay::viewLock());
    return listeners.size() + int32_t(viewListeners.size());
}

void ParameterProperty::notifyListeners(ParameterChangeListener* except)
{
    if (!notify.load(std::memory_order_relaxed) || ParameterChangeBatch::holdBack(this, except))
        return;
    // A listener may remove itself (or add others, who hear only of later changes) while told.
    listeners.forEachLastFirst(except, [this](ParameterChangeListener* listener) { listener->parameterChanged(this); });
    // Views on the changing thread are told now; the lock is recursive, so a view may add or
    // remove listeners on this thread while told.
    if (viewThread.load(std::memory_order_relaxed) == std::this_thread::get_id())
    {
        std::lock_guard<std::recursive_mutex> hold(ParameterViewRelay::viewLock());
        tellViews(except);
    }
    else if (!viewsDue.exchange(true))
    {
        // exchange returns the old flag, so only the first change after viewsDue was cleared calls
        // noteChange; later ones fold into it.
        ParameterViewRelay::noteChange();
    }
}

void ParameterProperty::tellViews(ParameterChangeListener* except)
{
    // The count is fixed at the start and the list read again after every call, so a view may
    // remove itself (or add others, who hear only of later changes) while it is told.
    for (size_t position = viewListeners.size(); position-- > 0;)
    {
        // With three views, if the one at 2 removes itself and the one at 1, position 1 is skipped
        // and position 0 is still told.
        if (position >= viewListeners.size())
            continue;
        ParameterChangeListener* listener = viewListeners[position];
        if (listener != except)
            listener->parameterChanged(this);
    }
}

} // namespace Tarsel
