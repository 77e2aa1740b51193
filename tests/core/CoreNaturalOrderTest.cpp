/*
 * Checks the natural-order string comparisons against one shared table of cases. Each case is run
 * through the std::string, C-string and pointer-range overloads, both case-sensitive and
 * case-folding. The Compare functions are checked only by sign, while the Order functions must
 * return exactly -1, 0 or 1. The Less function objects are checked as strict weak orderings over a
 * sample set, and a stable sort shows digit runs ordered by value.
 */
#include "CORE/CoreNaturalOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{

int sign(int value)
{
    // Maps any int to -1, 0 or 1, because Compare results are checked only by sign; for example,
    // -7 gives 0 - 1 = -1.
    return (value > 0) - (value < 0);
}

struct OrderCase
{
    const char* a;
    const char* b;
    int compare;       // sign of CoreNaturalCompare
    int compareNoCase; // sign of CoreNaturalCompareNoCase
    int order;         // CoreNaturalOrder
    int orderNoCase;   // CoreNaturalOrderNoCase
};

// Each row gives the expected result of all four functions for one pair. Uppercase ranks before
// lowercase only in the case-sensitive columns, as "B" against "a" shows. Rows whose Compare and
// Order columns differ, such as "a0b" against "a00b" and "\x80" against "a", mark pairs that the
// two families rank differently.
const OrderCase kCases[] = {
    {"track2", "track10", -1, -1, -1, -1},
    {"file9", "file10", -1, -1, -1, -1},
    {"x007", "x08", -1, -1, -1, -1},
    {"x08", "x008", 0, 0, 0, 0},
    {"abc", "abcd", -1, -1, -1, -1},
    {"abcd", "abc", 1, 1, 1, 1},
    {"Track2", "track2", -1, 0, -1, 0},
    {"TRACK2", "track10", -1, -1, -1, -1},
    {"B", "a", -1, 1, -1, 1},
    {"a0b", "a00b", 1, 1, 0, 0}, // the byte rule and the run rule part here
    {"a0b", "a1b", -1, -1, -1, -1},
    {"a1b2", "a1b10", -1, -1, -1, -1},
    {"a10", "a9b", 1, 1, 1, 1},
    {"", "", 0, 0, 0, 0},
    {"", "a", -1, -1, -1, -1},
    {"a", "", 1, 1, 1, 1},
    {"\x80", "a", -1, -1, 1, 1}, // signed bytes in the byte rule, unsigned in the run rule
    {"v 2.10", "v 2.9", 1, 1, 1, 1},
};

TEST(CoreNaturalOrder, CompareFamilyAgreesOnEveryForm)
{
    for (const OrderCase& c : kCases)
    {
        const std::string a = c.a;
        const std::string b = c.b;
        // The end pointers exclude the terminator, so the range overload sees the same bytes as
        // the other two forms.
        const char* aEnd = c.a + std::strlen(c.a);
        const char* bEnd = c.b + std::strlen(c.b);
        EXPECT_EQ(sign(CoreNaturalCompare(a, b)), c.compare) << c.a << " | " << c.b;
        EXPECT_EQ(sign(CoreNaturalCompare(c.a, c.b)), c.compare) << c.a << " | " << c.b;
        EXPECT_EQ(sign(CoreNaturalCompare(c.a, aEnd, c.b, bEnd)), c.compare) << c.a << " | " << c.b;
        EXPECT_EQ(sign(CoreNaturalCompareNoCase(a, b)), c.compareNoCase) << c.a << " | " << c.b;
        EXPECT_EQ(sign(CoreNaturalCompareNoCase(c.a, c.b)), c.compareNoCase) << c.a << " | " << c.b;
        EXPECT_EQ(sign(CoreNaturalCompareNoCase(c.a, aEnd, c.b, bEnd)), c.compareNoCase)
            << c.a << " | " << c.b;
    }
}

TEST(CoreNaturalOrder, OrderFamilyGivesMinusOneZeroOne)
{
    for (const OrderCase& c : kCases)
    {
        EXPECT_EQ(CoreNaturalOrder(c.a, c.b), c.order) << c.a << " | " << c.b;
        EXPECT_EQ(CoreNaturalOrderNoCase(c.a, c.b), c.orderNoCase) << c.a << " | " << c.b;
    }
}

TEST(CoreNaturalOrder, ByteRangesStopAtTheirEnds)
{
    const char text[] = "track10 and more";
    const char* other = "track9";
    // Limiting the first range to 7 bytes compares "track10" with "track9", so " and more" is
    // never read and 10 > 9 gives 1. At 6 bytes the run is just 1, which sorts before 9.
    EXPECT_EQ(sign(CoreNaturalCompare(text, text + 7, other, other + 6)), 1);
    EXPECT_EQ(sign(CoreNaturalCompare(text, text + 6, other, other + 6)), -1); // "track1"
}

// The sample mixes case, leading zeros, the empty string, punctuation and a high byte. With its 28
// entries, the check below visits 28^3 = 21952 triples.
const std::vector<std::string> kSample = {
    "a",   "A",   "a0",  "a00",  "a000b", "a0b",    "a1",      "a01",      "a10", "a9",
    "a9b", "ab",  "b",   "B2",   "b2",    "b10",    "",        "1",        "01",  "10",
    "x.y", "x-y", "x y", "\xE4", "Z",     "track2", "Track10", "track10b",
};

// A sort comparator must be irreflexive and transitive, and so must "neither is less".
template <class Less> void expectStrictWeakOrdering(Less less)
{
    for (const std::string& a : kSample)
    {
        EXPECT_FALSE(less(a, a)) << a;
        for (const std::string& b : kSample)
        {
            for (const std::string& c : kSample)
            {
                if (less(a, b) && less(b, c))
                {
                    EXPECT_TRUE(less(a, c)) << a << " < " << b << " < " << c;
                }
                // Two strings where neither is less than the other are equivalent. Equivalence
                // must also be transitive, or sorting can misplace elements.
                const bool abEqual = !less(a, b) && !less(b, a);
                const bool bcEqual = !less(b, c) && !less(c, b);
                if (abEqual && bcEqual)
                {
                    EXPECT_TRUE(!less(a, c) && !less(c, a)) << a << " ~ " << b << " ~ " << c;
                }
            }
        }
    }
}

TEST(CoreNaturalOrder, LessObjectsAreStrictWeakOrderings)
{
    expectStrictWeakOrdering(CoreNaturalOrderLess());
    expectStrictWeakOrdering(CoreNaturalOrderNoCaseLess());
}

TEST(CoreNaturalOrder, SortsNumbersByValue)
{
    // Ignoring case, 1, 2, 9 and 10 order by value. "take 010b" comes last because its digit run
    // ties with 10 and it then has an extra "b", just as "abcd" follows "abc".
    std::vector<std::string> names = {"Take 10", "take 2", "Take 1", "take 010b", "Take 9"};
    std::stable_sort(names.begin(), names.end(), CoreNaturalOrderNoCaseLess());
    EXPECT_EQ(names, (std::vector<std::string>{"Take 1", "take 2", "Take 9", "Take 10", "take 010b"}));
}

} // namespace
