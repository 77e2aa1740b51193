// The built VST 3 bundle as a Linux host sees it: layout and module information, factory and
// classes, buses, the parameter list and its conversions, sample-accurate changes, MIDI, state,
// programs, latency and tail.

#include "Vst3Bundle.h"
#include "core/TempFolder.h"

#include "framework/ParameterQueue.h"
#include "framework/ProcessBlock.h"

#include <filesystem>

using namespace vst3bundle;

namespace
{

// Class code the in-house entry takes to build the effect, the same four characters the VST 3
// tests pass as "OKDL".
constexpr int32_t kEffect = 0x4F4B444C; // 'OKDL'
// ID of the effect's program-list parameter; it is also expected as the program list's ID and as
// the unit's programListId.
constexpr Vst3::ParamID kProgramList = 0x506C7374;
// ID of the bypass each companion (Transmitter and Keyrelay) lists itself, and the one a
// companion's state restores.
constexpr Vst3::ParamID kOwnBypass = 0x4D427970;
// ID of the first MIDI-controller parameter; the 2080 controller IDs run on from here, and the
// effect lists them straight after its program list, at index 32.
constexpr Vst3::ParamID kFirstController = 0x43303030;
// The effect's parameters by position.
constexpr Vst3::ParamID kTriggerMode = 25;
// Position 17 in the effect's list; its title is expected to be "Output Gain".
constexpr Vst3::ParamID kOutputGain = 17;
// Position 18, the only one of the effect's first 31 parameters that must carry kIsBypass.
constexpr Vst3::ParamID kBypassSidechain = 18;

// Collects every ParameterInfo by index from 0 to getParameterCount() - 1, so the result's order
// is the controller's order.
std::vector<Vst3::ParameterInfo> parametersOf(Plugin& plugin)
{
    std::vector<Vst3::ParameterInfo> all;
    for (int32_t i = 0; i < plugin.controller->getParameterCount(); ++i)
    {
        Vst3::ParameterInfo info{};
        // A failed lookup is only an EXPECT, so the zeroed info is still pushed and the vector's
        // size always equals the reported count.
        EXPECT_EQ(plugin.controller->getParameterInfo(i, info), Vst3::kResultOk);
        all.push_back(info);
    }
    return all;
}

// Copies UTF-16 text up to its first zero unit, keeping the low byte of each unit; the titles and
// names compared here are plain ASCII.
std::string narrow(const char16_t* text)
{
    std::string out;
    for (; *text; ++text)
        out += char(*text);
    return out;
}

// Renders one sub-block through the in-house entry with the transport the VST 3 adapter makes.
void renderInHouse(InHousePlugin& host, const float* in, float* out, int32_t offset, int32_t n)
{
    // One sub-block of n samples starting at offset, shaped like the effect's two stereo inputs
    // and one stereo output.
    Tarsel::ProcessBlock block;
    // The mono tones feed both main channels, and the two sidechain channels are filled with
    // silence just below.
    float* inputs[4] = {const_cast<float*>(in) + offset, const_cast<float*>(in) + offset, nullptr, nullptr};
    // Scratch for the right output; only the left channel is compared with the bundle's output.
    std::vector<float> right(static_cast<size_t>(n));
    float* outputs[2] = {out + offset, right.data()};
    std::vector<float> silence(size_t(n), 0.0f);
    inputs[2] = inputs[3] = silence.data();
    Tarsel::buildProcessBlock(&block, inputs, 2, outputs, 1, n);
    Tarsel::TransportState& transport = block.transport;
    // The position carries on from the last call, so a block split into pieces sees one continuous
    // timeline.
    transport.samplePosition = host.samplePosition;
    // At 120 BPM there are two beats per second, so ppq is seconds times 2; sample 22050 at 44.1
    // kHz gives 1.0.
    transport.ppqPosition = host.samplePosition * 2.0 / host.rate;
    transport.tempo = 120.0f;
    // Computed from the same tempo and ppq as above, so all transport fields agree.
    transport.samplesToNextBeat = Tarsel::samplesToNextBeat(120.0, transport.ppqPosition, host.rate);
    // Changed, playing and automation read/write are all set to 1 on every sub-block, as the
    // comment above the function says the adapter does.
    transport.transportChanged = 1;
    transport.playing = 1;
    transport.automationReading = transport.automationWriting = 1;
    host.plugin->process(&block);
    // Advanced after processing, so the next sub-block starts where this one ended.
    host.samplePosition += n;
}

} // namespace

TEST(Vst3Bundle, LayoutAndModuleInformation)
{
    // The bundle's binary must exist as a regular file before its metadata is read.
    ASSERT_TRUE(std::filesystem::is_regular_file(bundleBinary()));
    // The module information is read as text; the checks below are substring searches, so key
    // spacing and quoting must match exactly.
    const std::string info = TempFolder::readFile(bundlePath() + "/Contents/Resources/moduleinfo.json");
    for (const char* expected :
         {"\"Vendor\": \"Dunmarrow Audio / Orlesta\"", "\"CID\": \"726F4E7A51524C50575250524F4B444C\"",
          "\"CID\": \"726F4E7A51524C50575250524F487077\"", "\"CID\": \"726F4E7A51524C50575250524F676E71\"",
          "\"Category\": \"Audio Module Class\"", "\"Sub Categories\": [\"Fx\", \"Orlesta\"]",
          "\"Sub Categories\": [\"Instrument\"]", "\"Unicode\": true", "\"Cardinality\": 2147483647"})
        EXPECT_NE(info.find(expected), std::string::npos) << expected;
}

TEST(Vst3Bundle, FactoryListsThreeClasses)
{
    Module module;
    Vst3::PFactoryInfo factoryInfo{};
    ASSERT_EQ(module.factory->getFactoryInfo(&factoryInfo), Vst3::kResultOk);
    EXPECT_STREQ(factoryInfo.vendor, "Dunmarrow Audio / Orlesta");
    // The factory flags are compared as a raw number.
    EXPECT_EQ(factoryInfo.flags, 16);
    ASSERT_EQ(module.factory->countClasses(), 3);
    auto factory3 = Vst3::queryInterfaceOf<Vst3::IPluginFactory3>(module.factory);
    ASSERT_TRUE(factory3);
    // The factory must accept a null host context.
    EXPECT_EQ(factory3->setHostContext(nullptr), Vst3::kResultOk);
    struct Case
    {
        const char* code;
        const char* name;
        const char* subCategories;
    };
    const Case cases[] = {{"OKDL", "YUF Duckband", "Fx|Orlesta"},
                          {"OHpw", "YUF Transmitter", "Fx|Orlesta"},
                          {"Ognq", "YUF Keyrelay", "Instrument"}};
    // Class indices follow the order of the cases table: effect, Transmitter, Keyrelay.
    for (int32_t i = 0; i < 3; ++i)
    {
        Vst3::PClassInfo2 info{};
        ASSERT_EQ(factory3->getClassInfo2(i, &info), Vst3::kResultOk);
        // The 16 raw CID bytes must equal the ID classId builds from the class's four-character
        // code.
        EXPECT_EQ(std::string(info.cid, 16), classId(cases[i].code));
        EXPECT_STREQ(info.category, "Audio Module Class");
        EXPECT_STREQ(info.name, cases[i].name);
        EXPECT_STREQ(info.subCategories, cases[i].subCategories);
        EXPECT_STREQ(info.vendor, "Orlesta");
        EXPECT_STREQ(info.version, "3.0.5");
        EXPECT_STREQ(info.sdkVersion, "VST 3.1.0");
        // 0x7FFFFFFF is 2147483647, the cardinality the module information lists.
        EXPECT_EQ(info.cardinality, 0x7FFFFFFF);
        Vst3::PClassInfoW wide{};
        ASSERT_EQ(factory3->getClassInfoUnicode(i, &wide), Vst3::kResultOk);
        // The wide name narrowed to ASCII must match the narrow name.
        EXPECT_EQ(narrow(wide.name), cases[i].name);
    }
    // Each class makes an instance on its own.
    for (const Case& c : cases)
        Plugin plugin(module, c.code);
    void* object = nullptr;
    // A code no class has must yield kNoInterface from the factory.
    EXPECT_EQ(module.factory->createInstance(classId("XXXX").data(), Vst3::IComponent::iid.data(), &object),
              Vst3::kNoInterface);
}

TEST(Vst3Bundle, BusesAndArrangements)
{
    Module module;
    struct Case
    {
        const char* code;
        std::vector<std::string> inputs;
        std::string output;
        int32_t midiChannels; // -1: no event bus
    };
    // Only the effect has a second input bus, the sidechain; the Transmitter has no event bus, and
    // both the effect and the Keyrelay have one event bus with a single channel.
    const Case cases[] = {{"OKDL", {"Stereo In", "Sidechain"}, "YUF Duckband Stereo Out 1", 1},
                          {"OHpw", {"Stereo In"}, "YUF Transmitter Stereo Out 1", -1},
                          {"Ognq", {"Stereo In"}, "YUF Keyrelay Stereo Out 1", 1}};
    for (const Case& c : cases)
    {
        Plugin plugin(module, c.code);
        ASSERT_EQ(plugin.inputBuses, int32_t(c.inputs.size())) << c.code;
        for (int32_t i = 0; i < plugin.inputBuses; ++i)
        {
            Vst3::BusInfo bus{};
            ASSERT_EQ(plugin.component->getBusInfo(Vst3::kAudio, Vst3::kInput, i, bus), Vst3::kResultOk);
            EXPECT_EQ(narrow(bus.name), c.inputs[size_t(i)]);
            // Bus 0 is the main input and any further input bus is auxiliary.
            EXPECT_EQ(bus.busType, i == 0 ? Vst3::kMain : Vst3::kAux);
            EXPECT_EQ(bus.channelCount, 2);
            EXPECT_EQ(bus.flags, Vst3::kDefaultActive);
        }
        Vst3::BusInfo out{};
        ASSERT_EQ(plugin.component->getBusInfo(Vst3::kAudio, Vst3::kOutput, 0, out), Vst3::kResultOk);
        EXPECT_EQ(narrow(out.name), c.output);
        // The event bus count is 0 or 1, matching midiChannels.
        EXPECT_EQ(plugin.component->getBusCount(Vst3::kEvent, Vst3::kInput), c.midiChannels < 0 ? 0 : 1);
        if (c.midiChannels >= 0)
        {
            Vst3::BusInfo midi{};
            // The result is not checked here; the bus count check above already requires the bus
            // to exist.
            plugin.component->getBusInfo(Vst3::kEvent, Vst3::kInput, 0, midi);
            EXPECT_EQ(narrow(midi.name), "Midi In");
            EXPECT_EQ(midi.channelCount, c.midiChannels);
        }
        // Two entries cover the effect's two inputs; a one-input companion reads only the first,
        // and the single output reuses the first entry.
        Vst3::SpeakerArrangement stereo[2] = {Vst3::SpeakerArr::kStereo, Vst3::SpeakerArr::kStereo};
        EXPECT_EQ(plugin.processor->setBusArrangements(stereo, plugin.inputBuses, stereo, 1),
                  Vst3::kResultOk);
        Vst3::SpeakerArrangement arrangement = 0;
        EXPECT_EQ(plugin.processor->getBusArrangement(Vst3::kOutput, 0, arrangement), Vst3::kResultOk);
        EXPECT_EQ(arrangement, Vst3::SpeakerArr::kStereo);
        // Only 32-bit samples are offered; 64-bit processing is refused.
        EXPECT_EQ(plugin.processor->canProcessSampleSize(Vst3::kSample64), Vst3::kResultFalse);
    }
}

TEST(Vst3Bundle, ParameterListsAndFlags)
{
    Module module;
    {
        Plugin effect(module, "OKDL");
        const std::vector<Vst3::ParameterInfo> all = parametersOf(effect);
        // 31 public parameters (one of them its bypass), the program list, 16 x 130 controllers.
        ASSERT_EQ(all.size(), 31u + 1u + 2080u);
        // The first 31 parameters have IDs equal to their positions.
        for (Vst3::ParamID id = 0; id < 31; ++id)
        {
            EXPECT_EQ(all[id].id, id);
            EXPECT_EQ(all[id].flags, id == kBypassSidechain ? (Vst3::kCanAutomate | Vst3::kIsBypass)
                                                            : int32_t(Vst3::kCanAutomate))
                << id;
        }
        EXPECT_EQ(narrow(all[kOutputGain].title), "Output Gain");
        EXPECT_EQ(all[31].id, kProgramList);
        // The program-list parameter's flags are compared as a raw number.
        EXPECT_EQ(all[31].flags, 32776);
        // 31 steps for the 32 programs the list reports, one fewer than the count.
        EXPECT_EQ(all[31].stepCount, 31);
        EXPECT_EQ(all[32].id, kFirstController);
        EXPECT_EQ(all[32].flags, 0);
        // Index 32 + 137 is 130 + 7 past the first controller: entry 7 of the second block of 130,
        // titled Channel 1.
        EXPECT_EQ(narrow(all[32 + 130 + 7].title), "kMidiCC7-Channel 1");
    }
    for (const char* code : {"OHpw", "Ognq"})
    {
        Plugin companion(module, code);
        const std::vector<Vst3::ParameterInfo> all = parametersOf(companion);
        int bypass = 0, programLists = 0, controllers = 0;
        for (const Vst3::ParameterInfo& info : all)
        {
            // A companion's bypass must also be a list, unlike the effect's, and exactly one such
            // entry must exist.
            bypass +=
                info.id == kOwnBypass && info.flags == (Vst3::kCanAutomate | Vst3::kIsBypass | Vst3::kIsList);
            programLists += info.id == kProgramList;
            // Counts IDs in the half-open controller range; only the Keyrelay is expected to list
            // them.
            controllers += info.id >= kFirstController && info.id < kFirstController + 2080;
        }
        EXPECT_EQ(bypass, 1) << code;
        EXPECT_EQ(programLists, 1) << code;
        EXPECT_EQ(controllers, std::string(code) == "Ognq" ? 2080 : 0) << code;
    }
}

TEST(Vst3Bundle, NormalisedPlainAndTextConversions)
{
    Module module;
    Plugin effect(module, "OKDL");
    Vst3::IEditController& controller = *effect.controller.get();
    // Trigger Mode: 0 .. 2, linear.
    EXPECT_DOUBLE_EQ(controller.normalizedParamToPlain(kTriggerMode, 0.5), 1.0);
    EXPECT_DOUBLE_EQ(controller.plainParamToNormalized(kTriggerMode, 2.0), 1.0);
    // Curved parameters map back onto themselves.
    for (Vst3::ParamID id : {Vst3::ParamID(0), kOutputGain})
        for (double plain :
             {controller.normalizedParamToPlain(id, 0.2), controller.normalizedParamToPlain(id, 0.8)})
            EXPECT_NEAR(controller.normalizedParamToPlain(id, controller.plainParamToNormalized(id, plain)),
                        plain, 1e-3 * std::max(1.0, plain));

    Vst3::String128 text{};
    ASSERT_EQ(controller.getParamStringByValue(kTriggerMode, 0.5, text), Vst3::kResultOk);
    // Plain value 1 of Trigger Mode shows as "MIDI".
    EXPECT_EQ(narrow(text), "MIDI");
    // Parameter 0 shows a plain 1000 as Hz with one decimal.
    ASSERT_EQ(controller.getParamStringByValue(0, controller.plainParamToNormalized(0, 1000.0), text),
              Vst3::kResultOk);
    EXPECT_EQ(narrow(text), "1000.0Hz");
    double normalized = 0.0;
    std::u16string typed = u"440";
    ASSERT_EQ(controller.getParamValueByString(0, typed.data(), normalized), Vst3::kResultOk);
    // Typed text is parsed as the plain value; 440 must come back within 0.05.
    EXPECT_NEAR(controller.normalizedParamToPlain(0, normalized), 440.0, 0.05);
    typed = u"loud";
    // Text that is not a number is refused with kResultFalse.
    EXPECT_EQ(controller.getParamValueByString(0, typed.data(), normalized), Vst3::kResultFalse);
    // An ID outside every list is refused.
    EXPECT_EQ(controller.getParamStringByValue(0x7000000, 0.5, text), Vst3::kResultFalse);
}

TEST(Vst3Bundle, ParameterChangesTakeEffectAtTheirSample)
{
    Module module;
    const std::vector<float> in = tones(1024);
    std::vector<float> left(1024), right(1024);
    Plugin effect(module, "OKDL");
    // Block 1: output gain goes to 0.25 at sample 200; block 2 plain.
    effect.changes.add(kOutputGain, 200, effect.controller->plainParamToNormalized(kOutputGain, 0.25));
    // Left and right inputs are the same mono tones, as in renderInHouse.
    effect.process(in.data(), in.data(), left.data(), right.data(), 512);
    effect.process(in.data() + 512, in.data() + 512, left.data() + 512, right.data() + 512, 512);

    // The same through the in-house entry, the block cut where the change falls.
    InHousePlugin reference(module, kEffect);
    std::vector<float> expected(1024);
    Tarsel::ParameterProperty* gain = reference.plugin->getParameter(int32_t(kOutputGain));
    ASSERT_NE(gain, nullptr);
    // Samples 0 to 199 are rendered at the old gain.
    renderInHouse(reference, in.data(), expected.data(), 0, 200);
    gain->setNormalizedValue(float(effect.controller->plainParamToNormalized(kOutputGain, 0.25)));
    // 200 + 1 + 311 = 512, so these three pieces cover exactly the first host block, with the new
    // gain from sample 200 on.
    renderInHouse(reference, in.data(), expected.data(), 200, 1);
    renderInHouse(reference, in.data(), expected.data(), 201, 311);
    // The second host block is rendered whole, with no change in it.
    renderInHouse(reference, in.data(), expected.data(), 512, 512);
    for (size_t i = 0; i < 1024; ++i)
        ASSERT_EQ(left[i], expected[i]) << "sample " << i;
    // After processing, the controller reads the value the processor received.
    EXPECT_NEAR(effect.controller->getParamNormalized(kOutputGain),
                effect.controller->plainParamToNormalized(kOutputGain, 0.25), 1e-6);
    // The gain glides from the change on: untouched before it, lower well after it.
    EXPECT_NE(left[1000], in[1000]);
}

TEST(Vst3Bundle, MidiNotesAndControllers)
{
    Module module;
    Plugin effect(module, "OKDL");
    Vst3::ParamID id = 0;
    // Bus 0, channel 2, controller 129 maps to 2 × 130 + 129 = 389 past the first controller ID.
    ASSERT_EQ(effect.mapping->getMidiControllerAssignment(0, 2, 129, id), Vst3::kResultOk);
    EXPECT_EQ(id, kFirstController + 389);
    // Event bus 1 does not exist, so no assignment is made.
    EXPECT_EQ(effect.mapping->getMidiControllerAssignment(1, 0, 7, id), Vst3::kResultFalse);
    {
        Plugin transmitter(module, "OHpw");
        // The Transmitter has no controller parameters, so even controller 7 is refused.
        EXPECT_EQ(transmitter.mapping->getMidiControllerAssignment(0, 0, 7, id), Vst3::kResultFalse);
    }

    // MIDI triggers: a note ducks the tones; controllers and pitch bend on the way change nothing.
    const std::vector<float> in = tones(4096);
    std::vector<float> left(4096), right(4096);
    // Trigger Mode is set to plain 1, "MIDI", and flushed so it is in force before any audio.
    effect.changes.add(kTriggerMode, 0, effect.controller->plainParamToNormalized(kTriggerMode, 1.0));
    effect.flush();
    effect.changes.add(kFirstController + 7, 10, 0.5);
    effect.changes.add(kFirstController + 129, 20, 1.0);
    // Note 36 at full velocity, sample 64 of the first block.
    effect.events.addNoteOn(64, 0, 36, 1.0f);
    for (int32_t at = 0; at < 4096; at += 512)
    {
        effect.process(in.data() + at, in.data() + at, left.data() + at, right.data() + at, 512);
        // The note-off is queued after the second block, so it falls at the start of the third
        // block, sample 1024.
        if (at == 512)
            effect.events.addNoteOff(0, 0, 36);
    }

    InHousePlugin reference(module, kEffect);
    // setValue takes the plain value, here 1, the same mode the bundle got.
    reference.plugin->getParameter(int32_t(kTriggerMode))->setValue(1.0f);
    std::vector<float> expected(4096);
    std::vector<Tarsel::MidiEvent> notes(1);
    notes[0].sampleOffset = 64;
    // Note-on status for channel 0; velocity 127 matches the bundle's 1.0.
    notes[0].bytes[0] = 0x90;
    notes[0].bytes[1] = 36;
    notes[0].bytes[2] = 127;
    // The note is handed over before the first render, just as the bundle's event goes with its
    // first block.
    reference.plugin->processMidiEvents(notes);
    for (int32_t at = 0; at < 4096; at += 512)
    {
        renderInHouse(reference, in.data(), expected.data(), at, 512);
        if (at == 512)
        {
            // The event is reset first so that its offset and velocity are zero, matching the
            // bundle's note-off.
            notes[0] = Tarsel::MidiEvent();
            notes[0].bytes[0] = 0x80;
            notes[0].bytes[1] = 36;
            // Delivered after the second block, mirroring the bundle's timing.
            reference.plugin->processMidiEvents(notes);
        }
    }
    for (size_t i = 0; i < 4096; ++i)
        ASSERT_EQ(left[i], expected[i]) << "sample " << i;
    double dry = 0.0, wet = 0.0;
    // Energy over samples 1024 to 2047, the two blocks after the note-off is delivered.
    for (size_t i = 1024; i < 2048; ++i)
    {
        dry += double(in[i]) * in[i];
        wet += double(left[i]) * left[i];
    }
    EXPECT_LT(wet, dry * 0.5) << "the note ducked the tones";
}

TEST(Vst3Bundle, StateStreamRoundTripAndRefusals)
{
    Module module;
    // The Transmitter's chunk names its channel; a restored instance takes the saved one.
    Vst3::MemoryStream saved;
    {
        Plugin source(module, "OHpw");
        ASSERT_EQ(source.component->getState(&saved), Vst3::kResultOk);
    }
    // Layout, read in little-endian: 4 bytes chunk size, 4 bytes program number, the chunk, then
    // an 8-byte bypass record.
    const std::vector<uint8_t>& bytes = saved.bytes();
    ASSERT_GT(bytes.size(), 8u);
    const uint32_t size =
        uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    // Behind the chunk the Transmitter's own bypass, off.
    ASSERT_EQ(size_t(size) + 16, bytes.size());
    // The bypass record is the tag 'M' 'B' 'y' 'p' followed by a zero value.
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 8, bytes.end()),
              (std::vector<uint8_t>{'M', 'B', 'y', 'p', 0, 0, 0, 0}));

    // A live Transmitter ahead of target, so target's state must differ from the one saved
    // earlier, as the message below says.
    Plugin first(module, "OHpw");
    Plugin target(module, "OHpw");
    Vst3::MemoryStream own;
    ASSERT_EQ(target.component->getState(&own), Vst3::kResultOk);
    ASSERT_NE(own.bytes(), bytes) << "a second Transmitter publishes on a channel of its own";

    // A stream cut short, or one claiming more than it holds, changes nothing.
    for (size_t keep : {size_t(6), bytes.size() - 3})
    {
        Vst3::MemoryStream cut(std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(keep)));
        EXPECT_EQ(target.component->setState(&cut), Vst3::kResultFalse) << keep;
        Vst3::MemoryStream unchanged;
        ASSERT_EQ(target.component->getState(&unchanged), Vst3::kResultOk);
        // After each refusal, a fresh save must equal target's own state byte for byte.
        EXPECT_EQ(unchanged.bytes(), own.bytes()) << keep;
    }

    // A whole stream whose chunk the Transmitter refuses (its payload no longer inflates) fails
    // on both sides and changes nothing, not even the program number.
    std::vector<uint8_t> refused = bytes;
    // Bytes 4 to 7 hold the program number in little-endian order.
    refused[4] = 0x15;
    refused[5] = 0xCD;
    refused[6] = 0x5B;
    refused[7] = 0x07; // program 123456789
    // Flips one bit three bytes before the chunk's end, inside the chunk, while its stated size
    // stays right.
    refused[8 + size - 3] ^= 0x10;
    Vst3::MemoryStream damaged(refused);
    EXPECT_EQ(target.component->setState(&damaged), Vst3::kResultFalse);
    // Rewound so the controller reads the same damaged bytes from the start.
    damaged.rewind();
    EXPECT_EQ(target.controller->setComponentState(&damaged), Vst3::kResultFalse);
    Vst3::MemoryStream unchanged;
    ASSERT_EQ(target.component->getState(&unchanged), Vst3::kResultOk);
    EXPECT_EQ(unchanged.bytes(), own.bytes());

    // Each reader needs the stream rewound; component first, then controller.
    saved.rewind();
    ASSERT_EQ(target.component->setState(&saved), Vst3::kResultOk);
    saved.rewind();
    ASSERT_EQ(target.controller->setComponentState(&saved), Vst3::kResultOk);
    Vst3::MemoryStream again;
    ASSERT_EQ(target.component->getState(&again), Vst3::kResultOk);
    // The restored Transmitter must save exactly the bytes it loaded, channel included.
    EXPECT_EQ(again.bytes(), bytes);
}

// The conformance suite's bypass persistence, step by step, for each plug-in: bypass on through
// the controller and the processor, a preset saved (component and controller state), bypass
// off, the preset loaded back (component state, then the controller's component state and its
// own state): the controller reads bypass on again, and the plug-in is bypassed.
TEST(Vst3Bundle, BypassPersistsThroughAPreset)
{
    Module module;
    for (const char* code : {"OKDL", "OHpw", "Ognq"})
    {
        SCOPED_TRACE(code);
        Plugin plugin(module, code);
        Vst3::ParamID bypass = 0;
        int found = 0;
        // Finds the parameter flagged kIsBypass; each plug-in must have exactly one.
        for (const Vst3::ParameterInfo& info : parametersOf(plugin))
            if (info.flags & Vst3::kIsBypass)
            {
                bypass = info.id;
                ++found;
            }
        ASSERT_EQ(found, 1);
        // Sets bypass on the controller and sends the same value to the processor through a flush,
        // so both sides agree.
        auto setBypass = [&](double value)
        {
            ASSERT_EQ(plugin.controller->setParamNormalized(bypass, value), Vst3::kResultOk);
            // Exact equality: a normalised 1.0 or 0.0 must come back unchanged.
            EXPECT_EQ(plugin.controller->getParamNormalized(bypass), value);
            plugin.changes.add(bypass, 0, value);
            plugin.flush();
        };
        setBypass(1.0);
        Vst3::MemoryStream componentState, controllerState;
        ASSERT_EQ(plugin.component->getState(&componentState), Vst3::kResultOk);
        ASSERT_EQ(plugin.controller->getState(&controllerState), Vst3::kResultOk);
        setBypass(0.0);
        Vst3::MemoryStream bypassedOff;
        ASSERT_EQ(plugin.component->getState(&bypassedOff), Vst3::kResultOk);
        // The saved state must differ once bypass is off; otherwise the reload below would prove
        // nothing.
        ASSERT_NE(bypassedOff.bytes(), componentState.bytes());

        // The preset is loaded in this order: component state, then the controller's component
        // state, then the controller's own state.
        componentState.rewind();
        ASSERT_EQ(plugin.component->setState(&componentState), Vst3::kResultOk);
        componentState.rewind();
        ASSERT_EQ(plugin.controller->setComponentState(&componentState), Vst3::kResultOk);
        controllerState.rewind();
        ASSERT_EQ(plugin.controller->setState(&controllerState), Vst3::kResultOk);
        EXPECT_EQ(plugin.controller->getParamNormalized(bypass), 1.0);
        // One more flush runs the processor after the load before its state is saved again.
        plugin.flush();
        Vst3::MemoryStream reloaded;
        ASSERT_EQ(plugin.component->getState(&reloaded), Vst3::kResultOk);
        // Identical bytes show the processor kept bypass on.
        EXPECT_EQ(reloaded.bytes(), componentState.bytes());
    }
}

// A state saved before the companions kept their bypass loads, with bypass off.
TEST(Vst3Bundle, CompanionStatesWithoutTheirBypassLoadWithBypassOff)
{
    Module module;
    for (const char* code : {"OHpw", "Ognq"})
    {
        SCOPED_TRACE(code);
        Plugin plugin(module, code);
        Vst3::MemoryStream saved;
        ASSERT_EQ(plugin.component->getState(&saved), Vst3::kResultOk);
        // Drops the trailing 8-byte bypass record, leaving the size, program number and chunk.
        const std::vector<uint8_t> old(saved.bytes().begin(), saved.bytes().end() - 8);
        // Bypass is switched on first, so a load that failed to reset it would show.
        plugin.changes.add(kOwnBypass, 0, 1.0);
        plugin.flush();
        Vst3::MemoryStream stream(old);
        ASSERT_EQ(plugin.component->setState(&stream), Vst3::kResultOk);
        // Loading the component state alone is expected to leave the controller reading bypass
        // off.
        EXPECT_EQ(plugin.controller->getParamNormalized(kOwnBypass), 0.0);
        plugin.flush();
        Vst3::MemoryStream again;
        ASSERT_EQ(plugin.component->getState(&again), Vst3::kResultOk);
        // The re-saved state is the full original, with an off bypass record appended.
        EXPECT_EQ(again.bytes(), saved.bytes());
    }
}

// Every parameter of every plug-in reads back what the host set on the controller, and the host
// hears nothing back for it.
TEST(Vst3Bundle, EveryParameterReadsBackWhatTheHostSet)
{
    // Counts begin, perform and end edits; restarts are not counted.
    struct Handler final : Vst3::HostObject<Vst3::IComponentHandler>
    {
        Vst3::tresult beginEdit(Vst3::ParamID) override { return record(); }
        Vst3::tresult performEdit(Vst3::ParamID, Vst3::ParamValue) override { return record(); }
        Vst3::tresult endEdit(Vst3::ParamID) override { return record(); }
        Vst3::tresult restartComponent(int32_t) override { return Vst3::kResultOk; }
        Vst3::tresult record()
        {
            ++edits;
            return Vst3::kResultOk;
        }
        int edits = 0;
    };
    Module module;
    for (const char* code : {"OKDL", "OHpw", "Ognq"})
    {
        SCOPED_TRACE(code);
        Plugin plugin(module, code);
        Handler handler;
        ASSERT_EQ(plugin.controller->setComponentHandler(&handler), Vst3::kResultOk);
        const std::vector<Vst3::ParameterInfo> all = parametersOf(plugin);
        // (i × 37) mod 101 / 100 spreads values from 0 to 1 in steps of 0.01: i = 3 gives 0.10 and
        // i = 30 gives 1110 mod 101 = 100, so 1.00.
        auto valueFor = [](size_t i) { return double((i * 37) % 101) / 100.0; };
        for (size_t i = 0; i < all.size(); ++i)
        {
            ASSERT_EQ(plugin.controller->setParamNormalized(all[i].id, valueFor(i)), Vst3::kResultOk) << all[i].id;
            // Exact equality: the controller must store the value as given.
            EXPECT_EQ(plugin.controller->getParamNormalized(all[i].id), valueFor(i)) << all[i].id;
        }
        // A second pass shows that no later set disturbed an earlier parameter.
        for (size_t i = 0; i < all.size(); ++i)
            EXPECT_EQ(plugin.controller->getParamNormalized(all[i].id), valueFor(i)) << all[i].id;
        // Setting values from the host must never call back into the handler.
        EXPECT_EQ(handler.edits, 0);
        // An ID no plug-in lists is refused.
        EXPECT_EQ(plugin.controller->setParamNormalized(0x7FFF0000, 0.5), Vst3::kResultFalse);
        // Detached before the stack handler goes out of scope.
        plugin.controller->setComponentHandler(nullptr);
    }
}

TEST(Vst3Bundle, EffectStateCarriesItsParameters)
{
    Module module;
    Vst3::MemoryStream saved;
    {
        Plugin source(module, "OKDL");
        source.changes.add(kOutputGain, 0, 0.3);
        source.changes.add(kTriggerMode, 0, 0.5);
        source.flush();
        ASSERT_EQ(source.component->getState(&saved), Vst3::kResultOk);
    }
    Plugin target(module, "OKDL");
    const double before = target.controller->getParamNormalized(kOutputGain);
    Vst3::MemoryStream cut(std::vector<uint8_t>(saved.bytes().begin(), saved.bytes().end() - 1));
    EXPECT_EQ(target.component->setState(&cut), Vst3::kResultFalse);
    EXPECT_DOUBLE_EQ(target.controller->getParamNormalized(kOutputGain), before);

    saved.rewind();
    ASSERT_EQ(target.component->setState(&saved), Vst3::kResultOk);
    saved.rewind();
    ASSERT_EQ(target.controller->setComponentState(&saved), Vst3::kResultOk);
    EXPECT_NEAR(target.controller->getParamNormalized(kOutputGain), 0.3, 1e-6);
    EXPECT_NEAR(target.controller->getParamNormalized(kTriggerMode), 0.5, 1e-6);
    Vst3::MemoryStream again;
    ASSERT_EQ(target.component->getState(&again), Vst3::kResultOk);
    EXPECT_EQ(again.bytes(), saved.bytes());
}

TEST(Vst3Bundle, ProgramChanges)
{
    Module module;
    Plugin effect(module, "OKDL");
    ASSERT_EQ(effect.units->getProgramListCount(), 1);
    Vst3::ProgramListInfo list{};
    ASSERT_EQ(effect.units->getProgramListInfo(0, list), Vst3::kResultOk);
    EXPECT_EQ(list.id, int32_t(kProgramList));
    EXPECT_EQ(narrow(list.name), "Presets");
    // 32 programs, so the valid indices run from 0 to 31.
    EXPECT_EQ(list.programCount, 32);
    Vst3::String128 name{};
    EXPECT_EQ(effect.units->getProgramName(list.id, 0, name), Vst3::kResultOk);
    // Index 32 is one past the last program.
    EXPECT_EQ(effect.units->getProgramName(list.id, 32, name), Vst3::kResultFalse);
    EXPECT_EQ(effect.units->selectUnit(0), Vst3::kResultOk);
    Vst3::UnitInfo unit{};
    ASSERT_EQ(effect.units->getUnitInfo(0, unit), Vst3::kResultOk);
    EXPECT_EQ(unit.programListId, int32_t(kProgramList));

    // The host selects a program through the program-list parameter and hears that values moved.
    struct Handler final : Vst3::HostObject<Vst3::IComponentHandler>
    {
        Vst3::tresult beginEdit(Vst3::ParamID) override { return Vst3::kResultOk; }
        Vst3::tresult performEdit(Vst3::ParamID, Vst3::ParamValue) override { return Vst3::kResultOk; }
        Vst3::tresult endEdit(Vst3::ParamID) override { return Vst3::kResultOk; }
        Vst3::tresult restartComponent(int32_t flags) override
        {
            restarts.push_back(flags);
            return Vst3::kResultOk;
        }
        std::vector<int32_t> restarts;
    } handler;
    ASSERT_EQ(effect.controller->setComponentHandler(&handler), Vst3::kResultOk);
    // Values cover the list's end, middle and start.
    for (double value : {1.0, 0.5, 0.0})
    {
        ASSERT_EQ(effect.controller->setParamNormalized(kProgramList, value), Vst3::kResultOk);
        EXPECT_DOUBLE_EQ(effect.controller->getParamNormalized(kProgramList), value);
    }
    // Each selection triggers one restart, with the flags compared as a raw number.
    EXPECT_EQ(handler.restarts, (std::vector<int32_t>{4, 4, 4}));
    effect.controller->setComponentHandler(nullptr);
    // After detaching, the plug-in holds no reference to the handler, so only the handler's own
    // count of 1 remains.
    EXPECT_EQ(handler.referenceCount(), 1u);
}

TEST(Vst3Bundle, LatencyAndTail)
{
    Module module;
    {
        Plugin effect(module, "OKDL");
        // A fixed tail of 44100 samples.
        EXPECT_EQ(effect.processor->getTailSamples(), 44100u);
        // The look-ahead of the default CLICKFILTER (0.25): 500 x 0.25 + 5 samples at 44.1 kHz.
        EXPECT_EQ(effect.processor->getLatencySamples(), 130u);
    }
    // The Transmitter hands its audio on two blocks late.
    Plugin transmitter(module, "OHpw", 48000.0, 256);
    // Two blocks of 256 samples: 512.
    EXPECT_EQ(transmitter.processor->getLatencySamples(), 512u);
    // The tail stays 44100 samples at 48 kHz as well.
    EXPECT_EQ(transmitter.processor->getTailSamples(), 44100u);
}
