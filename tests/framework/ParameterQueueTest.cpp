#include "framework/ParameterQueue.h"
#include "framework/ParameterProperty.h"
#include "framework/TarselOS.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tarsel;

namespace
{
// Records at which sample of the host block each parameter change arrived.
struct PositionLog : ParameterChangeListener
{
    int32_t* position = nullptr;
    std::vector<std::pair<int32_t, float>> changes;
    void parameterChanged(ParameterProperty* property) override
    {
        changes.emplace_back(*position, property->getValue());
    }
};

void setRange(ParameterProperty& property, float minimum, float maximum)
{
    property.setMax(maximum);
    property.setMin(minimum);
}
} // namespace

TEST(ParameterQueue, SubBlocksCutAtEveryChange)
{
    TarselOS plugin(nullptr);
    ParameterProperty a, b, c;
    for (ParameterProperty* p : {&a, &b, &c})
        setRange(*p, 0.0f, 1000.0f);
    int32_t position = 0;
    PositionLog log;
    log.position = &position;
    for (ParameterProperty* p : {&a, &b, &c})
        p->addListener(&log, false);

    plugin.queueParameterChange(&a, 0.125f, 0);
    plugin.queueParameterChange(&b, 0.25f, 64);
    plugin.queueParameterChange(&c, 0.5f, 1000);
    plugin.parameterQueue().beginBlock(256, false, 0);

    std::vector<int32_t> subBlocks;
    int32_t remaining = 256;
    while (remaining != 0)
    {
        int32_t length = remaining;
        plugin.applyDueParameterChanges(&length);
        subBlocks.push_back(length);
        position += length;
        remaining -= length;
    }
    plugin.clearParameterQueue();

    EXPECT_EQ(subBlocks, (std::vector<int32_t>{1, 63, 1, 190, 1}));
    ASSERT_EQ(log.changes.size(), 3u);
    EXPECT_EQ(log.changes[0], std::make_pair(0, 125.0f));
    EXPECT_EQ(log.changes[1], std::make_pair(64, 250.0f));
    EXPECT_EQ(log.changes[2], std::make_pair(255, 500.0f));
    EXPECT_TRUE(plugin.parameterQueue().entries().empty());
}

TEST(ParameterQueue, OneEntryPerParameter)
{
    ParameterQueue queue;
    ParameterProperty first, second;
    setRange(first, 20.0f, 20000.0f);
    EXPECT_FALSE(queue.queue(&first, 0.5f, 100));
    EXPECT_FALSE(queue.queue(&second, 0.9f, 5));
    EXPECT_FALSE(queue.queue(&first, 0.25f, 300));
    EXPECT_FALSE(queue.queue(nullptr, 0.3f, 7));
    ASSERT_EQ(queue.entries().size(), 2u);
    const QueuedParameterChange& entry = queue.entries()[0];
    EXPECT_EQ(entry.parameter, &first);
    EXPECT_EQ(entry.sampleOffset, 300);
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
    plugin.applyDueParameterChanges(&length);
    EXPECT_EQ(length, 1);
    EXPECT_EQ(plugin.seen, (std::vector<std::pair<int32_t, float>>{{4, 0.75f}}));
    EXPECT_EQ(parameter.getValue(), 0.0f);
    EXPECT_EQ(plugin.parameterQueue().entries()[0].parameter, nullptr);

    // Applied entries are dropped on request; the rest keep their order.
    ParameterProperty later1, later2;
    plugin.queueParameterChange(&later1, 0.1f, 50);
    plugin.queueParameterChange(&later2, 0.2f, 60);
    plugin.parameterQueue().removeApplied();
    ASSERT_EQ(plugin.parameterQueue().entries().size(), 2u);
    EXPECT_EQ(plugin.parameterQueue().entries()[0].parameter, &later1);
    plugin.parameterQueue().removeAt(0);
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
    EXPECT_TRUE(queue.queue(nullptr, 0.5f, 3));
    queue.queue(&b, 0.5f, 200);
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
    EXPECT_EQ(samplesToNextBeat(120.0, 2.5, 44100.0), 11025);
    EXPECT_EQ(samplesToNextBeat(120.0, 1.0, 0.0), 0);

    // Quarter notes at 120 BPM and 44.1 kHz are 22050 samples apart.
    EXPECT_EQ(samplesToNextGridLine(44100.0, 120.0, 44100.0, 2), 0);
    EXPECT_EQ(samplesToNextGridLine(44101.0, 120.0, 44100.0, 2), 22049);
    EXPECT_EQ(samplesToNextGridLine(1000.0, 120.0, 44100.0, 0), 88200 - 1000);
    EXPECT_EQ(samplesToNextGridLine(1000.0, 120.0, 44100.0, 5), 2756 - 1000);
    EXPECT_EQ(samplesToNextGridLine(-1000.0, 120.0, 44100.0, 2), 1000);
    EXPECT_EQ(samplesToNextGridLine(1000.0, 0.0, 44100.0, 2), 0);
}
