/*
 * Tests the queue that holds parameter changes timed within a host block, and processSubBlocks,
 * which cuts a host block into sub-blocks so each queued change lands on its own sample. A change
 * is queued with a sample offset. beginParameterBlock or beginBlock then settles the offsets for
 * the coming block, moving them onto a tempo grid when one is set. The plug-in's process runs once
 * per sub-block, and clearParameterQueue empties the queue afterwards. The grid setting is
 * process-wide, so each test that sets it turns it off with -1 before it ends.
 */
#include "framework/ParameterQueue.h"
#include "framework/ParameterProperty.h"
#include "framework/ProcessBlock.h"
#include "framework/SubBlocks.h"
#include "framework/TarselOS.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tarsel;

namespace
{
// Sets the range only, leaving the curve at its default.
void setRange(ParameterProperty& property, float minimum, float maximum)
{
    property.setMax(maximum);
    property.setMin(minimum);
}
} // namespace

namespace
{
// Logs every process call: its length, the first input sample (the channel holds 0, 1, 2, ...,
// so it shows how far the pairs moved) and the transport position.
struct SubBlockLog : TarselOS
{
    SubBlockLog() : TarselOS(nullptr) {}
    // Runs once per sub-block, so the three logs grow in step.
    void process(ProcessBlock* block) override
    {
        lengths.push_back(block->numSamples);
        firstSamples.push_back(block->inputs[0].getLeft()[0]);
        positions.push_back(block->transport.samplePosition);
    }
    std::vector<int32_t> lengths;
    std::vector<float> firstSamples;
    std::vector<double> positions;
};

// A host block of n samples over ramp channels, with the transport at 120 BPM from position.
struct HostBlock
{
    // Both input channels hold the ramp 0, 1, 2, ..., so a sub-block's first input sample equals
    // its offset in the host block. The single output buffer holds both channels back to back.
    explicit HostBlock(int32_t n, double position = 0.0)
        : left(size_t(n)), right(size_t(n)), out(size_t(n) * 2)
    {
        for (int32_t i = 0; i < n; ++i)
            left[size_t(i)] = right[size_t(i)] = float(i);
        float* inputs[2] = {left.data(), right.data()};
        float* outputs[2] = {out.data(), out.data() + n};
        buildProcessBlock(&block, inputs, 1, outputs, 1, n);
        block.transport.samplePosition = position;
        block.transport.tempo = 120.0f;
        block.transport.playing = 1;
        // At ppq position 0 and 120 BPM, the next beat is 22050 samples away at 44.1 kHz.
        block.transport.samplesToNextBeat = samplesToNextBeat(120.0, 0.0, 44100.0);
    }
    std::vector<float> left, right, out;
    ProcessBlock block;
};
} // namespace

TEST(ParameterQueue, SubBlocksCutAtEveryChange)
{
    SubBlockLog plugin;
    ParameterProperty a, b, c;
    for (ParameterProperty* p : {&a, &b, &c})
        setRange(*p, 0.0f, 1000.0f);
    // Records at which sample of the host block each change arrives: the samples rendered so far.
    struct PositionLog : ParameterChangeListener
    {
        SubBlockLog* plugin = nullptr;
        std::vector<std::pair<int32_t, float>> changes;
        void parameterChanged(ParameterProperty* property) override
        {
            int32_t position = 0;
            for (int32_t n : plugin->lengths)
                position += n;
            changes.emplace_back(position, property->getValue());
        }
    } log;
    log.plugin = &plugin;
    for (ParameterProperty* p : {&a, &b, &c})
        p->addListener(&log, false);

    plugin.queueParameterChange(&a, 0.125f, 0);
    plugin.queueParameterChange(&b, 0.25f, 64);
    // Offset 1000 lies past the 256-sample block, and the logs show this change applied on the
    // last sample, 255.
    plugin.queueParameterChange(&c, 0.5f, 1000);
    HostBlock host(256);
    plugin.beginParameterBlock(&host.block.transport, 256);
    // With -1 there is no cap on sub-block length. Each change gets a one-sample sub-block of its
    // own and the gaps fill the rest: 1 + 63 + 1 + 190 + 1 = 256.
    processSubBlocks(plugin, host.block, -1, true, 44100.0);
    plugin.clearParameterQueue();

    EXPECT_EQ(plugin.lengths, (std::vector<int32_t>{1, 63, 1, 190, 1}));
    EXPECT_EQ(plugin.firstSamples, (std::vector<float>{0, 1, 64, 65, 255}));
    EXPECT_EQ(plugin.positions, (std::vector<double>{0, 1, 64, 65, 255}));
    ASSERT_EQ(log.changes.size(), 3u);
    EXPECT_EQ(log.changes[0], std::make_pair(0, 125.0f));
    EXPECT_EQ(log.changes[1], std::make_pair(64, 250.0f));
    EXPECT_EQ(log.changes[2], std::make_pair(255, 500.0f));
    EXPECT_TRUE(plugin.parameterQueue().entries().empty());
    // After the block the transport has moved on: the next beat is 256 samples nearer, and the ppq
    // position has advanced 256 samples at two beats per second.
    EXPECT_EQ(host.block.transport.samplesToNextBeat, 22050 - 256);
    EXPECT_DOUBLE_EQ(host.block.transport.ppqPosition, 256.0 * 2.0 / 44100.0);
}

TEST(ParameterQueue, SubBlocksKeepToTheLongestThePluginTakes)
{
    SubBlockLog plugin;
    HostBlock host(200, 1000.0);
    // A cap of 64 with nothing queued cuts 200 samples into 64, 64, 64 and the remaining 8. Each
    // sub-block's transport starts at 1000 plus its offset.
    processSubBlocks(plugin, host.block, 64, false, 44100.0);
    EXPECT_EQ(plugin.lengths, (std::vector<int32_t>{64, 64, 64, 8}));
    EXPECT_EQ(plugin.firstSamples, (std::vector<float>{0, 64, 128, 192}));
    EXPECT_EQ(plugin.positions, (std::vector<double>{1000, 1064, 1128, 1192}));

    SubBlockLog empty;
    HostBlock none(0);
    // An empty host block leads to no process call.
    processSubBlocks(empty, none.block, -1, true, 44100.0);
    EXPECT_TRUE(empty.lengths.empty());
}

TEST(ParameterQueue, GridHoldsChangesUntilTheNextLine)
{
    // Sixteenths at 120 BPM and 44.1 kHz are 5512.5 samples apart: from 5000 the next line is
    // 512 samples on.
    ParameterProperty a, b;
    struct Case
    {
        const char* what;
        int32_t numSamples;
        uint8_t playing;
        int32_t expected;
    } cases[] = {{"playing", 1024, 1, 512}, {"stopped", 1024, 0, 0}, {"line beyond the block", 256, 1, 0}};
    // The grid is global and is turned off again after the loop.
    setParameterQuantizeGrid(1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TarselOS plugin(nullptr);
        EXPECT_TRUE(plugin.queueParameterChange(&a, 0.5f, 0));
        plugin.queueParameterChange(&b, 0.5f, 100);
        HostBlock host(c.numSamples, 5000.0);
        host.block.transport.playing = c.playing;
        plugin.beginParameterBlock(&host.block.transport, c.numSamples);
        // Both changes, queued at 0 and 100, move to the line at 512 while playing. When stopped,
        // or when the line falls past the block, both offsets become 0.
        EXPECT_EQ(plugin.parameterQueue().entries()[0].sampleOffset, c.expected);
        EXPECT_EQ(plugin.parameterQueue().entries()[1].sampleOffset, c.expected);
    }
    setParameterQuantizeGrid(-1);
}

TEST(ParameterQueue, OneEntryPerParameter)
{
    ParameterQueue queue;
    ParameterProperty first, second;
    setRange(first, 20.0f, 20000.0f);
    // Without a grid, queue returns false.
    EXPECT_FALSE(queue.queue(&first, 0.5f, 100));
    EXPECT_FALSE(queue.queue(&second, 0.9f, 5));
    // A second change to the same parameter replaces the first entry's offset and value in place,
    // and the null parameter adds nothing, which leaves two entries.
    EXPECT_FALSE(queue.queue(&first, 0.25f, 300));
    EXPECT_FALSE(queue.queue(nullptr, 0.3f, 7));
    ASSERT_EQ(queue.entries().size(), 2u);
    const QueuedParameterChange& entry = queue.entries()[0];
    EXPECT_EQ(entry.parameter, &first);
    EXPECT_EQ(entry.sampleOffset, 300);
    // 5015 is 20 + 0.25 * (20000 - 20) from the linear mapping.
    EXPECT_FLOAT_EQ(entry.value, 5015.0f);
    EXPECT_FLOAT_EQ(entry.normalizedValue, 0.25f);

    // The plain value is the parameter's own mapping: range 20..20000, linear, at 0.5.
    ParameterQueue other;
    other.queue(&first, 0.5f, 0);
    EXPECT_FLOAT_EQ(other.entries()[0].value, 10010.0f);
}

TEST(ParameterQueue, PluginMayApplyDueChangesItself)
{
    struct SelfApplying : TarselOS
    {
        SelfApplying() : TarselOS(nullptr) {}
        // Returning true claims the change, so the queue does not set the parameter itself.
        bool applyQueuedParameterChange(int32_t index, float normalized, ParameterProperty*) override
        {
            seen.emplace_back(index, normalized);
            return true;
        }
        std::vector<std::pair<int32_t, float>> seen;
    } plugin;
    ParameterProperty parameter;
    parameter.setIndex(4);
    plugin.queueParameterChange(&parameter, 0.75f, 0);
    int32_t length = 32;
    // The change due at offset 0 shortens the coming sub-block to one sample.
    plugin.applyDueParameterChanges(&length);
    EXPECT_EQ(length, 1);
    EXPECT_EQ(plugin.seen, (std::vector<std::pair<int32_t, float>>{{4, 0.75f}}));
    EXPECT_EQ(parameter.getValue(), 0.0f);
    // A claimed entry stays in the list with its parameter cleared until removeApplied drops it.
    EXPECT_EQ(plugin.parameterQueue().entries()[0].parameter, nullptr);

    // Applied entries are dropped on request; the rest keep their order.
    ParameterProperty later1, later2;
    plugin.queueParameterChange(&later1, 0.1f, 50);
    plugin.queueParameterChange(&later2, 0.2f, 60);
    // Drops the cleared entry and leaves the two new ones in their order.
    plugin.parameterQueue().removeApplied();
    ASSERT_EQ(plugin.parameterQueue().entries().size(), 2u);
    EXPECT_EQ(plugin.parameterQueue().entries()[0].parameter, &later1);
    plugin.parameterQueue().removeAt(0);
    // An index past the end is ignored.
    plugin.parameterQueue().removeAt(5);
    ASSERT_EQ(plugin.parameterQueue().entries().size(), 1u);
    EXPECT_EQ(plugin.parameterQueue().entries()[0].parameter, &later2);
}

TEST(ParameterQueue, GridMovesEveryChangeToItsLine)
{
    ParameterQueue queue;
    ParameterProperty a, b;
    setParameterQuantizeGrid(1);
    EXPECT_TRUE(queue.queue(&a, 0.5f, 3));
    // Under a grid, queue returns true even for a null parameter.
    EXPECT_TRUE(queue.queue(nullptr, 0.5f, 3));
    queue.queue(&b, 0.5f, 200);
    // beginBlock moves every entry to the given line offset, whatever its queued offset. A
    // negative line offset clamps to 0.
    queue.beginBlock(256, true, 40);
    EXPECT_EQ(queue.entries()[0].sampleOffset, 40);
    EXPECT_EQ(queue.entries()[1].sampleOffset, 40);
    queue.beginBlock(256, true, -5);
    EXPECT_EQ(queue.entries()[0].sampleOffset, 0);
    setParameterQuantizeGrid(-1);
    EXPECT_FALSE(queue.queue(&a, 0.5f, 3));

    EXPECT_EQ(gridDivision(0), 5);
    EXPECT_EQ(gridDivision(1), 4);
    EXPECT_EQ(gridDivision(2), 3);
    EXPECT_EQ(gridDivision(3), 0);
}

TEST(ParameterQueue, BeatAndGridDistances)
{
    // The tempo counts as at least 10 BPM: 6 s per beat.
    EXPECT_EQ(samplesToNextBeat(5.0, 0.0, 44100.0), 6 * 44100);
    EXPECT_EQ(samplesToNextBeat(120.0, 0.0, 44100.0), 22050);
    // Position 2.5 ppq is half a beat before beat 3, which at 22050 samples per beat is 11025.
    EXPECT_EQ(samplesToNextBeat(120.0, 2.5, 44100.0), 11025);
    // A sample rate of 0 gives 0 rather than a distance.
    EXPECT_EQ(samplesToNextBeat(120.0, 1.0, 0.0), 0);

    // Quarter notes at 120 BPM and 44.1 kHz are 22050 samples apart.
    EXPECT_EQ(samplesToNextGridLine(44100.0, 120.0, 44100.0, 2), 0);
    // One sample past the line at 44100, the next line is 22049 away.
    EXPECT_EQ(samplesToNextGridLine(44101.0, 120.0, 44100.0, 2), 22049);
    // At division 0 the lines are 88200 apart, four beats, and at division 5 about 2756 apart,
    // 22050 / 8.
    EXPECT_EQ(samplesToNextGridLine(1000.0, 120.0, 44100.0, 0), 88200 - 1000);
    EXPECT_EQ(samplesToNextGridLine(1000.0, 120.0, 44100.0, 5), 2756 - 1000);
    // A negative position counts forward to the line at 0, and a tempo of 0 gives 0.
    EXPECT_EQ(samplesToNextGridLine(-1000.0, 120.0, 44100.0, 2), 1000);
    EXPECT_EQ(samplesToNextGridLine(1000.0, 0.0, 44100.0, 2), 0);
}
