/*
 * Tests StereoBuffer, a left/right float pair that is empty, owns 64-byte-aligned memory or
 * borrows caller memory. The tests cover allocation, copying, arithmetic, clearing, advancing,
 * silence checks and peak tracking. buildProcessBlock wraps the host's channel arrays pairwise
 * into a ProcessBlock of borrowed views, clamps the pair counts and resets views left from an
 * earlier build. CNChannelBuffer holds N aligned channels with bounded copy and clear, plus a lock
 * that only tries.
 */
#include "framework/NChannelBuffer.h"
#include "framework/ProcessBlock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

using Tarsel::CNChannelBuffer;
using Tarsel::ProcessBlock;
using Tarsel::StereoBuffer;

namespace
{

// Owned memory must start on a 64-byte boundary.
bool isAligned64(const float* p)
{
    return reinterpret_cast<uintptr_t>(p) % 64 == 0;
}

// Index i holds start + i, so a value also shows its position: viewLeft[99] == 100 proves that
// exactly 100 samples were copied.
std::vector<float> ramp(int n, float start = 1.0f)
{
    std::vector<float> values(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        values[size_t(i)] = start + float(i);
    return values;
}

} // namespace

// 100 floats take 400 bytes. allocate(0) keeps the pair owned but with null channels, and only
// release returns it to kEmpty.
TEST(StereoBuffer, OwnedPairsAreAlignedAndSilent)
{
    StereoBuffer pair;
    EXPECT_EQ(pair.getOwnership(), StereoBuffer::kEmpty);
    pair.allocate(100);
    EXPECT_EQ(pair.getOwnership(), StereoBuffer::kOwned);
    EXPECT_EQ(pair.getSize(), 100);
    EXPECT_EQ(pair.getSizeBytes(), 400);
    ASSERT_NE(pair.getLeft(), nullptr);
    ASSERT_NE(pair.getRight(), nullptr);
    EXPECT_TRUE(isAligned64(pair.getLeft()));
    EXPECT_TRUE(isAligned64(pair.getRight()));
    EXPECT_TRUE(pair.isSilent(100));

    pair.allocate(0);
    EXPECT_EQ(pair.getOwnership(), StereoBuffer::kOwned);
    EXPECT_EQ(pair.getLeft(), nullptr);
    EXPECT_EQ(pair.getSize(), 0);
    pair.release();
    EXPECT_EQ(pair.getOwnership(), StereoBuffer::kEmpty);
}

// A borrowed view that is shorter than the copy copies nothing and keeps its size. An empty pair
// stays empty. Only an owned pair grows, here to 512.
TEST(StereoBuffer, CopyGrowsOnlyOwnedPairs)
{
    std::vector<float> left = ramp(512), right = ramp(512, 1000);
    StereoBuffer source;
    source.borrow(left.data(), right.data(), 512);

    std::vector<float> viewLeft(256, -1), viewRight(256, -1);
    StereoBuffer view;
    view.borrow(viewLeft.data(), viewRight.data(), 256);
    view.copyFrom(source, 512);
    EXPECT_EQ(viewLeft, std::vector<float>(256, -1)) << "a short view copies nothing";
    EXPECT_EQ(view.getSize(), 256);

    StereoBuffer empty;
    empty.copyFrom(source, 16);
    EXPECT_EQ(empty.getOwnership(), StereoBuffer::kEmpty);

    StereoBuffer owned;
    owned.allocate(256);
    owned.copyFrom(source, 512);
    ASSERT_EQ(owned.getSize(), 512);
    EXPECT_EQ(owned.getOwnership(), StereoBuffer::kOwned);
    EXPECT_EQ(std::vector<float>(owned.getLeft(), owned.getLeft() + 512), left);
    EXPECT_EQ(std::vector<float>(owned.getRight(), owned.getRight() + 512), right);

    view.copyFrom(source, 100);
    EXPECT_EQ(viewLeft[99], 100.0f);
    EXPECT_EQ(viewLeft[100], -1.0f);
}

// add sums b into a over the first 64 samples. addInto sums a into b: 10 + 11 = 21 on the left.
// clear(10) zeroes ten samples, while clear(0) clears the whole buffer, as the 128-sample silence
// check after it shows.
TEST(StereoBuffer, ArithmeticAndClearing)
{
    StereoBuffer a, b;
    a.allocate(128);
    b.allocate(128);
    for (int i = 0; i < 128; ++i)
    {
        a.getLeft()[i] = 1.0f;
        a.getRight()[i] = 2.0f;
        b.getLeft()[i] = 10.0f;
        b.getRight()[i] = 20.0f;
    }
    a.add(b, 64);
    EXPECT_EQ(a.getLeft()[63], 11.0f);
    EXPECT_EQ(a.getRight()[63], 22.0f);
    EXPECT_EQ(a.getLeft()[64], 1.0f);
    a.addInto(b, 1);
    EXPECT_EQ(b.getLeft()[0], 21.0f);
    EXPECT_EQ(b.getRight()[0], 42.0f);
    EXPECT_EQ(b.getLeft()[1], 10.0f);

    a.clear(10);
    EXPECT_EQ(a.getLeft()[9], 0.0f);
    EXPECT_EQ(a.getLeft()[10], 11.0f);
    a.clear(0);
    EXPECT_TRUE(a.isSilent(128));
}

// advance moves only a borrowed view's pointers; an owned pair keeps its allocation start.
TEST(StereoBuffer, AdvanceMovesOnlyViews)
{
    StereoBuffer owned;
    owned.allocate(64);
    float* const before = owned.getLeft();
    owned.advance(16);
    EXPECT_EQ(owned.getLeft(), before);

    std::vector<float> left(64), right(64);
    StereoBuffer view;
    view.borrow(left.data(), right.data(), 64);
    view.advance(16);
    EXPECT_EQ(view.getLeft(), left.data() + 16);
    EXPECT_EQ(view.getRight(), right.data() + 16);
}

// The silence limit on magnitude lies between 3e-6 and 4e-6. A count beyond the size, a channel
// index outside 0 and 1, or an empty pair all count as not silent, while a count of 0 on a valid
// channel counts as silent.
TEST(StereoBuffer, SilenceThreshold)
{
    struct Case
    {
        float sample;
        bool silent;
    };
    const Case cases[] = {{0.0f, true}, {3e-6f, true}, {-3e-6f, true}, {4e-6f, false}, {-1.0f, false}};
    for (const Case& c : cases)
    {
        std::vector<float> left(32, 0.0f), right(32, c.sample);
        StereoBuffer view;
        view.borrow(left.data(), right.data(), 32);
        EXPECT_EQ(view.isSilent(32), c.silent) << c.sample;
        EXPECT_EQ(view.isChannelSilent(1, 32), c.silent) << c.sample;
        EXPECT_TRUE(view.isChannelSilent(0, 32));
    }
    std::vector<float> samples(8, 0.0f);
    StereoBuffer view;
    view.borrow(samples.data(), samples.data(), 8);
    EXPECT_FALSE(view.isSilent(9)) << "more than the size";
    EXPECT_FALSE(view.isChannelSilent(2, 8));
    EXPECT_FALSE(view.isChannelSilent(-1, 8));
    EXPECT_TRUE(view.isChannelSilent(0, 0));
    EXPECT_FALSE(StereoBuffer().isSilent(0));
}

// Peaks are raised only by larger magnitudes: |-0.7| lifts the left peak, and the right keeps 0.9.
// A count of 0 changes nothing.
TEST(StereoBuffer, PeaksOnlyGrow)
{
    std::vector<float> left = {0.2f, -0.7f}, right = {0.1f, 0.3f};
    StereoBuffer view;
    view.borrow(left.data(), right.data(), 2);
    float peakLeft = 0.5f, peakRight = 0.9f;
    view.updatePeaks(&peakLeft, &peakRight, 2);
    EXPECT_EQ(peakLeft, 0.7f);
    EXPECT_EQ(peakRight, 0.9f);
    view.updatePeaks(&peakLeft, &peakRight, 0);
    EXPECT_EQ(peakLeft, 0.7f);
}

// Six channels make three pairs, with pair i using channels 2i and 2i+1. The transport set before
// the build is kept, and unused pairs stay kEmpty.
TEST(ProcessBlock, BuildBorrowsTheHostChannels)
{
    std::vector<std::vector<float>> storage(6, std::vector<float>(256));
    std::vector<float*> inputs;
    for (auto& channel : storage)
        inputs.push_back(channel.data());

    ProcessBlock block;
    block.transport.tempo = 120.0f;
    Tarsel::buildProcessBlock(&block, inputs.data(), 3, nullptr, 0, 256);
    EXPECT_EQ(block.numInputPairs, 3);
    EXPECT_EQ(block.numOutputPairs, 0);
    EXPECT_EQ(block.numSamples, 256);
    EXPECT_EQ(block.transport.tempo, 120.0f) << "the transport is the caller's";
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(block.inputs[i].getLeft(), inputs[size_t(2 * i)]);
        EXPECT_EQ(block.inputs[i].getRight(), inputs[size_t(2 * i + 1)]);
        EXPECT_EQ(block.inputs[i].getSize(), 256);
        EXPECT_EQ(block.inputs[i].getOwnership(), StereoBuffer::kBorrowed);
    }
    for (int i = 3; i < ProcessBlock::kMaxPairs; ++i)
        EXPECT_EQ(block.inputs[i].getOwnership(), StereoBuffer::kEmpty);
    for (const StereoBuffer& pair : block.outputs)
        EXPECT_EQ(pair.getOwnership(), StereoBuffer::kEmpty);

    // Sub-blocks: the views move on, the host's memory stays.
    block.advanceInputs(64);
    EXPECT_EQ(block.inputs[2].getRight(), inputs[5] + 64);
    block.advanceOutputs(64);

    // Building again drops the earlier views.
    Tarsel::buildProcessBlock(&block, inputs.data(), 1, inputs.data(), 1, 32);
    EXPECT_EQ(block.inputs[1].getOwnership(), StereoBuffer::kEmpty);
    EXPECT_EQ(block.outputs[0].getLeft(), inputs[0]);
}

// 60 pointers are enough for 30 pairs, yet the count comes back as 24. A negative count and null
// channel arrays give 0 pairs, and a null block is ignored.
TEST(ProcessBlock, PairCountsStayInsideTheArrays)
{
    std::vector<float> channel(16);
    std::vector<float*> many(60, channel.data());
    ProcessBlock block;
    Tarsel::buildProcessBlock(&block, many.data(), 30, many.data(), -2, 16);
    EXPECT_EQ(block.numInputPairs, 24);
    EXPECT_EQ(block.numOutputPairs, 0);
    block.advanceInputs(1);
    Tarsel::buildProcessBlock(&block, nullptr, 5, nullptr, 5, 16);
    EXPECT_EQ(block.numInputPairs, 0);
    Tarsel::buildProcessBlock(nullptr, many.data(), 1, many.data(), 1, 16);
}

// resize(0, 2) sets the channel count with no samples. resize(8, 3) gives zeroed, aligned
// channels, and index 3 is out of range, so it gives null. Copies are cut to the capacity and to
// min(count, channels). clearRange zeroes from index 6 onward, and clearHead zeroes the first two
// samples.
TEST(NChannelBuffer, ResizeClearAndCopy)
{
    CNChannelBuffer buffer;
    EXPECT_EQ(buffer.getChannels(), nullptr);
    buffer.resize(0, 2);
    EXPECT_EQ(buffer.getChannelCount(), 2);
    EXPECT_EQ(buffer.getCapacity(), 0);
    std::vector<float> source = ramp(8);
    const float* sources[2] = {source.data(), source.data()};
    buffer.copyFrom(sources, 2, 0);

    buffer.resize(8, 3);
    ASSERT_EQ(buffer.getChannelCount(), 3);
    EXPECT_EQ(buffer.getCapacity(), 8);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(isAligned64(buffer.getChannel(i)));
        EXPECT_EQ(std::vector<float>(buffer.getChannel(i), buffer.getChannel(i) + 8), std::vector<float>(8, 0.0f));
    }
    EXPECT_EQ(buffer.getChannel(3), nullptr);

    buffer.copyFrom(sources, 2, 100); // more than the capacity: cut to it
    EXPECT_EQ(std::vector<float>(buffer.getChannel(1), buffer.getChannel(1) + 8), source);
    EXPECT_EQ(buffer.getChannel(2)[0], 0.0f) << "only min(count, channels) channels";

    std::vector<float> out(12, -1.0f);
    float* destinations[1] = {out.data()};
    // Only the 8 samples of capacity are copied, so out[8] keeps -1.
    buffer.copyTo(destinations, 1, 12);
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 8), source);
    EXPECT_EQ(out[8], -1.0f);

    buffer.clearRange(6, 10);
    EXPECT_EQ(buffer.getChannel(0)[5], 6.0f);
    EXPECT_EQ(buffer.getChannel(0)[7], 0.0f);
    buffer.clearHead(2);
    EXPECT_EQ(buffer.getChannel(0)[1], 0.0f);
    EXPECT_EQ(buffer.getChannel(0)[2], 3.0f);
    buffer.clear();
    EXPECT_EQ(buffer.getChannel(0)[2], 0.0f);

    buffer.release();
    EXPECT_EQ(buffer.getChannelCount(), 0);
    EXPECT_EQ(buffer.getCapacity(), 0);
    // After release, clear and copyFrom must do nothing, since there is no storage left.
    buffer.clear();
    buffer.copyFrom(sources, 2, 8);
}

// While the lock is held, another thread's tryLock returns false at once instead of waiting. After
// unlock it succeeds, and that thread unlocks again.
TEST(NChannelBuffer, TryLockNeverWaits)
{
    CNChannelBuffer buffer;
    ASSERT_TRUE(buffer.tryLock());
    bool otherGotIt = true;
    std::thread([&] { otherGotIt = buffer.tryLock(); }).join();
    EXPECT_FALSE(otherGotIt);
    buffer.unlock();
    std::thread([&] {
        otherGotIt = buffer.tryLock();
        if (otherGotIt)
            buffer.unlock();
    }).join();
    EXPECT_TRUE(otherGotIt);
}
