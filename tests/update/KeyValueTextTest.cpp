/*
 * Tests a reader that looks up keys in a length-bounded block of key=value text, plus the version
 * formatter used with it. getValue finds the first place the key appears, even inside a longer
 * word, and skips blanks and '=' signs after it. The value then runs to a line end, a zero byte or
 * the end of the given length. A missing key, a null text, a negative length or a value over
 * kMaxValueLength all read as an empty string. getBool is true only when the value is exactly "1".
 */
#include "update/KeyValueText.h"

#include "update/UpdateSession.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using Loriv::CKeyValueText;

TEST(KeyValueTextTest, ValuesAreReadAsTheServerWritesThem)
{
    struct Case
    {
        const char* text;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"UPDATE=1\r\nURL=http://h/dl/a.exe\r\n", "URL", "http://h/dl/a.exe"},
        {"UPDATE=1\r\nURL=http://h/dl/a.exe\r\n", "UPDATE", "1"},
        {"UPDATE = = 1\n", "UPDATE", "1"}, // blanks and '=' after the key are skipped
        {"UPDATE=1", "UPDATE", "1"},       // the text's end ends the value
        {"PRODUCT_PAGE=\r\nUPDATE=0", "PRODUCT_PAGE", ""},
        {"UPDATE=0\n", "URL", ""},                    // missing
        {"XURL=first\nURL=second\n", "URL", "first"}, // the first occurrence, even inside a word
        {"PRODUCT_PAGE=see the URL=x\nURL=y\n", "URL", "x"},
        {"URL=a b\tc\n", "URL", "a b\tc"},
    };
    for (const Case& c : cases)
    {
        // The length passed is the string's size, which excludes the terminating zero, so the
        // reader's bound ends exactly at the last character.
        CKeyValueText reader(c.text, int32_t(std::string(c.text).size()));
        EXPECT_STREQ(reader.getValue(c.key), c.value) << c.text << " / " << c.key;
    }
}

TEST(KeyValueTextTest, TheLengthBoundsTheTextAndZeroBytesEndAValue)
{
    const std::string text("URL=abcdef", 10);
    // A length of 7 leaves "URL=abc", so the length, not the string's own end, decides where the
    // value stops.
    CKeyValueText cut(text.data(), 7);
    EXPECT_STREQ(cut.getValue("URL"), "abc");
    const std::string withZero("URL=ab\0cd\nUPDATE=1", 18);
    CKeyValueText reader(withZero.data(), int32_t(withZero.size()));
    EXPECT_STREQ(reader.getValue("URL"), "ab");
    EXPECT_TRUE(reader.getBool("UPDATE")); // found past the zero byte
    // A null text with a positive length gives an empty value and a null from findValue.
    CKeyValueText empty(nullptr, 5);
    EXPECT_STREQ(empty.getValue("URL"), "");
    EXPECT_EQ(empty.findValue("URL"), nullptr);
    CKeyValueText negative("URL=x", -1);
    EXPECT_STREQ(negative.getValue("URL"), "");
}

TEST(KeyValueTextTest, OnlyExactlyOneIsTrue)
{
    for (const char* text : {"UPDATE=1", "UPDATE=1\r\n", "UPDATE= 1"})
        EXPECT_TRUE(CKeyValueText(text, int32_t(std::strlen(text))).getBool("UPDATE")) << text;
    for (const char* text : {"UPDATE=0", "UPDATE=11", "UPDATE=1 ", "UPDATE=true", "", "UPDATE"})
        EXPECT_FALSE(CKeyValueText(text, int32_t(std::strlen(text))).getBool("UPDATE")) << text;
}

TEST(KeyValueTextTest, AnOverlongValueReadsAsAbsent)
{
    // Exactly kMaxValueLength characters still count as a value; one more makes the key read as
    // absent rather than cut.
    const std::string fits = "URL=" + std::string(CKeyValueText::kMaxValueLength, 'a') + "\n";
    const std::string over = "URL=" + std::string(CKeyValueText::kMaxValueLength + 1, 'a') + "\n";
    CKeyValueText fitting(fits.data(), int32_t(fits.size()));
    EXPECT_EQ(std::string(fitting.getValue("URL")).size(), CKeyValueText::kMaxValueLength);
    CKeyValueText overlong(over.data(), int32_t(over.size()));
    EXPECT_STREQ(overlong.getValue("URL"), "");
}

TEST(KeyValueTextTest, VersionTextsTakeTheThreeLowBytes)
{
    char text[16];
    // 0x00030005 has low bytes 03, 00 and 05, so it gives "3.0.5", and the returned 5 is the
    // length written.
    EXPECT_EQ(Loriv::formatVersionText(text, 0x00030005), 5);
    EXPECT_STREQ(text, "3.0.5");
    // The top byte 0x7F is ignored and each low byte 0xFF prints as 255.
    Loriv::formatVersionText(text, 0x7FFFFFFF);
    EXPECT_STREQ(text, "255.255.255");
    Loriv::formatVersionText(text, 0x000A0B0C);
    EXPECT_STREQ(text, "10.11.12");
}
