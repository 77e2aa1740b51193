#pragma once
// The recovery every stateful stereo stage of the effect's audio road owes a host that hands it a
// non-finite sample: the channel that met it starts its next block from silence, as a new stage
// would, and the other channel plays on as if nothing had happened.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace badsamples
{

constexpr int kBlock = 64;

struct StereoBlock
{
    std::vector<float> left = std::vector<float>(kBlock), right = std::vector<float>(kBlock);
};

// Both bands of a split, one after the other in each channel.
inline StereoBlock bothBands(StereoBlock low, const StereoBlock& high)
{
    low.left.insert(low.left.end(), high.left.begin(), high.left.end());
    low.right.insert(low.right.end(), high.right.begin(), high.right.end());
    return low;
}

inline StereoBlock noiseBlock(uint32_t seed)
{
    StereoBlock block;
    for (int i = 0; i < kBlock; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        block.left[size_t(i)] = float(int32_t(seed >> 8) - (1 << 23)) / float(1 << 24);
        block.right[size_t(i)] = 0.5f * block.left[size_t(i)] - 0.1f;
    }
    return block;
}

// makeStage() gives a new stage; run(stage, in) processes one block and answers what the stage
// put out for it (a band, or both bands, per channel).
template <class MakeStage, class Run> void expectRecoveryFromBadSamples(MakeStage makeStage, Run run)
{
    const float kBadValues[] = {std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity()};
    const StereoBlock before = noiseBlock(1), after = noiseBlock(2);
    for (float bad : kBadValues)
    {
        // The block's first sample, one inside, and its last, which only the next block meets.
        for (int at : {0, 7, kBlock - 1})
        {
            SCOPED_TRACE(std::to_string(bad) + " at " + std::to_string(at));
            StereoBlock broken = noiseBlock(3);
            const StereoBlock clean = broken;
            broken.left[size_t(at)] = bad;

            auto stage = makeStage();
            auto undisturbed = makeStage();
            auto fresh = makeStage();
            run(stage, before);
            run(undisturbed, before);
            const StereoBlock disturbed = run(stage, broken);
            const StereoBlock expectedBlock = run(undisturbed, clean);
            EXPECT_EQ(disturbed.right, expectedBlock.right);

            const StereoBlock recovered = run(stage, after);
            const StereoBlock fromSilence = run(fresh, after);
            const StereoBlock expectedAfter = run(undisturbed, after);
            EXPECT_EQ(recovered.left, fromSilence.left);
            EXPECT_EQ(recovered.right, expectedAfter.right);
            for (float x : recovered.left)
                ASSERT_TRUE(std::isfinite(x));
        }
    }
}

} // namespace badsamples
