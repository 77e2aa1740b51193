/*
 * Tests how CYUF_GQO saves and loads its state chunks. Helpers build chunks by hand: a parameter
 * chunk from a fresh property manager, and tagged containers of named records from CChunkStore.
 * These are fed to the effect through load and compared as EffectSnapshot before and after. The
 * chunks come in several forms: a program, a bank whose current program is applied, legacy blobs,
 * and damaged or foreign data that must leave the instance unchanged. Other tests check which
 * records preset-file mode writes and reads, how system records are read as text, and when named
 * shared channels get connected.
 */
#include "effect/YUF_GQO.h"

#include "effect/EffectAccess.h"
#include "effect/EffectRig.h"
#include "effect/EffectSnapshot.h"
#include "effect/LegacyChunkBuilder.h"
#include "effect/ProgramChunkProbe.h"
#include "effect/SharedChannelRegistry.h"
#include "effect/YUF_GQO_ChunkTags.h"
#include "framework/ByteOrder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;
namespace Chunk = YUF_GQO_Chunk;

// A parameter chunk of the effect's parameters with the given plain values (the rest initial).
Bytes parameterChunk(const std::map<int32_t, float>& values, const std::vector<int32_t>& only = {})
{
    // A fresh manager with only the effect's parameters, so every id not in values keeps its
    // initial value.
    Tarsel::CPropertyManager properties;
    addEffectParameters(properties);
    for (const auto& [id, v] : values)
        properties.getPropertyById(id)->setValue(v);
    void* data = nullptr;
    int32_t size = 0;
    // An empty only list serializes all parameters; otherwise just the listed ids, in the given
    // order.
    if (only.empty())
        size = properties.buildChunk(&data);
    else
    {
        std::vector<Tarsel::ParameterProperty*> chosen;
        for (int32_t id : only)
            chosen.push_back(properties.getPropertyById(id));
        size = properties.buildChunkOf(&data, chosen);
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    return Bytes(bytes, bytes + size);
}

struct Record
{
    std::string name;
    Bytes data;
};

Bytes text(const std::string& s)
{
    // The record includes the terminating NUL, so "TRUE" is five bytes.
    return Bytes(s.c_str(), s.c_str() + s.size() + 1);
}

Bytes container(const char* tag, const std::vector<Record>& records, const char* presetName = nullptr,
                bool compress = true)
{
    Tarsel::CChunkStore store;
    store.setTag(tag);
    // Compression is on by default; programOfSize turns it off for large sizes.
    store.setCompress(compress);
    if (presetName != nullptr)
        store.setPresetName(presetName);
    for (const Record& r : records)
        store.addRecord(r.name.c_str(), r.data.data(), int32_t(r.data.size()));
    void* data = nullptr;
    const int32_t size = store.build(&data);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return Bytes(bytes, bytes + size);
}

// Ids treated as system settings: written as the SystemData record and expected unchanged by a
// preset-file-mode load.
const std::vector<int32_t> kSystemIds{25, 1, 31, 32, 33, 34, 35, 36, 37, 38, 43};

// An effect whose every setting differs from what a construction gives.
void makeUnusual(CYUF_GQO& effect)
{
    for (int32_t id = 0; id < kParamCount; ++id)
    {
        Tarsel::ParameterProperty* p = effect.getPropertyById(id);
        // Each id gets its own fraction of its range: id 0 at 21%, id 10 at 34%, so it differs
        // from what a construction gives.
        p->setValue(p->getMin() + (p->getMax() - p->getMin()) * (0.21f + 0.013f * float(id)));
    }
    set(effect, kParamLinkEnvelopes, 0.0f);
    effect.setProgramName("Unusual");
    effect.setTimeMultiplier(0.75f);
    effect.setAuxInput(true);
    effect.setAudioTriggerMode(kAudioTriggerLevel);
}

TEST(EffectState, RecordsInAndOutOfPresetFileMode)
{
    CYUF_GQO effect(nullptr);
    EXPECT_EQ(recordNames(chunkOf(effect).data(), int32_t(chunkOf(effect).size())),
              (std::vector<std::string>{"SINGLEPRESET", "PPDATA", "SystemData", "Transmitter", "Keyrelay", "AUXInput",
                                        "AudioTriggerMode", "ENV_TIME_ADJUST", "PresetName"}));
    effect.setPresetFileMode(1);
    const Bytes preset = chunkOf(effect);
    EXPECT_EQ(recordNames(preset.data(), int32_t(preset.size())),
              (std::vector<std::string>{"SINGLEPRESET", "PPDATA", "ENV_TIME_ADJUST", "PresetName"}));
    effect.setPresetFileMode(0);

    makeUnusual(effect);
    const ProgramChunkProbe probe(chunkOf(effect).data(), int32_t(chunkOf(effect).size()));
    EXPECT_EQ(probe.text(Chunk::kSinglePreset), "Unusual");
    EXPECT_EQ(probe.text(Chunk::kTransmitter), "Transmitter 1");
    EXPECT_EQ(probe.text(Chunk::kKeyrelay), "Keyrelay 1");
    EXPECT_EQ(probe.text(Chunk::kAuxInput), "TRUE");
    EXPECT_EQ(probe.text(Chunk::kAudioTriggerMode), "LEVEL");
    // The multiplier is written as text with eight decimals.
    EXPECT_EQ(probe.text(Chunk::kTimeAdjust), "0.75000000");
    EXPECT_EQ(probe.name, "Unusual");
    for (int32_t id = 0; id < kParamCount; ++id)
        EXPECT_FLOAT_EQ(probe[id], value(effect, id)) << id;
}

TEST(EffectState, RoundTripOutsidePresetFileMode)
{
    CYUF_GQO source(nullptr);
    makeUnusual(source);
    const Bytes chunk = chunkOf(source);

    CYUF_GQO target(nullptr);
    const EffectSnapshot untouched(target);
    // untouched is a snapshot of the target before the load, so the ids that must not be loaded
    // can be compared against it.
    load(target, chunk);
    const EffectSnapshot restored(target);
    const EffectSnapshot original(source);
    EXPECT_EQ(restored.programName, "Unusual");
    EXPECT_TRUE(restored.auxInput);
    EXPECT_EQ(restored.audioTriggerMode, kAudioTriggerLevel);
    EXPECT_FLOAT_EQ(restored.timeMultiplier, 0.75f);
    for (int32_t id = 0; id < kParamCount; ++id)
    {
        // The display positions and the tempo are no part of a program.
        if (id >= kParamFftPos && id <= kParamTempo)
            EXPECT_FLOAT_EQ(restored.values[size_t(id)], untouched.values[size_t(id)]) << id;
        else
            EXPECT_FLOAT_EQ(restored.values[size_t(id)], original.values[size_t(id)]) << id;
    }
}

TEST(EffectState, PresetFileModeLeavesTheSystemAlone)
{
    CYUF_GQO source(nullptr);
    makeUnusual(source);
    source.setPresetFileMode(1);
    const Bytes preset = chunkOf(source);
    source.setPresetFileMode(0);
    const Bytes full = chunkOf(source);

    // A target in preset-file mode ignores system records even when the full chunk carries them,
    // yet still takes the name, the multiplier and the program values.
    for (const Bytes* chunk : {&preset, &full})
    {
        CYUF_GQO target(nullptr);
        const EffectSnapshot before(target);
        target.setPresetFileMode(1);
        load(target, *chunk);
        const EffectSnapshot after(target);
        EXPECT_EQ(after.programName, "Unusual");
        EXPECT_FLOAT_EQ(after.timeMultiplier, 0.75f);
        EXPECT_EQ(after.auxInput, before.auxInput);
        EXPECT_EQ(after.audioTriggerMode, before.audioTriggerMode);
        EXPECT_EQ(after.transmitter, before.transmitter);
        // The system ids keep the target's own values.
        for (int32_t id : kSystemIds)
            EXPECT_FLOAT_EQ(after.values[size_t(id)], before.values[size_t(id)]) << id;
        for (int32_t id : {kParamStrength, kParamSplitFreq, kParamEq2Gain, kParamHoldTimeHi})
            EXPECT_FLOAT_EQ(after.values[size_t(id)], value(source, id)) << id;
    }
}

TEST(EffectState, ShortChunksAndRejectedChunksChangeNothing)
{
    const Bytes good = container(Chunk::kProgramTag, {{Chunk::kParameters, parameterChunk({{kParamStrength, 0.3f}})}});
    Bytes damagedContainer = good;
    damagedContainer[30] = 0x7F; // version beyond the container's
    Bytes truncated = good;
    // Cutting three bytes leaves a container shorter than it declares.
    truncated.resize(good.size() - 3);
    Bytes damagedParameters = parameterChunk({{kParamStrength, 0.3f}});
    // Four bytes short of a whole parameter chunk.
    damagedParameters.resize(damagedParameters.size() - 4);
    const Bytes oldVersionLegacyBank = Legacy::bankChunk({{"a", {}}}, 68, 8191);
    const Bytes goodBank = container(Chunk::kBankTag, {{"PRESET0", good}, {Chunk::kAuxInput, text("TRUE")}});
    // A flipped byte in a compressed payload: it no longer inflates.
    Bytes uninflatableBank = goodBank;
    uninflatableBank[uninflatableBank.size() - 3] ^= 0x10;
    Bytes uninflatableProgram = good;
    uninflatableProgram[uninflatableProgram.size() - 3] ^= 0x10;
    Bytes emptyPayloadBank = goodBank;
    // Zeroes a header word and cuts the bank back to its header size, giving the case named an
    // empty payload.
    Tarsel::writeLE32(&emptyPayloadBank[36], 0);
    emptyPayloadBank.resize(Tarsel::CChunkStore::kHeaderSize);

    struct Case
    {
        const char* what;
        Bytes data;
    };
    const std::vector<Case> cases{
        {"9 bytes", Bytes(9, 0)},
        {"10 bytes of nothing", Bytes(10, 0x41)},
        {"a container of another tag", container("ppst", {{Chunk::kParameters, parameterChunk({})}})},
        {"a damaged header", damagedContainer},
        {"a cut container", truncated},
        {"no parameters", container(Chunk::kProgramTag, {{Chunk::kTimeAdjust, text("0.5")}}, "X")},
        {"damaged parameters", container(Chunk::kProgramTag, {{Chunk::kParameters, damagedParameters}}, "X")},
        {"damaged system data",
         container(Chunk::kProgramTag, {{Chunk::kParameters, parameterChunk({})}, {Chunk::kSystemData, damagedParameters}})},
        {"a bank of another tag", container("YUF_GQO_BANKX", {{"PRESET0", good}})},
        {"a bank whose program is damaged",
         container(Chunk::kBankTag, {{"PRESET0", container(Chunk::kProgramTag, {{Chunk::kParameters, damagedParameters}})}})},
        {"a bank with damaged system data",
         container(Chunk::kBankTag, {{"PRESET0", good}, {Chunk::kSystemData, damagedParameters}})},
        {"a bank whose payload does not inflate", uninflatableBank},
        {"a program whose payload does not inflate", uninflatableProgram},
        {"a bank with an empty payload", emptyPayloadBank},
        {"a bank without programs", container(Chunk::kBankTag, {{Chunk::kAuxInput, text("TRUE")}})},
        {"a bank naming no program",
         container(Chunk::kBankTag, {{Chunk::kCurrentPreset, text("-1")}, {"PRESET0", good}})},
        {"a bank naming a program it lacks",
         container(Chunk::kBankTag, {{Chunk::kCurrentPreset, text("3")}, {"PRESET0", good}})},
        {"a legacy bank that converts to nothing", oldVersionLegacyBank},
        {"a tag prefix", Bytes{'Y', 'U', 'F', 'G', 'Q', 'O', 'B', 'N', 'K', 0, 0, 0}},
    };
    CYUF_GQO effect(nullptr);
    makeUnusual(effect);
    const EffectSnapshot before(effect);
    for (const Case& c : cases)
    {
        // Each rejected load returns false, and the snapshot compares equal field by field to the
        // one taken before.
        EXPECT_FALSE(load(effect, c.data)) << c.what;
        EXPECT_EQ(EffectSnapshot(effect), before) << c.what;
    }
    // A null pointer is rejected whatever size is given.
    EXPECT_FALSE(effect.setChunk(nullptr, 100));
    EXPECT_EQ(EffectSnapshot(effect), before);
    // The same bank undamaged is taken.
    EXPECT_TRUE(load(effect, goodBank));
    EXPECT_TRUE(EffectSnapshot(effect).auxInput);
}

TEST(EffectState, ProgramRoadDefaultsAndKeptParameters)
{
    CYUF_GQO effect(nullptr);
    makeUnusual(effect);
    // Building a chunk is what puts the name into the store; the later load relies on it.
    chunkOf(effect); // the chunk store now holds the name "Unusual"
    const EffectSnapshot before(effect);
    // Only STRENGTH and TRIGGERMODE stored; no name, no system data, no time multiplier.
    load(effect, container(Chunk::kProgramTag,
                           {{Chunk::kParameters, parameterChunk({{kParamStrength, 0.3f}, {kParamTriggerMode, 0.0f}},
                                                                {kParamStrength, kParamTriggerMode})}}));
    const EffectSnapshot after(effect);
    EXPECT_FLOAT_EQ(after.values[kParamStrength], 0.3f);
    // TRIGGERMODE is kept on a program load: the stored 0 is not applied.
    EXPECT_FLOAT_EQ(after.values[kParamTriggerMode], before.values[kParamTriggerMode]);
    // Everything not kept and not stored is back at its default; the split sits at the top.
    EXPECT_FLOAT_EQ(after.values[kParamSplitFreq], 22050.0f);
    EXPECT_FLOAT_EQ(after.values[kParamEq1Freq], 4400.0f);
    EXPECT_FLOAT_EQ(after.values[kParamHoldTime], 20.0f);
    // These ids keep the values makeUnusual gave them and are not reset.
    for (int32_t id : {35, 36, 37, 38, 39, 40, 41, 42, 43, 25, 1, 31, 32, 33, 34})
        EXPECT_FLOAT_EQ(after.values[size_t(id)], before.values[size_t(id)]) << id;
    // With no time record the multiplier returns to 1.0 rather than keeping 0.75.
    EXPECT_FLOAT_EQ(after.timeMultiplier, 1.0f);
    // Without records the system settings fall back to their defaults.
    EXPECT_EQ(after.transmitter, "Transmitter 1");
    EXPECT_FALSE(after.auxInput);
    EXPECT_EQ(after.audioTriggerMode, kAudioTriggerTransient);
    // A chunk without a name leaves the one the store held.
    EXPECT_EQ(after.programName, "Unusual");
}

TEST(EffectState, UnnamedProgramIsNoName)
{
    CYUF_GQO effect(nullptr);
    effect.setProgramName("");
    const Bytes chunk = chunkOf(effect);
    // An empty name is written as "NoName", and loads back as that text.
    EXPECT_EQ(ProgramChunkProbe(chunk.data(), int32_t(chunk.size())).name, "NoName");
    CYUF_GQO other(nullptr);
    load(other, chunk);
    EXPECT_STREQ(other.getCurrentProgramName(), "NoName");
}

TEST(EffectState, SystemRecordTexts)
{
    struct Case
    {
        std::vector<Record> records;
        bool aux;
        int32_t mode;
        float multiplier;
    };
    const std::vector<Case> cases{
        {{{Chunk::kAudioTriggerMode, text("LEVEL")}, {Chunk::kAuxInput, text("TRUE")}}, true, 1, 1.0f},
        {{{Chunk::kAudioTriggerMode, text("level")}, {Chunk::kAuxInput, text("true")}}, false, 0, 1.0f},
        {{{Chunk::kAudioTriggerMode, text("UNKNOWN")}, {Chunk::kTimeAdjust, text("0.50000000")}}, false, 0, 0.5f},
        {{{Chunk::kAudioTriggerMode, text("TRANSIENT")}, {Chunk::kTimeAdjust, text("")}}, false, 0, 1.0f},
        {{{Chunk::kTimeAdjust, text("not a number")}}, false, 0, 1.0f},
        {{{Chunk::kTimeAdjust, text("-2")}}, false, 0, 1.0f},
        {{{Chunk::kTimeAdjust, text("2.00000000")}}, false, 0, 2.0f},
    };
    for (const Case& c : cases)
    {
        CYUF_GQO effect(nullptr);
        effect.setAudioTriggerMode(kAudioTriggerLevel);
        effect.setAuxInput(true);
        std::vector<Record> records{{Chunk::kParameters, parameterChunk({})}};
        records.insert(records.end(), c.records.begin(), c.records.end());
        load(effect, container(Chunk::kProgramTag, records));
        EXPECT_EQ(effect.getAuxInput(), c.aux);
        EXPECT_EQ(effect.getAudioTriggerMode(), c.mode);
        EXPECT_FLOAT_EQ(effect.getTimeMultiplier(), c.multiplier);
    }
}

TEST(EffectState, ChannelNamesLongerThanTheFieldAreCut)
{
    CYUF_GQO effect(nullptr);
    const std::string longName(300, 'n');
    load(effect, container(Chunk::kProgramTag,
                           {{Chunk::kParameters, parameterChunk({})},
                            {Chunk::kTransmitter, Bytes(longName.begin(), longName.end())}, // no NUL
                            {Chunk::kKeyrelay, text("Relay Name")}}));
    char name[CYUF_GQO::kChannelNameSize];
    effect.getTransmitterName(name);
    EXPECT_EQ(std::string(name), std::string(127, 'n'));
    effect.getKeyrelayName(name);
    EXPECT_STREQ(name, "Relay Name");
}

// A channel of the registry for the test's lifetime.
struct OwnedChannel
{
    // Creates the channel in the global registry and removes it on destruction, so no named
    // channel outlives its test.
    explicit OwnedChannel(int32_t type, const char* name) : channel(CSharedChannelRegistry::instance().create(type))
    {
        channel->setName(name);
    }
    ~OwnedChannel() { CSharedChannelRegistry::instance().remove(channel); }
    CSharedChannel* channel;
};

Bytes programWithChannels(const char* transmitter, const char* keyrelay, bool systemData)
{
    std::vector<Record> records{{Chunk::kParameters, parameterChunk({})},
                                {Chunk::kTransmitter, text(transmitter)},
                                {Chunk::kKeyrelay, text(keyrelay)}};
    // The SystemData record holds only the system ids, at their initial values.
    if (systemData)
        records.push_back({Chunk::kSystemData, parameterChunk({}, kSystemIds)});
    return container(Chunk::kProgramTag, records);
}

TEST(EffectState, SystemDataReconnectsChannelsByName)
{
    OwnedChannel drums(kSharedChannelAudio, "Drums Send");
    OwnedChannel keys(kSharedChannelMidi, "Keys Relay");
    OwnedChannel other(kSharedChannelAudio, "Other Send");

    CYUF_GQO effect(nullptr);
    // Not connected: a chunk with system data connects to the channels it names.
    load(effect, programWithChannels("Drums Send", "Keys Relay", true));
    EXPECT_EQ(effect.getConnectedTransmitter(), drums.channel);
    EXPECT_EQ(effect.getConnectedKeyrelay(), keys.channel);

    // Live: another name changes the name field only.
    load(effect, programWithChannels("Other Send", "Keys Relay", true));
    EXPECT_EQ(effect.getConnectedTransmitter(), drums.channel);
    char name[CYUF_GQO::kChannelNameSize];
    effect.getTransmitterName(name);
    EXPECT_STREQ(name, "Other Send");

    // A MIDI channel never becomes the audio source.
    CYUF_GQO fresh(nullptr);
    // "Keys Relay" is a MIDI channel, so it is not taken as the transmitter, and "Nobody" matches
    // no channel.
    load(fresh, programWithChannels("Keys Relay", "Nobody", true));
    EXPECT_EQ(fresh.getConnectedTransmitter(), nullptr);
    EXPECT_EQ(fresh.getConnectedKeyrelay(), nullptr);
    fresh.getKeyrelayName(name);
    EXPECT_STREQ(name, "Nobody");

    // Without system data the names change and no connection is made.
    CYUF_GQO plain(nullptr);
    // Without SystemData only the name fields change.
    load(plain, programWithChannels("Drums Send", "Keys Relay", false));
    EXPECT_EQ(plain.getConnectedTransmitter(), nullptr);
    plain.getTransmitterName(name);
    EXPECT_STREQ(name, "Drums Send");
}

TEST(EffectState, NamesLoadedWithoutSystemDataAreLookedForFromTheNextBlock)
{
    OwnedChannel drums(kSharedChannelAudio, "Drums Send");
    OwnedChannel keys(kSharedChannelMidi, "Keys Relay");
    EffectRig rig(128);
    rig.set(kParamTriggerMode, float(kTriggerMidi));
    // A run at the default names leaves the transmitter unconnected, so the later connection comes
    // from the loaded names.
    rig.run(StereoSignal(256)); // the default names find nothing
    ASSERT_EQ(rig.effect.getConnectedTransmitter(), nullptr);

    load(rig.effect, programWithChannels("Drums Send", "Keys Relay", false));
    EXPECT_EQ(rig.effect.getConnectedTransmitter(), nullptr) << "the load itself connects nothing";
    // MIDI triggering is set again before the next block, which looks up the loaded names and
    // connects both channels.
    rig.set(kParamTriggerMode, float(kTriggerMidi));
    rig.run(StereoSignal(128));
    EXPECT_EQ(rig.effect.getConnectedTransmitter(), drums.channel);
    EXPECT_EQ(rig.effect.getConnectedKeyrelay(), keys.channel);
}

Bytes bankOf(const std::vector<Record>& records)
{
    return container(Chunk::kBankTag, records);
}

Bytes namedProgram(const char* name, const std::map<int32_t, float>& values)
{
    return container(Chunk::kProgramTag, {{Chunk::kParameters, parameterChunk(values)}}, name);
}

TEST(EffectState, BankRoadLoadsItsCurrentProgram)
{
    // DisplaySwitch 7 lets the test show that a bank's program does not change the display rows.
    const Bytes first = namedProgram("05-Bright", {{kParamStrength, 0.2f}, {kParamTriggerMode, 1.0f}, {kParamDisplaySwitch, 7.0f}});
    const Bytes second = namedProgram("00-Bright", {{kParamStrength, 0.4f}});
    const Record system{Chunk::kAuxInput, text("TRUE")};

    struct Case
    {
        const char* what;
        std::vector<Record> records;
        const char* name;
        float strength;
    };
    const std::vector<Case> cases{
        {"no CurrentPreset", {{"PRESET0", first}, {"PRESET1", second}, system}, "Bright", 0.2f},
        {"CurrentPreset 1", {{Chunk::kCurrentPreset, text("1")}, {"PRESET0", first}, {"PRESET1", second}, system},
         "00-Bright", 0.4f},
    };
    for (const Case& c : cases)
    {
        CYUF_GQO effect(nullptr);
        makeUnusual(effect);
        // Aux is set false so that the bank's own AUXInput record is seen to apply.
        effect.setAuxInput(false);
        const EffectSnapshot before(effect);
        EXPECT_TRUE(load(effect, bankOf(c.records))) << c.what;
        const EffectSnapshot after(effect);
        EXPECT_TRUE(after.auxInput) << c.what;
        // The display rows never come from a bank's program.
        EXPECT_FLOAT_EQ(after.values[kParamDisplaySwitch], before.values[kParamDisplaySwitch]) << c.what;
        // No time multiplier is read on this road.
        EXPECT_FLOAT_EQ(after.timeMultiplier, 0.75f) << c.what;
        EXPECT_EQ(after.programName, c.name) << c.what;
        EXPECT_FLOAT_EQ(after.values[kParamStrength], c.strength) << c.what;
    }
    // A bank's program may change the trigger mode.
    CYUF_GQO effect(nullptr);
    // On the bank road TRIGGERMODE is taken from the program (1.0); on a program load it is kept.
    load(effect, bankOf({{"PRESET0", first}}));
    EXPECT_FLOAT_EQ(value(effect, kParamTriggerMode), 1.0f);
}

TEST(EffectState, LegacyChunksApplyTheirFirstProgram)
{
    std::vector<Bytes> records;
    for (int i = 0; i < 32; ++i)
    {
        // Each legacy record has 29 values of 0.5; only STRENGTH differs, at i/40, so record 0
        // gives 0.
        std::vector<float> values(29, 0.5f);
        values[kParamStrength] = float(i) / 40.0f;
        records.push_back(Legacy::record(values, "Legacy " + std::to_string(i), 120.0f));
    }
    CYUF_GQO effect(nullptr);
    load(effect, Legacy::bankBlob(records, false));
    EXPECT_STREQ(effect.getCurrentProgramName(), "Legacy 0");
    EXPECT_FLOAT_EQ(value(effect, kParamStrength), 0.0f);
    // A legacy split value of 0.5 loads as 11250 Hz.
    EXPECT_FLOAT_EQ(value(effect, kParamSplitFreq), 11250.0f);

    load(effect, Legacy::programChunk({{"STRENGTH", 0.6f, 128.0f}}, "Tagged"));
    EXPECT_STREQ(effect.getCurrentProgramName(), "Tagged");
    EXPECT_FLOAT_EQ(value(effect, kParamStrength), 0.6f);
}

// A current program chunk padded with a record of random bytes to exactly size bytes.
Bytes programOfSize(int32_t size)
{
    // Seeded with the size, so each size always yields the same chunk.
    std::mt19937 random(size);
    const Bytes parameters = parameterChunk({{kParamStrength, 0.25f}}, {kParamStrength});
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        // Random bytes barely compress, so the chunk grows with the filler. On overshoot the inner
        // loop stops and a new attempt draws fresh bytes, up to 50 times.
        for (int32_t filler = 0; filler < size; ++filler)
        {
            Bytes noise(static_cast<size_t>(filler));
            for (uint8_t& b : noise)
                b = uint8_t(random());
            const bool compress = size < 1000;
            const Bytes chunk = container(Chunk::kProgramTag, {{Chunk::kParameters, parameters}, {"FILLER", noise}},
                                          nullptr, compress);
            if (int32_t(chunk.size()) == size)
                return chunk;
            if (int32_t(chunk.size()) > size)
                break;
        }
    }
    // Empty when no filler length hits the size exactly; the test's ASSERT catches this.
    return {};
}

TEST(EffectState, CurrentChunksOfLegacySizesAreNoLegacyBlobs)
{
    // At these sizes a current program chunk must still load as one: STRENGTH 0.25 is applied and
    // the split is at its 22050 Hz default.
    for (int32_t size : {184, 6728, 6860})
    {
        const Bytes chunk = programOfSize(size);
        ASSERT_EQ(int32_t(chunk.size()), size);
        CYUF_GQO effect(nullptr);
        load(effect, chunk);
        EXPECT_FLOAT_EQ(value(effect, kParamStrength), 0.25f) << size;
        EXPECT_FLOAT_EQ(value(effect, kParamSplitFreq), 22050.0f) << size;
    }
}

TEST(EffectState, ApplyParameterValuesKeepsTriggerSettings)
{
    CYUF_GQO effect(nullptr);
    set(effect, kParamTriggerMode, 1.0f);
    const float sense = value(effect, kParamTriggerSense);
    // One value per position 0 to 30, each at its parameter's minimum.
    std::vector<float> values(31);
    for (int32_t position = 0; position < 31; ++position)
        values[size_t(position)] = effect.getPropertyById(position)->getMin();
    effect.applyParameterValues(values.data());
    // TRIGGERMODE and TRIGGERSENSE keep their values, while the other positions take their
    // minimums, such as 22 Hz for the split and 20 for the release time.
    EXPECT_FLOAT_EQ(value(effect, kParamTriggerMode), 1.0f);
    EXPECT_FLOAT_EQ(value(effect, kParamTriggerSense), sense);
    EXPECT_FLOAT_EQ(value(effect, kParamSplitFreq), 22.0f);
    EXPECT_FLOAT_EQ(value(effect, kParamReleaseTime), 20.0f);
}

} // namespace
