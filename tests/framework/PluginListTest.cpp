/*
 * Checks Tarsel::PluginList, a growable list of PluginListEntry copies. The tests cover its step
 * of five, its order, its bounds checks, clearing, and deep copying by construction and by assign.
 */
#include "framework/PluginList.h"

#include <gtest/gtest.h>

namespace
{

// Only uniqueId differs between entries, so the tests can tell entries apart and check their
// order.
PluginListEntry entry(int32_t code)
{
    return PluginListEntry{code, "Name",  "Suite", "Vendor", 1, 1, 1, "1.0", kPluginKindAudioEffect,
                           0,    0x10000, 1};
}

} // namespace

// The capacity starts at 5, and the sixth append raises it to 10. Indexes outside 0..count−1 give
// null, and appending null adds nothing.
TEST(PluginList, GrowsInStepsOfFiveAndKeepsTheOrder)
{
    Tarsel::PluginList list;
    EXPECT_EQ(list.getCapacity(), 5);
    for (int32_t code = 1; code <= 6; ++code)
    {
        const PluginListEntry e = entry(code);
        list.append(&e);
    }
    EXPECT_EQ(list.getCapacity(), 10);
    ASSERT_EQ(list.getCount(), 6);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(list.get(i)->uniqueId, i + 1);
    EXPECT_EQ(list.get(6), nullptr);
    EXPECT_EQ(list.get(-1), nullptr);
    list.append(nullptr);
    EXPECT_EQ(list.getCount(), 6);
}

// clear frees the storage as well as the entries, so the capacity drops to 0, and the next append
// allocates five slots again.
TEST(PluginList, ClearFreesEverythingAndTheNextAppendStartsAfresh)
{
    Tarsel::PluginList list;
    const PluginListEntry e = entry(7);
    list.append(&e);
    list.clear();
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_EQ(list.getCapacity(), 0);
    list.append(&e);
    EXPECT_EQ(list.getCapacity(), 5);
    EXPECT_EQ(list.get(0)->uniqueId, 7);
}

// Both copies hold entries at their own addresses, so changing the original leaves them at 3.
// Assigning a list to itself keeps its entry.
TEST(PluginList, CopiesOwnTheirEntries)
{
    Tarsel::PluginList list;
    const PluginListEntry e = entry(3);
    list.append(&e);
    Tarsel::PluginList copy(list);
    Tarsel::PluginList assigned;
    assigned.assign(list);
    ASSERT_EQ(copy.getCount(), 1);
    ASSERT_EQ(assigned.getCount(), 1);
    EXPECT_NE(copy.get(0), list.get(0));
    EXPECT_NE(assigned.get(0), list.get(0));
    list.get(0)->uniqueId = 99;
    EXPECT_EQ(copy.get(0)->uniqueId, 3);
    assigned.assign(assigned);
    EXPECT_EQ(assigned.getCount(), 1);
}
