// The built module under a VST 2 host that behaves as Audacity 3.2 does: it crashes when asked
// anything that needs its own object before the entry point returns, cannot say which shell
// member it wants, and gives only a tempo and a sample position in blocks of 8192 samples (one
// of 130 after the first). Every other host keeps the shell of three.

#include "BeatGrid.h"
#include "HostRun.h"
#include "Vst2TimelineHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using namespace beatgrid;

constexpr int32_t kEffect = Vst2::fourCharCode('O', 'K', 'D', 'L');
constexpr int32_t kTransmitter = Vst2::fourCharCode('O', 'H', 'p', 'w');
constexpr int32_t kKeyrelay = Vst2::fourCharCode('O', 'g', 'n', 'q');

vst2host::TimelineHost::Identity audacity()
{
    vst2host::TimelineHost::Identity identity;
    identity.product = "Audacity";
    identity.vendor = "Audacity Team";
    identity.vendorVersion = 3020400;
    identity.supportsShells = true;
    identity.objectOnlyAfterLoad = true;
    return identity;
}

std::string effectName(vst2host::TimelineHost& host)
{
    char name[256] = {};
    host.dispatch(Vst2::effGetEffectName, 0, 0, name);
    return name;
}

// Audacity's blocks: 8192 samples, then one of 130 (the latency it reported), then 8192 on.
std::vector<int32_t> audacityBlocks(int64_t total)
{
    std::vector<int32_t> sizes;
    for (int64_t at = 0; at < total;)
    {
        const int32_t n = int32_t(std::min<int64_t>(sizes.size() == 1 ? 130 : 8192, total - at));
        sizes.push_back(n);
        at += n;
    }
    return sizes;
}

TEST(AudacityHost, RegistersDuckbandAloneAsAnOrdinaryEffectWithoutAskingTooEarly)
{
    vst2host::LoadedModule loaded(modulePath());
    vst2host::TimelineHost host(audacity());
    ASSERT_TRUE(host.load(loaded.entry));
    EXPECT_TRUE(host.askedTooEarly.empty()) << testing::PrintToString(host.askedTooEarly);
    EXPECT_TRUE(host.callsOf(Vst2::audioMasterCurrentId).empty());
    // The shell is asked for the host's product before anything else.
    ASSERT_FALSE(host.calls.empty());
    EXPECT_EQ(host.calls.front().opcode, Vst2::audioMasterGetProductString);

    host.start(kRate, 8192);
    EXPECT_EQ(host.effect->uniqueId, kEffect);
    EXPECT_EQ(host.dispatch(Vst2::effGetPlugCategory), Vst2::kPlugCategUnknown);
    EXPECT_EQ(effectName(host), "YUF Duckband");
    EXPECT_EQ(host.effect->numInputs, 4);
    EXPECT_EQ(host.effect->numOutputs, 2);
}

TEST(AudacityHost, HostSyncDucksOnTheBeatFromTempoAndSamplePositionAlone)
{
    vst2host::LoadedModule loaded(modulePath());
    constexpr int64_t kTenSeconds = 441000;
    const std::vector<HostBlock> blocks = hostBlocks({}, audacityBlocks(kTenSeconds));

    vst2host::TimelineHost host(audacity());
    ASSERT_TRUE(host.load(loaded.entry));
    host.start(kRate, 8192);
    const int64_t latency = host.effect->initialDelay;
    const std::vector<float> rendered =
        vst2host::renderLevel(host, blocks,
                              [](vst2host::TimelineHost& host, const HostBlock& block)
                              {
                                  // Its musical position stays 0 and is not marked valid.
                                  host.time = Vst2::TimeInfo{};
                                  host.time.samplePos = double(block.position);
                                  host.time.sampleRate = kRate;
                                  host.time.tempo = kTempo;
                                  host.time.flags =
                                      Vst2::kTransportPlaying | Vst2::kNanosValid | Vst2::kTempoValid;
                              });
    EXPECT_TRUE(host.askedTooEarly.empty());

    // A host giving its whole transport, over the same blocks.
    vst2host::TimelineHost::Identity whole;
    whole.currentId = kEffect;
    vst2host::TimelineHost reference(whole);
    ASSERT_TRUE(reference.load(loaded.entry));
    reference.start(kRate, 8192);
    const std::vector<float> expected =
        vst2host::renderLevel(reference, blocks,
                              [](vst2host::TimelineHost& host, const HostBlock& block)
                              {
                                  const double quarters = double(block.position) / double(kSamplesPerBeat);
                                  host.time = Vst2::TimeInfo{};
                                  host.time.samplePos = double(block.position);
                                  host.time.sampleRate = kRate;
                                  host.time.tempo = kTempo;
                                  host.time.ppqPos = quarters;
                                  host.time.barStartPos = double(int64_t(quarters / 4.0) * 4);
                                  host.time.timeSigNumerator = 4;
                                  host.time.timeSigDenominator = 4;
                                  host.time.flags = Vst2::kTransportPlaying | Vst2::kPpqPosValid |
                                                    Vst2::kTempoValid | Vst2::kBarsValid |
                                                    Vst2::kTimeSigValid;
                              });

    // Twenty beats in ten seconds at 120 BPM, each within the latency after its beat, and the
    // level back above 90 % between them (duckStarts counts only such ducks).
    const std::vector<int64_t> ducks = duckStarts(rendered);
    const std::vector<int64_t> beats = expectedBeats(blocks);
    ASSERT_EQ(beats.size(), 20u);
    ASSERT_EQ(ducks.size(), beats.size()) << testing::PrintToString(ducks);
    const std::vector<int64_t> referenceDucks = duckStarts(expected);
    ASSERT_EQ(referenceDucks.size(), ducks.size());
    for (size_t i = 0; i < ducks.size(); ++i)
    {
        EXPECT_GE(ducks[i], beats[i]) << "duck " << i;
        EXPECT_LE(ducks[i], beats[i] + latency + 2) << "duck " << i;
        EXPECT_NEAR(double(ducks[i]), double(referenceDucks[i]), 2.0) << "duck " << i;
    }
}

TEST(AudacityHost, EveryOtherHostStillSeesTheShellOfThreeCreatedById)
{
    vst2host::LoadedModule loaded(modulePath());
    for (const char* product : {"REAPER", "Bitwig Studio", "", "Audacity Clone Pro"})
    {
        SCOPED_TRACE(product);
        vst2host::TimelineHost::Identity identity;
        identity.product = product;
        vst2host::TimelineHost scan(identity);
        ASSERT_TRUE(scan.load(loaded.entry));
        EXPECT_EQ(scan.effect->uniqueId, 0);
        EXPECT_EQ(scan.dispatch(Vst2::effGetPlugCategory), Vst2::kPlugCategShell);
        EXPECT_EQ(scan.callsOf(Vst2::audioMasterCurrentId).size(), 1u);
        std::vector<int32_t> members;
        char name[64] = {};
        while (const intptr_t id = scan.dispatch(Vst2::effShellGetNextPlugin, 0, 0, name))
            members.push_back(int32_t(id));
        EXPECT_EQ(members, (std::vector<int32_t>{kEffect, kTransmitter, kKeyrelay}));

        for (int32_t id : members)
        {
            identity.currentId = id;
            vst2host::TimelineHost member(identity);
            ASSERT_TRUE(member.load(loaded.entry));
            EXPECT_EQ(member.effect->uniqueId, id);
        }
    }
}

} // namespace
