/*
 * Checks the printf-style formatting helpers (string, append and fixed-buffer forms), the
 * rounding-aware zero check and the number parser. The fixture switches the process to a
 * decimal-comma locale to show that these helpers still write and read a decimal point while the
 * host's locale stays in force for plain printf.
 */
#include "CORE/CoreFormat.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace
{

TEST(CoreFormat, FormatsByPrintfRules)
{
    EXPECT_EQ(CoreFormatString("%s%s", "a", "b"), "ab");
    EXPECT_EQ(CoreFormatString("no conversions"), "no conversions");
    EXPECT_EQ(CoreFormatString("%d|%03d|%x|%c", -7, 5, 255, 'z'), "-7|005|ff|z");
    EXPECT_EQ(CoreFormatString("%.2f%%", 12.345), "12.35%");
    // A null format yields an empty string.
    EXPECT_EQ(CoreFormatString(nullptr), "");
}

TEST(CoreFormat, OutsideTextAsArgumentStaysLiteral)
{
    // Percent signs inside an argument are copied as text and never read as further conversions.
    EXPECT_EQ(CoreFormatString("%s", "100%d %s %n"), "100%d %s %n");
}

TEST(CoreFormat, ResultEndsAtFirstZeroByte)
{
    // %c with 0 writes a NUL byte, and both forms stop the result there, so "de" and "z" are
    // dropped.
    EXPECT_EQ(CoreFormatString("ab%cde", 0), "ab");
    std::string target = "x";
    CoreAppendFormat(target, "y%cz", 0);
    EXPECT_EQ(target, "xy");
}

TEST(CoreFormat, LongTextsAreKeptWhole)
{
    // Lengths on both sides of 1024 and above 32000 check that no text is cut at those sizes.
    for (size_t length : {1023u, 1024u, 31999u, 40000u})
    {
        const std::string longText(length, 'q');
        EXPECT_EQ(CoreFormatString("<%s>", longText.c_str()), "<" + longText + ">") << length;
    }
}

TEST(CoreFormat, AppendKeepsTarget)
{
    std::string target = "Preset ";
    CoreAppendFormat(target, "%d of %s", 3, "Bank");
    EXPECT_EQ(target, "Preset 3 of Bank");
}

TEST(CoreFormat, BufferFormIsCutAndTerminated)
{
    char out[8];
    std::memset(out, 'z', sizeof out);
    // The return value is the full length the text needs (6), as with snprintf. Only size-1
    // characters and a NUL are written, so with size 4 out[0..3] holds "abc" and out[4] keeps its
    // 'z'.
    EXPECT_EQ(CoreFormatToBuffer(out, 4, "%s", "abcdef"), 6);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(out[4], 'z');

    // A one-byte buffer gets only the terminator, while the needed length is still returned.
    EXPECT_EQ(CoreFormatToBuffer(out, 1, "%d", 42), 2);
    EXPECT_STREQ(out, "");

    EXPECT_EQ(CoreFormatToBuffer(out, sizeof out, "%d", 42), 2);
    EXPECT_STREQ(out, "42");
    // A null buffer of size 0 only measures: "12345" needs 5.
    EXPECT_EQ(CoreFormatToBuffer(nullptr, 0, "%d", 12345), 5);
}

// Decided by printf's own rounding, so that it matches the text the caller prints.
TEST(CoreFormat, ZeroIfShownAsZero)
{
    struct Case
    {
        double value;
        int decimals;
        double expected;
    };
    // For example, -0.5 with 0 decimals prints as "-0", so the result is +0.0, while -0.51 prints
    // as "-1" and is kept. -0.005 is stored slightly below -0.005, so it prints as "-0.01" and is
    // kept.
    const Case cases[] = {
        {-0.0, 2, 0.0},        {-0.004999, 2, 0.0}, {0.004, 2, 0.0},   {-0.005, 2, -0.005},
        {-0.0051, 2, -0.0051}, {-0.5, 0, 0.0},      {-0.51, 0, -0.51}, {-0.04, 1, 0.0},
        {-1.0, 2, -1.0},       {0.25, 2, 0.25},     {-1e-30, 9, 0.0},  {-2e-9, 9, -2e-9},
    };
    for (const Case& c : cases)
    {
        const double shown = CoreZeroIfShownAsZero(c.value, c.decimals);
        EXPECT_EQ(shown, c.expected) << c.value << " with " << c.decimals;
        // The sign bit is checked as well, because -0.0 compares equal to 0.0 and only signbit
        // shows that the minus was removed.
        EXPECT_EQ(std::signbit(shown), std::signbit(c.expected)) << c.value << " with " << c.decimals;
    }
    // NaN and infinities pass through unchanged.
    EXPECT_TRUE(std::isnan(CoreZeroIfShownAsZero(std::nan(""), 2)));
    EXPECT_EQ(CoreZeroIfShownAsZero(-HUGE_VAL, 2), -HUGE_VAL);
}

struct ParseCase
{
    const char* text;
    double value;
    size_t consumed;
};

TEST(CoreFormat, ParsesLeadingNumber)
{
    // Leading blanks are skipped but still counted in consumed (6 for "  -2e3x"). A comma ends the
    // number, and text with no number consumes 0.
    const ParseCase cases[] = {
        {"3.5", 3.5, 3}, {"  -2e3x", -2000.0, 6}, {"abc", 0.0, 0}, {"", 0.0, 0},
        {"1,5", 1.0, 1}, {"+0.25dB", 0.25, 5},    {".5", 0.5, 2},  {"-6", -6.0, 2},
    };
    for (const ParseCase& c : cases)
    {
        const char* end = nullptr;
        EXPECT_DOUBLE_EQ(CoreParseNumber(c.text, &end), c.value) << c.text;
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.consumed) << c.text;
    }
    // With a null text the result is 0, and the end pointer may be left out.
    EXPECT_EQ(CoreParseNumber(nullptr), 0.0);
}

// Hosts switch the process to the user's locale; a German one writes "3,0" through plain printf.
class CoreFormatCommaLocale : public ::testing::Test
{
protected:
    // The current locale name is saved so TearDown can restore it. The test is skipped where the
    // locale is missing, and it stops if the locale does not really print a comma.
    void SetUp() override
    {
        saved_ = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
            GTEST_SKIP() << "de_DE.UTF-8 is not installed (scripts/setup.sh generates it)";
        char plain[16];
        std::snprintf(plain, sizeof plain, "%.1f", 3.0);
        ASSERT_STREQ(plain, "3,0") << "the locale does not use a decimal comma";
    }
    void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

private:
    std::string saved_;
};

TEST_F(CoreFormatCommaLocale, NumbersUseDecimalPoint)
{
    // The output is fixed to a decimal point, and the ' grouping flag adds no separators.
    EXPECT_EQ(CoreFormatString("%.1f", 3.0), "3.0");
    EXPECT_EQ(CoreFormatString("%.2f|%g|%e", 1234.5, 0.25, 1.5), "1234.50|0.25|1.500000e+00");
    EXPECT_EQ(CoreFormatString("%'d", 1234567), "1234567");
    char out[32];
    CoreFormatToBuffer(out, sizeof out, "%.5f", 120.5);
    EXPECT_STREQ(out, "120.50000");
    std::string target;
    CoreAppendFormat(target, "%.8f", 1.0);
    EXPECT_EQ(target, "1.00000000");
}

TEST_F(CoreFormatCommaLocale, ParsingReadsDecimalPoint)
{
    const char* end = nullptr;
    const char* text = "3.75 ms";
    EXPECT_DOUBLE_EQ(CoreParseNumber(text, &end), 3.75);
    EXPECT_EQ(end, text + 4);
}

TEST_F(CoreFormatCommaLocale, HostLocaleStaysInPlace)
{
    // The helpers give "2.5", yet plain snprintf still gives "2,5", so the process locale was not
    // changed. A new thread also gets a decimal point.
    EXPECT_EQ(CoreFormatString("%.1f", 2.5), "2.5");
    EXPECT_DOUBLE_EQ(CoreParseNumber("2.5"), 2.5);
    char plain[16];
    std::snprintf(plain, sizeof plain, "%.1f", 2.5);
    EXPECT_STREQ(plain, "2,5");

    std::string fromThread;
    std::thread worker([&fromThread] { fromThread = CoreFormatString("%.1f", 4.5); });
    worker.join();
    EXPECT_EQ(fromThread, "4.5");
}

} // namespace
