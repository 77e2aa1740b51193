/*
 * Tests the CoreString helpers for byte-wise equality, prefix ordering, ASCII-only case changes,
 * character removal, name shortening, replacement and cutting at a zero byte. Most operations have
 * a std::string form and a char-buffer form. The tables check both forms against one expectation
 * unless a separate buffer result is listed. High bytes are included to show which helpers treat
 * bytes as signed and which as unsigned.
 */
#include "CORE/CoreString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

TEST(CoreStringEquality, ExactBytes)
{
    EXPECT_TRUE(CoreStringEquals("Gain", "Gain"));
    EXPECT_FALSE(CoreStringEquals("Gain", "GaIn"));
    EXPECT_FALSE(CoreStringEquals("Gain", "Gai"));
    // A null second argument simply compares unequal.
    EXPECT_FALSE(CoreStringEquals("Gain", nullptr));
    EXPECT_TRUE(CoreStringEquals("", ""));
    EXPECT_TRUE(CoreStringEqualsString("x", "x"));
    EXPECT_FALSE(CoreStringEqualsString("x", "X"));
}

TEST(CoreStringEquality, EndsWith)
{
    // The loop covers every char value, including zero, so an empty string never counts as ending
    // in anything, not even its terminator.
    for (int c = -128; c < 128; ++c)
        EXPECT_FALSE(CoreStringEndsWith("", static_cast<char>(c))) << c;
    EXPECT_TRUE(CoreStringEndsWith("dir/", '/'));
    EXPECT_FALSE(CoreStringEndsWith("/dir", '/'));
}

struct PrefixCase
{
    const char* a;
    const char* b;
    int expected;
};

TEST(CoreStringOrdering, PrefixComparison)
{
    // CoreComparePrefix stops at the end of a, so a prefix of b gives 0. Otherwise it returns the
    // difference of the first differing signed bytes: 'd' - 'c' = 1, and "abc" against "ab" gives
    // 'c' - 0.
    const PrefixCase cases[] = {
        {"ab", "abc", 0},          // b begins with a
        {"abc", "ab", 'c'},        // a's byte against b's terminator
        {"", "anything", 0},       // empty a compares 0 with anything
        {"x", nullptr, 0},         //
        {"abd", "abc", 1},         //
        {"abc", "abd", -1},        //
        {"\x80", "a", -128 - 'a'}, // high bytes count as negative
        {"same", "same", 0},
    };
    for (const PrefixCase& c : cases)
        EXPECT_EQ(CoreComparePrefix(c.a, c.b), c.expected) << c.a;

    // Less and Greater follow that result, so a prefix is neither less nor greater. "\xE4" is less
    // than "a" because its byte is negative.
    EXPECT_FALSE(CoreStringLess("ab", "abc"));
    EXPECT_FALSE(CoreStringGreater("ab", "abc"));
    EXPECT_TRUE(CoreStringGreater("abc", "ab"));
    EXPECT_TRUE(CoreStringLess("abc", "abd"));
    EXPECT_TRUE(CoreStringLess("\xE4", "a"));
}

TEST(CoreStringOrdering, CompareNoCase)
{
    EXPECT_LT(CoreStringCompareNoCase("ABC", "abd"), 0);
    EXPECT_EQ(CoreStringCompareNoCase("abc", "ABC"), 0);
    // Unlike the prefix compare, a shorter string that is a prefix of the other ranks lower, and
    // the result is exactly -1 or 1.
    EXPECT_EQ(CoreStringCompareNoCase("ab", "ABC"), -1);
    EXPECT_EQ(CoreStringCompareNoCase("ABC", "ab"), 1);
    EXPECT_GT(CoreStringCompareNoCase("\xE4", "a"), 0);    // unsigned bytes
    EXPECT_NE(CoreStringCompareNoCase("\xC4", "\xE4"), 0); // only ASCII letters fold

    // The count limits how many bytes are compared. A negative count compares the whole strings,
    // and a count of 0 always gives equal.
    EXPECT_EQ(CoreStringCompareNoCaseN("ABCx", "abcy", 3), 0);
    EXPECT_LT(CoreStringCompareNoCaseN("ABCx", "abcy", 4), 0);
    EXPECT_LT(CoreStringCompareNoCaseN("ABCx", "abcy", -1), 0);
    EXPECT_EQ(CoreStringCompareNoCaseN("ab", "ABC", 2), 0);
    EXPECT_EQ(CoreStringCompareNoCaseN("ab", "ABC", 3), -1);
    EXPECT_EQ(CoreStringCompareNoCaseN("x", "y", 0), 0);
}

TEST(CoreStringCase, OnlyAsciiLettersChange)
{
    // Bytes outside A-Z and a-z, such as '{', '@' and high bytes, pass through unchanged.
    std::string text = "gain 3db \x80\xE4z{@";
    CoreStringToUpper(text);
    EXPECT_EQ(text, "GAIN 3DB \x80\xE4Z{@");
    CoreStringToLower(text);
    EXPECT_EQ(text, "gain 3db \x80\xE4z{@");
}

TEST(CoreStringCase, MakeChangesArgumentCopyDoesNot)
{
    std::string text = "Mix";
    // The Make forms change their argument and also return it. The Copy forms leave the const
    // original alone.
    EXPECT_EQ(CoreStringMakeUpper(text), "MIX");
    EXPECT_EQ(text, "MIX");
    EXPECT_EQ(CoreStringMakeLower(text), "mix");
    EXPECT_EQ(text, "mix");

    const std::string original = "Mix";
    EXPECT_EQ(CoreStringUpperCopy(original), "MIX");
    EXPECT_EQ(CoreStringLowerCopy(original), "mix");
    EXPECT_EQ(original, "Mix");
}

TEST(CoreStringRemoval, RemoveCharAndStripVowels)
{
    std::string text = "a-b--c-";
    CoreStringRemoveChar(text, '-');
    EXPECT_EQ(text, "abc");

    std::string name = "Gain Reduction";
    // Only lowercase a, e, i, o and u are removed, so uppercase vowels and other bytes remain.
    CoreStripVowels(name);
    EXPECT_EQ(name, "Gn Rdctn");
    std::string upper = "AEIOU Gr\xFC\xDF"
                        "e";
    CoreStripVowels(upper);
    EXPECT_EQ(upper, "AEIOU Gr\xDF");
}

struct ShortenCase
{
    const char* text;
    int maxLength;
    const char* expected;
    const char* expectedInBuffer; // the char-array form knows only blank and a, e, i, o, u
};

TEST(CoreStringRemoval, ShortenName)
{
    // Text no longer than maxLength, or any text with a negative maxLength, is kept as is.
    // Otherwise characters are removed, and the result may still be longer than maxLength, as
    // "Rlas Tm" for 5 shows. The two forms differ only on the non-ASCII byte, which the buffer
    // form keeps.
    const ShortenCase cases[] = {
        {"Release Time", 5, "Rlas Tm", "Rlas Tm"},
        {"Gain Reduction", 8, "GnRdcton", "GnRdcton"},
        {"Gain Reduction", 20, "Gain Reduction", "Gain Reduction"},
        {"Gain Reduction", 14, "Gain Reduction", "Gain Reduction"},
        {"ea", 0, "a", "a"},
        {"Release Time", -1, "Release Time", "Release Time"},
        {"Twenty four bytes of txt", 24, "Twenty four bytes of txt", "Twenty four bytes of txt"},
        {"M\xE4rz Pegel", 6, "MrzPgl", "M\xE4rzPgl"},
        {"", 0, "", ""},
    };
    for (const ShortenCase& c : cases)
    {
        std::string text = c.text;
        CoreShortenName(text, c.maxLength);
        EXPECT_EQ(text, c.expected) << c.text << " to " << c.maxLength;

        char buffer[64];
        std::strcpy(buffer, c.text);
        CoreShortenNameInBuffer(buffer, c.maxLength);
        EXPECT_STREQ(buffer, c.expectedInBuffer) << c.text << " to " << c.maxLength;
    }
}

TEST(CoreStringRemoval, RemoveCharsTriesSetOncePerPosition)
{
    const struct
    {
        const char* text;
        const char* set;
        const char* expected;
    } cases[] = {
        {"aab", "ab", "a"}, // the second 'a' moves into place 0 and meets only 'b'
        {"baa", "ab", "a"}, {"abcabc", "cba", "bb"}, {"xyz", "", "xyz"}, {"", "a", ""},
    };
    for (const auto& c : cases)
    {
        std::string text = c.text;
        CoreStringRemoveChars(text, c.set);
        EXPECT_EQ(text, c.expected) << c.text << " / " << c.set;

        char buffer[16];
        std::strcpy(buffer, c.text);
        CoreRemoveCharsInBuffer(buffer, c.set);
        EXPECT_STREQ(buffer, c.expected) << c.text << " / " << c.set;
    }
}

TEST(CoreStringReplace, ReplaceChar)
{
    std::string text = "a b  c";
    CoreStringReplaceChar(text, ' ', '_');
    EXPECT_EQ(text, "a_b__c");
    char buffer[] = "C:\\Data\\x";
    CoreReplaceChar(buffer, '\\', '/');
    EXPECT_STREQ(buffer, "C:/Data/x");
}

struct ReplaceCase
{
    const char* text;
    const char* search;
    const char* replacement;
    const char* expected;
};

TEST(CoreStringReplace, ReplaceAllRestartsFromBeginning)
{
    // After each replacement the search starts again from the beginning, so an occurrence formed
    // across the joint is replaced too: "aaab" becomes "aab", then "ab", then "b". Equal search
    // and replacement texts, or an empty search, change nothing. When the replacement contains the
    // search, only one pass is made, so "bab" becomes "baab".
    const ReplaceCase cases[] = {
        {"two words here", " ", "_", "two_words_here"},
        {"a    b", "  ", " ", "a b"},
        {"abb", "ab", "a", "a"},
        {"aaab", "ab", "b", "b"}, // each new occurrence starts before the last one
        {"aabb", "ab", "a", "aa"},
        {"xaxbx", "x", "", "ab"},
        {"nothing", "zz", "y", "nothing"},
        {"same", "a", "a", "same"}, // equal texts: no change
        {"abc", "", "x", "abc"},    // empty search: nothing to find
        {"bab", "a", "aa", "baab"}, // replacement holds the search: one pass
    };
    for (const ReplaceCase& c : cases)
    {
        std::string text = c.text;
        CoreReplaceAll(text, c.search, c.replacement);
        EXPECT_EQ(text, c.expected) << c.text << " / " << c.search << " / " << c.replacement;

        char buffer[32];
        std::strcpy(buffer, c.text);
        // A size of -1 puts no limit on the buffer form.
        CoreReplaceAllInBuffer(buffer, c.search, c.replacement, -1);
        EXPECT_STREQ(buffer, c.expected) << c.text << " / " << c.search << " / " << c.replacement;
    }
}

TEST(CoreStringReplace, ReplaceAllInBufferCutsToSize)
{
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    std::strcpy(buffer, "ab-cd");
    // The size counts the terminator, so the 10-byte result is cut to 7 characters plus a zero
    // byte, and buffer[8] is never written.
    CoreReplaceAllInBuffer(buffer, "-", "======", 8); // 10 bytes do not fit in 8
    EXPECT_STREQ(buffer, "ab=====");
    EXPECT_EQ(buffer[8], '#');

    std::strcpy(buffer, "ab-cd");
    CoreReplaceAllInBuffer(buffer, "-", "======", 11); // 10 bytes and a terminator fit
    EXPECT_STREQ(buffer, "ab======cd");

    std::strcpy(buffer, "ab-cd");
    // A size of 0 leaves the buffer unchanged.
    CoreReplaceAllInBuffer(buffer, "-", "======", 0);
    EXPECT_STREQ(buffer, "ab-cd");
}

TEST(CoreStringCutAtNul, StopsAtFirstZero)
{
    // Everything from the first zero byte on is dropped, so a leading zero byte gives an empty
    // string.
    EXPECT_EQ(CoreStringCutAtNul(std::string("ab\0cd", 5)), "ab");
    EXPECT_EQ(CoreStringCutAtNul("abc"), "abc");
    EXPECT_EQ(CoreStringCutAtNul(std::string("\0x", 2)), "");
}

} // namespace
