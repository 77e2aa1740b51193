/*
 * Checks the sync/flow scope provider, which folds pushed mono samples into min/max points per
 * layer. The helpers give one layer a chosen number of samples per point, push blocks of samples,
 * and read minima back under the provider's lock. Tests cover the inverted storing of mono samples
 * and carrying fractional samples per point. They also cover how a trigger offset counts down
 * across blocks and whether it restarts the sweep at the left edge in synced mode. The remaining
 * ones cover how the sync divider chooses which sync points restart, flowing mode, mode switches
 * clearing the picture, and skipSamples matching a push.
 */
#include "gui/controls/scope/SyncFlowScopeProvider.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using Provider = CMultiLayerScopeDataProvider_SyncFlow;

// One mono layer of `points` points, one sample per point (rate 1000, `points` ms).
void configure(Vesk::CMultiLayerScopeDataProvider& provider, int points, float perPoint = 1.0f)
{
    // At a rate of 1000 each millisecond is one sample, so length perPoint x points ms gives
    // perPoint samples per point; configure(4, 2.0) makes 8 samples over 4 points, 2 each.
    provider.setNumLayers(1);
    provider.setNumPoints(points);
    provider.setSampleRate(1000.0f);
    provider.setLengthMs(perPoint * float(points));
}

void push(Vesk::IScopeDataProvider& provider, const std::vector<float>& samples)
{
    // A mono input on layer 0; the second channel pointer stays null.
    ScopeLayerInput input{kScopeInputMono, 0, samples.data(), nullptr};
    ScopeLayerInput* inputs[] = {&input};
    provider.pushSamples(inputs, int32_t(samples.size()));
}

void pushConstant(Vesk::IScopeDataProvider& provider, int count, float value)
{
    push(provider, std::vector<float>(size_t(count), value));
}

std::vector<float> minima(Vesk::IScopeDataProvider& provider, int count)
{
    std::vector<ScopePoint> points(static_cast<size_t>(count));
    // copyLayer is bracketed by lock and unlock as in the tests themselves.
    provider.lock();
    provider.copyLayer(0, points.data(), count);
    provider.unlock();
    std::vector<float> out;
    for (const ScopePoint& p : points)
        out.push_back(p.minimum);
    return out;
}

} // namespace

TEST(SyncFlowScopeProvider, MonoLayersAreStoredUpsideDown)
{
    Provider provider;
    configure(provider, 4, 2.0f);
    push(provider, {0.5f, 0.5f});
    provider.lock();
    ScopePoint points[4];
    provider.copyLayer(0, points, 4);
    provider.unlock();
    // The two samples of 0.5 close one point, stored negated, at index 3 where the newest point
    // sits.
    EXPECT_FLOAT_EQ(points[3].minimum, -0.5f);
    EXPECT_FLOAT_EQ(points[3].maximum, -0.5f);

    push(provider, {0.25f, -0.75f});
    provider.lock();
    provider.copyLayer(0, points, 4);
    provider.unlock();
    EXPECT_FLOAT_EQ(points[3].minimum, -0.25f);
    // Negation swaps the ends: samples 0.25 and -0.75 give a minimum of -0.25 and a maximum of
    // 0.75.
    EXPECT_FLOAT_EQ(points[3].maximum, 0.75f);
}

TEST(SyncFlowScopeProvider, TheFractionOfSamplesPerPointIsCarried)
{
    // 441 samples at 44.1 per point: ten points on the absolute grid; the plain provider, which
    // drops the fraction, closes only nine (45 samples each).
    Provider synced;
    Vesk::CMultiLayerScopeDataProvider plain;
    for (Vesk::CMultiLayerScopeDataProvider* provider :
         {static_cast<Vesk::CMultiLayerScopeDataProvider*>(&synced), &plain})
    {
        provider->setNumLayers(1);
        provider->setNumPoints(100);
        provider->setLengthMs(100.0f); // 44.1 samples per point at 44100
        // Both providers get 441 samples of -1, which store as 1 and so count as filled below.
        pushConstant(*provider, 441, -1.0f);
    }
    auto countFilled = [](const std::vector<float>& values)
    {
        int filled = 0;
        for (float v : values)
            filled += v != 0.0f ? 1 : 0;
        return filled;
    };
    // 441 / 44.1 = 10 points; the plain one closes floor(441 / 45) = 9.
    EXPECT_EQ(countFilled(minima(synced, 100)), 10);
    EXPECT_EQ(countFilled(minima(plain, 100)), 9);
}

TEST(SyncFlowScopeProvider, ATriggerOffsetOfZeroRestartsBeforeTheFirstSample)
{
    Provider provider;
    configure(provider, 6);
    provider.setSynced(true);
    provider.setSyncDivider(1);
    pushConstant(provider, 3, 1.0f);
    // An offset of 0 means the sync point lies before the block's first sample.
    provider.setTriggerOffset(0);
    push(provider, {0.5f});
    // A fired sync point leaves the offset at -1.
    EXPECT_EQ(provider.getTriggerOffset(), -1);
    const auto values = minima(provider, 6);
    EXPECT_FLOAT_EQ(values[0], -0.5f) << "the new sample is drawn at the left edge";
    // Only the first point is overwritten; the rest of the earlier sweep stays.
    EXPECT_FLOAT_EQ(values[1], -1.0f);
}

TEST(SyncFlowScopeProvider, AnOffsetBeyondTheBlockIsLoweredAndFiresLater)
{
    Provider provider;
    configure(provider, 20);
    provider.setSynced(true);
    provider.setSyncDivider(1);
    pushConstant(provider, 5, 1.0f);
    provider.setTriggerOffset(12);
    pushConstant(provider, 8, 1.0f);
    // The offset of 12 counts down by the 8 samples pushed, leaving 4.
    EXPECT_EQ(provider.getTriggerOffset(), 4);
    pushConstant(provider, 4, 1.0f);
    // A block exactly as long as the remaining offset fires it.
    EXPECT_EQ(provider.getTriggerOffset(), -1);
    push(provider, {0.25f, 0.25f});
    // The sweep restarted at the sync point after 17 samples: the point that closes there is
    // drawn at the left edge and the following samples after it; the rest is the old sweep.
    const auto values = minima(provider, 20);
    EXPECT_FLOAT_EQ(values[1], -0.25f);
    EXPECT_FLOAT_EQ(values[2], -0.25f);
    EXPECT_FLOAT_EQ(values[3], -1.0f);
}

// While no display shows, the effect lets its blocks pass unfolded: the sync point comes nearer
// exactly as when they are pushed.
TEST(SyncFlowScopeProvider, SkippedSamplesBringTheSyncPointNearerAsPushedOnesDo)
{
    struct Case
    {
        int32_t offset;
        int32_t count;
    };
    // Covers no pending point (-1), an offset of 0 with and without samples, offsets equal to,
    // just beyond and far beyond the count, and an offset larger than a one-sample block.
    for (const Case c : {Case{-1, 8}, Case{0, 8}, Case{0, 0}, Case{5, 5}, Case{6, 5}, Case{100, 64},
                         Case{3, 1}, Case{7, 0}})
    {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", count " << c.count);
        Provider pushed;
        Provider skipped;
        configure(pushed, 20, 3.0f);
        pushed.setSynced(true);
        pushed.setTriggerOffset(c.offset);
        // The skipped provider is neither configured nor synced: only the offset arithmetic is
        // compared.
        skipped.setTriggerOffset(c.offset);
        pushConstant(pushed, c.count, 0.5f);
        skipped.skipSamples(c.count);
        EXPECT_EQ(skipped.getTriggerOffset(), pushed.getTriggerOffset());
    }
}

TEST(SyncFlowScopeProvider, FlowingModeOnlyConsumesSyncPoints)
{
    Provider provider;
    configure(provider, 4);
    provider.setSynced(false);
    pushConstant(provider, 2, 1.0f);
    provider.setTriggerOffset(1);
    push(provider, {0.5f, 0.25f});
    // In flowing mode the sync point is used up but the sweep does not restart.
    EXPECT_EQ(provider.getTriggerOffset(), -1);
    const auto values = minima(provider, 4);
    EXPECT_FLOAT_EQ(values[3], -0.25f) << "newest point at the right edge";
    EXPECT_FLOAT_EQ(values[2], -0.5f);
    // Points scroll left: the 0.5 and 0.25 points take the two right slots, and a point from the
    // first two samples is still at index 1.
    EXPECT_FLOAT_EQ(values[1], -1.0f);
}

TEST(SyncFlowScopeProvider, DividerZeroRestartsOnlyOnceTheRingIsFullAndHoldsMeanwhile)
{
    Provider provider;
    configure(provider, 4);
    provider.setSynced(true);
    provider.setSyncDivider(0);
    pushConstant(provider, 2, 1.0f);
    provider.setTriggerOffset(0);
    // With divider 0 the sync point comes before the fourth point is filled, so the sample lands
    // at index 2.
    pushConstant(provider, 1, 0.5f); // not full yet: no restart
    auto values = minima(provider, 4);
    EXPECT_FLOAT_EQ(values[2], -0.5f);

    // Of the five samples one fills index 3; the other four are dropped while the ring holds.
    pushConstant(provider, 5, 0.25f); // fills the last point, then holds
    values = minima(provider, 4);
    EXPECT_FLOAT_EQ(values[0], -1.0f) << "a full picture is not overwritten";
    EXPECT_FLOAT_EQ(values[3], -0.25f);

    provider.setTriggerOffset(0);
    pushConstant(provider, 1, 0.75f);
    values = minima(provider, 4);
    // A sync point once the ring is full restarts the sweep at index 0.
    EXPECT_FLOAT_EQ(values[0], -0.75f) << "the sync point after the ring is full restarts it";
}

TEST(SyncFlowScopeProvider, DividerTwoRestartsAtEverySecondSyncPoint)
{
    Provider provider;
    configure(provider, 8);
    provider.setSynced(true);
    provider.setSyncDivider(2);
    pushConstant(provider, 3, 1.0f);
    provider.setTriggerOffset(0);
    // Divider 2 ignores the first sync point, so this sample continues the sweep at index 3.
    pushConstant(provider, 1, 0.5f); // first sync point: the sweep runs on
    EXPECT_FLOAT_EQ(minima(provider, 8)[3], -0.5f);
    provider.setTriggerOffset(0);
    pushConstant(provider, 1, 0.25f); // second: back to the left edge
    const auto values = minima(provider, 8);
    EXPECT_FLOAT_EQ(values[0], -0.25f);
    // The restart overwrites index 0 and keeps the rest of the old sweep, including index 3.
    EXPECT_FLOAT_EQ(values[3], -0.5f);
}

TEST(SyncFlowScopeProvider, SwitchingModesEmptiesEveryLayerAndStartsAtTheLeftEdge)
{
    Provider provider;
    configure(provider, 4);
    provider.setSynced(true);
    pushConstant(provider, 3, 1.0f);
    provider.setSynced(false);
    // Leaving synced mode clears the layer to zero.
    for (float v : minima(provider, 4))
        EXPECT_FLOAT_EQ(v, 0.0f);
    pushConstant(provider, 1, 0.5f);
    provider.setSynced(true);
    EXPECT_TRUE(provider.isSynced());
    pushConstant(provider, 1, 0.25f);
    const auto values = minima(provider, 4);
    EXPECT_FLOAT_EQ(values[0], -0.25f);
    // Switching back to synced cleared the flowing sample too, and the new sweep begins at index 0
    // with index 1 empty.
    EXPECT_FLOAT_EQ(values[1], 0.0f);
}

TEST(SyncFlowScopeProvider, NegativeDividerBecomesZero)
{
    Provider provider;
    provider.setSyncDivider(-3);
    // setSyncDivider clamps negative values to 0.
    EXPECT_EQ(provider.getSyncDivider(), 0);
}
