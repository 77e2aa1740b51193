/*
 * Tests TRexPattern, which compiles a regular expression once and reports whether it matches the
 * whole of a text. It throws TRexParseException with a message when it cannot compile a pattern.
 * The cases cover anchoring at both ends, classes, alternation, counted repeats, digit and word
 * escapes, case sensitivity, embedded NUL bytes and long inputs.
 */
#include "platform/trex/TRex.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

struct MatchCase
{
    const char* pattern;
    const char* text;
    bool matches;
};

class TRexMatch : public testing::TestWithParam<MatchCase>
{
};

TEST_P(TRexMatch, MatchesWholeTextOnly)
{
    const MatchCase& c = GetParam();
    TRexPattern pattern(c.pattern);
    EXPECT_EQ(pattern.matchesWhole(c.text), c.matches) << c.pattern << " on " << c.text;
}

// The empty pattern matches only the empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, TRexMatch,
    testing::Values(MatchCase{".*\\.txt", "data/info.txt", true},
                    MatchCase{".*\\.txt", "data/info.txt.bak", false},
                    // A match inside the text is not enough.
                    MatchCase{"info", "data/info.txt", false}, MatchCase{"a.c", "abc", true},
                    MatchCase{"a.c", "a/c", true}, MatchCase{"[a-c]+/x", "abcab/x", true},
                    MatchCase{"[a-c]+/x", "abd/x", false}, MatchCase{"(png|bmp)/.*", "bmp/knob.bmp", true},
                    // Case counts.
                    MatchCase{"readme\\.txt", "README.txt", false}, MatchCase{"", "", true},
                    MatchCase{"", "x", false}, MatchCase{"x{2,3}", "xxx", true},
                    MatchCase{"x{2,3}", "xxxx", false}, MatchCase{"\\d+\\.\\w+", "12.abc", true}));

TEST(TRexPattern, BadPatternsThrowWithADescription)
{
    // An unclosed group, an unclosed class, a repeat with nothing before it, a count whose minimum
    // exceeds its maximum, a stray ')' and a trailing backslash.
    for (const char* bad : {"(abc", "[abc", "*x", "a{3,1}", "abc)", "x\\"})
    {
        try
        {
            TRexPattern pattern(bad);
            ADD_FAILURE() << "compiled: " << bad;
        }
        catch (const TRexParseException& error)
        {
            EXPECT_STRNE(error.what(), "") << bad;
        }
    }
}

TEST(TRexPattern, EmbeddedNulIsPartOfTheText)
{
    TRexPattern pattern("a.b");
    // The text is passed with its length, so . matches a NUL byte like any other character.
    EXPECT_TRUE(pattern.matchesWhole(std::string("a\0b", 3)));
    EXPECT_FALSE(pattern.matchesWhole(std::string("a\0bc", 4)));
}

TEST(TRexPattern, LongNamesDoNotCrash)
{
    TRexPattern pattern("(a|b)*c");
    // 2050 repetitions of a group under *; the match must still finish with the right answer.
    EXPECT_TRUE(pattern.matchesWhole(std::string(2050, 'a') + "c"));
    EXPECT_FALSE(pattern.matchesWhole(std::string(2050, 'a')));
}

} // namespace
