// Host Sync through the built module's VST 2 and VST 3 entries, with hosts that leave parts of
// their transport out: every one ducks on the beat grid its tempo and sample position imply, at
// every block size.

#include "BeatGrid.h"
#include "HostRun.h"
#include "Vst2TimelineHost.h"
#include "Vst3Bundle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace
{

using namespace beatgrid;

enum Omitted : uint32_t
{
    kNothingOmitted = 0,
    kNoMusicalPosition = 1,
    kNoBars = 2,
    kNoTempo = 4,
    kNoTimeSignature = 8,
};

struct TransportCase
{
    const char* name;
    uint32_t omitted;
    bool noTransportAtAll; // VST 2: null time info; VST 3: no process context
    Timeline timeline;
};

const TransportCase kCases[] = {
    {"everything valid", kNothingOmitted, false, {}},
    {"no musical position", kNoMusicalPosition, false, {}},
    {"no bars", kNoBars, false, {}},
    {"no tempo", kNoTempo, false, {}},
    {"no time signature", kNoTimeSignature, false, {}},
    {"nothing at all", kNothingOmitted, true, {}},
    {"stopped, then started", kNoMusicalPosition, false, {30000, -1, 0}},
    // Jumps back from just before a beat to well after one: a beat scheduled before the jump
    // must not fire after it.
    {"a loop that jumps back", kNothingOmitted, false, {0, 60000, 10000}},
    {"a loop without musical position", kNoMusicalPosition, false, {0, 60000, 10000}},
};

// Four beats, and after the loop's jump one more.
constexpr int64_t kTotal = 76000;

// Values a host leaves in a field it does not mark valid: read as if valid, each would move the
// grid or stop it.
constexpr double kStalePpq = 3.7;
constexpr double kStaleTempo = 1.0;
constexpr double kStaleBarStart = 13.0;

double quarterNotes(int64_t position)
{
    return double(position) / double(kSamplesPerBeat);
}

void fillTimeInfo(Vst2::TimeInfo& time, const TransportCase& c, const HostBlock& block)
{
    time = Vst2::TimeInfo{};
    time.sampleRate = kRate;
    time.samplePos = double(block.position);
    time.flags = block.playing ? Vst2::kTransportPlaying : 0;
    const auto give = [&](uint32_t omission, int32_t flag, double& field, double value, double stale)
    {
        const bool valid = (c.omitted & omission) == 0;
        field = valid ? value : stale;
        if (valid)
            time.flags |= flag;
    };
    give(kNoMusicalPosition, Vst2::kPpqPosValid, time.ppqPos, quarterNotes(block.position), kStalePpq);
    give(kNoTempo, Vst2::kTempoValid, time.tempo, kTempo, kStaleTempo);
    give(kNoBars, Vst2::kBarsValid, time.barStartPos, std::floor(quarterNotes(block.position) / 4.0) * 4.0,
         kStaleBarStart);
    if ((c.omitted & kNoTimeSignature) == 0)
    {
        time.timeSigNumerator = 4;
        time.timeSigDenominator = 4;
        time.flags |= Vst2::kTimeSigValid;
    }
}

void fillContext(Vst3::ProcessContext& context, const TransportCase& c, const HostBlock& block)
{
    using Context = Vst3::ProcessContext;
    context = Context{};
    context.sampleRate = kRate;
    context.projectTimeSamples = block.position;
    context.state = block.playing ? Context::kPlaying : 0u;
    const auto give = [&](uint32_t omission, uint32_t flag, double& field, double value, double stale)
    {
        const bool valid = (c.omitted & omission) == 0;
        field = valid ? value : stale;
        if (valid)
            context.state |= flag;
    };
    give(kNoMusicalPosition, Context::kProjectTimeMusicValid, context.projectTimeMusic,
         quarterNotes(block.position), kStalePpq);
    give(kNoTempo, Context::kTempoValid, context.tempo, kTempo, kStaleTempo);
    give(kNoBars, Context::kBarPositionValid, context.barPositionMusic,
         std::floor(quarterNotes(block.position) / 4.0) * 4.0, kStaleBarStart);
    if ((c.omitted & kNoTimeSignature) == 0)
    {
        context.timeSigNumerator = 4;
        context.timeSigDenominator = 4;
        context.state |= Context::kTimeSigValid;
    }
}

struct Render
{
    std::vector<float> output;
    int64_t latency = 0;
};

Render renderVst2(const TransportCase& c, const std::vector<HostBlock>& blocks, int32_t maxBlock)
{
    vst2host::LoadedModule loaded(modulePath());
    vst2host::TimelineHost::Identity identity;
    identity.currentId = Vst2::fourCharCode('O', 'K', 'D', 'L');
    vst2host::TimelineHost host(identity);
    EXPECT_TRUE(host.load(loaded.entry));
    host.start(kRate, maxBlock);
    Render render;
    render.latency = host.effect->initialDelay;
    render.output = vst2host::renderLevel(host, blocks,
                                          [&c](vst2host::TimelineHost& host, const HostBlock& block)
                                          {
                                              host.givesTime = !c.noTransportAtAll;
                                              fillTimeInfo(host.time, c, block);
                                          });
    return render;
}

Render renderVst3(const TransportCase& c, const std::vector<HostBlock>& blocks, int32_t maxBlock)
{
    vst3bundle::Module module;
    vst3bundle::Plugin plugin(module, "OKDL", kRate, maxBlock);
    Render render;
    render.latency = plugin.processor->getLatencySamples();
    const std::vector<float> input(size_t(maxBlock), kLevel);
    std::vector<float> right(static_cast<size_t>(maxBlock));
    plugin.givesContext = !c.noTransportAtAll;
    for (const HostBlock& block : blocks)
    {
        fillContext(plugin.context, c, block);
        render.output.resize(render.output.size() + size_t(block.n));
        plugin.process(input.data(), input.data(), render.output.data() + block.streamStart, right.data(),
                       block.n);
    }
    return render;
}

// Each duck falls within the effect's latency after its beat: with the click filter the fall
// starts at the beat and ends at the delayed restart, from rest it drops at the restart.
void expectDucksOnTheGrid(const std::vector<int64_t>& ducks, const std::vector<int64_t>& beats,
                          int64_t latency)
{
    ASSERT_FALSE(beats.empty());
    ASSERT_EQ(ducks.size(), beats.size())
        << testing::PrintToString(ducks) << " on beats " << testing::PrintToString(beats);
    for (size_t i = 0; i < ducks.size(); ++i)
    {
        EXPECT_GE(ducks[i], beats[i]) << "duck " << i;
        EXPECT_LE(ducks[i], beats[i] + latency + 2) << "duck " << i;
    }
}

// Every case at one block size; each case's ducks also fall where a host that gives its whole
// transport over the same timeline makes them duck.
template <typename RenderRoad> void checkEveryCase(RenderRoad renderRoad, int32_t size)
{
    std::map<std::tuple<int64_t, int64_t, int64_t>, std::vector<int64_t>> wholeTransportDucks;
    for (const TransportCase& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.name << ", blocks of " << size);
        const std::vector<HostBlock> blocks = hostBlocks(c.timeline, blocksOf(size, kTotal));
        const Render render = renderRoad(c, blocks, size);
        const std::vector<int64_t> ducks = duckStarts(render.output);
        expectDucksOnTheGrid(ducks, expectedBeats(blocks), render.latency);

        const auto key = std::make_tuple(c.timeline.startsAt, c.timeline.loopEnd, c.timeline.loopStart);
        if (!wholeTransportDucks.contains(key))
        {
            const TransportCase whole{"whole", kNothingOmitted, false, c.timeline};
            wholeTransportDucks[key] = duckStarts(renderRoad(whole, blocks, size).output);
        }
        const std::vector<int64_t>& reference = wholeTransportDucks[key];
        ASSERT_EQ(ducks.size(), reference.size());
        for (size_t i = 0; i < ducks.size(); ++i)
            EXPECT_NEAR(double(ducks[i]), double(reference[i]), 2.0) << "duck " << i;
    }
}

class HostTransport : public testing::TestWithParam<int32_t>
{
};

TEST_P(HostTransport, Vst2HostSyncFollowsTheBeatGridOfWhatTheHostGives)
{
    checkEveryCase(renderVst2, GetParam());
}

TEST_P(HostTransport, Vst3HostSyncFollowsTheBeatGridOfWhatTheHostGives)
{
    checkEveryCase(renderVst3, GetParam());
}

// From one sample to blocks much longer than a beat (22050 samples).
INSTANTIATE_TEST_SUITE_P(BlockSizes, HostTransport, testing::Values(1, 100, 512, 4096, 8192, 65536));

} // namespace
