/*
 * Tests a two-channel delay line that holds samples back by a set length, checking exact delay for
 * many block sizes, impulse placement within and across blocks, pass-through at zero length,
 * resampling of waiting samples when the length changes, capacity growth and clearing. Each test
 * calls reserve, then setLength, then process, and reads the delayed signal back from the buffers
 * it passed in. runInBlocks splits a signal into blocks and feeds the delay a left channel and its
 * negation, so a swapped or unevenly delayed channel fails. ramp gives every sample a distinct
 * nonzero value, so any shift shows.
 */
#include "effect/LookAheadDelay.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Runs a stereo signal through the delay in blocks of the given size; the right channel carries
// the negated signal so that a mix-up of the channels shows.
std::vector<float> runInBlocks(CLookAheadDelay& delay, const std::vector<float>& input, int blockSize)
{
    // The left buffer is a copy that process overwrites in place; it is what the function returns.
    std::vector<float> left = input;
    std::vector<float> right(input.size());
    for (size_t i = 0; i < input.size(); ++i)
        right[i] = -input[i];
    // The last block may be shorter than the others: 2000 samples in blocks of 7 end with a block
    // of 5, because 2000 = 285 x 7 + 5.
    for (size_t at = 0; at < input.size(); at += size_t(blockSize))
    {
        const int n = int(std::min(input.size() - at, size_t(blockSize)));
        delay.process(left.data() + at, right.data() + at, n);
    }
    // Both channels go through the same delay, so right stays the negation of left only if neither
    // channel is shifted or swapped.
    for (size_t i = 0; i < input.size(); ++i)
        EXPECT_EQ(right[i], -left[i]) << "sample " << i;
    return left;
}

// The values start at 1, not 0, so no input sample can be mistaken for the silence the delay gives
// out while it fills.
std::vector<float> ramp(size_t count)
{
    std::vector<float> x(count);
    for (size_t i = 0; i < count; ++i)
        x[i] = float(i + 1);
    return x;
}

} // namespace

TEST(LookAheadDelay, DelaysByExactlyTheLengthForEveryBlockSize)
{
    // The block sizes fall below, just under, on and just over the length of 130, and far above
    // it. Samples therefore leave the line in an earlier block, at a block edge, or inside the
    // block they arrived in.
    for (int blockSize : {1, 7, 64, 129, 130, 131, 512})
    {
        CLookAheadDelay delay;
        delay.reserve(2050);
        delay.setLength(130);
        const std::vector<float> input = ramp(2000);
        const std::vector<float> output = runInBlocks(delay, input, blockSize);
        // The first 130 outputs are the silence the line starts with. Output 130 is input 0, whose
        // value is 1.
        for (size_t i = 0; i < output.size(); ++i)
            ASSERT_EQ(output[i], i < 130 ? 0.0f : input[i - 130]) << "block " << blockSize << " sample " << i;
    }
}

TEST(LookAheadDelay, ImpulseAcrossBlocksAndInsideOneBlock)
{
    // 130 = 2 x 64 + 2: an impulse at sample 0 of block 1 leaves at sample 2 of block 3.
    CLookAheadDelay delay;
    delay.reserve(2050);
    delay.setLength(130);
    std::vector<float> input(64 * 5, 0.0f);
    input[64] = 1.0f;
    // The impulse enters at index 64 and leaves at 64 + 130 = 194, which is 3 x 64 + 2.
    std::vector<float> output = runInBlocks(delay, input, 64);
    for (size_t i = 0; i < output.size(); ++i)
        EXPECT_EQ(output[i], i == 3 * 64 + 2 ? 1.0f : 0.0f) << i;

    CLookAheadDelay single;
    single.reserve(2050);
    single.setLength(130);
    std::vector<float> block(512, 0.0f);
    block[10] = 1.0f;
    // Here the block of 512 is longer than the delay, so the impulse at 10 leaves at 140 within
    // the same call.
    output = runInBlocks(single, block, 512);
    for (size_t i = 0; i < output.size(); ++i)
        EXPECT_EQ(output[i], i == 140 ? 1.0f : 0.0f) << i;
}

TEST(LookAheadDelay, ZeroLengthPassesThrough)
{
    CLookAheadDelay delay;
    delay.reserve(16);
    delay.setLength(0);
    const std::vector<float> input = ramp(40);
    // At length 0 every sample leaves in the same call it arrived in, unchanged.
    EXPECT_EQ(runInBlocks(delay, input, 8), input);
}

TEST(LookAheadDelay, LengthChangeStretchesTheWaitingSamplesByNearestIndex)
{
    CLookAheadDelay delay;
    delay.reserve(64);
    delay.setLength(4);
    std::vector<float> left = {1, 2, 3, 4};
    std::vector<float> right = {1, 2, 3, 4};
    delay.process(left.data(), right.data(), 4);
    // Growing to 8: new sample k is old sample int(k x 0.5).
    delay.setLength(8);
    // As a worked case, new index 5 reads old index int(2.5) = 2, whose value is 3.
    const std::vector<float> grown(delay.lineLeft(), delay.lineLeft() + 8);
    EXPECT_EQ(grown, (std::vector<float>{1, 1, 2, 2, 3, 3, 4, 4}));
    // Shrinking to 3: new sample k is old sample int(k x 8/3).
    delay.setLength(3);
    // Shrinking from 8: k = 1 reads old index int(2.67) = 2, which holds 2, and k = 2 reads
    // int(5.33) = 5, which holds 3.
    const std::vector<float> shrunk(delay.lineRight(), delay.lineRight() + 3);
    EXPECT_EQ(shrunk, (std::vector<float>{1, 2, 3}));
}

TEST(LookAheadDelay, GrowsOnlyWhenTheLineIsTooShortAndClearSilences)
{
    CLookAheadDelay delay;
    delay.reserve(2050);
    delay.setLength(505);
    // 505 fits in the 2050 already reserved, so the capacity is unchanged.
    EXPECT_EQ(delay.getCapacity(), 2050);
    delay.setLength(3000);
    // A length beyond the capacity grows the line to the length plus 2: 3000 gives 3002.
    EXPECT_EQ(delay.getCapacity(), 3002);
    EXPECT_EQ(delay.getLength(), 3000);

    std::vector<float> left(3000, 0.5f);
    std::vector<float> right(3000, 0.5f);
    // The first pass fills the line with 0.5. Because the block equals the length of 3000, the
    // second pass outputs only what clear left in the line.
    delay.process(left.data(), right.data(), 3000);
    delay.clear();
    delay.process(left.data(), right.data(), 3000);
    for (float x : left)
        ASSERT_EQ(x, 0.0f);
}
