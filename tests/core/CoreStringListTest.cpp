/*
 * Tests the string-list helpers and the tokenizer. CoreStringList compares equal to brace lists of
 * strings, so expected contents are written inline. A finder is a cursor over one list: each
 * findNext resumes after the previous match and reports the entry and its index. The tokenizer is
 * driven by passing its own position back into next, which splits at any byte of the delimiter
 * set.
 */
#include "CORE/CoreStringList.h"
#include "CORE/CoreTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

TEST(CoreStringList, FromArray)
{
    const char* texts[] = {"one", nullptr, "three"};
    // A null element becomes an empty entry, and a count of zero or less gives an empty list.
    EXPECT_EQ(CoreStringListFromArray(texts, 3), (CoreStringList{"one", "", "three"}));
    EXPECT_EQ(CoreStringListFromArray(texts, 1), (CoreStringList{"one"}));
    EXPECT_TRUE(CoreStringListFromArray(texts, 0).empty());
    EXPECT_TRUE(CoreStringListFromArray(texts, -2).empty());
}

TEST(CoreStringList, AppendFormat)
{
    CoreStringList list = {"first"};
    // The format follows printf, so "%02d" with 7 gives "07".
    CoreStringListAppendFormat(list, "%s %02d", "Preset", 7);
    EXPECT_EQ(list, (CoreStringList{"first", "Preset 07"}));
}

struct FinderStep
{
    bool found;
    int index;
    const char* entry;
};

TEST(CoreStringList, FinderContinuesAfterEachMatch)
{
    const CoreStringList list = {"alpha", "beta", "alphabet"};
    const struct
    {
        const char* search;
        bool exact;
        std::vector<FinderStep> steps;
    } cases[] = {
        {"alpha", false, {{true, 0, "alpha"}, {true, 2, "alphabet"}, {false, -1, ""}}},
        {"alpha", true, {{true, 0, "alpha"}, {false, -1, ""}}},
        {"bet", false, {{true, 1, "beta"}, {true, 2, "alphabet"}, {false, -1, ""}}},
        {"", false, {{true, 0, "alpha"}, {true, 1, "beta"}, {true, 2, "alphabet"}, {false, -1, ""}}},
        {"gamma", false, {{false, -1, ""}, {false, -1, ""}}},
    };
    for (const auto& c : cases)
    {
        CoreStringListFinder finder(&list, c.search);
        for (const FinderStep& step : c.steps)
        {
            // Outputs start as sentinels, so each step proves findNext writes them, including when
            // it fails.
            std::string out = "stale";
            int index = 99;
            EXPECT_EQ(finder.findNext(&out, &index, c.exact), step.found) << c.search;
            EXPECT_EQ(index, step.index) << c.search;
            EXPECT_EQ(out, step.entry) << c.search;
        }
    }
}

TEST(CoreStringList, FinderWithoutOutputs)
{
    const CoreStringList list = {"x", std::string("ab\0c", 4), "y"};
    CoreStringListFinder finder(&list, "a");
    std::string out;
    // This overload fills only the text, and the text is copied only up to its first zero byte.
    EXPECT_TRUE(finder.findNext(&out, false));
    EXPECT_EQ(out, "ab"); // copied up to its first zero byte
    // Both outputs may be null; the search still moves on and reports that no further match
    // exists.
    EXPECT_FALSE(finder.findNext(nullptr, nullptr, false));

    // A finder over a null list finds nothing, yet it still clears out.
    CoreStringListFinder empty(nullptr, "x");
    EXPECT_FALSE(empty.findNext(&out, true));
    EXPECT_EQ(out, "");
}

TEST(CoreStringList, RemoveTakesFirstEqualEntryOnly)
{
    CoreStringList list = {"a", "ab", "b", "a"};
    // Only the first entry equal to the argument is removed, never an entry that merely starts
    // with it. A missing entry leaves the list unchanged.
    CoreStringListRemove(list, "a");
    EXPECT_EQ(list, (CoreStringList{"ab", "b", "a"}));
    CoreStringListRemove(list, std::string("a"));
    EXPECT_EQ(list, (CoreStringList{"ab", "b"}));
    CoreStringListRemove(list, "missing");
    EXPECT_EQ(list, (CoreStringList{"ab", "b"}));
}

TEST(CoreTokenizer, SplitsAtDelimiters)
{
    const struct
    {
        const char* text;
        const char* delimiters;
        std::vector<std::string> tokens;
    } cases[] = {
        {",a", ",", {"", "a"}}, {"a,,b", ",", {"a", "", "b"}},
        {"a,", ",", {"a"}},     {"a;b c", " ;", {"a", "b", "c"}},
        {"abc", "", {"abc"}},   {"abc", nullptr, {"abc"}},
        {"", ",", {}},
    };
    for (const auto& c : cases)
    {
        CoreTokenizer tokenizer(c.text);
        std::vector<std::string> tokens;
        while (tokenizer.next(tokenizer.position(), c.delimiters))
            tokens.push_back(tokenizer.token());
        EXPECT_EQ(tokens, c.tokens) << c.text;
    }
}

TEST(CoreTokenizer, EndLeavesTokenAndPosition)
{
    CoreTokenizer tokenizer("k=v");
    ASSERT_TRUE(tokenizer.next(tokenizer.position(), "="));
    EXPECT_EQ(tokenizer.token(), "k");
    // The position lands past the delimiter, at 2 for "k=v". At the end it is the length plus one,
    // which is 4 here, and it stays there. A failed next leaves the token as it was.
    EXPECT_EQ(tokenizer.position(), 2u);
    ASSERT_TRUE(tokenizer.next(tokenizer.position(), "="));
    EXPECT_EQ(tokenizer.token(), "v");
    EXPECT_EQ(tokenizer.position(), 4u);
    EXPECT_FALSE(tokenizer.next(tokenizer.position(), "="));
    EXPECT_EQ(tokenizer.token(), "v");
    EXPECT_EQ(tokenizer.position(), 4u);
}

} // namespace
