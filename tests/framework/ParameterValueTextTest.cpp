/*
 * Tests the text a ParameterProperty shows for a value under each unit kind and format flag, and
 * how typed text is read back into a clamped value. One table of format cases runs twice, once as
 * is and once under a comma-decimal C locale, so the texts must not depend on the locale. Every
 * case builds a fresh property, so no state carries over between rows. Further tests cover the
 * round trip from shown text to value and back, bounded copying for text parameters, the
 * formatter, callback and function hooks, the host view's string buffer, and the free helpers that
 * join two parameters or format a value beyond the range.
 */
#include "framework/ParameterValueText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

using Tarsel::ParameterProperty;

namespace
{

// Used by the format, parse and round-trip tests so each property is built the same way: unit kind
// first, then the two range bounds.
void configure(ParameterProperty& property, int32_t kind, float minimum, float maximum)
{
    property.setUnitKind(kind);
    property.setMax(maximum);
    property.setMin(minimum);
}

// The property is named "Gain", so every row with kName expects a "Gain: " prefix. The text buffer
// is sized by kValueTextSize, the same size the other tests pass to formatValue.
std::string format(int32_t kind, float minimum, float maximum, float value, int32_t flags)
{
    ParameterProperty property;
    configure(property, kind, minimum, maximum);
    property.setName("Gain");
    char text[Tarsel::kValueTextSize];
    property.formatValue(value, text, flags);
    return text;
}

// Sets a comma-decimal locale for one test and restores the previous one afterwards.
class CommaLocale
{
public:
    CommaLocale()
    {
        // The name returned by setlocale is copied into a std::string because the next setlocale
        // call may overwrite the storage it points to.
        previous = std::setlocale(LC_ALL, nullptr);
        // This is false when the system lacks the locale; the tests assert on it instead of
        // silently running under the old locale.
        active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    // The old locale is restored even when the switch failed, which is harmless because it never
    // changed.
    ~CommaLocale() { std::setlocale(LC_ALL, previous.c_str()); }
    bool isActive() const { return active; }

private:
    std::string previous;
    bool active = false;
};

// One row: unit kind, range, value, flags and the exact text expected.
struct FormatCase
{
    int32_t kind;
    float minimum, maximum, value;
    int32_t flags;
    const char* text;
};

// Short aliases keep each table row on one line; rows may OR them together.
constexpr int32_t kUnit = Tarsel::kFormatWithUnit;
constexpr int32_t kName = Tarsel::kFormatWithName;
constexpr int32_t kCoarse = Tarsel::kFormatCoarse;

// Worked numbers: kind 3 shows 20·log10(gain), so 0.5 gives -6.02 and 0.1 gives -20, while coarse
// 2.0 shows "+ 6". Kind 12 at 60 has octave 60/12 − 2 = 3, so it shows "C 3". Kind 7 at 2.5 shows
// two semitones and fifty cents. In the zero rows, gain 0.9995 gives -0.0043 dB, which rounds to
// zero and is shown as "+0.00", while 0.9994 gives -0.0052 and stays "-0.01".
const FormatCase kFormatCases[] = {
    // 0 ms
    {0, 0, 300, 12.345f, 0, "12.3"},
    {0, 0, 300, 12.345f, kUnit, "12.3ms"},
    {0, 0, 300, 12.6f, kCoarse | kUnit, "13ms"},
    // 1 percent of the range's extent
    {1, -1, 1, 0.5f, 0, "+50.00"},
    {1, -1, 1, -0.5f, 0, "-50.00"},
    {1, 0, 1, 0.25f, 0, "25.00"},
    {1, 0, 1, 0.25f, kUnit, "25.00%"},
    {1, -1, 1, 0.5f, kCoarse, "+50"},
    {1, 0, 1, 0.256f, kCoarse, "26"},
    {1, -2, 4, -1.0f, kCoarse, "-50"},
    {1, 0.1f, 1.8f, 0.9f, 0, "50.00"},
    // 2 percent
    {2, 0, 100, 42.25f, kUnit, "42.2%"},
    {2, 0, 100, 42.25f, kCoarse, "42"},
    // 3 linear gain in decibels
    {3, 0, 2, 1.0f, 0, "+0.00"},
    {3, 0, 2, 0.5f, 0, "-6.02"},
    {3, 0, 2, 0.5f, kUnit, "-6.02dB"},
    {3, 0, 2, 0.0f, 0, "-oo"},
    {3, 0, 2, 0.000001f, 0, "-oo"},
    {3, 0, 2, 2.0f, kCoarse, "+ 6"},
    {3, 0, 2, 0.1f, kCoarse, "-20"},
    {3, 0, 2, 0.0f, kCoarse | kUnit, "-oodB"},
    // 4 decibels, 5 hertz
    {4, -10, 10, 3.0f, kName, "Gain: 3.0"},
    {4, -10, 10, 3.0f, kName | kUnit, "Gain: 3.0dB"},
    {5, 22, 22050, 3041.0f, kUnit, "3041.0Hz"},
    {5, 22, 22050, 3041.4f, kCoarse | kUnit, "3041Hz"},
    // 6 signed percent
    {6, -8, 8, 4.0f, 0, "+50.00%"},
    {6, -8, 8, -4.0f, 0, "-50.00%"},
    {6, -8, 8, 0.0f, 0, "0.00%"},
    {6, 0, 8, 0.0f, 0, "0.00%"},
    {6, -8, 8, 4.0f, kCoarse, "+50%"},
    {6, -8, 8, 4.0f, kUnit, "+50.00%"},
    // 7 semitones and cents
    {7, -24, 24, 2.5f, 0, "+2 +50 cent"},
    {7, -24, 24, -1.5f, 0, "-1 -50 cent"},
    {7, -24, 24, 0.0f, 0, "0 0 cent"},
    {7, -24, 24, 0.29f, 0, "+0 +29 cent"},
    {7, -24, 24, -0.29f, 0, "0 -29 cent"},
    {7, -24, 24, 12.0f, kCoarse, "+12 +0 cent"},
    // 8 switch
    {8, 0, 1, 0.49f, 0, "Off"},
    {8, 0, 1, 0.5f, kUnit, "On"},
    // 9 pan
    {9, -1, 1, 0.5f, 0, "Right 50"},
    {9, -1, 1, 0.0f, 0, "Center"},
    {9, -1, 1, -0.25f, 0, "Left 25"},
    // 10 plain number, 11 text (shown through hooks; built-in is the number)
    {10, 0, 10, 2.25f, 0, "2.2"},
    {11, 0, 10, 3.0f, kCoarse, "3"},
    // 12 note names
    {12, 0, 127, 60.0f, 0, "C 3"},
    {12, 0, 127, 61.0f, 0, "C#3"},
    {12, 0, 127, 61.02f, 0, "C#3"},
    {12, 0, 127, 10.0f, 0, "A#-2"},
    {12, 0, 127, 0.0f, 0, "C -2"},
    {12, 0, 127, 127.0f, kName, "Gain: G 8"},
    {12, -24, 0, -1.0f, 0, "B -3"},
    // 13 integer
    {13, -5, 5, 1.99f, 0, "2"},
    {13, -5, 5, -0.99f, 0, "-1"},
    {13, -5, 5, 2.5f, kUnit, "2"},
    // 14 ratio
    {14, 1, 100, 4.0f, 0, " 1 : 4.00"},
    {14, 1, 100, 10.0f, 0, " 1 : inf"},
    {14, 1, 100, 50.0f, 0, " 1 : inf"},
    // unknown kinds read as plain numbers
    {99, 0, 10, 1.25f, kUnit, "1.2"},
    {-1, 0, 10, 1.25f, kCoarse, "1"},

    // A number that shows as zero reads as zero itself does, never "-0": a gain a hair below 1
    // (the curve mapping's float rounding at unity), -0 and small negatives; the first negative
    // that shows stays negative.
    {3, 0, 2, 0.99999994f, 0, "+0.00"},
    {3, 0, 2, 0.99999994f, kUnit, "+0.00dB"},
    {3, 0, 2, 0.9995f, 0, "+0.00"},
    {3, 0, 2, 0.9994f, 0, "-0.01"},
    {3, 0, 2, 0.99999994f, kCoarse, "+ 0"},
    {3, 0, 2, 0.95f, kCoarse | kUnit, "+ 0dB"},
    {3, 0, 2, 0.94f, kCoarse, "-1"},
    {1, -1, 1, -0.00004f, 0, "+0.00"},
    {1, -1, 1, -0.0f, 0, "+0.00"},
    {1, -1, 1, -0.0001f, 0, "-0.01"},
    {1, -1, 1, -0.004f, kCoarse, "+0"},
    {1, 0, 1, -0.0f, kUnit, "0.00%"},
    {1, 0, 1, -0.0f, kCoarse, "0"},
    {6, 2, 8, 0.0f, 0, "0.00%"},
    {6, -8, 8, -0.0f, 0, "0.00%"},
    {6, -8, 8, -0.0001f, 0, "0.00%"},
    {6, -8, 8, -0.001f, 0, "-0.01%"},
    {6, -8, 8, -0.03f, kCoarse, "0%"},
    {10, -10, 10, -0.0001f, 0, "0.0"},
    {10, -10, 10, -0.04f, kCoarse, "0"},
    {4, -10, 10, -0.04f, kUnit, "0.0dB"},
    {0, -5, 5, -0.0f, kUnit, "0.0ms"},
    {14, -1, 100, -0.001f, 0, " 1 : 0.00"},
};

} // namespace

// The streamed message names the row, because a failure inside the loop would otherwise not say
// which case broke.
TEST(ParameterValueText, BuiltInTextsOfEveryUnitKind)
{
    for (const FormatCase& c : kFormatCases)
        EXPECT_EQ(format(c.kind, c.minimum, c.maximum, c.value, c.flags), c.text)
            << "kind " << c.kind << " value " << c.value << " flags " << c.flags;
}

// Reruns the whole format table with ',' as the C decimal point. Any text built through
// locale-aware printf would then show "12,3" and fail.
TEST(ParameterValueText, TextsIgnoreTheCLocale)
{
    CommaLocale locale;
    ASSERT_TRUE(locale.isActive()) << "de_DE.UTF-8 is not installed (scripts/setup.sh generates it)";
    // Confirms the locale really changed the C decimal point, so a pass here proves something.
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
    for (const FormatCase& c : kFormatCases)
        EXPECT_EQ(format(c.kind, c.minimum, c.maximum, c.value, c.flags), c.text)
            << "kind " << c.kind << " value " << c.value << " flags " << c.flags;
}

// Checks every whole note from -24 to 160 and every cent from -48 to +48 semitones against names
// built independently. The ranges are wide enough that no value is clamped.
TEST(ParameterValueText, EveryWholeNoteAndCentShowsItsOwnValue)
{
    static const char* names[] = {"C ", "C#", "D ", "D#", "E ", "F ", "F#", "G ", "G#", "A ", "A#", "B "};
    for (int note = -24; note <= 160; ++note)
    {
        // Floor division for negative notes: -1 gives (-12)/12 = -1, then -2, so octave -3, and
        // index 11 gives "B -3". This matches the table row for kind 12 at -1.
        const int octave = (note >= 0 ? note / 12 : (note - 11) / 12) - 2;
        // The double modulo maps C++'s negative remainders (for example -1 % 12 = -1) into 0..11.
        const std::string expected = names[((note % 12) + 12) % 12] + std::to_string(octave);
        EXPECT_EQ(format(12, -100, 200, float(note), 0), expected) << note;
    }
    for (int cents = -4800; cents <= 4800; ++cents)
    {
        // Integer division truncates toward zero, so -150 cents splits into -1 and -50, and -29
        // splits into 0 and -29. This matches the table's "0 -29 cent".
        const int semitones = cents / 100, rest = cents % 100;
        // Only positive values get explicit plus signs on both parts. For zero and negatives,
        // to_string supplies any minus sign itself.
        const std::string expected =
            cents > 0 ? "+" + std::to_string(semitones) + " +" + std::to_string(rest) + " cent"
                      : std::to_string(semitones) + " " + std::to_string(rest) + " cent";
        // The cent count is divided in double and then narrowed to float, the same way a caller
        // would pass a fractional semitone value.
        EXPECT_EQ(format(7, -48, 48, float(cents / 100.0), 0), expected) << cents;
    }
}

namespace
{

// One parse row: kind, range, typed text and the value expected after setValueFromText.
struct ParseCase
{
    int32_t kind;
    float minimum, maximum;
    const char* text;
    float value;
};

// Worked numbers: gain "-6" dB gives 10^(-6/20) = 0.50118723. Percent "150" divides by 100 to give
// 1.5 whatever the range. Note "A-1" has index 9 in octave -1, so (−1+2)·12+9 = 21, and parsed
// notes land 0.02 above the whole note. "H3" has no note letter, so it counts as octave 3 only:
// 60.02.
const ParseCase kParseCases[] = {
    {0, 0, 300, "12.5", 12.5f},
    {0, 0, 300, "  12.5 ms", 12.5f},
    {0, 0, 300, "400", 300.0f}, // clamped
    {0, 10, 300, "abc", 10.0f}, // no number reads as 0, then clamped
    {0, 10, 300, "", 10.0f},
    {1, 0, 1, "25", 0.25f},
    {1, 0, 2, "150", 1.5f}, // the typed percent over 100, whatever the range
    {1, 0, 1, "1e2", 1.0f},
    {2, 0, 100, "42.5", 42.5f},
    {3, 0, 2, "-6", 0.50118723f},
    {3, 0, 2, "0", 1.0f},
    {3, 0, 2, "+6.0206", 2.0f},
    {4, -10, 10, "-3.5dB", -3.5f},
    {5, 22, 22050, "1000 Hz", 1000.0f},
    {9, -1, 1, "-25", -0.25f},
    {12, 0, 127, "C#3", 61.02f},
    {12, 0, 127, "c# 3", 61.02f},
    {12, 0, 127, "A-1", 21.02f},
    {12, 0, 127, "A#-2", 10.02f},
    {12, 0, 127, "5", 5.0f},
    {12, 0, 127, "H3", 60.02f}, // no such note: the octave alone
    {12, 0, 127, "  ", 0.0f},
    {12, 0, 127, "C99999999999999", 127.0f},
    {13, 0, 10, "7", 7.0f},
    {14, 1, 100, "1 : inf", 100.0f},
    {14, 1, 100, "1 : -inf", 1.0f},
    {14, 1, 100, "1 : 4", 4.0f},
    {14, 1, 100, "3:1", 1.0f},
    {14, 1, 100, "8", 8.0f},
};

} // namespace

TEST(ParameterValueText, TypedTextByUnitKind)
{
    // The first pass forces the "C" locale, the second keeps the comma locale. Each pass has its
    // own CommaLocale, whose destructor puts back the locale that was active before the test.
    for (bool comma : {false, true})
    {
        CommaLocale locale; // restored at the end of each pass
        // CommaLocale has already switched to the comma locale, so the plain pass has to set "C"
        // explicitly.
        if (!comma)
            std::setlocale(LC_ALL, "C");
        else
            ASSERT_TRUE(locale.isActive());
        for (const ParseCase& c : kParseCases)
        {
            ParameterProperty property;
            configure(property, c.kind, c.minimum, c.maximum);
            property.setValueFromText(c.text);
            // The tolerance is relative to the expected value, so rows expecting 0 must match
            // exactly.
            EXPECT_NEAR(property.getValue(), c.value, std::abs(c.value) * 1e-5f)
                << "kind " << c.kind << " text '" << c.text << "' comma locale " << comma;
        }
    }
}

// Compares texts rather than values. Reading back may not give the exact value (note 61 reads back
// as 61.02), but it must show the same text again.
TEST(ParameterValueText, TypedTextRoundTripsThroughTheShownText)
{
    struct Case
    {
        int32_t kind;
        float minimum, maximum, value;
    };
    const Case cases[] = {{0, 0, 300, 12.5f},  {2, 0, 100, 42.5f}, {3, 0, 2, 0.5f},
                          {12, 0, 127, 61.0f}, {14, 1, 100, 4.0f}, {5, 22, 22050, 440.0f}};
    for (const Case& c : cases)
    {
        ParameterProperty property;
        configure(property, c.kind, c.minimum, c.maximum);
        char text[Tarsel::kValueTextSize];
        property.formatValue(c.value, text, Tarsel::kFormatWithUnit);
        property.setValueFromText(text);
        char again[Tarsel::kValueTextSize];
        property.formatValue(property.getValue(), again, Tarsel::kFormatWithUnit);
        EXPECT_STREQ(again, text) << "kind " << c.kind;
    }
}

// For the text kind, setValueFromText copies into the text buffer and sets the value to 0; the
// earlier value of 5 must not survive.
TEST(ParameterValueText, TextParameterCopiesWithABound)
{
    ParameterProperty property;
    property.setUnitKind(Tarsel::kUnitText);
    property.setMax(10);
    property.setValue(5);
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    // With a capacity of 6, at most five characters plus the terminator are written. The 'x' fill
    // shows whether byte 6 was touched.
    property.setTextBuffer(buffer, 6);
    property.setValueFromText("a long typed text");
    EXPECT_STREQ(buffer, "a lon");
    EXPECT_EQ(buffer[6], 'x') << "nothing written past the buffer";
    EXPECT_EQ(property.getValue(), 0.0f);

    // User data set directly is taken to hold kDefaultTextCapacity bytes.
    char wide[ParameterProperty::kDefaultTextCapacity + 16];
    std::memset(wide, 'x', sizeof wide);
    property.userData = wide;
    const std::string longText(400, 't');
    property.setValueFromText(longText.c_str());
    EXPECT_EQ(std::string(wide), std::string(ParameterProperty::kDefaultTextCapacity - 1, 't'));
    EXPECT_EQ(wide[ParameterProperty::kDefaultTextCapacity], 'x');

    // With no buffer, or with null text, the call must simply return. The test only checks that
    // nothing crashes.
    property.userData = nullptr;
    property.setValueFromText("no buffer");
    property.setValueFromText(nullptr);
}

namespace
{

int functionCalls = 0;
// Prints the value truncated to int and the unit flag, so the expected string shows which
// arguments reached the hook.
void writeFunctionText(float value, char* text, bool withUnit)
{
    ++functionCalls;
    std::snprintf(text, 32, "fn %d %d", int(value), withUnit ? 1 : 0);
}

// The callback also receives the property and its userData, both of which appear in the text.
void writeCallbackText(ParameterProperty* property, float value, char* text, bool withUnit, void* userData)
{
    std::snprintf(text, 64, "cb %s %d %d %s", property->getIdentifier(), int(value), withUnit ? 1 : 0,
                  static_cast<const char*>(userData));
}

// The object-style hook. The test expects it to be given the property's current value rather than
// the value passed to formatValue.
struct FixedFormatter : Tarsel::IValueFormatter
{
    void format(float value, char* text, bool withUnit) override
    {
        std::snprintf(text, 32, "obj %d %d", int(value), withUnit ? 1 : 0);
    }
};

} // namespace

// Hooks are added in turn and never removed. Each newly added one takes over, which shows that the
// function wins over the callback and the callback over the formatter.
TEST(ParameterValueText, HooksReplaceTheBuiltInTexts)
{
    ParameterProperty property;
    configure(property, Tarsel::kUnitMilliseconds, 0, 100);
    property.setIdentifier("TIME");
    property.setName("Time");
    property.setValue(40);
    char text[Tarsel::kValueTextSize];

    FixedFormatter formatter;
    property.formatter = &formatter;
    // The formatter prints 40, the stored value, even though 7 was requested.
    property.formatValue(7, text, Tarsel::kFormatWithUnit);
    EXPECT_STREQ(text, "obj 40 1") << "the formatter gets the current value";

    char user[] = "data";
    property.userData = user;
    property.formatCallback = writeCallbackText;
    property.formatValue(7, text, 0);
    EXPECT_STREQ(text, "cb TIME 7 0 data");

    property.formatFunction = writeFunctionText;
    // The hook receives the unit flag, while the "Time: " prefix is still added around the hook's
    // output.
    property.formatValue(7, text, Tarsel::kFormatWithUnit | Tarsel::kFormatWithName);
    EXPECT_STREQ(text, "Time: fn 7 1") << "the unit flag goes to the hook, the name prefix stays";
}

// getValueText writes the gain text into the host's fixed string. A 4-char buffer keeps three
// characters and the terminator.
TEST(ParameterValueText, ValueTextOfTheHostView)
{
    ParameterProperty property;
    configure(property, Tarsel::kUnitGain, 0, 2);
    Core::CStringBufferd<64> text;
    property.getValueText(0.5, &text);
    EXPECT_STREQ(text.getText(), "-6.02");
    Core::CStringBufferd<4> small;
    property.getValueText(0.5, &small);
    EXPECT_STREQ(small.getText(), "-6.");
}

// formatParameterPair joins "name: value+unit" texts with " / " and drops the separator when
// either side is null. With a 10-byte buffer, it stops after nine characters.
TEST(ParameterValueText, FreeFormattingFunctions)
{
    ParameterProperty a, b;
    configure(a, Tarsel::kUnitMilliseconds, 0, 10);
    configure(b, Tarsel::kUnitMilliseconds, 0, 10);
    a.setName("A");
    b.setName("B");
    a.setValue(1);
    b.setValue(2);
    char pair[Tarsel::kParameterPairTextSize];
    Tarsel::formatParameterPair(&a, &b, pair);
    EXPECT_STREQ(pair, "A: 1.0ms / B: 2.0ms");
    Tarsel::formatParameterPair(nullptr, &b, pair);
    EXPECT_STREQ(pair, "B: 2.0ms");
    Tarsel::formatParameterPair(&a, nullptr, pair);
    EXPECT_STREQ(pair, "A: 1.0ms");
    char small[10];
    Tarsel::formatParameterPair(&a, &b, small, sizeof small);
    EXPECT_STREQ(small, "A: 1.0ms ");

    // Two longest names still fit the pair buffer.
    a.setName(std::string(200, 'n').c_str());
    b.setName(std::string(200, 'm').c_str());
    Tarsel::formatParameterPair(&a, &b, pair);
    EXPECT_EQ(std::string(pair), std::string(127, 'n') + ": 1.0ms / " + std::string(127, 'm') + ": 2.0ms");

    char text[Tarsel::kValueTextSize] = "untouched";
    // A null property leaves the buffer exactly as it was.
    Tarsel::formatParameterValue(nullptr, text, true, true, true);
    EXPECT_STREQ(text, "untouched");
    // With these flags, the result has the name and a coarse number without a unit.
    Tarsel::formatParameterValue(&b, text, false, true, false);
    EXPECT_EQ(std::string(text), std::string(127, 'm') + ": 2ms");
    Tarsel::formatParameterValueOf(&b, 3.5f, text, true, false, true);
    EXPECT_STREQ(text, "3.5");

    // Beyond the model's maximum, up to ten times it.
    ParameterProperty time;
    // formatValueAsParameter clamps to the range [minimum, 10 × maximum]: 5000 becomes 2000 (10 ×
    // 200), and 0 becomes the minimum of 1.
    configure(time, Tarsel::kUnitMilliseconds, 1, 200);
    Tarsel::formatValueAsParameter(text, 1500, &time);
    EXPECT_STREQ(text, "1500.0ms");
    Tarsel::formatValueAsParameter(text, 5000, &time);
    EXPECT_STREQ(text, "2000.0ms");
    Tarsel::formatValueAsParameter(text, 0, &time);
    EXPECT_STREQ(text, "1.0ms");
}
