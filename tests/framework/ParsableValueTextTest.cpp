/*
 * Checks isParsableValueText, which only tells whether typed text holds a value the property's
 * unit kind can read. Text kinds accept anything, including empty text. Number kinds reject "nan",
 * plain words and a leading comma. Note names need a note letter or a bare octave digit. Ratios
 * accept "1 : x" forms with numbers or inf, as well as plain numbers. A null property or null text
 * is never parsable.
 */
#include "framework/ParameterValueText.h"

#include <gtest/gtest.h>

using Tarsel::ParameterProperty;

TEST(ParsableValueTextTest, TypedTextHoldsAValueTheUnitKindReads)
{
    const struct
    {
        int32_t kind;
        const char* text;
        bool parsable;
    } cases[] = {
        {Tarsel::kUnitMilliseconds, "12.5", true},
        {Tarsel::kUnitMilliseconds, "  300ms", true},
        {Tarsel::kUnitMilliseconds, "-inf", true},
        {Tarsel::kUnitMilliseconds, "abc", false},
        {Tarsel::kUnitMilliseconds, "", false},
        {Tarsel::kUnitMilliseconds, "nan", false},
        {Tarsel::kUnitMilliseconds, ",5", false},
        {Tarsel::kUnitGain, "-6", true},
        {Tarsel::kUnitText, "", true},
        {Tarsel::kUnitText, "any words", true},
        {Tarsel::kUnitNoteName, "C#3", true},
        {Tarsel::kUnitNoteName, " a-1", true},
        {Tarsel::kUnitNoteName, "7", true},
        {Tarsel::kUnitNoteName, "H3", false},
        {Tarsel::kUnitNoteName, "60", false}, // read as a note name, and 6 is none
        {Tarsel::kUnitRatio, " 1 : 4.00", true},
        {Tarsel::kUnitRatio, "1 : inf", true},
        {Tarsel::kUnitRatio, "3:1", true},
        {Tarsel::kUnitRatio, "1 : x", false},
        {Tarsel::kUnitRatio, "2.5", true},
    };
    // Each row gets a fresh property with only its unit kind set, so the range plays no part in
    // whether the text is accepted.
    for (const auto& c : cases)
    {
        ParameterProperty property;
        property.setUnitKind(c.kind);
        EXPECT_EQ(Tarsel::isParsableValueText(&property, c.text), c.parsable)
            << c.kind << " '" << c.text << "'";
    }
    ParameterProperty property;
    EXPECT_FALSE(Tarsel::isParsableValueText(&property, nullptr));
    EXPECT_FALSE(Tarsel::isParsableValueText(nullptr, "1"));
}
