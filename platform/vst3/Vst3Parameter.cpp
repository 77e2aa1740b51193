/*
 * Implements the base parameter and the string-list parameter. The base stores a clamped
 * normalised value atomically, copies its fields into the host record, and formats or parses plain
 * numbers. The list parameter maps normalised values to choice indices and back, and shows or
 * matches choice texts. parseNumber16 is the locale-independent UTF-16 number reader behind the
 * base fromString.
 */
#include "platform/vst3/Vst3Parameter.h"

#include "platform/vst3/Vst3Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Vst3
{

Parameter::Parameter(std::u16string_view title, ParamID id, std::u16string_view units,
                     ParamValue defaultNormalized, int32_t stepCount, int32_t flags, UnitID unitId,
                     std::u16string_view shortTitle)
    : valueNormalized(defaultNormalized), id(id), title(title), shortTitle(shortTitle), units(units),
      stepCount(stepCount), defaultNormalized(defaultNormalized), unitId(unitId), flags(flags)
{
}

void Parameter::getInfo(ParameterInfo& out) const
{
    out.id = id;
    copyText16(out.title, kString128Size, title);
    copyText16(out.shortTitle, kString128Size, shortTitle);
    copyText16(out.units, kString128Size, units);
    out.stepCount = stepCount;
    out.defaultNormalizedValue = defaultNormalized;
    out.unitId = unitId;
    out.flags = flags;
}

bool Parameter::setNormalized(ParamValue value)
{
    // NaN becomes 0, then the value is clamped. Example: 1.7 is stored as 1.0.
    value = std::clamp(std::isnan(value) ? 0.0 : value, 0.0, 1.0);
    // exchange returns the previous value, so the result is true only on a real change. Example:
    // setting 1.2 when 1.0 is stored clamps to 1.0 and returns false. Relaxed ordering publishes
    // only this single value.
    return valueNormalized.exchange(value, std::memory_order_relaxed) != value;
}

void Parameter::toString(ParamValue normalized, String128 out)
{
    // A single-step parameter is a toggle; exactly 0.5 shows "Off" because the test is strictly
    // greater.
    if (stepCount == 1)
    {
        copyAsciiTo16(out, kString128Size, normalized > 0.5 ? "On" : "Off");
        return;
    }
    char text[64];
    // Fixed notation with 4 decimals, independent of the locale, so 0.25 becomes "0.2500".
    // to_chars writes no terminator, so the length comes from result.ptr.
    const auto result = std::to_chars(text, text + sizeof text, normalized, std::chars_format::fixed, 4);
    copyAsciiTo16(out, kString128Size, std::string_view(text, size_t(result.ptr - text)));
}

bool Parameter::fromString(const char16* text, ParamValue& normalized)
{
    double value = 0.0;
    if (!parseNumber16(text, value))
        return false;
    normalized = value;
    return true;
}

StringListParameter::StringListParameter(std::u16string_view title, ParamID id, std::u16string_view units,
                                         int32_t flags, UnitID unitId, std::u16string_view shortTitle)
    : Parameter(title, id, units, 0.0, -1, flags | kIsList, unitId, shortTitle)
{
}

void StringListParameter::appendString(std::u16string_view text)
{
    strings.emplace_back(text);
    // n choices give n - 1 steps. Example: one choice gives 0 steps and three give 2.
    setStepCount(int32_t(strings.size()) - 1);
}

ParamValue StringListParameter::toPlain(ParamValue normalized) const
{
    const int32_t steps = getStepCount();
    // With fewer than two choices, every normalised value maps to index 0.
    if (steps <= 0)
        return 0.0;
    // Scaling by steps + 1 splits 0..1 into equal bands, and the cap keeps 1.0 on the last index.
    // Example with 3 choices: 0.5 gives floor(1.5) = 1, and 1.0 gives floor(3) = 3, capped to 2.
    return std::min(double(steps), std::floor(std::clamp(normalized, 0.0, 1.0) * (steps + 1)));
}

ParamValue StringListParameter::toNormalized(ParamValue plain) const
{
    const int32_t steps = getStepCount();
    if (steps <= 0)
        return 0.0;
    // This is the inverse at band edges. Example with 3 choices: index 1 gives 1 / 2 = 0.5, which
    // toPlain maps back to 1.
    return std::clamp(plain / steps, 0.0, 1.0);
}

void StringListParameter::toString(ParamValue normalized, String128 out)
{
    const auto index = size_t(toPlain(normalized));
    // An index past the list, possible before enough choices are appended, shows empty text.
    copyText16(out, kString128Size, index < strings.size() ? std::u16string_view(strings[index]) : u"");
}

bool StringListParameter::fromString(const char16* text, ParamValue& normalized)
{
    const std::u16string_view wanted = textView16(text);
    // The match is exact and case-sensitive; with duplicate texts, the first index wins.
    for (size_t i = 0; i < strings.size(); ++i)
    {
        if (strings[i] == wanted)
        {
            normalized = toNormalized(double(i));
            return true;
        }
    }
    return false;
}

bool parseNumber16(const char16* text, double& value)
{
    if (!text)
        return false;
    // Numbers are ASCII: narrow what can belong to one and stop at anything else.
    char narrow[128];
    size_t length = 0;
    const char16* at = text;
    while (*at == u' ' || *at == u'\t')
        ++at;
    // A single leading plus is skipped because std::from_chars does not accept a leading '+'.
    if (*at == u'+')
        ++at;
    // At most 127 characters are narrowed; the length + 1 guard keeps the copy inside the 128-byte
    // buffer.
    for (; *at && length + 1 < sizeof narrow; ++at)
    {
        const char16 unit = *at;
        // Signs, the decimal point and exponent letters are kept so that "1.5e-3" passes, while a
        // unit such as "dB" ends the copy.
        const bool numeric = (unit >= u'0' && unit <= u'9') || unit == u'.' || unit == u'-' || unit == u'+' ||
                             unit == u'e' || unit == u'E';
        if (!numeric)
            break;
        narrow[length++] = char(unit);
    }
    // from_chars stops at the first character outside a number, so "1-2" reads as 1. ptr != narrow
    // rejects text with no digits consumed, and errc plus isfinite reject out-of-range results.
    const auto result = std::from_chars(narrow, narrow + length, value);
    return result.ec == std::errc() && result.ptr != narrow && std::isfinite(value);
}

} // namespace Vst3
