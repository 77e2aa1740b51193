// States a plug-in refuses, through every road of the built module as the test host drives it: a
// damaged, empty or foreign state is an error to the host and changes nothing, not even the
// program number of a VST 3 stream; a good one is taken. And on the VST 2 road, each byte of a
// bank chunk flipped in turn: every damaged bank is refused unchanged or gives what the
// undamaged bank gives.

#include "HostRun.h"
#include "HostedPlugin.h"
#include "PluginModule.h"
#include "Vst2Road.h"

#include "framework/ByteOrder.h"
#include "framework/ChunkStore.h"
#include "platform/vst2/Vst2Constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

const std::vector<std::string> kRoads = {"inhouse", "vst2", "vst3", "aax"};
const std::vector<std::string> kPlugins = {"OKDL", "OHpw", "Ognq"};

Bytes streamOf(const Bytes& chunk, int32_t program)
{
    Bytes stream(8 + chunk.size());
    Tarsel::writeLE32(stream.data(), uint32_t(chunk.size()));
    Tarsel::writeLE32(stream.data() + 4, uint32_t(program));
    std::copy(chunk.begin(), chunk.end(), stream.begin() + 8);
    return stream;
}

std::unique_ptr<host::IHostedPlugin> create(host::IPluginRoad& road, const std::string& code)
{
    std::string error;
    auto plugin = road.create(code, &error);
    EXPECT_NE(plugin, nullptr) << error;
    if (plugin)
        plugin->prepare(44100.0, 512);
    return plugin;
}

// A plug-in on the in-house road and the bare chunk it saves: the effect with a deeper high
// band, a companion with the channel name it was given (kept while the plug-in lives, so that a
// later instance is given another).
struct Source
{
    std::unique_ptr<host::IPluginRoad> road;
    std::unique_ptr<host::IHostedPlugin> plugin;
    Bytes chunk;

    Source(const host::PluginModule& module, const std::string& code)
    {
        std::string error;
        road = host::openRoad("inhouse", module, &error);
        EXPECT_NE(road, nullptr) << error;
        plugin = create(*road, code);
        if (code == "OKDL")
        {
            EXPECT_TRUE(plugin->setParameter("STRENGTH_HI", 0.5, &error)) << error;
        }
        chunk = plugin->saveState();
    }
};

TEST(RefusedState, EveryRoadRefusesABadStateAndKeepsItsOwn)
{
    host::PluginModule module;
    std::string error;
    ASSERT_TRUE(module.open(modulePath(), &error)) << error;
    for (const std::string& code : kPlugins)
    {
        const Source source(module, code);
        const Bytes& good = source.chunk;
        ASSERT_GT(good.size(), 60u) << code;
        Bytes damaged = good;
        damaged[damaged.size() - 3] ^= 0x10; // the payload no longer inflates
        const Bytes foreign = Source(module, code == "OKDL" ? "Ognq" : "OKDL").chunk;
        const std::string garbage = "not a state of any plug-in at all";

        struct Case
        {
            const char* what;
            Bytes state;
        };
        // VST 3 streams naming another program: the program must not change either.
        const std::vector<Case> refused{
            {"a damaged payload", streamOf(damaged, 123456789)},
            {"another plug-in's state", streamOf(foreign, 123456789)},
            {"an empty chunk", streamOf({}, 123456789)},
            {"text", streamOf(Bytes(garbage.begin(), garbage.end()), 123456789)},
        };
        for (const std::string& roadName : kRoads)
        {
            SCOPED_TRACE(roadName + " " + code);
            auto road = host::openRoad(roadName, module, &error);
            ASSERT_NE(road, nullptr) << error;
            auto plugin = create(*road, code);
            ASSERT_NE(plugin, nullptr);
            const Bytes before = plugin->saveState();
            ASSERT_FALSE(before.empty());
            ASSERT_NE(host::bareChunkOf(before), good);
            for (const Case& c : refused)
            {
                error.clear();
                EXPECT_FALSE(plugin->loadState(c.state, &error)) << c.what;
                EXPECT_NE(error.find("refused the state"), std::string::npos) << c.what << ": " << error;
                EXPECT_EQ(plugin->saveState(), before) << c.what;
            }
            // A good state is taken: the plug-in then saves what another instance on this road
            // saves after taking it (the effect keeps the host's tempo, which differs by road).
            ASSERT_TRUE(plugin->loadState(streamOf(good, 0), &error)) << error;
            auto other = create(*road, code);
            ASSERT_TRUE(other->loadState(good, &error)) << error;
            const Bytes taken = host::bareChunkOf(plugin->saveState());
            EXPECT_NE(taken, host::bareChunkOf(before));
            EXPECT_EQ(taken, host::bareChunkOf(other->saveState()));
        }
    }
}

TEST(RefusedState, Vst2AnswersZeroAndUpdatesNoDisplayForARefusedChunk)
{
    host::PluginModule module;
    std::string error;
    ASSERT_TRUE(module.open(modulePath(), &error)) << error;
    for (const std::string& code : kPlugins)
    {
        SCOPED_TRACE(code);
        const Source source(module, code);
        const Bytes& good = source.chunk;
        Bytes damaged = good;
        damaged[damaged.size() - 3] ^= 0x10;
        auto instance = openVst2Effect(module, code, &error);
        ASSERT_NE(instance, nullptr) << error;
        const Bytes before = instance->getChunk(true);
        const int updates = instance->countCalls(Vst2::audioMasterUpdateDisplay);
        for (bool program : {true, false})
        {
            EXPECT_EQ(instance->setChunk(damaged, program), 0) << program;
            EXPECT_EQ(instance->countCalls(Vst2::audioMasterUpdateDisplay), updates) << program;
            EXPECT_EQ(instance->getChunk(true), before) << program;
        }
        EXPECT_EQ(instance->setChunk(good, true), intptr_t(good.size()));
        EXPECT_GT(instance->countCalls(Vst2::audioMasterUpdateDisplay), updates);
        EXPECT_EQ(instance->getChunk(true), good);
    }
}

// A bank of one program, as a user's bank file holds it.
Bytes bankOf(const Bytes& program)
{
    Tarsel::CChunkStore bank;
    bank.setTag("YUF_GQO_BANK");
    bank.addText("NumPresets", "1");
    bank.addText("CurrentPreset", "0");
    bank.addRecord("PRESET0", program.data(), int32_t(program.size()));
    bank.addText("AUXInput", "TRUE");
    void* data = nullptr;
    const int32_t size = bank.build(&data);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return Bytes(bytes, bytes + size);
}

TEST(RefusedState, EveryByteOfABankFlippedEitherIsRefusedOrGivesTheBank)
{
    host::PluginModule module;
    std::string error;
    auto instance = openVst2Effect(module, "OKDL", &error);
    ASSERT_NE(instance, nullptr) << error;

    // The bank's program: a few settings away from the defaults. The instance: others.
    for (int32_t index : {2, 3, 11, 24})
        instance->setParameter(index, 0.3f);
    const Bytes bank = bankOf(instance->getChunk(true));
    for (int32_t index : {0, 7, 16, 17, 24, 27})
        instance->setParameter(index, 0.8f);
    const Bytes before = instance->getChunk(true);
    ASSERT_EQ(instance->setChunk(bank, false), intptr_t(bank.size()));
    const Bytes taken = instance->getChunk(true);
    ASSERT_NE(taken, before);
    ASSERT_EQ(instance->setChunk(before, true), intptr_t(before.size()));
    ASSERT_EQ(instance->getChunk(true), before);

    int refusals = 0;
    for (size_t at = 0; at < bank.size(); ++at)
    {
        Bytes flipped = bank;
        flipped[at] ^= 0xFF;
        if (instance->setChunk(flipped, false) == 0)
        {
            ++refusals;
            ASSERT_EQ(instance->getChunk(true), before) << "byte " << at;
            continue;
        }
        ASSERT_EQ(instance->getChunk(true), taken) << "byte " << at;
        ASSERT_EQ(instance->setChunk(before, true), intptr_t(before.size()));
    }
    // Only header bytes that no reader looks at, or that still describe the same payload, let
    // a bank through.
    EXPECT_GT(refusals, int(bank.size()) - 44);
}

} // namespace
