#include "gui/CoverageLayering.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
// A piece covering the given cells.
auto cells(std::vector<std::pair<int, int>> covered)
{
    return [covered](const auto& visit)
    {
        for (const auto& [column, row] : covered)
            visit(column, row);
    };
}
} // namespace

TEST(CoverageLayering, APieceGoesAfterEveryLayerHoldingAPieceItOverlaps)
{
    CoverageLayering layering(10, 4);
    EXPECT_EQ(layering.place(cells({{0, 0}, {1, 0}})), 0);
    EXPECT_EQ(layering.place(cells({{5, 1}})), 0);          // apart: the same layer
    EXPECT_EQ(layering.place(cells({{1, 0}, {5, 1}})), 1);  // over both
    EXPECT_EQ(layering.place(cells({{0, 0}})), 1);          // over the first only
    EXPECT_EQ(layering.place(cells({{0, 0}, {9, 3}})), 2);  // over the fourth
    EXPECT_EQ(layering.place(cells({})), 0);                // nothing covered
}

TEST(CoverageLayering, APieceThatWouldNeedTooManyLayersTakesNothing)
{
    CoverageLayering layering(2, 1);
    for (int i = 0; i < CoverageLayering::kMostLayers; ++i)
        ASSERT_EQ(layering.place(cells({{0, 0}})), i);
    EXPECT_EQ(layering.place(cells({{0, 0}, {1, 0}})), -1);
    // The other cell was left as it was.
    EXPECT_EQ(layering.place(cells({{1, 0}})), 0);
}
