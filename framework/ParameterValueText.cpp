/*
 * Turns a parameter's value into display text, and typed text back into a value, choosing by the
 * parameter's unit kind. formatValue adds the name first when asked. It then hands the text to the
 * first that is set of a format function, a callback or a formatter object. Only when none is set
 * does formatBuiltIn run: its per-kind helpers write into the remaining room, and the unit is
 * appended after. parseText is the inverse used by setValueFromText, and isParsableValueText
 * follows its branches so that a caller can reject text before it sets a value.
 */
#include "framework/ParameterValueText.h"

#include "CORE/CoreFormat.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace Tarsel
{

namespace
{

// Each name is two characters, with a blank after natural notes, so every name is as wide as a
// sharp one and parseNoteName can find sharps by the second character.
constexpr const char* kNoteNames[12] = {"C ", "C#", "D ", "D#", "E ", "F ",
                                        "F#", "G ", "G#", "A ", "A#", "B "};

// x / divisor, or 0 for a range end at 0 (which would give 0 / 0).
float shareOf(float x, float divisor)
{
    return divisor != 0.0f ? x / divisor : 0.0f;
}

// An integer-valued float as int without overflow.
int64_t truncated(double x)
{
    // The negated test also sends NaN and infinities to 0, and the bounds lie inside the int64
    // range, so the cast cannot overflow.
    if (!(x > -9.0e18 && x < 9.0e18))
        return 0;
    return int64_t(x);
}

// Decimals of the fine and the coarse texts.
int decimalsOf(bool coarse, int fine)
{
    return coarse ? 0 : fine;
}

void formatPercentOfRange(float v, float minimum, float maximum, bool coarse, char* out, int32_t size)
{
    const int decimals = decimalsOf(coarse, 2);
    // A negative value is shown as a share of the minimum, with a minus: v -0.25 over minimum -1
    // gives 25, shown "-25.00".
    if (v < 0.0f)
    {
        const double below = CoreZeroIfShownAsZero(double(shareOf(v, minimum) * 100.0f), decimals);
        if (below != 0.0)
        {
            CoreFormatToBuffer(out, size_t(size), coarse ? "-%.0f" : "-%.2f", below);
            return;
        }
        v = 0.0f; // a share that shows as zero reads as zero does
    }
    const double share = CoreZeroIfShownAsZero(double(shareOf(v, maximum) * 100.0f), decimals);
    // A plus sign appears only when the range reaches below zero: v 0.5 over maximum 2 shows
    // "+25.00", or "25.00" for a range that starts at 0.
    if (minimum < 0.0f)
        CoreFormatToBuffer(out, size_t(size), coarse ? "+%.0f" : "+%.2f", share);
    else
        CoreFormatToBuffer(out, size_t(size), coarse ? "%.0f" : "%.2f", share);
}

void formatGain(float v, bool coarse, char* out, int32_t size)
{
    // A gain a hair below 1 (float rounding in the curve mapping) reads as unity does.
    const double g = CoreZeroIfShownAsZero(double(20.0f * std::log10(v)), decimalsOf(coarse, 2));
    // v 0.5 gives -6.02 dB, shown "-6.02". v 0 gives minus infinity and a negative v gives NaN;
    // both are shown as "-oo".
    if (g >= 0.0)
        CoreFormatToBuffer(out, size_t(size), coarse ? "+%2.0f" : "+%2.2f", g);
    else if (g < -99.0 || std::isnan(g))
        CoreFormatToBuffer(out, size_t(size), "%s", "-oo");
    else
        CoreFormatToBuffer(out, size_t(size), coarse ? "%2.0f" : "%2.2f", g);
}

void formatSignedPercent(float v, float minimum, float maximum, bool coarse, char* out, int32_t size)
{
    const int decimals = decimalsOf(coarse, 2);
    if (v > 0.0f)
        CoreFormatToBuffer(out, size_t(size), coarse ? "+%2.0f%%" : "+%2.2f%%",
                           CoreZeroIfShownAsZero(double(shareOf(v, maximum) * 100.0f), decimals));
    else
    {
        // -0 for a zero over a positive minimum (0 times -100), and tiny negatives round to it.
        const float below = minimum != 0.0f ? v / minimum * -100.0f : 0.0f;
        // v -0.25 over minimum -1 gives -0.25 / -1 * -100 = -25, shown "-25.00%".
        CoreFormatToBuffer(out, size_t(size), coarse ? "%.0f%%" : "%2.2f%%",
                           CoreZeroIfShownAsZero(double(below), decimals));
    }
}

void formatSemitones(float v, char* out, int32_t size)
{
    // Whole cents, counted so that a value meant as n cents shows n: float steps such as 0.29
    // (28.99999 cents) must not fall to the cent below.
    const double cents = double(v) * 100.0;
    // The 1e-3 is pushed away from zero on both sides. C++ division and remainder truncate toward
    // zero, so 2.5 gives 250, shown "+2 +50 cent", and -2.5 gives -250, shown "-2 -50 cent".
    const int64_t total = truncated(cents >= 0.0 ? cents + 1e-3 : cents - 1e-3);
    const long long semitones = total / 100;
    const long long rest = total % 100;
    if (v > 0.0f)
        CoreFormatToBuffer(out, size_t(size), "+%lld +%lld cent", semitones, rest);
    else
        CoreFormatToBuffer(out, size_t(size), "%lld %lld cent", semitones, rest);
}

void formatNoteName(float v, char* out, int32_t size)
{
    // The note number, counted so that a whole number shows its own note (61 is C#3, not C 3);
    // the parser's 0.02 stays below the next note.
    const int64_t note = truncated(std::floor(double(v) + 0.02));
    int64_t octave = note / 12;
    // % keeps the sign of a negative note, so the index is wrapped into 0..11 and the octave
    // lowered: note -1 becomes index 11 of octave -1.
    int64_t index = note % 12;
    if (index < 0)
    {
        index += 12;
        octave -= 1;
    }
    // Octaves are printed counting from -2: note 61 is octave 5, index 1, printed "C#3".
    CoreFormatToBuffer(out, size_t(size), "%s%lld", kNoteNames[index], static_cast<long long>(octave - 2));
}

void formatInteger(float v, char* out, int32_t size)
{
    // The 0.02 moves away from zero before truncation, so 2.99 shows 3 and -2.99 shows -3, while
    // 2.5 still shows 2.
    const double moved = v >= 0.0f ? double(v) + 0.02 : double(v) - 0.02;
    CoreFormatToBuffer(out, size_t(size), "%lld", static_cast<long long>(truncated(moved)));
}

// The note number of typed text such as "C#3", "c# 3" or "A-1" (blanks ignored), with the 0.02
// that keeps it inside its note.
float parseNoteName(const char* text, double typedNumber)
{
    // Under two characters there is no room for a note name and an octave, so the plain number is
    // used.
    if (std::strlen(text) < 2)
        return float(typedNumber);
    char compact[kValueTextSize];
    size_t length = 0;
    // Blanks are dropped, and the copy stops one byte short of the buffer so the terminator always
    // fits.
    for (const char* p = text; *p != 0 && length + 1 < sizeof compact; ++p)
    {
        if (*p != ' ')
            compact[length++] = *p;
    }
    compact[length] = 0;
    if (length == 0)
        return float(typedNumber);

    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    char noteName[3] = {upper(compact[0]), 0, 0};
    size_t nameLength = 1;
    if (compact[1] == '#')
    {
        noteName[1] = '#';
        nameLength = 2;
    }
    // The octave follows the name, and the note starts at C of that octave: "c# 3" gives (3 + 2) *
    // 12 = 60.
    const double octave = std::trunc(CoreParseNumber(compact + nameLength));
    double note = (octave + 2.0) * 12.0;
    // The matching name adds its index, so C# adds 1 and gives 61. A letter with no match leaves
    // the C of the octave.
    for (int i = 0; i < 12; ++i)
    {
        const char* candidate = kNoteNames[i];
        const bool sharp = candidate[1] == '#';
        if (candidate[0] == noteName[0] && sharp == (nameLength == 2))
        {
            note += i;
            break;
        }
    }
    return float(note + 0.02);
}

// " 1 : 4.00" and its relatives: the number after ": " (or after a colon); "inf" and "-inf"
// there name the range's ends.
float parseRatio(const char* text, double typedNumber, float minimum, float maximum)
{
    // "-inf" is tested first because it also contains "inf". " 1 : 4.00" yields 4, while "3:1" has
    // no ": " and yields the number after the colon, 1.
    if (const char* after = std::strstr(text, ": "))
    {
        after += 2;
        if (std::strstr(after, "-inf") != nullptr)
            return minimum;
        if (std::strstr(after, "inf") != nullptr)
            return maximum;
        return float(CoreParseNumber(after));
    }
    if (const char* colon = std::strchr(text, ':'))
        return float(CoreParseNumber(colon + 1));
    return float(typedNumber);
}

} // namespace

void ParameterProperty::formatBuiltIn(float v, char* out, int32_t size, int32_t flags) const
{
    const bool coarse = (flags & kFormatCoarse) != 0;
    const char* plainFormat = coarse ? "%.0f" : "%.1f";
    // Kinds without a case of their own fall to the plain number format at the end.
    switch (unitKind)
    {
    case kUnitPercentOfRange:
        formatPercentOfRange(v, minimum, maximum, coarse, out, size);
        break;
    case kUnitGain:
        formatGain(v, coarse, out, size);
        break;
    case kUnitSignedPercent:
        formatSignedPercent(v, minimum, maximum, coarse, out, size);
        break;
    case kUnitSemitones:
        formatSemitones(v, out, size);
        break;
    case kUnitSwitch:
        CoreFormatToBuffer(out, size_t(size), "%s", v >= 0.5f ? "On" : "Off");
        break;
    case kUnitPan:
        // Both sides are divided by the maximum, the left side with a negative factor: v -0.25
        // with maximum 1 shows "Left 25".
        if (v > 0.0f)
            CoreFormatToBuffer(out, size_t(size), "Right %2.0f", double(shareOf(v, maximum) * 100.0f));
        else if (v == 0.0f)
            CoreFormatToBuffer(out, size_t(size), "%s", "Center");
        else
            CoreFormatToBuffer(out, size_t(size), "Left %2.0f", double(shareOf(v, maximum) * -100.0f));
        break;
    case kUnitNoteName:
        formatNoteName(v, out, size);
        break;
    case kUnitInteger:
        formatInteger(v, out, size);
        break;
    case kUnitRatio:
        // Ratios from 10 up are shown as infinite, which parseRatio reads back as the maximum.
        if (v < 10.0f)
            CoreFormatToBuffer(out, size_t(size), " 1 : %.2f", CoreZeroIfShownAsZero(double(v), 2));
        else
            CoreFormatToBuffer(out, size_t(size), "%s", " 1 : inf");
        break;
    default: // ms, percent, dB, Hz, plain numbers, text, unknown kinds
        CoreFormatToBuffer(out, size_t(size), plainFormat,
                           CoreZeroIfShownAsZero(double(v), decimalsOf(coarse, 1)));
        break;
    }
}

void ParameterProperty::formatValue(float shown, char* out, int32_t flags)
{
    if (out == nullptr)
        return;
    out[0] = 0;
    char* at = out;
    // at is clamped to the last byte, so a name that fills the buffer leaves an empty room rather
    // than a pointer past the buffer.
    if ((flags & kFormatWithName) != 0)
    {
        const int written = CoreFormatToBuffer(out, size_t(kValueTextSize), "%s: ", getName());
        at = out + std::min(written < 0 ? 0 : written, kValueTextSize - 1);
    }
    const bool withUnit = (flags & kFormatWithUnit) != 0;
    // In order of precedence, a format function, a callback or a formatter writes at the position
    // after the name; none of them gets a unit appended here.
    if (formatFunction != nullptr)
    {
        formatFunction(shown, at, withUnit);
        return;
    }
    if (formatCallback != nullptr)
    {
        formatCallback(this, shown, at, withUnit, userData);
        return;
    }
    if (formatter != nullptr)
    {
        formatter->format(getValue(), at, withUnit);
        return;
    }
    // The room is whatever the name prefix left of kValueTextSize.
    const int32_t room = kValueTextSize - int32_t(at - out);
    formatBuiltIn(shown, at, room, flags);
    if (withUnit)
    {
        // The unit is placed after everything written so far, measured from out so that the name
        // prefix counts, and is cut at the buffer's end.
        const size_t length = std::strlen(out);
        CoreFormatToBuffer(out + length, size_t(kValueTextSize) - length, "%s", getUnit());
    }
}

void ParameterProperty::getValueText(double shown, Core::CString* out)
{
    if (out == nullptr)
        return;
    char text[kValueTextSize];
    // Flags 0 mean fine, without name or unit.
    formatValue(float(shown), text, 0);
    out->setText(text);
}

float ParameterProperty::parseText(const char* text)
{
    const double typed = CoreParseNumber(text);
    switch (unitKind)
    {
    // Typed percent becomes a share: 25 gives 0.25.
    case kUnitPercentOfRange:
    case kUnitPan:
        return float(typed / 100.0);
    case kUnitGain:
        // Decibels go back to gain as 10^(dB / 20): -6 gives about 0.501.
        return std::pow(10.0f, float(typed) * 0.05f);
    case kUnitText:
        if (userData != nullptr)
        {
            // The user data's own capacity is used only when it is the sized text buffer. strnlen
            // up to capacity - 1 keeps room for the terminator.
            const size_t capacity =
                size_t(userData == sizedTextBuffer && textCapacity > 0 ? textCapacity : kDefaultTextCapacity);
            char* buffer = static_cast<char*>(userData);
            const size_t length = strnlen(text, capacity - 1);
            std::memcpy(buffer, text, length);
            buffer[length] = 0;
        }
        // A text parameter's value is 0, because its content lives in the user data.
        return 0.0f;
    case kUnitNoteName:
        return parseNoteName(text, typed);
    case kUnitRatio:
        return parseRatio(text, typed, minimum, maximum);
    default:
        return float(typed);
    }
}

void ParameterProperty::setValueFromText(const char* text)
{
    if (text == nullptr)
        return;
    setValue(parseText(text));
}

void formatParameterValueOf(ParameterProperty* property, float value, char* out, bool valueOnly,
                            bool withUnit, bool fine)
{
    if (property == nullptr || out == nullptr)
        return;
    // valueOnly clears the name flag and fine clears the coarse flag.
    const int32_t flags =
        (withUnit ? kFormatWithUnit : 0) | (valueOnly ? 0 : kFormatWithName) | (fine ? 0 : kFormatCoarse);
    property->formatValue(value, out, flags);
}

void formatParameterValue(ParameterProperty* property, char* out, bool valueOnly, bool withUnit, bool fine)
{
    if (property == nullptr)
        return;
    formatParameterValueOf(property, property->getValue(), out, valueOnly, withUnit, fine);
}

void formatParameterPair(ParameterProperty* first, ParameterProperty* second, char* out, size_t outSize)
{
    if (out == nullptr || outSize == 0)
        return;
    out[0] = 0;
    size_t length = 0;
    // Null properties are skipped, and the separator is written only once some text is there, so
    // one null gives a single "name: value".
    for (ParameterProperty* property : {first, second})
    {
        if (property == nullptr)
            continue;
        char text[kValueTextSize];
        property->formatValue(property->getValue(), text, kFormatWithName | kFormatWithUnit);
        const char* separator = length > 0 ? " / " : "";
        CoreFormatToBuffer(out + length, outSize - length, "%s%s", separator, text);
        // The length is measured again because a write cut at outSize may add fewer bytes than it
        // asked for.
        length = std::strlen(out);
    }
}

void formatValueAsParameter(char* out, float value, ParameterProperty* model)
{
    if (out == nullptr || model == nullptr)
        return;
    ParameterProperty wide;
    wide.setUnitKind(model->getUnitKind());
    wide.setMin(model->getMin());
    // Only unit kind and range are copied, with the maximum ten times the model's. Range-relative
    // kinds (percent of range, signed percent, pan) therefore divide by the widened maximum.
    wide.setMax(model->getMax() * 10.0f);
    wide.setValue(value);
    formatParameterValue(&wide, out, true, true, true);
}

namespace
{
// The text starts (after blanks) with a number CoreParseNumber reads, NaN excepted.
bool startsWithNumber(const char* text)
{
    const char* end = nullptr;
    const double value = CoreParseNumber(text, &end);
    // When no number is read, end stays at text; a NaN is refused too.
    return end != nullptr && end != text && !std::isnan(value);
}
} // namespace

bool isParsableValueText(const ParameterProperty* property, const char* text)
{
    if (property == nullptr || text == nullptr)
        return false;
    switch (property->getUnitKind())
    {
    case kUnitText:
        return true;
    case kUnitNoteName:
    {
        // As parseNoteName reads it: short texts are numbers, longer ones start with a note.
        if (std::strlen(text) < 2)
            return startsWithNumber(text);
        const char* first = text;
        while (*first == ' ')
            ++first;
        // Leading blanks are skipped, and the first letter, uppercased, must be a note letter A to
        // G. The octave is not checked, since parseNoteName reads any tail.
        const char letter = *first >= 'a' && *first <= 'z' ? char(*first - 'a' + 'A') : *first;
        return letter >= 'A' && letter <= 'G';
    }
    case kUnitRatio:
        // These are the same branches as parseRatio. After ": ", either an "inf" anywhere or a
        // leading number is accepted. After a bare colon a number is needed, and otherwise a plain
        // number.
        if (const char* after = std::strstr(text, ": "))
            return std::strstr(after + 2, "inf") != nullptr || startsWithNumber(after + 2);
        if (const char* colon = std::strchr(text, ':'))
            return startsWithNumber(colon + 1);
        return startsWithNumber(text);
    default:
        return startsWithNumber(text);
    }
}

} // namespace Tarsel
