// One VST 3 processing call: queued parameter changes cutting sub-blocks, MIDI from controller
// parameters and host events, bus channels and their stand-ins, transport, and the refusals.

#include "ParameterLink.h"
#include "Vst3TestFixture.h"

#include <gtest/gtest.h>

using namespace vst3test;

namespace
{

// Host buffers for a main and a side-chain input and one output, with ramps on the inputs.
struct Harness
{
    // Builds the host side of one processing call. Each of the six vectors holds `samples` floats.
    // The main input is a ramp, left 0.001*(i+1) and right its negative, so sample 199 reads 0.2
    // on the left. The side-chain is a constant +0.5 on the left and -0.5 on the right.
    // `inputChannels` and `sideChannels` only set the channel count each bus declares; both
    // pointer arrays still hold two pointers.
    explicit Harness(int32_t samples, int32_t inputChannels = 2, int32_t sideChannels = 2) : samples(samples)
    {
        // Outputs start at zero, so a call that renders nothing leaves them reading zero.
        for (auto* channel : {&mainLeft, &mainRight, &sideLeft, &sideRight, &outLeft, &outRight})
            channel->assign(size_t(samples), 0.0f);
        for (int32_t i = 0; i < samples; ++i)
        {
            mainLeft[size_t(i)] = 0.001f * float(i + 1);
            mainRight[size_t(i)] = -0.001f * float(i + 1);
            sideLeft[size_t(i)] = 0.5f;
            sideRight[size_t(i)] = -0.5f;
        }
        // The pointer arrays point into this object's own vectors, and `data` points at its own
        // arrays. A copied Harness would still point into the original's buffers.
        mainChannels[0] = mainLeft.data();
        mainChannels[1] = mainRight.data();
        sideChannels_[0] = sideLeft.data();
        sideChannels_[1] = sideRight.data();
        outChannels[0] = outLeft.data();
        outChannels[1] = outRight.data();
        inputs[0] = {inputChannels, 0, {mainChannels}};
        inputs[1] = {sideChannels, 0, {sideChannels_}};
        // Output silence flags start with every bit set, so a test can check that processing
        // clears them.
        outputs[0] = {2, ~0ull, {outChannels}};
        data.processMode = Vst3::kRealtime;
        data.symbolicSampleSize = Vst3::kSample32;
        data.numSamples = samples;
        data.numInputs = 2;
        data.numOutputs = 1;
        data.inputs = inputs;
        data.outputs = outputs;
        data.inputParameterChanges = &changes;
        data.inputEvents = &events;
        // This gives 120 BPM at 44100 Hz, which is 22050 samples per beat. 44100 samples is one
        // second, or two beats, which matches `projectTimeMusic` 2.0.
        context = {};
        context.state = Vst3::ProcessContext::kPlaying | Vst3::ProcessContext::kTempoValid;
        context.sampleRate = 44100.0;
        context.tempo = 120.0;
        context.projectTimeSamples = 44100;
        context.projectTimeMusic = 2.0;
        context.barPositionMusic = 0.0;
        data.processContext = &context;
    }

    int32_t samples;
    std::vector<float> mainLeft, mainRight, sideLeft, sideRight, outLeft, outRight;
    float* mainChannels[2];
    float* sideChannels_[2];
    float* outChannels[2];
    Vst3::AudioBusBuffers inputs[2];
    Vst3::AudioBusBuffers outputs[1];
    Vst3::ParameterChanges changes;
    Vst3::EventList events;
    Vst3::ProcessContext context;
    // Value-initialised, so `outputParameterChanges` stays null unless a test sets it.
    Vst3::ProcessData data{};
};

// Lists the length of each sub-block the plug-in rendered, in order, for comparison with an
// expected vector.
std::vector<int32_t> lengths(const FakePlugin& plugin)
{
    std::vector<int32_t> result;
    for (const SubBlock& block : plugin.subBlocks)
        result.push_back(block.numSamples);
    return result;
}

} // namespace

TEST(TarselVST3Process, QueuedChangeCutsTheBlockAtItsOffset)
{
    Component component(effectEntry());
    FakePlugin& plugin = component.plugin();
    Harness host(512);
    // Only the last point of a queue counts.
    host.changes.add(0, 0, 0.1);
    // These points are never applied. The first sub-block still runs at the default gain of 50.
    host.changes.add(0, 100, 0.5);
    host.changes.add(0, 200, 0.9);
    ASSERT_EQ(component->process(host.data), Vst3::kResultOk);
    // The change is applied in a one-sample sub-block of its own at sample 200.
    EXPECT_EQ(lengths(plugin), (std::vector<int32_t>{200, 1, 311}));
    // Gain is the normalised value times 100, so 0.5 gives 50 and 0.9 gives 90. The earlier points
    // at samples 0 and 100 never reach the plug-in.
    EXPECT_FLOAT_EQ(plugin.subBlocks[0].gain, 50.0f);
    EXPECT_FLOAT_EQ(plugin.subBlocks[1].gain, 90.0f);
    EXPECT_FLOAT_EQ(plugin.subBlocks[2].gain, 90.0f);
    // A gain of 50 scales by 0.5, so 0.2 at sample 199 comes out as 0.1.
    EXPECT_FLOAT_EQ(host.outLeft[199], host.mainLeft[199] * 0.5f);
    EXPECT_FLOAT_EQ(host.outLeft[200], host.mainLeft[200] * 0.9f);
    EXPECT_FLOAT_EQ(host.outRight[511], host.mainRight[511] * 0.9f);
    EXPECT_NEAR(component->getParamNormalized(0), 0.9, 1e-6);
    // The call consumes the whole queue; nothing is carried into the next call.
    EXPECT_TRUE(plugin.parameterQueue().entries().empty());
    // Rendering clears the all-ones flags the harness set.
    EXPECT_EQ(host.outputs[0].silenceFlags, 0u);

    // The transport moves on with every sub-block.
    EXPECT_DOUBLE_EQ(plugin.subBlocks[2].transport.samplePosition, 44100.0 + 201);
    // The third sub-block starts after 200 + 1 samples. At 120 BPM, 201 samples add 201 * 2 /
    // 44100 beats to the starting 2.0.
    EXPECT_NEAR(plugin.subBlocks[2].transport.ppqPosition, 2.0 + 201 * 120.0 / 60.0 / 44100.0, 1e-9);
}

TEST(TarselVST3Process, SubBlockLengthsFromThePlugIn)
{
    struct Case
    {
        int32_t longest;
        int32_t samples;
        std::vector<int32_t> expected;
    };
    // A limit of -1 leaves the block whole. Otherwise blocks are cut at the limit, with the
    // remainder last: 600 = 256 + 256 + 88. A block of 500, under the limit, is not cut.
    const Case cases[] = {
        {-1, 600, {600}},
        {256, 500, {500}},
        {256, 600, {256, 256, 88}},
        {256, 512, {256, 256}},
    };
    for (const Case& c : cases)
    {
        // The limit is a static setting. A new component and harness per case keep the sub-block
        // lists from piling up.
        FakePlugin::maxSubBlock = c.longest;
        Component component(effectEntry());
        Harness host(c.samples);
        ASSERT_EQ(component->process(host.data), Vst3::kResultOk);
        EXPECT_EQ(lengths(component.plugin()), c.expected) << c.longest << " " << c.samples;
    }
    // The limit is reset so that later tests see whole blocks again.
    FakePlugin::maxSubBlock = -1;
}

TEST(TarselVST3Process, ChangesThatDoNotCount)
{
    Component component(effectEntry());
    FakePlugin& plugin = component.plugin();
    Harness host(256);
    RecordingHandler handler;
    component->setComponentHandler(&handler);
    // Gain is being dragged in the editor; Mix already holds the value; the program list is
    // never changed from inside processing; an unknown identifier is skipped.
    component->beginEdit(0);
    host.changes.add(0, 10, 0.9);
    host.changes.add(1, 10, 1.0);
    host.changes.add(Tarsel_VST3::kProgramListId, 10, 1.0);
    host.changes.add(0x12345, 10, 1.0);
    ASSERT_EQ(component->process(host.data), Vst3::kResultOk);
    // One undivided block shows that none of the four points cut it.
    EXPECT_EQ(lengths(plugin), std::vector<int32_t>{256});
    // Gain stays at its default of 50 while the edit is open.
    EXPECT_FLOAT_EQ(plugin.parameter(0).getValue(), 50.0f);
    EXPECT_EQ(plugin.getProgram(), 0);
    component->endEdit(0);
    // The handler is declared after the component, so it is destroyed first. Clearing it here
    // keeps the component from holding a dangling pointer.
    component->setComponentHandler(nullptr);
}

TEST(TarselVST3Process, ChangesThePluginMakesInsideProcessingGoToTheOutputChangesNeverToTheHandler)
{
    RecordingHandler handler;
    Component component(effectEntry());
    component->setComponentHandler(&handler);
    FakePlugin& plugin = component.plugin();
    // A listener moves Mix with Gain: the host moves Gain at sample 10, and Mix moves with it there.
    ParameterLink link(*plugin.getParameter(0), *plugin.getParameter(1));
    Harness host(256);
    Vst3::ParameterChanges output;
    // Only a host that supplies this list receives changes the plug-in makes during processing.
    host.data.outputParameterChanges = &output;
    host.changes.add(0, 10, 0.8);
    ASSERT_EQ(component->process(host.data), Vst3::kResultOk);
    EXPECT_TRUE(handler.calls.empty());
    ASSERT_EQ(output.getParameterCount(), 1) << "the host's own change of Gain does not go back";
    Vst3::IParamValueQueue* mix = output.getParameterData(0);
    EXPECT_EQ(mix->getParameterId(), 1u);
    ASSERT_EQ(mix->getPointCount(), 1);
    int32_t offset = -1;
    double value = 0.0;
    ASSERT_EQ(mix->getPoint(0, offset, value), Vst3::kResultOk);
    EXPECT_EQ(offset, 10);
    // The link copies Gain's normalised value into Mix, at the offset where Gain changed.
    EXPECT_NEAR(value, 0.8, 1e-6);
    EXPECT_NEAR(component->getParamNormalized(1), 0.8, 1e-6);

    // A host that offers no output changes gets none and nothing else either; a flush reports too.
    host.data.outputParameterChanges = nullptr;
    host.changes.clear();
    host.changes.add(0, 0, 0.2);
    ASSERT_EQ(component->process(host.data), Vst3::kResultOk);
    // With no output list, the link still moves Mix inside the plug-in; the change is simply not
    // reported.
    EXPECT_NEAR(plugin.getParameter(1)->getNormalizedValue(), 0.2f, 1e-6);
    output.clear();
    host.data.outputParameterChanges = &output;
    // A call of zero samples is a flush. It still reports the linked change, at offset 0.
    host.data.numSamples = 0;
    host.changes.clear();
    host.changes.add(0, 0, 0.6);
    ASSERT_EQ(component->process(host.data), Vst3::kResultOk);
    ASSERT_EQ(output.getParameterCount(), 1);
    ASSERT_EQ(output.getParameterData(0)->getPoint(0, offset, value), Vst3::kResultOk);
    EXPECT_EQ(offset, 0);
    EXPECT_NEAR(value, 0.6, 1e-6);
    // Across all three calls, nothing went to the component handler.
    EXPECT_TRUE(handler.calls.empty());
}

TEST(TarselVST3Process, ControllerParametersBecomeMidi)
{
    Component component(effectEntry());
    FakePlugin& plugin = component.plugin();
    Harness host(128);
    // Controller parameters sit at 130 identifiers per channel: first + channel * 130 + number.
    // 0-127 are controllers, 128 is aftertouch and 129 is pitch bend.
    const Vst3::ParamID first = Tarsel_VST3::kFirstControllerId;
    host.changes.add(first + 7, 5, 1.0);             // controller 7, channel 0
    host.changes.add(first + 3 * 130 + 129, 6, 0.5); // pitch bend, channel 3
    host.changes.add(first + 4 * 130 + 129, 7, 1.0); // pitch bend, channel 4
    host.changes.add(first + 2 * 130 + 128, 8, 0.5); // aftertouch: no message
    host.events.addNoteOn(9, 1, 60, 0.5f);
    host.events.addNoteOff(10, 1, 60);
    const uint8_t sysex[] = {0xF0, 0x7E, 0x01, 0x02, 0xF7};
    Vst3::Event data{};
    data.type = Vst3::Event::kDataEvent;
    data.sampleOffset = 11;
    data.data.size = sizeof sysex;
    data.data.bytes = sysex;
    host.events.addEvent(data);
    Vst3::Event expression{};
    expression.type = Vst3::Event::kNoteExpressionValueEvent;
    // A note expression event yields no MIDI. The count check below has no entry for it.
    host.events.addEvent(expression);
    ASSERT_EQ(component->process(host.data), Vst3::kResultOk);

    struct Expected
    {
        int32_t offset;
        uint8_t b0, b1, b2;
        int32_t type;
        int32_t channel;
    };
    // Pitch bend spans 14 bits. 0.5 gives 8191 (LSB 127, MSB 63) and 1.0 gives 16383 (127, 127).
    // Controller 7 at 1.0 gives 127. A note-on velocity of 0.5 gives 63.
    const Expected expected[] = {
        {5, 0xB0, 7, 127, Tarsel::kMidiController, 0},
        {6, 0xE3, 127, 63, Tarsel::kMidiPitchBend, 3},
        {7, 0xE4, 127, 127, Tarsel::kMidiPitchBend, 4},
        // No status byte: the plug-in's normalisation finds channel 0.
        {8, 0, 0, 0, 0, 0},
        {9, 0x91, 60, 63, Tarsel::kMidiNoteOn, 1},
        {10, 0x81, 60, 0, Tarsel::kMidiNoteOff, 1},
        {11, 0xF0, 0x7E, 0x01, 0xF0, 0},
    };
    // There are eight host inputs but seven expected events, because the expression event is
    // dropped.
    ASSERT_EQ(plugin.midi.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        const Tarsel::MidiEvent& event = plugin.midi[i];
        EXPECT_EQ(event.sampleOffset, expected[i].offset) << i;
        EXPECT_EQ(event.bytes[0], expected[i].b0) << i;
        EXPECT_EQ(event.bytes[1], expected[i].b1) << i;
        EXPECT_EQ(event.bytes[2], expected[i].b2) << i;
        EXPECT_EQ(event.type, expected[i].type) << i;
        EXPECT_EQ(event.channel, expected[i].channel) << i;
    }
    // A data event has its first bytes copied: 0xF0, 0x7E, 0x01, 0x02.
    EXPECT_EQ(plugin.midi[6].bytes[3], 0x02) << "four bytes of a data event";
    EXPECT_EQ(plugin.midi[4].key, 60);
    EXPECT_FLOAT_EQ(plugin.midi[4].velocity, 63.0f / 127.0f);
    // Events arrive before the audio.
    EXPECT_EQ(plugin.blocksBeforeLastMidi, 0u);
    // Controller changes and events do not cut the block, unlike ordinary parameter changes.
    EXPECT_EQ(plugin.subBlocks.size(), 1u);
}

TEST(TarselVST3Process, OwnBypassSuspendsBeforeTheFirstSample)
{
    Component component(transmitterEntry());
    FakePlugin& plugin = component.plugin();
    plugin.log.clear();
    Harness host(256);
    // The host offers only the main input bus here.
    host.data.numInputs = 1;
    host.changes.add(Tarsel_VST3::kBypassId, 100, 1.0);
    ASSERT_EQ(component->process(host.data), Vst3::kResultOk);
    // The suspend comes before any audio, even though the bypass point is at sample 100.
    EXPECT_EQ(plugin.log, std::vector<std::string>{"suspend"});
    host.changes.clear();
    host.changes.add(Tarsel_VST3::kBypassId, 0, 0.0);
    plugin.log.clear();
    ASSERT_EQ(component->process(host.data), Vst3::kResultOk);
    EXPECT_EQ(plugin.log, (std::vector<std::string>{"resume", "suspend", "resume"}));
}

TEST(TarselVST3Process, TransportWithAndWithoutContext)
{
    Component component(effectEntry());
    FakePlugin& plugin = component.plugin();
    Harness host(64);
    // kTempoValid is cleared, yet the tempo still reads 120.
    host.context.state = Vst3::ProcessContext::kPlaying | Vst3::ProcessContext::kRecording;
    ASSERT_EQ(component->process(host.data), Vst3::kResultOk);
    const Tarsel::TransportState& played = plugin.subBlocks.back().transport;
    EXPECT_FLOAT_EQ(played.tempo, 120.0f);
    EXPECT_EQ(played.playing, 1);
    EXPECT_EQ(played.recording, 1);
    EXPECT_EQ(played.cycleActive, 0);
    EXPECT_EQ(played.automationReading, 1);
    // Position 2.0 lies exactly on a beat, so the next beat is a whole beat away: 22050 samples at
    // 120 BPM and 44100 Hz.
    EXPECT_EQ(played.samplesToNextBeat, 22050) << "exactly on a beat: a whole beat";
    EXPECT_FLOAT_EQ(component->getTempo(), 120.0f);

    // Without a context: the last valid tempo, and a position of the component's own that
    // starts at 0 and moves on by each block, playing.
    host.data.processContext = nullptr;
    // The own position starts at 0 and advances by the 64-sample block. On the second call, ppq is
    // 64 / 22050 and the next beat is 22050 - 64 = 21986 samples away.
    for (double position : {0.0, 64.0})
    {
        ASSERT_EQ(component->process(host.data), Vst3::kResultOk);
        const Tarsel::TransportState& bare = plugin.subBlocks.back().transport;
        EXPECT_FLOAT_EQ(bare.tempo, 120.0f);
        EXPECT_DOUBLE_EQ(bare.samplePosition, position);
        EXPECT_DOUBLE_EQ(bare.ppqPosition, position / 22050.0);
        EXPECT_EQ(bare.playing, 1);
        EXPECT_EQ(bare.samplesToNextBeat, 22050 - int32_t(position));
    }
}

TEST(TarselVST3Process, MissingChannelsGetStandInsOfTheirOwn)
{
    Component component(effectEntry());
    FakePlugin& plugin = component.plugin();
    plugin.sideChainCopy = true;
    Harness host(64, 1, 1);
    ASSERT_EQ(component->process(host.data), Vst3::kResultOk);
    // A mono bus feeds both sides of its pair, each bus from its own stand-in.
    for (int32_t i = 0; i < 64; ++i)
    {
        // The right copy equals the left ramp, not the negated right ramp. The right side-chain
        // copy reads +0.5, the left value, not -0.5.
        EXPECT_FLOAT_EQ(plugin.mainRight[size_t(i)], host.mainLeft[size_t(i)]) << i;
        EXPECT_FLOAT_EQ(plugin.sideChainRight[size_t(i)], 0.5f) << i;
    }
    // The right output is left input * 0.5, because the right input was the copy of the left.
    EXPECT_FLOAT_EQ(host.outRight[10], host.mainLeft[10] * 0.5f);

    // A bus without channels reads silence; a missing output channel writes into a stand-in.
    host.inputs[1].channelBuffers32 = nullptr;
    host.outputs[0].numChannels = 1;
    host.outRight.assign(64, 7.0f);
    ASSERT_EQ(component->process(host.data), Vst3::kResultOk);
    EXPECT_EQ(plugin.sideChainLeft, std::vector<float>(64, 0.0f));
    EXPECT_EQ(plugin.sideChainRight, std::vector<float>(64, 0.0f));
    EXPECT_EQ(host.outRight, std::vector<float>(64, 7.0f));
    EXPECT_FLOAT_EQ(host.outLeft[10], host.mainLeft[10] * 0.5f);
}

TEST(TarselVST3Process, RefusalsAndEarlyReturns)
{
    Component component(effectEntry());
    FakePlugin& plugin = component.plugin();
    Vst3::ProcessSetup setup{Vst3::kRealtime, Vst3::kSample32, 256, 44100.0};
    // From now on, blocks are capped at 256 samples.
    component->setupProcessing(setup);

    // More samples than the set-up allows: events delivered, nothing rendered, queue kept.
    Harness large(300);
    large.events.addNoteOn(0, 0, 64, 1.0f);
    large.changes.add(0, 0, 0.2);
    // 300 samples exceed the 256 set up, so the call is refused.
    EXPECT_EQ(component->process(large.data), Vst3::kResultFalse);
    EXPECT_TRUE(plugin.subBlocks.empty());
    EXPECT_EQ(plugin.midi.size(), 1u);
    // The outputs still hold the harness's zeros.
    EXPECT_EQ(large.outLeft, std::vector<float>(300, 0.0f));
    EXPECT_EQ(plugin.parameterQueue().entries().size(), 1u);

    // No output bus: the changes wait for the next call.
    plugin.parameterQueue().clear();
    Harness noBuses(64);
    noBuses.data.numOutputs = 0;
    noBuses.changes.add(0, 0, 0.3);
    // The call reports success even though the changes stay pending.
    EXPECT_EQ(component->process(noBuses.data), Vst3::kResultOk);
    EXPECT_FLOAT_EQ(plugin.parameter(0).getValue(), 50.0f);
    Harness next(64);
    EXPECT_EQ(component->process(next.data), Vst3::kResultOk);
    // The next call applies the pending 0.3 (gain 30), though it carries no changes of its own.
    EXPECT_FLOAT_EQ(plugin.parameter(0).getValue(), 30.0f);

    // A flush of zero samples applies the changes without rendering.
    plugin.subBlocks.clear();
    Harness flush(0);
    flush.changes.add(0, 0, 0.7);
    EXPECT_EQ(component->process(flush.data), Vst3::kResultOk);
    EXPECT_TRUE(plugin.subBlocks.empty());
    EXPECT_FLOAT_EQ(plugin.parameter(0).getValue(), 70.0f);

    // Hosts flush without any bus, too; the changes and notes still arrive.
    Harness bare(0);
    bare.data.numInputs = bare.data.numOutputs = 0;
    bare.data.inputs = bare.data.outputs = nullptr;
    bare.changes.add(0, 0, 0.9);
    bare.events.addNoteOn(0, 0, 40, 1.0f);
    plugin.midi.clear();
    EXPECT_EQ(component->process(bare.data), Vst3::kResultOk);
    EXPECT_FLOAT_EQ(plugin.parameter(0).getValue(), 90.0f);
    EXPECT_EQ(plugin.midi.size(), 1u);
    EXPECT_TRUE(plugin.subBlocks.empty());

    // 64-bit samples are refused and nothing is rendered.
    Harness doubles(64);
    doubles.data.symbolicSampleSize = Vst3::kSample64;
    EXPECT_EQ(component->process(doubles.data), Vst3::kResultFalse);
    EXPECT_TRUE(plugin.subBlocks.empty());
}
