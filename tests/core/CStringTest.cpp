/*
 * These tests pin the rules of Core::CString over a caller's array of given capacity and of
 * CStringBufferd<N> over its own buffer. Text is cut by bytes to capacity minus one plus a
 * terminator, with no regard for UTF-8 sequences. Sentinel '#' bytes just past the capacity prove
 * that nothing is written beyond it. Further tests cover comparison, copyTo, ASCII-only case
 * changes, restarting replace, shorten and copies.
 */
#include "CORE/CString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// At 70 bytes it is longer than the 64-byte buffers used below.
const std::string kSeventy = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_=+*/!?";

TEST(CString, SetTextCutsToCapacityMinusOne)
{
    ASSERT_EQ(kSeventy.size(), 70u);
    Core::CStringBufferd<64> text;
    text.setText(kSeventy.c_str());
    // A capacity of 64 holds 63 bytes and the terminator.
    EXPECT_EQ(std::string(text.getText()), kSeventy.substr(0, 63));

    Core::CStringBufferd<128> roomy;
    roomy.setText(kSeventy.c_str());
    EXPECT_EQ(std::string(roomy.getText()), kSeventy);
}

TEST(CString, StartsEmptyAndNullSetsEmpty)
{
    Core::CStringBufferd<64> text;
    EXPECT_STREQ(text.getText(), "");
    text.setText("Gain");
    text.setText(nullptr);
    EXPECT_STREQ(text.getText(), "");
}

TEST(CString, CutsInsideUtf8Sequence)
{
    Core::CStringBufferd<4> text;
    text.setText("ab\xC3\xA4"); // "abä": the fourth byte does not fit
    EXPECT_STREQ(text.getText(), "ab\xC3");
}

TEST(CString, WritesExactlyCapacityBytesOfCallerArray)
{
    char array[12];
    std::memset(array, '#', sizeof array);
    array[0] = '\0';
    Core::CString text(array, 8);
    text.setText("longer than eight");
    // With capacity 8, seven bytes "longer " fit, the terminator takes array[7], and array[8]
    // keeps its sentinel.
    EXPECT_STREQ(array, "longer ");
    EXPECT_EQ(array[8], '#');

    text.setText("ms");
    // A shorter text zero-fills the whole capacity, not just one terminator.
    const char expected[8] = {'m', 's', 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(array, expected, 8), 0);
    EXPECT_EQ(array[8], '#');
}

TEST(CString, DegenerateCapacitiesNeverWritePastTheArray)
{
    char one[2] = {'x', '#'};
    // A capacity of 1 has room only for the terminator, so any text becomes empty.
    Core::CString single(one, 1);
    single.setText("abc");
    EXPECT_STREQ(single.getText(), "");
    EXPECT_EQ(one[1], '#');

    char none[1] = {'#'};
    // A capacity of 0 leaves even the terminator out, yet getText still answers an empty string
    // and no operation touches the array.
    Core::CString zero(none, 0);
    zero.setText("abc");
    zero.replace("a", "b");
    zero.toUpper();
    EXPECT_EQ(none[0], '#');
    EXPECT_STREQ(zero.getText(), "");
}

TEST(CString, SetTextFromItsOwnBuffer)
{
    Core::CStringBufferd<16> text;
    text.setText("Release Time");
    // The source points into the destination buffer at "Time", so the copy must cope with the
    // overlap.
    text.setText(text.getText() + 8);
    EXPECT_STREQ(text.getText(), "Time");
}

TEST(CString, CompareOverCapacityMinusOneBytes)
{
    Core::CStringBufferd<64> text;
    text.setText(kSeventy.c_str());
    EXPECT_EQ(text.compare(kSeventy.c_str()), 0); // agrees in the 63 bytes it holds
    // The 62-byte prefix ends where the text still has its 63rd byte, so they differ.
    EXPECT_NE(text.compare(kSeventy.substr(0, 62).c_str()), 0);

    Core::CStringBufferd<64> empty;
    EXPECT_EQ(empty.compare(""), 0);
    EXPECT_NE(empty.compare("a"), 0);

    Core::CStringBufferd<64> high;
    high.setText("\xE4");
    EXPECT_GT(high.compare("a"), 0); // bytes compare unsigned
}

TEST(CString, CopyToWritesTextThenZeros)
{
    Core::CStringBufferd<64> text;
    text.setText("ms");
    char out[70];
    std::memset(out, '#', sizeof out);
    text.copyTo(out);
    EXPECT_EQ(out[0], 'm');
    EXPECT_EQ(out[1], 's');
    // copyTo writes exactly the 64-byte capacity: two bytes of text, then zeros to index 63.
    for (int i = 2; i < 64; ++i)
        EXPECT_EQ(out[i], '\0') << i;
    EXPECT_EQ(out[64], '#');
}

TEST(CString, CaseChangesOnlyAsciiLetters)
{
    Core::CStringBufferd<64> text;
    text.setText("gain 3db \x80\xE4");
    text.toUpper();
    EXPECT_STREQ(text.getText(), "GAIN 3DB \x80\xE4");
    text.toLower();
    EXPECT_STREQ(text.getText(), "gain 3db \x80\xE4");
}

TEST(CString, ReplaceRestartsAndCuts)
{
    Core::CStringBufferd<64> text;
    text.setText("a    b");
    // Four blanks end as one only because the replaced text is scanned again.
    text.replace("  ", " ");
    EXPECT_STREQ(text.getText(), "a b");

    text.setText("Low Band Gain");
    text.replace(" ", "_");
    EXPECT_STREQ(text.getText(), "Low_Band_Gain");

    // 16 blanks become 16 five-byte words: 80 bytes, of which 63 stay.
    text.setText(std::string(16, ' ').c_str());
    text.replace(" ", "word_");
    std::string expected;
    for (int i = 0; i < 16; ++i)
        expected += "word_";
    EXPECT_EQ(std::string(text.getText()), expected.substr(0, 63));

    text.setText("same");
    // A replacement equal to the pattern leaves the text unchanged.
    text.replace("a", "a");
    EXPECT_STREQ(text.getText(), "same");
}

TEST(CString, ShortenUsesBlankAndAsciiVowels)
{
    const struct
    {
        const char* text;
        int maxLength;
        const char* expected;
    } cases[] = {
        {"Release Time", 5, "Rlas Tm"},           {"Gain Reduction", 8, "GnRdcton"},
        {"Gain Reduction", 20, "Gain Reduction"}, {"Gain Reduction", -1, "Gain Reduction"},
        {"M\xE4rz Pegel", 6, "M\xE4rzPgl"},
    };
    // The rows show the text left alone when maxLength is above its length or negative, and the
    // byte \xE4 is never dropped as a vowel.
    for (const auto& c : cases)
    {
        Core::CStringBufferd<64> text;
        text.setText(c.text);
        text.shorten(c.maxLength);
        EXPECT_STREQ(text.getText(), c.expected) << c.text << " to " << c.maxLength;
    }
}

TEST(CString, BufferedCopiesOwnTheirText)
{
    Core::CStringBufferd<64> original;
    original.setText("Attack");
    // The copy has its own buffer, so its pointer differs and later changes to the original do not
    // reach it.
    Core::CStringBufferd<64> copy = original;
    original.setText("Release");
    EXPECT_STREQ(copy.getText(), "Attack");
    EXPECT_NE(copy.getText(), original.getText());

    // Assignment copies the text as well, not the buffer pointer.
    copy = original;
    original.setText("Hold");
    EXPECT_STREQ(copy.getText(), "Release");
}

TEST(CString, WorksThroughInterface)
{
    Core::CStringBufferd<64> text;
    // The same calls work through a reference to the IString base.
    Core::IString& asInterface = text;
    asInterface.setText("Mix");
    EXPECT_STREQ(asInterface.getText(), "Mix");
}

} // namespace
