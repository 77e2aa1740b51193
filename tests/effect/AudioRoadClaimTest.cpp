// Who may work on the audio road: the audio thread in a block, another thread only while no block
// can run, and, once the audio thread marks its blocks' ends, between two of them.

#include "effect/AudioRoadClaim.h"

#include <gtest/gtest.h>

namespace
{

TEST(AudioRoadClaim, AnotherThreadHoldsTheRoadOnlyWhileNoBlockRuns)
{
    CAudioRoadClaim road;
    // Before any block.
    ASSERT_TRUE(road.tryHold());
    EXPECT_FALSE(road.enterBlock()) << "a block that meets the holder leaves the road alone";
    road.leaveBlock();
    EXPECT_FALSE(road.tryHoldBetweenBlocks()) << "still held";
    road.release();

    // Inside a block nobody else gets it.
    ASSERT_TRUE(road.enterBlock());
    EXPECT_FALSE(road.tryHold());
    EXPECT_FALSE(road.tryHoldBetweenBlocks());

    // Between two blocks only the caller that knows blocks may have stopped coming takes it.
    road.leaveBlock();
    EXPECT_FALSE(road.tryHold());
    ASSERT_TRUE(road.tryHoldBetweenBlocks());
    EXPECT_FALSE(road.enterBlock());
    road.leaveBlock(); // the refused block's end changes nothing
    EXPECT_FALSE(road.tryHold());
    road.release();

    // The next block takes the road back.
    ASSERT_TRUE(road.enterBlock());
    road.leaveBlock();
    ASSERT_TRUE(road.enterBlock());
    EXPECT_FALSE(road.tryHoldBetweenBlocks());
}

TEST(AudioRoadClaim, AStopFreesTheRoadWhetherTheLastBlockMarkedItsEndOrNot)
{
    for (const bool marksEnds : {false, true})
    {
        SCOPED_TRACE(marksEnds);
        CAudioRoadClaim road;
        ASSERT_TRUE(road.enterBlock());
        if (marksEnds)
            road.leaveBlock();
        else
            EXPECT_FALSE(road.tryHoldBetweenBlocks()) << "a block without a marked end may still run";
        road.stopped();
        ASSERT_TRUE(road.tryHold());
        road.release();
    }
}

} // namespace
