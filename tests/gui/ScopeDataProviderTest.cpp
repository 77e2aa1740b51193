/*
 * Exercises the scope data providers, which reduce incoming samples to min/max points held in one
 * ring per layer; copyLayer reads a ring oldest first under the lock. Samples per point follow
 * from length, sample rate and point count, with a floor of one. pushSamples takes one input per
 * layer, either mono or stereo with a channel choice. Points closed while the drawing side holds
 * the lock are kept and placed at the next store, so the audio side never waits. The mono provider
 * keeps its layer count at one.
 */
#include "DisplayTestSupport.h"
#include "gui/controls/scope/ScopeDataProvider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using Vesk::CMultiLayerScopeDataProvider;
using Vesk::CSingleMonoLayerDataProvider;

namespace
{

// A provider of `layers` layers and `points` points at `perPoint` samples per point (rate 1000).
void configure(CMultiLayerScopeDataProvider& provider, int layers, int points, float perPoint)
{
    provider.setNumLayers(layers);
    provider.setNumPoints(points);
    provider.setSampleRate(1000.0f);
    // With a rate of 1000, a length of perPoint * points milliseconds gives exactly perPoint
    // samples per point.
    provider.setLengthMs(perPoint * float(points));
}

void pushMono(Vesk::IScopeDataProvider& provider, const std::vector<float>& samples)
{
    // Feeds layer 0 from a single channel, with the second sample pointer null.
    ScopeLayerInput input{kScopeInputMono, 0, samples.data(), nullptr};
    ScopeLayerInput* inputs[] = {&input};
    provider.pushSamples(inputs, int32_t(samples.size()));
}

std::vector<ScopePoint> copy(Vesk::IScopeDataProvider& provider, int layer, int count)
{
    std::vector<ScopePoint> out(static_cast<size_t>(count));
    // copyLayer is called between lock and unlock, the way the drawing side must call it.
    provider.lock();
    provider.copyLayer(layer, out.data(), count);
    provider.unlock();
    return out;
}

} // namespace

TEST(ScopeDataProvider, SamplesPerPointFollowsLengthRateAndPointsWithAFloorOfOne)
{
    CMultiLayerScopeDataProvider provider;
    // The defaults give 44.1 samples per point, and with 100 points it becomes 88.2, so the
    // default is 200 points. A length of 1 ms then gives 0.441.
    EXPECT_FLOAT_EQ(provider.getSamplesPerPoint(), 44.1f);
    provider.setNumPoints(100);
    EXPECT_FLOAT_EQ(provider.getSamplesPerPoint(), 88.2f);
    provider.setLengthMs(1.0f);
    EXPECT_FLOAT_EQ(provider.getSamplesPerPoint(), 1.0f) << "0.441 is raised to 1";
}

TEST(ScopeDataProvider, BelowOneSamplePerPointEverySampleIsAPoint)
{
    CMultiLayerScopeDataProvider provider;
    // Eight points at 0.25 samples per point: below one, each sample becomes its own point, so
    // three samples fill slots 5 to 7 and slot 4 stays zero.
    configure(provider, 1, 8, 0.25f);
    pushMono(provider, {0.1f, -0.2f, 0.3f});
    const auto points = copy(provider, 0, 8);
    EXPECT_FLOAT_EQ(points[5].minimum, 0.1f);
    // A point made of one sample has that sample as both its minimum and its maximum.
    EXPECT_FLOAT_EQ(points[6].maximum, -0.2f);
    EXPECT_FLOAT_EQ(points[7].minimum, 0.3f);
    EXPECT_FLOAT_EQ(points[4].maximum, 0.0f);
}

TEST(ScopeDataProvider, APointSpansBlocksAndClosesAfterTheTruncatedChunksAt44Point1)
{
    CMultiLayerScopeDataProvider provider; // 200 points of 44.1 samples
    provider.setNumLayers(1);
    std::vector<float> first(10, 0.0f);
    first[3] = -0.9f;
    pushMono(provider, first);
    // At 44.1 samples per point, 10 samples close nothing, so the newest slot still holds zero.
    EXPECT_FLOAT_EQ(copy(provider, 0, 200).back().minimum, 0.0f) << "no point closes inside 10 samples";

    std::vector<float> second(34, 0.0f); // 44 in all: still open
    second[20] = 0.8f;
    pushMono(provider, second);
    EXPECT_FLOAT_EQ(copy(provider, 0, 200).back().maximum, 0.0f);

    pushMono(provider, {0.1f}); // the 45th sample closes it (44, then 1)
    // The closed point covers both earlier blocks, so it holds the -0.9 from the first and the 0.8
    // from the second.
    const ScopePoint newest = copy(provider, 0, 200).back();
    EXPECT_FLOAT_EQ(newest.minimum, -0.9f);
    EXPECT_FLOAT_EQ(newest.maximum, 0.8f);
}

TEST(ScopeDataProvider, LayerKindsAndChannelChoices)
{
    struct Case
    {
        int32_t kind;
        int32_t choice;
        float minimum;
        float maximum;
    };
    // Two samples at 2 per point close exactly one point. Choice 1 gives the left range. Choices
    // 2, 3 and 4 all give -0.75 to 0.5, which is both the right channel's range and the range of
    // the two channels together, so these cases cannot tell them apart. Kinds 0 and 7 leave the
    // point at zero.
    const Case cases[] = {
        {kScopeInputStereo, 1, -0.5f, 0.25f},
        {kScopeInputStereo, 2, -0.75f, 0.5f},
        {kScopeInputStereo, 3, -0.75f, 0.5f},
        {kScopeInputStereo, 4, -0.75f, 0.5f},
        {kScopeInputMono, 0, -0.5f, 0.25f},
        {0, 0, 0.0f, 0.0f},
        {7, 0, 0.0f, 0.0f},
    };
    const float left[] = {0.25f, -0.5f};
    const float right[] = {-0.75f, 0.5f};
    for (const Case& c : cases)
    {
        CMultiLayerScopeDataProvider provider;
        configure(provider, 1, 4, 2.0f);
        ScopeLayerInput input{c.kind, c.choice, left, right};
        ScopeLayerInput* inputs[] = {&input};
        provider.pushSamples(inputs, 2);
        const ScopePoint newest = copy(provider, 0, 4).back();
        EXPECT_FLOAT_EQ(newest.minimum, c.minimum) << "kind " << c.kind << " choice " << c.choice;
        EXPECT_FLOAT_EQ(newest.maximum, c.maximum) << "kind " << c.kind << " choice " << c.choice;
    }
}

TEST(ScopeDataProvider, LayerCountIsCappedAndTheMonoProviderKeepsOne)
{
    CMultiLayerScopeDataProvider provider;
    provider.setNumLayers(12);
    // Asking for 12 layers yields 10.
    EXPECT_EQ(provider.getNumLayers(), 10);
    CSingleMonoLayerDataProvider mono;
    mono.setNumLayers(5);
    EXPECT_EQ(mono.getNumLayers(), 1);
    // Called through the interface reference, setNumLayers still leaves the mono provider at one
    // layer.
    Vesk::IScopeDataProvider& asInterface = mono;
    asInterface.setNumLayers(0);
    EXPECT_EQ(mono.getNumLayers(), 1);
}

TEST(ScopeDataProvider, ResizingEmptiesTheRingsAndCopyIsBoundedByThePointCount)
{
    CMultiLayerScopeDataProvider provider;
    configure(provider, 1, 4, 1.0f);
    pushMono(provider, {0.5f, 0.5f, 0.5f});
    // Changing the point count empties the rings, so the three 0.5 samples are gone.
    provider.setNumPoints(6);
    // Filled with 7 to show which slots the copy writes: asking for 9 still succeeds but writes
    // only the 6 points.
    std::vector<ScopePoint> out(9, ScopePoint{7.0f, 7.0f});
    provider.lock();
    EXPECT_TRUE(provider.copyLayer(0, out.data(), 9));
    provider.unlock();
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(out[size_t(i)].maximum, 0.0f) << i;
    EXPECT_FLOAT_EQ(out[6].maximum, 7.0f) << "only the point count is copied";
}

TEST(ScopeDataProvider, OldestPointComesFirstAndResetRestartsAtTheLeftEdge)
{
    CMultiLayerScopeDataProvider provider;
    configure(provider, 1, 3, 1.0f);
    // Three one-sample points: four samples wrap the ring and drop the 1.0, so the oldest point
    // left is 2.
    pushMono(provider, {1.0f, 2.0f, 3.0f, 4.0f}); // the ring wraps once
    auto points = copy(provider, 0, 3);
    EXPECT_FLOAT_EQ(points[0].maximum, 2.0f);
    EXPECT_FLOAT_EQ(points[2].maximum, 4.0f);

    provider.reset();
    // The 9 overwrites slot 0, which held 4, so reading from slot 1 gives 2, 3, 9.
    pushMono(provider, {9.0f});
    points = copy(provider, 0, 3);
    EXPECT_FLOAT_EQ(points[0].maximum, 2.0f) << "the rings keep their contents";
    EXPECT_FLOAT_EQ(points[2].maximum, 9.0f) << "written at position 0, read oldest first from 1";
}

TEST(ScopeDataProvider, TryLockFailsWhileAnotherThreadCopies)
{
    CMultiLayerScopeDataProvider provider;
    provider.setNumLayers(1);
    provider.lock();
    bool taken = true;
    // The attempt is made from a second thread so that it does not come from the thread holding
    // the lock.
    std::thread reader([&] { taken = provider.tryLock(); });
    reader.join();
    provider.unlock();
    EXPECT_FALSE(taken);
}

// The audio thread never waits for the drawing side's copy: points closed meanwhile are placed,
// oldest first, at the next store; beyond the owed points the last takes in the others.
TEST(ScopeDataProvider, PointsClosedWhileAnotherThreadCopiesArePlacedAtTheNextStore)
{
    CMultiLayerScopeDataProvider provider;
    // Sixteen points of one sample each, so every sample pushed closes a point.
    configure(provider, 1, 16, 1.0f);
    {
        LockHeldElsewhere drawing([&] { provider.lock(); }, [&] { provider.unlock(); });
        // Ten points while the lock is held elsewhere: a waiting store would never come back.
        std::vector<float> samples;
        for (int i = 1; i <= 10; ++i)
            samples.push_back(0.01f * float(i));
        pushMono(provider, samples);
    }
    // This push finds the lock free and stores the owed points before its own 0.5 point.
    pushMono(provider, {0.5f});

    const auto points = copy(provider, 0, 16);
    // Oldest first: seven empty points, the first seven owed, the last owed taking in three.
    for (int i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ(points[size_t(i)].maximum, 0.0f) << i;
    for (int i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ(points[size_t(7 + i)].maximum, 0.01f * float(i + 1)) << i;
    // Point 14 takes in the eighth to tenth samples, 0.08 to 0.10.
    EXPECT_FLOAT_EQ(points[14].minimum, 0.08f);
    EXPECT_FLOAT_EQ(points[14].maximum, 0.10f);
    EXPECT_FLOAT_EQ(points[15].maximum, 0.5f);
}
