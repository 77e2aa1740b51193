#pragma once
// Value texts of parameters: what hosts and the editor's displays show for a value, and the
// free formatting functions the displays call. Texts are formatted and parsed independently of
// the C locale.
//
// Built-in texts by unit kind (fine / coarse with kFormatCoarse):
//   0 ms, 2 %, 4 dB, 5 Hz, 10, 11 and others: "%.1f" / "%.0f"
//   1 percent of the range: +25.00 / -25.00 (sign shown when the range crosses 0)
//   3 gain: 20 log10 of the value, "+0.00", "-6.02", "-oo" below -99 dB
//   6 signed percent "+50.00%", 7 semitones "+2 +50 cent", 8 "On"/"Off",
//   9 pan "Left 25" / "Center" / "Right 50", 12 note name "C#3", 13 integer, 14 ratio " 1 : 4.00"
// A number that shows as zero reads as zero itself does: "+0.00" for a gain a hair below 1, never
// "-0.00".
// Typed text: 1 and 9 take percent, 3 decibels, 12 note names ("C#3", "a-1"), 14 ratios
// ("1 : 4", "3:1", "1 : inf"); a text parameter (11) copies the text into its user data.

#include "framework/ParameterProperty.h"

#include <cstddef>

namespace Tarsel
{

// Bytes formatParameterPair may write: two names of up to 127 characters with their values.
constexpr size_t kParameterPairTextSize = 2 * kValueTextSize;

// The current value's text into out (kValueTextSize bytes): "name: " first unless valueOnly,
// the unit when withUnit, the coarse form unless fine. Nothing is written for a null property.
void formatParameterValue(ParameterProperty* property, char* out, bool valueOnly, bool withUnit, bool fine);
// The same for a given value.
void formatParameterValueOf(ParameterProperty* property, float value, char* out, bool valueOnly,
                            bool withUnit, bool fine);
// "A: 1.0ms / B: 2.0ms": name, value and unit of each non-null property, joined by " / ";
// cut to outSize bytes.
void formatParameterPair(ParameterProperty* first, ParameterProperty* second, char* out,
                         size_t outSize = kParameterPairTextSize);
// A value that may lie outside the model's range (up to ten times its maximum), shown with the
// model's unit kind: value only, with unit, fine.
void formatValueAsParameter(char* out, float value, ParameterProperty* model);
// True when typed text holds what setValueFromText reads for the property's unit kind: a
// number (or "inf"), a note name, a ratio; any text for a text parameter. Text that holds none
// would otherwise set an arbitrary value (a note letter missing, "abc" read as 0).
bool isParsableValueText(const ParameterProperty* property, const char* text);

} // namespace Tarsel
