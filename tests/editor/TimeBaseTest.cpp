/*
 * Checks the time base tables and the note value helpers. The labels and multipliers share their
 * index, with a quarter as 1, triplets as two thirds and dotted values as one and a half of the
 * plain value. timeBaseIndexOf maps a multiplier back to its index. noteValueToMilliseconds and
 * noteValueName cover note types 1 to 11, with types outside that range handled as shown.
 */
#include "editor/TimeBase.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(TimeBaseTest, LabelsAndMultipliersPairUp)
{
    struct Case
    {
        int index;
        const char* label;
        float multiplier;
    };
    const Case cases[] = {{0, "1/16", 0.25f},        {2, "1/4", 1.0f},        {4, "1 Bar", 4.0f},
                          {5, "1/16T", 0.16666667f}, {7, "1/4T", 0.6666667f}, {9, "1 Bar T", 2.6666667f},
                          {11, "1/8D", 0.75f},       {14, "1 Bar D", 6.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_STREQ(kTimeBaseLabels[c.index], c.label);
        EXPECT_EQ(kTimeBaseMultipliers[c.index], c.multiplier);
        EXPECT_EQ(timeBaseIndexOf(c.multiplier), c.index);
    }
    // 0.9 matches no entry and gives index 0.
    EXPECT_EQ(timeBaseIndexOf(0.9f), 0);
}

TEST(TimeBaseTest, NoteValuesAtATempo)
{
    // A quarter at 120 BPM is 60000 / 120 = 500 ms.
    EXPECT_EQ(noteValueToMilliseconds(120.0f, 5), 500.0f);
    EXPECT_EQ(noteValueToMilliseconds(128.0f, 5), 468.75f);
    EXPECT_EQ(noteValueToMilliseconds(128.0f, 6), 234.375f);
    // Type 1 (4/1) is four whole notes: 4 x 2000 = 8000 ms.
    EXPECT_EQ(noteValueToMilliseconds(120.0f, 1), 8000.0f);
    // Type 11 (1/256) is 2000 / 256 = 7.8125 ms.
    EXPECT_EQ(noteValueToMilliseconds(120.0f, 11), 7.8125f);
    // Unknown types count as a whole note.
    EXPECT_EQ(noteValueToMilliseconds(120.0f, 0), 2000.0f);
    EXPECT_EQ(noteValueToMilliseconds(120.0f, 12), 2000.0f);
    for (int type = 0; type <= 12; ++type)
        EXPECT_EQ(noteValueToMilliseconds(0.0f, type), 0.0f);
}

TEST(TimeBaseTest, NoteValueNames)
{
    EXPECT_STREQ(noteValueName(1), "4/1");
    EXPECT_STREQ(noteValueName(5), "1/4");
    EXPECT_STREQ(noteValueName(11), "1/256");
    EXPECT_STREQ(noteValueName(0), "");
    // Types 0 and 12 have no name.
    EXPECT_STREQ(noteValueName(12), "");
}
