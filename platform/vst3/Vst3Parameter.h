#pragma once
// A host-visible parameter of an edit controller: its information record and its normalised
// value, with the conversions a host asks for. The base maps plain = normalised and shows the
// value with four decimals (a one-step parameter as "Off"/"On"); derived parameters override.

#include "platform/vst3/Vst3ControllerInterfaces.h"

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

namespace Vst3
{

class Parameter
{
public:
    Parameter() = default;
    Parameter(std::u16string_view title, ParamID id, std::u16string_view units, ParamValue defaultNormalized,
              int32_t stepCount, int32_t flags, UnitID unitId, std::u16string_view shortTitle = {});
    virtual ~Parameter() = default;
    Parameter(const Parameter&) = delete;
    Parameter& operator=(const Parameter&) = delete;

    // The whole record, texts cut to 127 characters.
    void getInfo(ParameterInfo& out) const;

    ParamID getId() const { return id; }
    void setId(ParamID value) { id = value; }
    const std::u16string& getTitle() const { return title; }
    void setTitle(std::u16string_view text) { title = text; }
    void setShortTitle(std::u16string_view text) { shortTitle = text; }
    void setUnits(std::u16string_view text) { units = text; }
    int32_t getStepCount() const { return stepCount; }
    void setStepCount(int32_t value) { stepCount = value; }
    ParamValue getDefaultNormalized() const { return defaultNormalized; }
    void setDefaultNormalized(ParamValue value) { defaultNormalized = value; }
    UnitID getUnitId() const { return unitId; }
    void setUnitId(UnitID value) { unitId = value; }
    int32_t getFlags() const { return flags; }
    void setFlags(int32_t value) { flags = value; }

    // Stores the value clamped to 0..1; true when it changed.
    virtual bool setNormalized(ParamValue value);
    virtual ParamValue getNormalized() const { return valueNormalized.load(std::memory_order_relaxed); }
    virtual void toString(ParamValue normalized, String128 out);
    // False when the text holds no value.
    virtual bool fromString(const char16* text, ParamValue& normalized);
    virtual ParamValue toPlain(ParamValue normalized) const { return normalized; }
    virtual ParamValue toNormalized(ParamValue plain) const { return plain; }

protected:
    // Written on the audio thread by some parameters, read on the user-interface thread.
    std::atomic<ParamValue> valueNormalized{0.0};

private:
    ParamID id = 0;
    std::u16string title;
    std::u16string shortTitle;
    std::u16string units;
    int32_t stepCount = 0;
    ParamValue defaultNormalized = 0.0;
    UnitID unitId = kRootUnitId;
    int32_t flags = kCanAutomate;
};

// A list of named choices: plain values are the choice indices 0..n-1, shown by name.
class StringListParameter : public Parameter
{
public:
    StringListParameter(std::u16string_view title, ParamID id, std::u16string_view units = {},
                        int32_t flags = kCanAutomate | kIsList, UnitID unitId = kRootUnitId,
                        std::u16string_view shortTitle = {});

    // Adds a choice; the step count follows the number of choices.
    void appendString(std::u16string_view text);

    void toString(ParamValue normalized, String128 out) override;
    bool fromString(const char16* text, ParamValue& normalized) override;
    ParamValue toPlain(ParamValue normalized) const override;
    ParamValue toNormalized(ParamValue plain) const override;

private:
    std::vector<std::u16string> strings;
};

// Reads the decimal number at the start of UTF-16 text (after blanks; what follows it, such as a
// unit, is ignored), independently of the C locale; false when there is none.
bool parseNumber16(const char16* text, double& value);

} // namespace Vst3
