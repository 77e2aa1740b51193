// The VST 2 adapter's audio and MIDI path: events, sub-blocks, transport, channel shapes.

#include "Vst2Fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>

using namespace vst2test;

namespace
{

// Host channels with a ramp per channel: channel c, sample i holds c * 1000 + i.
struct HostAudio
{
    std::vector<std::vector<float>> in;
    std::vector<std::vector<float>> out;
    std::vector<float*> inputs;
    std::vector<float*> outputs;

    HostAudio(int32_t numInputs, int32_t numOutputs, int32_t frames)
    {
        for (int32_t c = 0; c < numInputs; ++c)
        {
            in.emplace_back(size_t(frames));
            for (int32_t i = 0; i < frames; ++i)
                in.back()[size_t(i)] = float(c * 1000 + i);
        }
        for (int32_t c = 0; c < numOutputs; ++c)
            out.emplace_back(size_t(frames), -7.0f);
        for (auto& channel : in)
            inputs.push_back(channel.data());
        for (auto& channel : out)
            outputs.push_back(channel.data());
    }
};

struct Processing : AdapterFixture
{
    explicit Processing(int32_t id = kEffectId)
    {
        host.currentId = id;
        open();
        dispatch(Vst2::effSetSampleRate, 0, 0, nullptr, 48000.0f);
        dispatch(Vst2::effSetBlockSize, 0, 256);
        dispatch(Vst2::effMainsChanged, 0, 1);
    }
    void process(HostAudio& audio, int32_t frames)
    {
        effect->processReplacing(effect, audio.inputs.data(), audio.outputs.data(), frames);
    }
};

Vst2::MidiEvent midi(int32_t delta, uint8_t status, uint8_t data1, uint8_t data2)
{
    Vst2::MidiEvent event{};
    event.type = Vst2::kMidiType;
    event.byteSize = sizeof(Vst2::MidiEvent);
    event.deltaFrames = delta;
    event.midiData[0] = status;
    event.midiData[1] = data1;
    event.midiData[2] = data2;
    return event;
}

// An event list with room for n pointers, as hosts allocate it.
struct EventList
{
    std::vector<unsigned char> storage;
    explicit EventList(const std::vector<Vst2::Event*>& events)
        : storage(sizeof(Vst2::Events) + events.size() * sizeof(Vst2::Event*))
    {
        auto* list = reinterpret_cast<Vst2::Events*>(storage.data());
        list->numEvents = int32_t(events.size());
        for (size_t i = 0; i < events.size(); ++i)
            list->events[i] = events[i];
    }
    Vst2::Events* get() { return reinterpret_cast<Vst2::Events*>(storage.data()); }
};

TEST(TarselVSTProcess, MidiEventsReachThePluginBeforeTheAudioOfTheirBlock)
{
    Processing fixture;
    Vst2::MidiEvent noteOn = midi(10, 0x93, 60, 127);
    Vst2::MidiEvent controller = midi(20, 0xB1, 7, 64);
    Vst2::MidiEvent noteOff = midi(-4, 0x83, 60, 0);
    Vst2::MidiSysexEvent sysex{};
    sysex.type = Vst2::kSysExType;
    char dump[] = {char(0xF0), 1, 2, char(0xF7)};
    sysex.dumpBytes = 4;
    sysex.sysexDump = dump;
    EventList list({reinterpret_cast<Vst2::Event*>(&noteOn), reinterpret_cast<Vst2::Event*>(&sysex),
                    reinterpret_cast<Vst2::Event*>(&controller), reinterpret_cast<Vst2::Event*>(&noteOff)});
    EXPECT_EQ(fixture.dispatch(Vst2::effProcessEvents, 0, 0, list.get()), 1);
    EXPECT_TRUE(fixture.log.events.empty());

    HostAudio audio(4, 2, 128);
    fixture.process(audio, 128);
    ASSERT_EQ(fixture.log.events.size(), 3u);
    EXPECT_EQ(fixture.log.subBlocksBeforeEvent, (std::vector<size_t>{0, 0, 0}));
    const Tarsel::MidiEvent& first = fixture.log.events[0];
    EXPECT_EQ(first.sampleOffset, 10);
    EXPECT_EQ(first.type, Tarsel::kMidiNoteOn);
    EXPECT_EQ(first.channel, 3);
    EXPECT_EQ(first.key, 60);
    EXPECT_FLOAT_EQ(first.velocity, 1.0f);
    EXPECT_EQ(fixture.log.events[1].type, Tarsel::kMidiController);
    EXPECT_EQ(fixture.log.events[1].sampleOffset, 20);
    EXPECT_EQ(fixture.log.events[2].type, Tarsel::kMidiNoteOff);
    EXPECT_EQ(fixture.log.events[2].sampleOffset, 0); // before the block start: at its start

    fixture.process(audio, 128);
    EXPECT_EQ(fixture.log.events.size(), 3u);
    EXPECT_EQ(fixture.dispatch(Vst2::effProcessEvents, 0, 0, nullptr), 0);
}

TEST(TarselVSTProcess, MainAndSideChainPairsAndOutputsReplaced)
{
    Processing fixture;
    HostAudio audio(4, 2, 256);
    fixture.process(audio, 256);
    ASSERT_EQ(fixture.log.subBlocks.size(), 1u);
    const SubBlock& block = fixture.log.subBlocks[0];
    EXPECT_EQ(block.numSamples, 256);
    EXPECT_EQ(block.numInputPairs, 2);
    EXPECT_EQ(block.numOutputPairs, 1);
    EXPECT_EQ(block.firstLeft, 0.0f);
    EXPECT_EQ(block.firstRight, 1000.0f);
    EXPECT_EQ(block.firstSideLeft, 2000.0f);
    for (int32_t i = 0; i < 256; ++i)
    {
        EXPECT_EQ(audio.out[0][size_t(i)], 0.5f * float(i));
        EXPECT_EQ(audio.out[1][size_t(i)], 0.5f * float(1000 + i));
    }
}

TEST(TarselVSTProcess, InPlaceHostBuffersAreSafe)
{
    Processing fixture(kTransmitterId);
    HostAudio audio(2, 0, 64);
    fixture.effect->processReplacing(fixture.effect, audio.inputs.data(), audio.inputs.data(), 64);
    for (int32_t i = 0; i < 64; ++i)
        EXPECT_EQ(audio.in[1][size_t(i)], 0.5f * float(1000 + i));
}

// The plug-in works on the host's own channels while they share no memory, and on the adapter's
// copies where an output lies over an input or another output, so that hosts may process in place.
TEST(TarselVSTProcess, HostChannelsAreTakenAsTheyAreUnlessTheyShareMemory)
{
    constexpr int32_t kFrames = 128;
    struct Case
    {
        const char* what;
        int32_t outputAt[2]; // where each output starts in the shared memory
        bool direct;
    };
    // The shared memory holds the four inputs one after the other, then room for the outputs.
    const Case cases[] = {
        {"apart", {4 * kFrames, 5 * kFrames}, true},
        {"in place", {0, kFrames}, false},
        {"an output over the end of the last input", {4 * kFrames - 1, 5 * kFrames}, false},
        {"an output over the right main input", {kFrames + 1, 5 * kFrames}, false},
        {"both outputs on the same memory", {4 * kFrames, 4 * kFrames}, false},
        {"outputs overlapping each other", {4 * kFrames, 4 * kFrames + 5}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Processing fixture;
        std::vector<float> memory(6 * kFrames, 0.0f);
        float* inputs[4];
        for (int32_t channel = 0; channel < 4; ++channel)
        {
            inputs[channel] = memory.data() + channel * kFrames;
            for (int32_t i = 0; i < kFrames; ++i)
                inputs[channel][i] = float(channel * 1000 + i);
        }
        const std::vector<float> hostInput(memory.begin(), memory.begin() + 2 * kFrames);
        float* outputs[2] = {memory.data() + c.outputAt[0], memory.data() + c.outputAt[1]};
        fixture.effect->processReplacing(fixture.effect, inputs, outputs, kFrames);
        ASSERT_EQ(fixture.log.subBlocks.size(), 1u);
        EXPECT_EQ(fixture.log.subBlocks[0].inputLeft == inputs[0], c.direct);
        EXPECT_EQ(fixture.log.subBlocks[0].outputLeft == outputs[0], c.direct);
        // Whatever the road, the plug-in read the host's input as it was given.
        EXPECT_EQ(fixture.log.subBlocks[0].firstLeft, hostInput[0]);
        EXPECT_EQ(fixture.log.subBlocks[0].firstRight, hostInput[size_t(kFrames)]);
        if (c.outputAt[0] != c.outputAt[1] && std::abs(c.outputAt[0] - c.outputAt[1]) >= kFrames)
            for (int32_t i = 0; i < kFrames; ++i)
            {
                ASSERT_EQ(outputs[0][i], 0.5f * hostInput[size_t(i)]) << i;
                ASSERT_EQ(outputs[1][i], 0.5f * hostInput[size_t(kFrames + i)]) << i;
            }
    }
}

TEST(TarselVSTProcess, AMonoInputBecomesAnEqualPair)
{
    Processing fixture;
    Vst2::SpeakerArrangement mono{};
    mono.type = Vst2::kSpeakerArrMono;
    mono.numChannels = 1;
    Vst2::SpeakerArrangement stereo{};
    stereo.type = Vst2::kSpeakerArrStereo;
    stereo.numChannels = 2;
    EXPECT_EQ(fixture.dispatch(Vst2::effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&mono), &stereo),
              1);
    HostAudio audio(4, 2, 256);
    fixture.process(audio, 256);
    ASSERT_EQ(fixture.log.subBlocks.size(), 1u);
    EXPECT_EQ(fixture.log.subBlocks[0].firstLeft, 0.0f);
    EXPECT_EQ(fixture.log.subBlocks[0].firstRight, 0.0f);
    for (int32_t i = 0; i < 256; ++i)
        EXPECT_EQ(audio.out[1][size_t(i)], audio.out[0][size_t(i)]) << i;
}

TEST(TarselVSTProcess, ArrangementsBeyondTwentyFourPairsAreClamped)
{
    Processing fixture;
    Vst2::SpeakerArrangement huge{};
    huge.numChannels = 1000;
    EXPECT_EQ(fixture.dispatch(Vst2::effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&huge), &huge),
              1);
    // The host still passes only the channels it declared to the effect record.
    HostAudio audio(4, 2, 256);
    fixture.process(audio, 256);
    ASSERT_EQ(fixture.log.subBlocks.size(), 1u);
    EXPECT_EQ(fixture.log.subBlocks[0].numInputPairs, 24);
    EXPECT_EQ(fixture.log.subBlocks[0].numOutputPairs, 24);
    EXPECT_EQ(audio.out[1][10], 0.5f * 1010.0f);
}

TEST(TarselVSTProcess, OutputsTheHostDeclaredButThePluginDoesNotFeedAreSilent)
{
    Processing fixture;
    fixture.adapter()->setNumOutputs(6); // the plug-in grew, the buffers did not
    HostAudio audio(4, 6, 128);
    fixture.process(audio, 128);
    for (size_t c = 2; c < 6; ++c)
        for (float sample : audio.out[c])
            ASSERT_EQ(sample, 0.0f) << c;
}

TEST(TarselVSTProcess, ABlockLargerThanAnnouncedGrowsTheBuffersFirst)
{
    Processing fixture;
    fixture.dispatch(Vst2::effSetBlockSize, 0, 1024);
    fixture.log.blockSizes.clear();
    HostAudio audio(4, 2, 4096);
    fixture.process(audio, 4096);
    EXPECT_EQ(fixture.log.blockSizes, std::vector<int32_t>{4096});
    ASSERT_EQ(fixture.log.subBlocks.size(), 1u);
    EXPECT_EQ(fixture.log.subBlocks[0].numSamples, 4096);
    EXPECT_EQ(audio.out[0][4095], 0.5f * 4095.0f);
    // Nonsense sizes are ignored.
    fixture.dispatch(Vst2::effSetBlockSize, 0, 0);
    fixture.dispatch(Vst2::effSetBlockSize, 0, -64);
    EXPECT_EQ(fixture.log.blockSizes, std::vector<int32_t>{4096});
}

TEST(TarselVSTProcess, TransportFromTheHostsTimeInfo)
{
    Processing fixture;
    fixture.host.time.tempo = 120.0;
    fixture.host.time.ppqPos = 1.25;
    fixture.host.time.samplePos = 30000.0;
    fixture.host.time.barStartPos = 0.0;
    fixture.host.time.flags =
        Vst2::kTransportPlaying | Vst2::kTransportCycleActive | Vst2::kAutomationReading;
    HostAudio audio(4, 2, 256);
    fixture.process(audio, 256);
    EXPECT_EQ(fixture.host.callsOf(Vst2::audioMasterGetTime).back().value, 0xFFFF);
    ASSERT_EQ(fixture.log.subBlocks.size(), 1u);
    const Tarsel::TransportState& transport = fixture.log.subBlocks[0].transport;
    EXPECT_EQ(transport.samplesToNextBeat, 18000);
    EXPECT_EQ(transport.samplePosition, 30000.0);
    EXPECT_EQ(transport.ppqPosition, 1.25);
    EXPECT_EQ(transport.tempo, 120.0f);
    EXPECT_EQ(transport.playing, 1);
    EXPECT_EQ(transport.cycleActive, 1);
    EXPECT_EQ(transport.recording, 0);
    EXPECT_EQ(transport.automationReading, 1);
    EXPECT_EQ(transport.automationWriting, 0);
}

TEST(TarselVSTProcess, SubBlocksAdvancePairsAndTransport)
{
    Processing fixture;
    fixture.plugin()->maxSubBlock = 64;
    fixture.host.suppliesTime = false; // a steady 120 BPM from position 0
    HostAudio audio(4, 2, 200);
    fixture.process(audio, 200);
    ASSERT_EQ(fixture.log.subBlocks.size(), 4u);
    const int32_t lengths[] = {64, 64, 64, 8};
    for (size_t i = 0; i < 4; ++i)
    {
        const SubBlock& block = fixture.log.subBlocks[i];
        EXPECT_EQ(block.numSamples, lengths[i]);
        EXPECT_EQ(block.transport.samplePosition, 64.0 * double(i));
        EXPECT_DOUBLE_EQ(block.transport.ppqPosition, 64.0 * double(i) * 120.0 / 60.0 / 48000.0);
        EXPECT_EQ(block.transport.samplesToNextBeat, 24000 - 64 * int32_t(i));
        EXPECT_EQ(block.firstLeft, 64.0f * float(i));
        EXPECT_EQ(block.firstSideLeft, 2000.0f + 64.0f * float(i));
    }
    for (int32_t i = 0; i < 200; ++i)
        ASSERT_EQ(audio.out[0][size_t(i)], 0.5f * float(i)) << i;
}

TEST(TarselVSTProcess, NoSampleRateOfZeroAndNoEmptyBlocks)
{
    Processing fixture;
    fixture.dispatch(Vst2::effSetSampleRate, 0, 0, nullptr, 0.0f);
    fixture.dispatch(Vst2::effSetSampleRate, 0, 0, nullptr, -1.0f);
    EXPECT_EQ(fixture.log.sampleRates.back(), 48000.0f);
    HostAudio audio(4, 2, 16);
    fixture.process(audio, 0);
    fixture.process(audio, -5);
    EXPECT_TRUE(fixture.log.subBlocks.empty());
}

TEST(TarselVSTProcess, AFailingRenderLeavesSilence)
{
    Processing fixture;
    fixture.plugin()->throwInProcess = true;
    HostAudio audio(4, 2, 64);
    fixture.process(audio, 64);
    for (const auto& channel : audio.out)
        for (float sample : channel)
            ASSERT_EQ(sample, 0.0f);
}

} // namespace
