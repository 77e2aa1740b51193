/*
 * Drives the AAX process procedures through AaxHostInstance, which lays out a context for one
 * described effect and calls the matching procedure. The fake plug-in's recorded calls and events
 * then show how host channels, the side-chain index, transport, MIDI packets and sub-block limits
 * reach the plug-in. SetUp resets the module and describes the default effects once per test.
 * start then builds a fresh instance at 48 kHz, optionally initialises it, and configures the stem
 * pair. calls() reads aaxtest::lastPlugin, so it only refers to the plug-in created most recently.
 */
#include "AaxHostInstance.h"
#include "AaxTestModule.h"

#include "framework/aax/TarselAAXContext.h"
#include "framework/aax/TarselAAXProcess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using host::AaxHostInstance;
using host::AaxRecordingCollection;

namespace
{

constexpr int32_t kMono = AAX_eStemFormat_Mono;
constexpr int32_t kStereo = AAX_eStemFormat_Stereo;

// Channels the host hands over: three inputs (the last one is where a side chain sits) and two
// outputs, each with its own marker value.
struct Channels
{
    // Input c is filled with c + 1 and every output with -1, so a test can tell which input
    // reached the plug-in and which output was never written. inputs and outputs point into this
    // object's own vectors, so a copy would still point at the original's buffers.
    explicit Channels(int32_t n)
    {
        for (int32_t c = 0; c < 3; ++c)
            in[c].assign(size_t(n), float(c + 1));
        for (int32_t c = 0; c < 2; ++c)
            out[c].assign(size_t(n), -1.0f);
        for (int32_t c = 0; c < 3; ++c)
            inputs[c] = in[c].data();
        for (int32_t c = 0; c < 2; ++c)
            outputs[c] = out[c].data();
    }
    std::vector<float> in[3];
    std::vector<float> out[2];
    float* inputs[3];
    float* outputs[2];
};

class AaxProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        aaxtest::resetModule();
        aaxtest::describe(collection);
    }

    // Passing initialize = false leaves the wrapper without a plug-in. The configure call is
    // checked either way.
    AaxHostInstance& start(size_t effect, int32_t inputStem, int32_t outputStem, bool initialize = true)
    {
        instance = std::make_unique<AaxHostInstance>(collection.getEffects()[effect]);
        instance->setSampleRate(48000.0f);
        if (initialize)
        {
            EXPECT_EQ(instance->initialize(), AAX_SUCCESS);
        }
        EXPECT_TRUE(instance->configure(inputStem, outputStem));
        return *instance;
    }

    // Valid only after an instance was initialised, since lastPlugin is set when a plug-in is
    // created.
    const std::vector<aaxtest::ProcessCall>& calls() { return aaxtest::lastPlugin->calls; }

    AaxRecordingCollection collection;
    std::unique_ptr<AaxHostInstance> instance;
};

struct MappingCase
{
    const char* name;
    size_t effect;
    int32_t inputStem;
    int32_t outputStem;
    // sideChainIndex is the host channel index written into the side-chain field. pluginInputPairs
    // is how many input pairs the fake plug-in declares.
    int32_t sideChainIndex;
    int32_t pluginInputPairs;
    // Host input channel index per side of each input pair; the same for the outputs.
    std::vector<std::pair<int32_t, int32_t>> inputs;
    std::vector<std::pair<int32_t, int32_t>> outputs;
};

TEST_F(AaxProcess, ChannelListsBecomePairs)
{
    // Example: in "mono to stereo, side chain 1", host channel 0 fills both sides of pair 0, and
    // the side chain at index 1 becomes a second pair (1, 1). Index 0 in the "no side chain" case
    // points into the main inputs and adds no pair. The instrument has no side-chain field at all.
    const MappingCase cases[] = {
        {"stereo, side chain 2", 0, kStereo, kStereo, 2, 1, {{0, 1}, {2, 2}}, {{0, 1}}},
        {"stereo, no side chain", 0, kStereo, kStereo, 0, 1, {{0, 1}}, {{0, 1}}},
        {"mono to stereo, side chain 1", 0, kMono, kStereo, 1, 1, {{0, 0}, {1, 1}}, {{0, 1}}},
        {"mono to mono, side chain 1", 0, kMono, kMono, 1, 1, {{0, 0}, {1, 1}}, {{0, 0}}},
        // The host's list ends with the side chain: an index past it is not read.
        {"stereo, side chain past the list", 0, kStereo, kStereo, 5, 1, {{0, 1}}, {{0, 1}}},
        {"stereo, negative side chain", 0, kStereo, kStereo, -1, 1, {{0, 1}}, {{0, 1}}},
        // Whatever the plug-in declares, only what the host provides is read.
        {"plug-in wants three pairs", 0, kStereo, kStereo, 2, 3, {{0, 1}, {2, 2}}, {{0, 1}}},
        {"plug-in wants none", 0, kStereo, kStereo, 2, 0, {{0, 1}}, {{0, 1}}},
        {"instrument, mono to stereo", 2, kMono, kStereo, 0, 1, {{0, 0}}, {{0, 1}}},
    };
    for (const MappingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // This is set before start, which creates the plug-in that declares this pair count.
        aaxtest::nextInputPairs = c.pluginInputPairs;
        AaxHostInstance& host = start(c.effect, c.inputStem, c.outputStem);
        host.setSideChainIndex(c.sideChainIndex);
        Channels channels(64);
        host.process(channels.inputs, channels.outputs, 64);
        ASSERT_EQ(calls().size(), 1u);
        const aaxtest::ProcessCall& call = calls()[0];
        ASSERT_EQ(call.inputPairs, int32_t(c.inputs.size()));
        for (size_t p = 0; p < c.inputs.size(); ++p)
        {
            EXPECT_EQ(call.inputs[p].first, channels.inputs[c.inputs[p].first]) << p;
            EXPECT_EQ(call.inputs[p].second, channels.inputs[c.inputs[p].second]) << p;
        }
        ASSERT_EQ(call.outputPairs, int32_t(c.outputs.size()));
        // Only the first output pair is compared, because every case expects exactly one.
        EXPECT_EQ(call.outputs[0].first, channels.outputs[c.outputs[0].first]);
        EXPECT_EQ(call.outputs[0].second, channels.outputs[c.outputs[0].second]);
    }
}

TEST_F(AaxProcess, CompanionSideChainFieldIsNeverRead)
{
    AaxHostInstance& host = start(1, kStereo, kStereo);
    // Field 3 is private data here, whatever it holds.
    *static_cast<int32_t*>(host.context()[kTarselAAXFieldSideChain]) = 2;
    std::memset(host.context()[kTarselAAXFieldMidiInput], 0xFF, 4);
    Channels channels(32);
    host.process(channels.inputs, channels.outputs, 32);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].inputPairs, 1);
    EXPECT_TRUE(aaxtest::lastPlugin->events.empty());
}

TEST_F(AaxProcess, MonoOutputKeepsWhatThePluginWritesLast)
{
    AaxHostInstance& host = start(0, kMono, kMono);
    Channels channels(16);
    host.process(channels.inputs, channels.outputs, 16);
    // Mono to mono maps both sides of the output pair to host channel 0. out[0] keeps 2.0, the
    // later of the plug-in's writes, and out[1] is never touched.
    EXPECT_EQ(channels.out[0], std::vector<float>(16, 2.0f));
    EXPECT_EQ(channels.out[1], std::vector<float>(16, -1.0f));
}

TEST_F(AaxProcess, TransportFromTheHost)
{
    AaxHostInstance& host = start(0, kStereo, kStereo);
    // The values are tempo 120, a 3/4 meter, playing, and location 24000. At 48 kHz a beat at 120
    // BPM is 60 / 120 * 48000 = 24000 samples, so the location is ppq 1.0, inside the bar that
    // starts at ppq 0.
    host.transport() = {120.0, 3, 4, true, 24000};
    Channels channels(64);
    host.process(channels.inputs, channels.outputs, 64);
    const Tarsel::TransportState& t = calls()[0].transport;
    EXPECT_DOUBLE_EQ(t.samplePosition, 24000.0);
    EXPECT_DOUBLE_EQ(t.ppqPosition, 1.0);
    EXPECT_DOUBLE_EQ(t.barStartPpq, 0.0);
    EXPECT_EQ(t.tempo, 120.0f);
    EXPECT_EQ(t.samplesToNextBeat, 24000); // on a beat: a whole beat to the next
    EXPECT_EQ(t.playing, 1);
    EXPECT_EQ(t.timeSigNumerator, 3);
    EXPECT_EQ(t.timeSigDenominator, 4);
    EXPECT_EQ(t.transportChanged + t.cycleActive + t.recording + t.automationWriting + t.automationReading,
              0);
}

TEST_F(AaxProcess, UnansweredTransport)
{
    // What the host does not answer is derived: the tempo from the last one answered, else 120
    // BPM; without any transport the position is the instance's own, moving on by each block
    // while it counts as playing.
    struct Case
    {
        const char* name;
        bool offered;
        std::optional<double> firstTempo; // the first block's
        std::optional<double> tempo;      // the second block's
        int64_t location;
        float expectedTempo[2];
        double expectedPosition[2];
        uint8_t expectedPlaying;
    };
    // A negative location is reported as 0. Without any transport, the position starts at 0 and
    // the second block sees 8, one 8-sample block later.
    const Case cases[] = {
        {"no tempo", true, std::nullopt, std::nullopt, 4800, {120.0f, 120.0f}, {4800.0, 4800.0}, 1},
        {"tempo, then none", true, 90.0, std::nullopt, 4800, {90.0f, 90.0f}, {4800.0, 4800.0}, 1},
        {"negative location", true, 10.0, 10.0, -500, {10.0f, 10.0f}, {0.0, 0.0}, 1},
        {"no transport", false, 90.0, 90.0, 4800, {120.0f, 120.0f}, {0.0, 8.0}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        instance = std::make_unique<AaxHostInstance>(collection.getEffects()[0]);
        instance->setSampleRate(48000.0f);
        instance->offerTransport(c.offered);
        instance->initialize();
        instance->configure(kStereo, kStereo);
        instance->transport().sampleLocation = c.location;
        Channels channels(8);
        instance->transport().tempo = c.firstTempo;
        instance->process(channels.inputs, channels.outputs, 8);
        instance->transport().tempo = c.tempo;
        instance->process(channels.inputs, channels.outputs, 8);
        ASSERT_EQ(calls().size(), 2u);
        for (size_t block = 0; block < 2; ++block)
        {
            const Tarsel::TransportState& t = calls()[block].transport;
            EXPECT_EQ(t.tempo, c.expectedTempo[block]) << block;
            EXPECT_DOUBLE_EQ(t.samplePosition, c.expectedPosition[block]) << block;
            // ppq is samples divided by samples per beat. For example, 4800 at 120 BPM gives 4800
            // / 24000 = 0.2.
            EXPECT_DOUBLE_EQ(t.ppqPosition, c.expectedPosition[block] / (60.0 / double(t.tempo) * 48000.0))
                << block;
            EXPECT_EQ(t.playing, c.expectedPlaying) << block;
        }
    }
}

TEST_F(AaxProcess, SubBlocksMoveChannelsAndTransportOn)
{
    // A 256-sample limit splits 600 samples into 256, 256 and 88, each at an offset of 256 * i.
    // Location 6000 is 6000 / 24000 = 0.25 ppq, so the next beat lies 18000 samples away, less the
    // offset.
    aaxtest::nextMaxSubBlock = 256;
    AaxHostInstance& host = start(0, kStereo, kStereo);
    host.transport() = {120.0, 4, 4, true, 6000};
    Channels channels(600);
    host.process(channels.inputs, channels.outputs, 600);
    ASSERT_EQ(calls().size(), 3u);
    const int32_t lengths[] = {256, 256, 88};
    const double quartersPerSample = 120.0 / 60.0 / 48000.0;
    for (int32_t i = 0; i < 3; ++i)
    {
        const int32_t offset = 256 * i;
        EXPECT_EQ(calls()[size_t(i)].numSamples, lengths[i]);
        EXPECT_EQ(calls()[size_t(i)].inputs[0].first, channels.inputs[0] + offset);
        EXPECT_EQ(calls()[size_t(i)].outputs[0].second, channels.outputs[1] + offset);
        EXPECT_DOUBLE_EQ(calls()[size_t(i)].transport.samplePosition, 6000.0 + offset);
        EXPECT_NEAR(calls()[size_t(i)].transport.ppqPosition, 0.25 + offset * quartersPerSample, 1e-12);
        EXPECT_EQ(calls()[size_t(i)].transport.samplesToNextBeat, 18000 - offset);
    }
    // Every sub-block writes its slice of out[0], so all 600 samples end as 1.0.
    EXPECT_EQ(channels.out[0], std::vector<float>(600, 1.0f));
}

TEST_F(AaxProcess, MidiPacketsBecomeEventsInOrder)
{
    AaxHostInstance& host = start(0, kStereo, kStereo);
    // The note-off at offset 2 stays last, so events keep packet order and are not sorted by
    // offset.
    host.setMidi({{5, 3, {0x91, 60, 100, 0}, 0}, {5, 3, {0xB1, 123, 0, 0}, 0}, {2, 3, {0x81, 60, 0, 0}, 0}});
    Channels channels(16);
    host.process(channels.inputs, channels.outputs, 16);
    const auto& events = aaxtest::lastPlugin->events;
    ASSERT_EQ(events.size(), 3u);
    // The normalisation moves all-notes-off ahead of the earlier events at its offset.
    EXPECT_EQ(events[0].type, Tarsel::kMidiAllNotesOff);
    EXPECT_EQ(events[1].type, Tarsel::kMidiNoteOn);
    EXPECT_EQ(events[1].key, 60);
    EXPECT_EQ(events[1].channel, 1);
    EXPECT_EQ(events[1].sampleOffset, 5);
    EXPECT_EQ(events[2].type, Tarsel::kMidiNoteOff);
    EXPECT_EQ(events[2].sampleOffset, 2);
}

TEST_F(AaxProcess, EmptyBlockDeliversMidiOnly)
{
    AaxHostInstance& host = start(2, kMono, kStereo);
    host.setMidi({{0, 3, {0x90, 64, 90, 0}, 0}});
    Channels channels(4);
    // A zero-length block still delivers the MIDI event but makes no process call.
    host.process(channels.inputs, channels.outputs, 0);
    EXPECT_EQ(aaxtest::lastPlugin->events.size(), 1u);
    EXPECT_TRUE(calls().empty());
}

TEST_F(AaxProcess, InstancesWithoutWrapperOrPluginRenderNothing)
{
    // Not initialised: a wrapper without a plug-in.
    AaxHostInstance& host = start(0, kStereo, kStereo, false);
    Channels channels(8);
    host.process(channels.inputs, channels.outputs, 8);
    EXPECT_EQ(channels.out[0], std::vector<float>(8, -1.0f));

    // A context whose wrapper slot the host has not filled yet.
    Tarsel_AAX_Wrapper* empty = nullptr;
    int32_t length = 8;
    TarselAAXContext context{};
    context.inputs = channels.inputs;
    context.outputs = channels.outputs;
    context.blockLength = &length;
    context.wrapper = &empty;
    void* const instances[] = {&context};
    tarselAAXProcessStereoToStereo(instances, instances + 1);
    EXPECT_EQ(channels.out[1], std::vector<float>(8, -1.0f));
}

TEST_F(AaxProcess, EveryInstanceOfTheRangeIsRendered)
{
    AaxHostInstance first(collection.getEffects()[1]);
    first.initialize();
    first.configure(kStereo, kStereo);
    aaxtest::FakePlugin* firstPlugin = aaxtest::lastPlugin;
    AaxHostInstance second(collection.getEffects()[1]);
    second.initialize();
    second.configure(kStereo, kStereo);
    Channels a(8), b(8);
    // Lay each context's channels out through a call of its own, then render both in one range.
    first.process(a.inputs, a.outputs, 8);
    second.process(b.inputs, b.outputs, 8);
    void* const instances[] = {const_cast<void**>(first.context()), const_cast<void**>(second.context())};
    tarselAAXProcessStereoToStereo(instances, instances + 2);
    EXPECT_EQ(firstPlugin->calls.size(), 2u);
    EXPECT_EQ(aaxtest::lastPlugin->calls.size(), 2u);
}

} // namespace
