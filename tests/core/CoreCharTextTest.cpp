/*
 * Tests for the character-text helpers and for the language code taken from the locale. The
 * helpers covered are a case-blind hash, in-place rewrites, searches, a copy-until routine, three
 * number parsers and the name-number rewriter. Most tests are tables run case by case, and each
 * failure is tagged with its input text. The language tests use LocaleEnvironment to clear LC_ALL,
 * LC_MESSAGES and LANG before each case and restore them afterwards, so the machine's own settings
 * never leak into the results.
 */
#include "CORE/CoreCharText.h"
#include "CORE/CoreLanguage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace
{

TEST(CoreCharText, HashIgnoresAsciiCaseOnly)
{
    // Both empty and null text give the starting value 5381, so null is handled as empty.
    EXPECT_EQ(CoreHashNoCase(""), 5381u);
    EXPECT_EQ(CoreHashNoCase(nullptr), 5381u);
    // Each byte multiplies the running value by 33 and adds the byte: 5381 * 33 = 177573, and
    // adding 'a' (97) gives 177670.
    EXPECT_EQ(CoreHashNoCase("a"), 5381u * 33u + 'a');
    EXPECT_EQ(CoreHashNoCase("ABC"), CoreHashNoCase("abc"));
    // Byte order matters, so the hash is not a plain sum of the bytes.
    EXPECT_NE(CoreHashNoCase("ab"), CoreHashNoCase("ba"));
    // Bytes above ASCII count as unsigned values and keep their case.
    EXPECT_EQ(CoreHashNoCase("\xC4"), 5381u * 33u + 0xC4u);
    // 0xC4 and 0xE4 differ by 0x20 like an ASCII case pair, yet they still hash apart.
    EXPECT_NE(CoreHashNoCase("\xC4"), CoreHashNoCase("\xE4"));
    // Wraps modulo 2^32.
    const std::string longText(100, 'z');
    // uint32_t arithmetic wraps on its own, so this loop is the reference for a text long enough
    // to overflow many times.
    uint32_t expected = 5381;
    for (char c : longText)
        expected = expected * 33u + static_cast<unsigned char>(c);
    EXPECT_EQ(CoreHashNoCase(longText.c_str()), expected);
}

TEST(CoreCharText, InPlaceChanges)
{
    // Backslashes to convert, letters of both cases, and two bytes above ASCII that the case
    // changes must leave alone.
    char text[] = "C:\\Dir\\Na\xC3\xA4me.txt";
    // Each in-place helper returns the pointer it was given.
    EXPECT_EQ(CoreToForwardSlashes(text), text);
    EXPECT_STREQ(text, "C:/Dir/Na\xC3\xA4me.txt");
    EXPECT_EQ(CoreToUpperInPlace(text), text);
    EXPECT_STREQ(text, "C:/DIR/NA\xC3\xA4ME.TXT");
    EXPECT_EQ(CoreToLowerInPlace(text), text);
    EXPECT_STREQ(text, "c:/dir/na\xC3\xA4me.txt");
    // Every character found in the set becomes '_', so "c:/dir" turns into "c__dir".
    EXPECT_EQ(CoreReplaceCharsWithUnderscore(text, ":/."), text);
    EXPECT_STREQ(text, "c__dir_na\xC3\xA4me_txt");

    // Null input returns null from every in-place helper.
    EXPECT_EQ(CoreToForwardSlashes(nullptr), nullptr);
    EXPECT_EQ(CoreToUpperInPlace(nullptr), nullptr);
    EXPECT_EQ(CoreToLowerInPlace(nullptr), nullptr);
    EXPECT_EQ(CoreReplaceCharsWithUnderscore(nullptr, "x"), nullptr);
}

TEST(CoreCharText, FindNthChar)
{
    const char* text = "a/b/c";
    // The count starts at 1: the first '/' is at offset 1, the second at offset 3, and there is no
    // third.
    EXPECT_EQ(CoreFindNthChar(text, '/', 1), text + 1);
    EXPECT_EQ(CoreFindNthChar(text, '/', 2), text + 3);
    EXPECT_EQ(CoreFindNthChar(text, '/', 3), nullptr);
    EXPECT_EQ(CoreFindNthChar(text, 'x', 1), nullptr);
    EXPECT_EQ(CoreFindNthChar("", '/', 1), nullptr);
}

TEST(CoreCharText, CopyUntilStopsAfterTheStopByte)
{
    struct Case
    {
        const char* text;
        char stop;
        const char* copied;
        size_t resumeAt;
    };
    // For "a.b;c" and ';', the text before the stop is copied with '.' turned into '_', and the
    // result points one past the ';'. Without a stop byte the result is the terminator. A leading
    // stop copies nothing and returns offset 1.
    const Case cases[] = {
        {"a.b;c", ';', "a_b", 4},   // returns the position of 'c'
        {"a.b;c", '#', "a_b;c", 5}, // no stop: the position of the terminator
        {";x", ';', "", 1},
        {"", ';', "", 0},
    };
    for (const Case& c : cases)
    {
        // The output starts with junk, so the checks show it is terminated even when nothing is
        // copied.
        char out[16] = "garbage";
        EXPECT_EQ(CoreCopyUntil(out, c.text, c.stop, '.', '_'), c.text + c.resumeAt) << c.text;
        EXPECT_STREQ(out, c.copied) << c.text;
    }
    const char* text = "abc";
    // With no output buffer, the text comes back unconsumed.
    EXPECT_EQ(CoreCopyUntil(nullptr, text, ';', '.', '_'), text);
    char out[4] = "xyz";
    // Null text returns null and leaves the output as it was.
    EXPECT_EQ(CoreCopyUntil(out, nullptr, ';', '.', '_'), nullptr);
    EXPECT_STREQ(out, "xyz");
}

TEST(CoreCharText, CaseBlindSearch)
{
    EXPECT_TRUE(CoreContainsNoCase("Gain Reduction", "REDUC"));
    // An empty needle is found in any text, but a needle longer than the text never is.
    EXPECT_TRUE(CoreContainsNoCase("abc", ""));
    EXPECT_FALSE(CoreContainsNoCase("abc", "abcd"));
    EXPECT_FALSE(CoreContainsNoCase("ab", "ba"));
    EXPECT_FALSE(CoreContainsNoCase(nullptr, "a"));

    const char* text = "Bank/bank/BANK.fxb";
    // The last "bank" in any case starts at offset 10. "bank/" only matches at 5, because the
    // match at 10 is followed by '.'.
    EXPECT_EQ(CoreFindLastNoCase(text, "bank"), text + 10);
    EXPECT_EQ(CoreFindLastNoCase(text, "bank/"), text + 5);
    EXPECT_EQ(CoreFindLastNoCase(text, "z"), nullptr);
    // An empty needle matches at the terminator, offset 18 here.
    EXPECT_EQ(CoreFindLastNoCase(text, ""), text + std::strlen(text));
    EXPECT_EQ(CoreFindLastNoCase("ab", "abc"), nullptr);
}

TEST(CoreCharText, NumberParsing)
{
    struct Case
    {
        const char* text;
        uint32_t unsignedValue;
        int64_t decimalValue;
        uint32_t hexValue;
    };
    // The unsigned and decimal parsers stop at the first non-digit and accept no sign or blank, so
    // "-5", " 7" and "0x10" give 0. The hex parser reads both letter cases. It gives 5 and 7 where
    // the others give 0. Overflow keeps the low bits: the unsigned parser turns 2^32 + 1 into 1,
    // and the hex parser keeps the last eight digits.
    const Case cases[] = {
        {"42abc", 42, 42, 0x42abc},
        {"-5", 0, 0, 5},
        {" 7", 0, 0, 7},
        {"1F", 1, 1, 31},
        {"ff", 0, 0, 255},
        {"0x10", 0, 0, 16},
        {"", 0, 0, 0},
        {"4294967297", 1, 4294967297LL, 0x94967297u}, // 2^32 + 1 wraps in 32 bits
        {"18446744073709551617", 1, 1, 0x09551617u},  // 2^64 + 1,
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CoreParseUnsigned(c.text), c.unsignedValue) << c.text;
        EXPECT_EQ(CoreParseDecimal(c.text), c.decimalValue) << c.text;
        EXPECT_EQ(CoreParseHex(c.text), c.hexValue) << c.text;
    }
    EXPECT_EQ(CoreParseUnsigned(nullptr), 0u);
    EXPECT_EQ(CoreParseHex(nullptr), 0u);
}

TEST(CoreCharText, SetNameNumberRewritesTheFirstNonZeroNumber)
{
    struct Case
    {
        const char* text;
        int number;
        const char* expected; // null: no number to rewrite
    };
    // Only the first non-zero number is replaced. A blank or sign right before it is dropped
    // ("Take -3" with 4 gives "Take4"), and the text after it stays. Zeros are passed over, and
    // text whose only numbers are zero gives null.
    const Case cases[] = {
        {"Preset 5", 6, "Preset6"},
        {"Take -3", 4, "Take4"},
        {"Item 07b", 8, "Item8b"},
        {"A12B", 7, "A7B"},
        {"Bank", 1, nullptr},
        {"Bank 0", 1, nullptr},
        {"0 and 0 then 3", 9, "0 and 0 then9"},
        {"x+2y", -15, "x-15y"},
        {"v1.2", 100, "v100.2"},
        {"", 1, nullptr},
    };
    for (const Case& c : cases)
    {
        // The output is preset so a failed call can be seen to write nothing.
        char out[64] = "untouched";
        const char* result = CoreSetNameNumber(out, c.text, c.number);
        if (c.expected)
        {
            EXPECT_EQ(result, out) << c.text;
            EXPECT_STREQ(out, c.expected) << c.text;
        }
        else
        {
            EXPECT_EQ(result, nullptr) << c.text;
            EXPECT_STREQ(out, "untouched") << c.text;
        }

        // The in-place form must give the same text, or leave the input unchanged and return null.
        char inPlace[64];
        std::strcpy(inPlace, c.text);
        const char* inPlaceResult = CoreSetNameNumberInPlace(inPlace, c.number);
        EXPECT_EQ(inPlaceResult, c.expected ? inPlace : nullptr) << c.text;
        EXPECT_STREQ(inPlace, c.expected ? c.expected : c.text) << c.text;
    }
}

// Sets the locale variables for one test and puts them back afterwards.
class LocaleEnvironment
{
public:
    // Saves each variable that is present and then unsets all three, so only values passed to
    // set() are seen.
    LocaleEnvironment()
    {
        for (int i = 0; i < 3; ++i)
        {
            if (const char* value = std::getenv(kNames[i]))
                m_saved[i] = value;
            ::unsetenv(kNames[i]);
        }
    }
    // Puts back the saved values and unsets the variables that were absent at construction.
    ~LocaleEnvironment()
    {
        for (int i = 0; i < 3; ++i)
        {
            if (m_saved[i])
                ::setenv(kNames[i], m_saved[i]->c_str(), 1);
            else
                ::unsetenv(kNames[i]);
        }
    }
    void set(const char* name, const char* value) { ::setenv(name, value, 1); }

private:
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // An empty optional marks a variable that was absent, which is not the same as one set to an
    // empty string.
    std::optional<std::string> m_saved[3];
};

TEST(CoreLanguage, UserLanguageCodeFromTheLocale)
{
    // Of these locales only de and ja keep their codes; French, English, C, POSIX and an unknown
    // code all give "en".
    const std::pair<const char*, const char*> cases[] = {
        {"de_DE.UTF-8", "de"}, {"de_AT", "de"}, {"fr_FR.UTF-8", "en"}, {"ja_JP.UTF-8", "ja"},
        {"en_GB.UTF-8", "en"}, {"C", "en"},     {"POSIX", "en"},       {"xx_YY", "en"},
    };
    for (const auto& [lang, expected] : cases)
    {
        // Built inside the loop, so each case starts from a cleared environment.
        LocaleEnvironment environment;
        environment.set("LANG", lang);
        // Exactly three bytes and no terminator in advance: the call must write two letters and
        // the terminator.
        char out[3] = {'?', '?', '?'};
        EXPECT_EQ(CoreGetUserLanguageCode(out), out);
        EXPECT_STREQ(out, expected) << lang;
    }
    EXPECT_EQ(CoreGetUserLanguageCode(nullptr), nullptr);
}

// LC_ALL wins over LC_MESSAGES, which wins over LANG.
TEST(CoreLanguage, AllAndMessagesSettingsComeBeforeLang)
{
    LocaleEnvironment environment;
    environment.set("LANG", "en_US.UTF-8");
    environment.set("LC_MESSAGES", "ja_JP.UTF-8");
    char out[3];
    EXPECT_STREQ(CoreGetUserLanguageCode(out), "ja");
    environment.set("LC_ALL", "de_CH.UTF-8");
    EXPECT_STREQ(CoreGetUserLanguageCode(out), "de");
}

} // namespace
