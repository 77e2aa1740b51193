#pragma once
// One parameter of a plug-in: a plain value inside a range, mapped to and from 0..1 through a
// curve, the texts that name it, the unit kind that decides how it is shown and typed, and the
// listeners told of every change. Everything that changes a parameter goes through this class.

#include "CORE/CString.h"
#include "framework/ParameterDescription.h"
#include "framework/ParameterListenerList.h"

#include <atomic>
#include <thread>
#include <cstdint>
#include <vector>

namespace Tarsel
{

class ParameterProperty;

// How a value is shown and typed (and its unit text).
enum UnitKind : int32_t
{
    kUnitMilliseconds = 0,   // "ms"
    kUnitPercentOfRange = 1, // "%": the value as a share of the range's extent
    kUnitPercent = 2,        // "%": a value already in percent
    kUnitGain = 3,           // "dB": a linear gain shown in decibels
    kUnitDecibels = 4,       // "dB": a value already in decibels
    kUnitHertz = 5,          // "Hz"
    kUnitSignedPercent = 6,
    kUnitSemitones = 7, // semitones and cents
    kUnitSwitch = 8,    // "On" / "Off"
    kUnitPan = 9,
    kUnitNumber = 10,
    kUnitText = 11, // the text lives in the user data
    kUnitNoteName = 12,
    kUnitInteger = 13,
    kUnitRatio = 14,
};

// Told of every change of a parameter's value or curve, at once and on the thread that made it.
class ParameterChangeListener
{
public:
    virtual ~ParameterChangeListener() = default;
    virtual void parameterChanged(ParameterProperty* property) = 0;
    // Views hear on the user-interface thread only (see ParameterViewRelay).
    virtual bool hearsAtIdle() const { return false; }
};

// A view or editor. It adds and removes itself on the user-interface thread, and hears there
// only: at once of changes made on that thread, at the next editor idle of changes made on any
// other (the audio thread's among them).
class ParameterViewListener : public ParameterChangeListener
{
public:
    bool hearsAtIdle() const final { return true; }
};

// The host-facing view of a parameter; values in double precision.
class IPluginParameter
{
public:
    virtual ~IPluginParameter() = default;
    virtual const Core::CString& getIdentifierString() const = 0;
    virtual const Core::CString& getNameString() const = 0;
    virtual const Core::CString& getUnitString() const = 0;
    virtual double getNormalized() const = 0;
    virtual void setNormalized(double normalized) = 0;
    // The fine value text without name or unit.
    virtual void getValueText(double value, Core::CString* out) = 0;
    virtual double toNormalized(double value) const = 0;
    virtual double fromNormalized(double normalized) const = 0;
    virtual double getDefaultNormalized() const = 0;
};

// A value-text hook object: writes the whole text of the value (and the unit when asked).
class IValueFormatter
{
public:
    virtual void format(float value, char* text, bool withUnit) = 0;

protected:
    ~IValueFormatter() = default;
};

using FormatFunction = void (*)(float value, char* text, bool withUnit);
using FormatCallback = void (*)(ParameterProperty* property, float value, char* text, bool withUnit,
                                void* userData);

// formatValue flags
constexpr int32_t kFormatWithUnit = 1;
constexpr int32_t kFormatWithName = 2;
constexpr int32_t kFormatCoarse = 4;

// Bytes a value text may take: enough for every built-in text behind a 127-character name.
constexpr int32_t kValueTextSize = 256;

class ParameterProperty : public IPluginParameter
{
public:
    static constexpr int32_t kIdentifierSize = 64;
    static constexpr int32_t kNameSize = 128;
    static constexpr int32_t kShortNameSize = 64;
    static constexpr int32_t kUnitSize = 64;
    // What a text parameter may copy into its user data when no buffer size was given.
    static constexpr int32_t kDefaultTextCapacity = kValueTextSize;

    ParameterProperty();
    ~ParameterProperty() override; // listeners are not told
    ParameterProperty(const ParameterProperty&) = delete;
    // Copies the description and the value (telling this property's listeners); listeners,
    // hooks (whether the text carries its unit among them), user data, index and the notify
    // flag stay.
    ParameterProperty& operator=(const ParameterProperty& other);

    // IPluginParameter
    const Core::CString& getIdentifierString() const override { return identifier; }
    const Core::CString& getNameString() const override { return name; }
    const Core::CString& getUnitString() const override { return unit; }
    double getNormalized() const override;
    // called on the audio thread (VST 3 queued changes); no allocation
    void setNormalized(double normalized) override;
    void getValueText(double value, Core::CString* out) override;
    double toNormalized(double value) const override;
    double fromNormalized(double normalized) const override;
    double getDefaultNormalized() const override;

    // Texts, cut to their capacity (127 characters for the name, 63 for the others). The copy
    // operations write the whole capacity into out.
    virtual void setName(const char* text);
    virtual const char* getName() const { return name.getText(); }
    virtual void copyName(char* out) const { name.copyTo(out); }
    virtual void setShortName(const char* text);
    virtual const char* getShortName() const { return shortName.getText(); }
    virtual void copyShortName(char* out) const { shortName.copyTo(out); }
    virtual void setIdentifier(const char* text);
    virtual const char* getIdentifier() const { return identifier.getText(); }
    // The unit shown beside a value text: hosts' labels and the editor's displays.
    virtual const char* getUnit() const { return unit.getText(); }
    virtual void copyUnit(char* out) const { unit.copyTo(out); }
    // Stores the kind and sets the unit text ("ms", "%", "dB", "Hz" or empty; empty while the
    // value text carries its own unit).
    virtual void setUnitKind(int32_t kind);
    virtual int32_t getUnitKind() const { return unitKind; }

    // The range may be reversed (min above max). Moving a bound clamps the value again and tells
    // the listeners only when the value moved.
    virtual float getMin() const { return minimum; }
    virtual float getMax() const { return maximum; }
    virtual void setMin(float value);
    virtual void setMax(float value);

    // Appends the listener unless present; with notifyNow it is called at once either way. Not on
    // the audio thread.
    virtual void addListener(ParameterChangeListener* listener, bool notifyNow);
    // Removes every registration; an unknown listener is ignored. When it returns, no thread calls
    // the listener for this parameter any more. Not on the audio thread.
    virtual void removeListener(ParameterChangeListener* listener);

    // Setters clamp, store and tell every listener (last added first) while notify is set; the
    // Except forms skip the given listener. Listeners are told even when nothing changed. Views
    // hear of a change made on another thread than theirs at the next idle instead.
    // called on the audio thread (VST 3 queued changes); no allocation
    virtual void setNormalizedExcept(ParameterChangeListener* except, float normalized);
    // called on the audio thread (VST 3 queued changes); no allocation
    virtual void setNormalizedValue(float normalized);
    // The normalised value the parameter reads back after setNormalizedValue(normalized).
    // called on any thread; no allocation
    float normalizedValueAfterSetting(float normalized) const;
    // Parses typed text by unit kind (see ParameterValueText.h); null does nothing.
    virtual void setValueFromText(const char* text);
    // called on the audio thread (VST 3 queued changes); no allocation
    virtual void setValueExcept(ParameterChangeListener* except, float value);
    // called on the audio thread (VST 3 queued changes); no allocation
    virtual void setValue(float value);
    virtual void resetToDefault();
    // Stores the default clamped into the range; nobody is told.
    virtual void setDefault(float value);
    virtual float getNormalizedDefault() const;
    virtual float getNormalizedDefaultValue() const { return getNormalizedDefault(); }
    virtual float getDefault() const { return defaultValue; }
    // Stores the curve and tells every listener.
    virtual void setCurve(float value);
    virtual float getCurve() const { return curve; }

    // The value moved 0.02 away from zero, then truncated toward zero.
    virtual int32_t getIntValue() const;
    virtual bool getBoolValue() const { return getValue() >= 0.5f; }
    virtual float getNormalizedValue() const;
    virtual float getValue() const { return value.load(std::memory_order_relaxed); }
    virtual void setAutomatable(bool on) { automatable = on; }
    virtual bool isAutomatable() const { return automatable; }

    // Fills the property from a table row; the initial value goes through setValue (clamped,
    // listeners told), the default is kept unclamped.
    virtual void initFromDescription(const ParameterDescription& description);
    virtual void* getUserData() const { return userData; }

    // The text of a value with the kFormat flags into out (kValueTextSize bytes); see
    // ParameterValueText.h.
    virtual void formatValue(float value, char* out, int32_t flags);

    // A text parameter (kUnitText) copies typed text into its user data; this names a buffer
    // and its size so that the copy is bounded by it. Without it, user data set directly is
    // taken to hold kDefaultTextCapacity bytes.
    void setTextBuffer(char* buffer, int32_t capacity);

    int32_t getId() const { return id; }
    void setId(int32_t newId) { id = newId; }
    // Position in the owning manager's public list; -1 while not public.
    int32_t getIndex() const { return index; }
    void setIndex(int32_t newIndex) { index = newIndex; }

    bool getNotify() const { return notify.load(std::memory_order_relaxed); }
    void setNotify(bool on) { notify.store(on, std::memory_order_relaxed); }
    // The gestures of the plug-in's editor open on the parameter (a drag, a typed value): begun
    // and ended on the user-interface thread, asked on any. An end without a begin is ignored:
    // false.
    // called on any thread; no allocation
    void editorGestureBegins() { editorGestures.fetch_add(1, std::memory_order_acq_rel); }
    bool editorGestureEnds();
    bool isEditorTouching() const { return editorGestures.load(std::memory_order_acquire) > 0; }
    // Listeners of both kinds.
    int32_t getListenerCount() const;
    // Tells every listener but except (null: all), last added first, when notify is set; views of
    // another thread are marked for their next idle instead. Inside a ParameterChangeBatch of the
    // calling thread, when that batch closes.
    // called on the audio thread (VST 3 queued changes); no allocation
    void notifyListeners(ParameterChangeListener* except = nullptr);

    // Value-text hooks, tried in this order before the built-in texts; the owner sets them.
    FormatFunction formatFunction = nullptr;
    FormatCallback formatCallback = nullptr;
    IValueFormatter* formatter = nullptr;
    // Handed to formatCallback; a text parameter's text buffer.
    void* userData = nullptr;
    // For a hook that writes the unit into every text itself ("6.07%", "-18.06dB"): the unit
    // text is then empty, so that no host or display shows a second unit beside it.
    void setTextCarriesUnit(bool carries);

private:
    friend class ParameterViewRelay;
    // The views (but except); under the relay's lock, on their thread.
    void tellViews(ParameterChangeListener* except);

    float clamp(float candidate) const;
    // A normalised value the setters take: 0 to 1, not-a-number as 1.
    static float withinRange(float normalized);
    // Stores a new range end; a value outside the new range is set again (listeners told).
    void moveBound(float& bound, float newBound);
    float mapToNormalized(float plain) const;
    float mapFromNormalized(float normalized) const;
    void formatBuiltIn(float shown, char* out, int32_t size, int32_t flags) const;
    float parseText(const char* text);

    int32_t id = 0;
    int32_t index = -1;
    Core::CStringBufferd<kIdentifierSize> identifier;
    Core::CStringBufferd<kNameSize> name;
    Core::CStringBufferd<kShortNameSize> shortName;
    Core::CStringBufferd<kUnitSize> unit;
    int32_t unitKind = kUnitPercentOfRange;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.0f;
    // Written on whichever thread sets the parameter, read on any.
    std::atomic<float> value{0.0f};
    float curve = 0.0f;
    ParameterListenerList listeners;
    // Under the relay's lock, on the thread that added the last of them.
    std::vector<ParameterChangeListener*> viewListeners;
    std::atomic<std::thread::id> viewThread{}; // none until a view came
    std::atomic<bool> viewsDue{false};
    bool automatable = true;
    bool carriesUnit = false;
    std::atomic<bool> notify{true};
    std::atomic<int32_t> editorGestures{0};
    // The size setTextBuffer gave, valid while userData still points at that buffer.
    void* sizedTextBuffer = nullptr;
    int32_t textCapacity = 0;
};

} // namespace Tarsel
