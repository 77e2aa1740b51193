/*
 * Checks conversion between UTF-8 and UTF-16 in both directions. Each direction is tested in two
 * forms: one writes into a caller's buffer, the other allocates a result that goes back through
 * CoreFreeConvertedText. The helpers toWide and toUtf8 run both forms on every input, require them
 * to agree, and check that guard units after the output stay untouched. One table of well-formed
 * pairs drives both directions. Further tests cover malformed UTF-8 and unpaired surrogates
 * becoming U+FFFD, explicit byte lengths, null input, and a round trip over every scalar value.
 */
#include "CORE/CoreTextConversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// Converts into a caller's array of exactly byte length + 1 units, followed by guard units that
// must stay untouched, and checks the result against the allocating form.
std::u16string toWide(const std::string& utf8)
{
    const char16_t guard = 0xBEEF;
    // The output gets exactly byte length + 1 units before the guards. For example, the four-byte
    // sequence in the table becomes two units plus a terminator, so the vector holds 9 units: 5
    // usable and 4 guards.
    std::vector<char16_t> out(utf8.size() + 1 + 4, guard);
    // A length of -1 reads up to the terminator, in contrast to the explicit lengths tested
    // further down.
    EXPECT_EQ(CoreUtf8ToWide(utf8.c_str(), out.data(), -1), out.data());
    for (size_t i = utf8.size() + 1; i < out.size(); ++i)
        EXPECT_EQ(out[i], guard) << "written past the output";
    std::u16string result(out.data());

    char16_t* allocated = CoreUtf8ToWide(utf8.c_str(), nullptr, -1);
    EXPECT_EQ(std::u16string(allocated), result);
    CoreFreeConvertedText(allocated);
    return result;
}

std::string toUtf8(const std::u16string& wide)
{
    // The allocating form runs first because UTF-8 length depends on the content; its result sizes
    // the caller's buffer exactly, plus four '#' guards of which the first is checked.
    char* allocated = CoreWideToUtf8(wide.c_str(), nullptr);
    std::string result(allocated);
    std::vector<char> out(result.size() + 1 + 4, '#');
    EXPECT_EQ(CoreWideToUtf8(wide.c_str(), out.data()), out.data());
    EXPECT_EQ(std::string(out.data()), result);
    EXPECT_EQ(out[result.size() + 1], '#') << "written past the output";
    CoreFreeConvertedText(allocated);
    return result;
}

struct ConversionCase
{
    std::string utf8;
    std::u16string utf16;
};

// The table holds the boundary values: 0xFFFF as the top single unit, 0xDBFF 0xDFFF as the highest
// pair, 0xD800 0xDC00 as the lowest pair, and in the last row 0x7F/0x80/0x7FF/0x800 as the edges
// between one-, two- and three-byte forms.
const ConversionCase kWellFormed[] = {
    {"abc", u"abc"},
    {"", u""},
    {"\xC3\xA4", {0x00E4}},
    {"\xE2\x82\xAC", {0x20AC}},
    {"\xF0\x9F\x8E\xB5", {0xD83C, 0xDFB5}},
    {"\xEF\xBF\xBF", {0xFFFF}},
    {"\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
    {"\xF0\x90\x80\x80", {0xD800, 0xDC00}},
    {"a\xC3\xA4/\xF0\x9F\x8E\xB5z", {'a', 0x00E4, '/', 0xD83C, 0xDFB5, 'z'}},
    {"\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80", {0x7F, 0x80, 0x7FF, 0x800}},
};

TEST(CoreTextConversion, Utf8ToWide)
{
    for (const ConversionCase& c : kWellFormed)
        EXPECT_EQ(toWide(c.utf8), c.utf16) << c.utf8;
}

TEST(CoreTextConversion, WideToUtf8)
{
    for (const ConversionCase& c : kWellFormed)
        EXPECT_EQ(toUtf8(c.utf16), c.utf8) << c.utf8;
}

TEST(CoreTextConversion, MalformedUtf8BecomesReplacementUnits)
{
    const char16_t R = 0xFFFD;
    // A well-started sequence that is cut short collapses into a single R. Bytes that can never
    // form a valid sequence, such as overlong forms, encoded surrogates or leads above the range,
    // give one R each, so "\xC0\xAF" yields two.
    const ConversionCase cases[] = {
        {"\x80", {R}},                             // continuation without a lead
        {"a\xBF\x80z", {'a', R, R, 'z'}},          //
        {"\xE2\x82", {R}},                         // cut short by the terminator
        {"\xE2\x82z", {R, 'z'}},                   // cut short by a plain byte
        {"\xF0\x9F\x8E", {R}},                     //
        {"\xC3\xC3\xA4", {R, 0x00E4}},             // a lead byte breaks the sequence before it
        {"\xC0\xAF", {R, R}},                      // overlong '/'
        {"\xE0\x80\xAF", {R, R, R}},               // overlong three-byte form
        {"\xF0\x80\x80\xAF", {R, R, R, R}},        // overlong four-byte form
        {"\xED\xA0\x80", {R, R, R}},               // an encoded surrogate
        {"\xF4\x90\x80\x80", {R, R, R, R}},        // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", {R, R, R, R, R}}, // five-byte lead
        {"\xFF\xFE", {R, R}},
    };
    for (const ConversionCase& c : cases)
        EXPECT_EQ(toWide(c.utf8), c.utf16) << testing::PrintToString(c.utf8);
}

TEST(CoreTextConversion, UnpairedSurrogatesBecomeReplacement)
{
    // R is the three-byte UTF-8 form of U+FFFD. In the last case the first high unit has no low
    // partner and becomes R, while the second pairs with the low unit after it.
    const std::string R = "\xEF\xBF\xBD";
    EXPECT_EQ(toUtf8({0xD800, 'a'}), R + "a");
    EXPECT_EQ(toUtf8({'a', 0xDC00}), "a" + R);
    EXPECT_EQ(toUtf8({0xD83C}), R);
    EXPECT_EQ(toUtf8({0xDFB5, 0xD83C}), R + R);
    EXPECT_EQ(toUtf8({0xD83C, 0xD83C, 0xDFB5}), R + "\xF0\x9F\x8E\xB5");
}

TEST(CoreTextConversion, ExplicitLengthConvertsExactlyThoseBytes)
{
    // The array has a NUL at index 2. With length 6 it becomes unit 0 and conversion goes on:
    // 'a','b',0,'c', then the two-byte sequence gives 0x00E4, and a terminator follows at index 5.
    const char text[] = "ab\0c\xC3\xA4";
    char16_t out[8];
    CoreUtf8ToWide(text, out, 6);
    EXPECT_EQ(std::u16string(out, 6), std::u16string({'a', 'b', 0, 'c', 0x00E4, 0}));

    // A length shorter than the text stops early and still writes a terminator.
    CoreUtf8ToWide("abcd", out, 2);
    EXPECT_EQ(std::u16string(out), u"ab");

    CoreUtf8ToWide("\xC3\xA4", out, 1); // a sequence cut by the length
    EXPECT_EQ(std::u16string(out), std::u16string({0xFFFD}));
}

TEST(CoreTextConversion, NullTextsConvertAsEmpty)
{
    char16_t wide[2] = {'x', 'x'};
    // A null input writes an empty string into the buffer and returns that buffer; freeing null is
    // also accepted.
    EXPECT_EQ(CoreUtf8ToWide(nullptr, wide, -1), wide);
    EXPECT_EQ(wide[0], 0);
    char narrow[2] = {'x', 'x'};
    EXPECT_EQ(CoreWideToUtf8(nullptr, narrow), narrow);
    EXPECT_EQ(narrow[0], '\0');
    CoreFreeConvertedText(nullptr);
}

TEST(CoreTextConversion, EveryCodePointRoundTrips)
{
    std::u16string all;
    size_t expectedBytes = 0;
    // The loop starts at 1 because a 0 would end the string, and it skips 0xD800–0xDFFF, which are
    // not scalar values.
    for (char32_t c = 1; c <= 0x10FFFF; ++c)
    {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        if (c < 0x10000)
        {
            all.push_back(static_cast<char16_t>(c));
        }
        else
        {
            // Worked example: c = 0x1F3B5 gives c - 0x10000 = 0xF3B5. Shifting right by 10 gives
            // 0x3C, so the high unit is 0xD83C. The low ten bits are 0x3B5, so the low unit is
            // 0xDFB5, matching the table's pair.
            all.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            all.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
        // The expected UTF-8 size per value is 1, 2, 3 or 4 bytes, split at 0x80, 0x800 and
        // 0x10000, so the length check catches any value encoded in the wrong number of bytes.
        expectedBytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    }
    char* utf8 = CoreWideToUtf8(all.c_str(), nullptr);
    EXPECT_EQ(std::strlen(utf8), expectedBytes);
    char16_t* back = CoreUtf8ToWide(utf8, nullptr, -1);
    EXPECT_TRUE(std::u16string(back) == all);
    CoreFreeConvertedText(back);
    CoreFreeConvertedText(utf8);
}

} // namespace
