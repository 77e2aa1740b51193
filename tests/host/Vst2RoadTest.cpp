// The built module loaded with dlopen and driven through its VST 2 entry points as a VST 2 host
// drives it: the shell and its members, what each declares, capabilities, parameters, chunks,
// audio with side chain and MIDI, bypass, and the same audio as through the in-house road.

#include "Vst2Road.h"
#include "HostRun.h"
#include "PluginModule.h"
#include "Vst2TimelineHost.h"
#include "WavFile.h"
#include "core/TempFolder.h"

#include "framework/ParameterValueText.h"
#include "framework/PluginFactory.h"
#include "platform/vst2/Vst2Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Each id is a four-character code packed into an int32 by Vst2::fourCharCode; the shell reports
// these three as its members, and opening with id 0 gives the shell itself instead, as
// AScanningHostFindsTheShellsThreeMembers shows.
constexpr int32_t kEffect = Vst2::fourCharCode('O', 'K', 'D', 'L');
constexpr int32_t kTransmitter = Vst2::fourCharCode('O', 'H', 'p', 'w');
constexpr int32_t kKeyrelay = Vst2::fourCharCode('O', 'g', 'n', 'q');
// Every start, every transport and every WAV file RoadComparison writes uses this rate, so sample
// positions, beat positions and file contents all agree.
constexpr double kRate = 44100.0;

// Opens the built module at modulePath() through the base class, so each test gets the entry
// pointer used by open() and by the shell scan.
struct LoadedModule : vst2host::LoadedModule
{
    LoadedModule() : vst2host::LoadedModule(modulePath()) {}
    // The default identity leaves product and version unset; CubaseBeforeVersion7GetsNoSideChain
    // shows that the identity can change the declared input count.
    std::unique_ptr<host::Vst2Instance> open(int32_t id, const host::Vst2HostIdentity& identity = {})
    {
        std::string error;
        auto instance = host::Vst2Instance::open(entry, id, identity, &error);
        // A failed open is recorded with the plug-in's error text but still returns null, because
        // gtest's ASSERT macros only work in functions returning void; callers therefore ASSERT_NE
        // on the result before using it.
        EXPECT_NE(instance, nullptr) << error;
        return instance;
    }
};

// Main input: noise; side chain: a click every 4410 samples.
struct Signal
{
    std::vector<float> left, right, sideLeft, sideRight;

    // Nothing is random between runs: Signal(n) always holds the same samples for the same n, so
    // two renders of it can be compared sample for sample.
    explicit Signal(size_t frames) : left(frames), right(frames), sideLeft(frames), sideRight(frames)
    {
        uint32_t state = 12345;
        for (size_t i = 0; i < frames; ++i)
        {
            // A linear congruential step from the fixed seed 12345; the multiply and add wrap
            // modulo 2^32 through unsigned arithmetic.
            state = state * 1664525u + 1013904223u;
            // state >> 8 keeps the top 24 bits, 0 to 2^24 - 1; subtracting 2^23 centres them and
            // dividing by 2^24 gives [-0.5, 0.5), so a raw value of 0 becomes -0.5. Right is half
            // of left, so the channels stay distinguishable.
            left[i] = float(int32_t(state >> 8) - (1 << 23)) / float(1 << 24);
            right[i] = 0.5f * left[i];
            // The first 20 samples of every 4410 (a tenth of a second at 44100) are 0.9 and the
            // rest are silent, so samples 0 to 19 and 4410 to 4429 are clicks. Both side channels
            // are equal.
            sideLeft[i] = sideRight[i] = i % 4410 < 20 ? 0.9f : 0.0f;
        }
    }
};

// The output channels of every block placed end to end; their length is the sum of the block
// sizes, even when the blocks run past the end of the signal.
struct Rendered
{
    std::vector<float> left, right;
};

// Renders the signal block by block with a running transport at 120 BPM.
Rendered render(host::Vst2Instance& instance, const Signal& signal, const std::vector<int32_t>& blocks)
{
    Rendered out;
    // Buffers 0 and 1 carry the main input, 2 and 3 the side chain, 4 and 5 the outputs. All six
    // are refilled with zeros each block, so input that lies past the end of the signal is
    // silence.
    std::vector<float> scratch[6];
    size_t position = 0;
    for (int32_t n : blocks)
    {
        for (auto& channel : scratch)
            channel.assign(size_t(n), 0.0f);
        // The position + i bound stops reading at the end of the signal. For example, 86 blocks of
        // 512 cover 44032 frames of a 44100-frame Signal, and the last 68 samples are never fed.
        for (size_t i = 0; i < size_t(n) && position + i < signal.left.size(); ++i)
        {
            scratch[0][i] = signal.left[position + i];
            scratch[1][i] = signal.right[position + i];
            scratch[2][i] = signal.sideLeft[position + i];
            scratch[3][i] = signal.sideRight[position + i];
        }
        // Four input pointers are always passed, including the side chain, even to an instance
        // that declares only two inputs.
        float* inputs[] = {scratch[0].data(), scratch[1].data(), scratch[2].data(), scratch[3].data()};
        float* outputs[] = {scratch[4].data(), scratch[5].data()};
        // Each block gets a fresh transport at its default tempo. ppqPosition is the number of
        // samples divided by the samples per beat; at 120 BPM that is 44100 * 60 / 120 = 22050, so
        // sample 44100 is beat 2.0.
        host::Transport transport;
        transport.samplePosition = double(position);
        transport.ppqPosition = double(position) / (kRate * 60.0 / transport.tempo);
        transport.sampleRate = kRate;
        instance.process(inputs, 2, outputs, n, transport, {});
        out.left.insert(out.left.end(), scratch[4].begin(), scratch[4].end());
        out.right.insert(out.right.end(), scratch[5].begin(), scratch[5].end());
        // Advances by the block size, not by the samples actually copied, so positions keep
        // counting past the end of the signal.
        position += size_t(n);
    }
    return out;
}

// count blocks of one size; blocksOf(512, 16) covers 8192 frames.
std::vector<int32_t> blocksOf(int32_t size, int32_t count)
{
    return std::vector<int32_t>(size_t(count), size);
}

// The index defaults to 0 for the text opcodes that take none.
std::string readText(host::Vst2Instance& instance, int32_t opcode, int32_t index = 0)
{
    return instance.text(opcode, index);
}

// Opens the member directly by its id through each exported name, without walking the shell first,
// and checks that every one of them turns away a host reporting version 0.
TEST(Vst2Road, TheThreeEntryPointsAnswerAlikeAndRefuseAnOldHost)
{
    LoadedModule loaded;
    for (const char* name : {"VSTPluginMain", "main", "MAIN"})
    {
        // symbol() yields null for a name the module does not export, which the ASSERT below turns
        // into a failure naming the entry.
        auto entry = reinterpret_cast<Vst2::EntryPoint>(loaded.module.symbol(name));
        ASSERT_NE(entry, nullptr) << name;
        std::string error;
        auto instance = host::Vst2Instance::open(entry, kTransmitter, {}, &error);
        ASSERT_NE(instance, nullptr) << name << ": " << error;
        EXPECT_EQ(instance->getEffect()->uniqueId, kTransmitter) << name;

        // A host answering version 0 gets no effect record.
        auto oldHost = [](Vst2::Effect*, int32_t, int32_t, intptr_t, void*, float) -> intptr_t { return 0; };
        // oldHost answers every host opcode with 0, including the version query, and for that
        // answer the entry must return null.
        EXPECT_EQ(entry(oldHost), nullptr) << name;
    }
    // An internal factory name must stay hidden, so a host can reach the plug-in only through the
    // entry points.
    EXPECT_EQ(loaded.module.symbol("createTarselVSTEffect"), nullptr) << "only the entry points are exported";
}

TEST(Vst2Road, AScanningHostFindsTheShellsThreeMembers)
{
    LoadedModule loaded;
    // Id 0 opens the shell itself: it reports unique id 0 and the shell category instead of a
    // member's.
    auto scan = loaded.open(0);
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(scan->getEffect()->uniqueId, 0);
    EXPECT_EQ(scan->dispatch(Vst2::effGetPlugCategory), Vst2::kPlugCategShell);
    struct Member
    {
        int32_t id;
        std::string name;
    };
    // The answers to effShellGetNextPlugin in order: the three members, then 0 with an empty name
    // to end the list, then the first member again. This shows that the shell keeps its place
    // between calls and starts over after reporting the end.
    const Member expected[] = {{kEffect, "YUF Duckband"},
                               {kTransmitter, "YUF Transmitter"},
                               {kKeyrelay, "YUF Keyrelay"},
                               {0, ""},
                               {kEffect, "YUF Duckband"}};
    for (const Member& member : expected)
    {
        char name[64];
        // The buffer is filled with 'x' so that a name left without its terminator would show
        // trailing x's, and the {0, ""} entry proves the shell writes an empty string at the end.
        std::memset(name, 'x', sizeof name);
        EXPECT_EQ(scan->dispatch(Vst2::effShellGetNextPlugin, 0, 0, name), member.id);
        EXPECT_EQ(std::string(name), member.name);
    }

    std::string error;
    // scanVst2Shell makes the same walk itself and stops at the 0 answer, which leaves exactly
    // three members in shell order.
    const std::vector<host::Vst2ShellMember> members = host::scanVst2Shell(loaded.entry, {}, &error);
    ASSERT_EQ(members.size(), 3u) << error;
    EXPECT_EQ(members[2].uniqueId, kKeyrelay);
}

TEST(Vst2Road, EachMemberDeclaresItsCountsFlagsAndCategory)
{
    LoadedModule loaded;
    struct Case
    {
        int32_t id;
        const char* name;
        int32_t inputs;
        int32_t programs;
        intptr_t midiInputs;
    };
    // The effect has four inputs (main plus side chain), 32 programs and MIDI input; the
    // transmitter has a stereo input, one program and no MIDI; the keyrelay has a stereo input
    // with MIDI.
    const Case cases[] = {{kEffect, "YUF Duckband", 4, 32, 1},
                          {kTransmitter, "YUF Transmitter", 2, 1, 0},
                          {kKeyrelay, "YUF Keyrelay", 2, 1, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto instance = loaded.open(c.id);
        ASSERT_NE(instance, nullptr);
        // The plug-in itself, created and set up as the in-house road does, tells the counts and
        // the latency to expect.
        std::unique_ptr<Tarsel::TarselOS> direct(createTarselInstance(nullptr, c.id));
        // The direct instance is set up with the same rate and block size as the in-house road, so
        // its getLatency is the value initialDelay must report.
        direct->setSampleRate(44100.0f);
        direct->setBlockSize(1024);
        const Vst2::Effect* effect = instance->getEffect();
        EXPECT_EQ(effect->uniqueId, c.id);
        EXPECT_EQ(effect->numInputs, c.inputs);
        EXPECT_EQ(effect->numOutputs, 2);
        EXPECT_EQ(effect->numPrograms, c.programs);
        EXPECT_EQ(effect->numParams, direct->getParameterCount());
        EXPECT_EQ(effect->initialDelay, direct->getLatency());
        // Compared for equality, so any flag beyond these three also fails.
        EXPECT_EQ(effect->flags,
                  Vst2::effFlagsHasEditor | Vst2::effFlagsCanReplacing | Vst2::effFlagsProgramChunks);
        EXPECT_EQ(effect->version, 1);
        EXPECT_EQ(instance->dispatch(Vst2::effGetPlugCategory), Vst2::kPlugCategUnknown);
        EXPECT_EQ(instance->dispatch(Vst2::effGetVendorVersion), 0x30005);
        EXPECT_EQ(instance->dispatch(Vst2::effGetVstVersion), 2400);
        EXPECT_EQ(instance->dispatch(Vst2::effGetNumMidiInputChannels), c.midiInputs);
        EXPECT_EQ(readText(*instance, Vst2::effGetEffectName), c.name);
        EXPECT_EQ(readText(*instance, Vst2::effGetVendorString), "Orlesta");
        EXPECT_EQ(readText(*instance, Vst2::effGetProductString), "Orlesta YUF");
        Vst2::PinProperties pin{};
        // Asks about output pin 1, the second channel of the stereo pair; the answer 1 means the
        // call was handled, and the pin's label must be the member's name.
        EXPECT_EQ(instance->dispatch(Vst2::effGetOutputProperties, 1, 0, &pin), 1);
        EXPECT_STREQ(pin.label, c.name);
        EXPECT_EQ(pin.flags, Vst2::kPinIsActive | Vst2::kPinIsStereo);
    }
    // The host sees the effect's 31 public parameters of its 45.
    EXPECT_EQ(loaded.open(kEffect)->getEffect()->numParams, 31);
}

// Each member's answers follow the same order as queries, eleven of them, so the two lists must
// grow together. The empty query and the shell category query are refused by every member, and
// only the transmitter refuses the MIDI queries.
TEST(Vst2Road, EveryCapabilityQuery)
{
    LoadedModule loaded;
    const char* queries[] = {"receiveVstMidiEvent",
                             "sendVstMidiEvent",
                             "receiveVstEvents",
                             "receiveVstTimeInfo",
                             "bypass",
                             "sendVstEvents",
                             "offline",
                             "midiProgramNames",
                             "2in2out",
                             "",
                             "shellCategory"};
    struct Case
    {
        int32_t id;
        // The array size must match the number of queries, because q indexes both.
        intptr_t answers[11];
    };
    const Case cases[] = {{kEffect, {1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0}},
                          {kTransmitter, {0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0}},
                          {kKeyrelay, {1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0}}};
    for (const Case& c : cases)
    {
        auto instance = loaded.open(c.id);
        ASSERT_NE(instance, nullptr);
        for (size_t q = 0; q < std::size(queries); ++q)
        {
            // The query is copied into a std::string because dispatch takes a mutable pointer,
            // which a string literal cannot give.
            std::string query = queries[q];
            EXPECT_EQ(instance->dispatch(Vst2::effCanDo, 0, 0, query.data()), c.answers[q])
                << c.id << " \"" << queries[q] << "\"";
        }
    }
}

TEST(Vst2Road, ParametersAreSetReadAndShownAsThePluginShowsThem)
{
    LoadedModule loaded;
    auto instance = loaded.open(kEffect);
    ASSERT_NE(instance, nullptr);
    std::unique_ptr<Tarsel::TarselOS> direct(createTarselInstance(nullptr, kEffect));
    const int32_t count = instance->getEffect()->numParams;
    for (int32_t i = 0; i < count; ++i)
    {
        SCOPED_TRACE(i);
        Tarsel::ParameterProperty* parameter = direct->getParameter(i);
        ASSERT_NE(parameter, nullptr);
        // (i * 37) % 100 spreads the values over 0 to 0.99; for example i = 3 gives 111 % 100 =
        // 11, which is 0.11.
        const float value = float((i * 37) % 100) / 100.0f;
        instance->setParameter(i, value);
        // The direct parameter is given the same value, so any rounding the plug-in applies to it
        // is what the VST 2 side must read back exactly.
        parameter->setNormalizedValue(value);
        EXPECT_EQ(instance->getParameter(i), parameter->getNormalizedValue());

        char text[Tarsel::kValueTextSize] = {};
        Tarsel::formatParameterValue(parameter, text, true, false, true);
        // The expected display text comes from the plug-in's own formatter and is cut to 31
        // characters, as are the unit and the short name below.
        EXPECT_EQ(readText(*instance, Vst2::effGetParamDisplay, i), std::string(text).substr(0, 31));
        EXPECT_EQ(readText(*instance, Vst2::effGetParamLabel, i),
                  std::string(parameter->getUnit()).substr(0, 31));
        EXPECT_EQ(readText(*instance, Vst2::effGetParamName, i),
                  std::string(parameter->getShortName()).substr(0, 31));
        EXPECT_EQ(instance->dispatch(Vst2::effCanBeAutomated, i), parameter->isAutomatable() ? 1 : 0);

        Vst2::ParameterProperties properties{};
        EXPECT_EQ(instance->dispatch(Vst2::effGetParameterProperties, i, 0, &properties), 1);
        // The full parameter name fills the label up to 63 characters and the short label up to 7.
        EXPECT_EQ(std::string(properties.label), std::string(parameter->getName()).substr(0, 63));
        EXPECT_EQ(std::string(properties.shortLabel), std::string(parameter->getName()).substr(0, 7));
    }
    // The split frequency at its default shows in Hertz.
    auto fresh = loaded.open(kEffect);
    // A fresh instance is used so that parameter 0 is at its default rather than at the value the
    // loop set.
    EXPECT_EQ(readText(*fresh, Vst2::effGetParamName, 0), "SPLITFREQ");
    EXPECT_EQ(readText(*fresh, Vst2::effGetParamLabel, 0), "Hz");
    EXPECT_EQ(readText(*fresh, Vst2::effGetParamDisplay, 0), "3041.0");
    // count is one past the last parameter the host sees, and reading it yields 0.
    EXPECT_EQ(instance->getParameter(count), 0.0f);
}

TEST(Vst2Road, AReloadedProjectSoundsTheSameSampleForSample)
{
    LoadedModule loaded;
    const Signal signal(44100);
    // 86 blocks of 512 make 44032 frames, within the one-second signal.
    const std::vector<int32_t> blocks = blocksOf(512, 86);

    auto original = loaded.open(kEffect);
    ASSERT_NE(original, nullptr);
    const int32_t count = original->getEffect()->numParams;
    // These eight parameters are moved away from their defaults by 0.25 + 0.05 * (i % 7); for
    // example i = 11 gives 11 % 7 = 4, which is 0.45, and i = 7 gives 0.25.
    for (int32_t i : {0, 2, 3, 7, 11, 16, 24, 27})
        original->setParameter(i, 0.25f + 0.05f * float(i % 7));
    // Both chunks are taken before the original is started or renders, so they hold only the
    // parameter state.
    const std::vector<uint8_t> program = original->getChunk(true);
    const std::vector<uint8_t> bank = original->getChunk(false);
    ASSERT_FALSE(program.empty());
    ASSERT_FALSE(bank.empty());
    original->start(kRate, 512);
    const Rendered first = render(*original, signal, blocks);

    for (bool programChunk : {true, false})
    {
        SCOPED_TRACE(programChunk ? "program chunk" : "bank chunk");
        auto reloaded = loaded.open(kEffect);
        ASSERT_NE(reloaded, nullptr);
        const std::vector<uint8_t>& chunk = programChunk ? program : bank;
        // setChunk must report that it consumed the whole chunk, for the program chunk and for the
        // bank chunk alike.
        EXPECT_EQ(reloaded->setChunk(chunk, programChunk), intptr_t(chunk.size()));
        for (int32_t i = 0; i < count; ++i)
            EXPECT_EQ(reloaded->getParameter(i), original->getParameter(i)) << i;
        reloaded->start(kRate, 512);
        const Rendered again = render(*reloaded, signal, blocks);
        ASSERT_EQ(again.left.size(), first.left.size());
        // Differing frames are counted rather than the vectors compared, so a failure shows how
        // many frames differ.
        size_t differences = 0;
        for (size_t i = 0; i < first.left.size(); ++i)
            differences += (again.left[i] != first.left[i] || again.right[i] != first.right[i]) ? 1 : 0;
        EXPECT_EQ(differences, 0u);
    }
    // The render was not silence or a plain copy.
    float peak = 0.0f;
    for (float x : first.left)
        peak = std::max(peak, std::fabs(x));
    // Checks that the first render is not silent, so that equal renders actually prove something.
    EXPECT_GT(peak, 0.01f);
}

// The side chain is withdrawn only when both the host product and the version match: the same
// product at version 7000 keeps four inputs, and a different product at version 6500 keeps four
// too.
TEST(Vst2Road, CubaseBeforeVersion7GetsNoSideChain)
{
    LoadedModule loaded;
    struct Case
    {
        const char* product;
        int32_t version;
        int32_t inputs;
    };
    for (const Case& c : {Case{"CUBASE", 6500, 2}, Case{"Cubase", 7000, 4}, Case{"Bitwig Studio", 6500, 4}})
    {
        host::Vst2HostIdentity identity;
        identity.product = c.product;
        identity.vendorVersion = c.version;
        auto instance = loaded.open(kEffect, identity);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->getEffect()->numInputs, c.inputs) << c.product << " " << c.version;
        // Without its side chain the effect still renders its main input.
        instance->start(kRate, 256);
        const Rendered out = render(*instance, Signal(2048), blocksOf(256, 8));
        EXPECT_EQ(out.left.size(), 2048u);
    }
}

TEST(Vst2Road, BlocksLargerThanAnnouncedSoundAsIfAnnounced)
{
    LoadedModule loaded;
    const Signal signal(16384);
    auto announced = loaded.open(kEffect);
    auto grown = loaded.open(kEffect);
    ASSERT_TRUE(announced && grown);
    // One instance is started with the 4096-frame blocks it will get and the other with 256.
    // Outputs that are equal element by element show that the larger blocks are handled as if they
    // had been announced.
    announced->start(kRate, 4096);
    grown->start(kRate, 256);
    const Rendered expected = render(*announced, signal, blocksOf(4096, 4));
    const Rendered got = render(*grown, signal, blocksOf(4096, 4));
    EXPECT_EQ(got.left, expected.left);
    EXPECT_EQ(got.right, expected.right);
}

TEST(Vst2Road, BypassPassesTheInputDelayedByTheLookAhead)
{
    LoadedModule loaded;
    auto instance = loaded.open(kEffect);
    ASSERT_NE(instance, nullptr);
    instance->start(kRate, 512);
    // The value argument 1 turns bypass on, and the answer 1 means the call was handled.
    EXPECT_EQ(instance->dispatch(Vst2::effSetBypass, 0, 1), 1);
    const Signal signal(8192);
    const Rendered bypassed = render(*instance, signal, blocksOf(512, 16));
    // The bypassed road keeps the look-ahead delay of the normal one.
    size_t delay = 0;
    // The delay is taken as the number of exact zeros before the first output sample, so it
    // depends on the first input sample being non-zero.
    while (delay < bypassed.left.size() && bypassed.left[delay] == 0.0f)
        ++delay;
    // The delay must leave at least half of the 8192 rendered frames to compare.
    ASSERT_LT(delay, 4096u);
    for (size_t i = 0; i + delay < bypassed.left.size(); ++i)
    {
        // Exact equality: while bypassed, the input must be copied unchanged, only shifted by the
        // delay.
        ASSERT_EQ(bypassed.left[i + delay], signal.left[i]) << i;
        ASSERT_EQ(bypassed.right[i + delay], signal.right[i]) << i;
    }

    // Bypass is turned off on the same started instance, and render feeds the signal again from
    // position 0.
    EXPECT_EQ(instance->dispatch(Vst2::effSetBypass, 0, 0), 1);
    const Rendered processed = render(*instance, signal, blocksOf(512, 16));
    EXPECT_NE(processed.left, bypassed.left);
}

// The same session rendered through the in-house and the VST 2 entry points.
struct RoadComparison
{
    // Holds every file of one comparison, the two WAVs, the notes, each road's output and any
    // saved state, in a temporary folder.
    TempFolder folder;
    std::string kick, loop, notes;

    RoadComparison()
    {
        host::StereoAudio audio;
        audio.sampleRate = kRate;
        // Three seconds of the test signal: the noise goes to loop.wav and the clicks to kick.wav,
        // both at kRate.
        const Signal signal(3 * 44100);
        audio.left = signal.left;
        audio.right = signal.right;
        loop = write("loop.wav", audio);
        audio.left = signal.sideLeft;
        audio.right = signal.sideRight;
        kick = write("kick.wav", audio);
        notes = folder.writeFile("notes.txt", "0.5 36 100 0.25\n1.75 38 90 0.5\n3 36 127 0.1\n");
    }
    // Returns the path even when writing fails; the failure is only recorded, so the host run that
    // follows reports it too.
    std::string write(const std::string& name, const host::StereoAudio& audio)
    {
        std::string error;
        EXPECT_TRUE(host::writeWav(folder / name, audio, &error)) << error;
        return folder / name;
    }
    // Puts --road first and replaces every "OUT" argument with this road's own WAV path, so a
    // later render through the same road overwrites the earlier file. A non-zero exit is recorded
    // and the file is read regardless.
    host::StereoAudio renderThrough(const std::string& road, std::vector<std::string> arguments)
    {
        const std::string out = folder / (road + ".wav");
        arguments.insert(arguments.begin(), {"--road", road});
        for (std::string& argument : arguments)
            if (argument == "OUT")
                argument = out;
        const HostRun run = runHost(arguments);
        EXPECT_EQ(run.code, 0) << run.errors;
        host::StereoAudio audio;
        std::string error;
        EXPECT_TRUE(host::readWav(out, &audio, &error)) << error;
        return audio;
    }
    // The in-house road takes plain values, the VST 2 road normalised ones by parameter name.
    void expectSameThroughBothRoads(const std::vector<std::string>& arguments,
                                    const std::vector<std::string>& inHouseSettings = {},
                                    const std::vector<std::string>& vst2Settings = {})
    {
        // The shared arguments come first and each road's settings are appended after them.
        std::vector<std::string> inHouseArguments = arguments, vst2Arguments = arguments;
        inHouseArguments.insert(inHouseArguments.end(), inHouseSettings.begin(), inHouseSettings.end());
        vst2Arguments.insert(vst2Arguments.end(), vst2Settings.begin(), vst2Settings.end());
        const host::StereoAudio inHouse = renderThrough("inhouse", inHouseArguments);
        const host::StereoAudio vst2 = renderThrough("vst2", vst2Arguments);
        ASSERT_GT(inHouse.frames(), 0u);
        // The lengths must match before the loop indexes both renders, which is why this is an
        // ASSERT.
        ASSERT_EQ(vst2.frames(), inHouse.frames());
        size_t differences = 0;
        float peak = 0.0f;
        for (size_t i = 0; i < inHouse.frames(); ++i)
        {
            differences += (vst2.left[i] != inHouse.left[i] || vst2.right[i] != inHouse.right[i]) ? 1 : 0;
            // The peak is taken from the in-house left channel only.
            peak = std::max(peak, std::fabs(inHouse.left[i]));
        }
        EXPECT_EQ(differences, 0u);
        EXPECT_GT(peak, 0.01f) << "a silent render proves nothing";
    }
};

TEST(Vst2Road, SideChainTriggersSoundAlikeThroughBothRoads)
{
    RoadComparison compare;
    // The in-house road gets its settings by internal parameter name, the VST 2 road by display
    // name with normalised values.
    const std::vector<std::string> session = {"--block",    "300",         "--plugin", "YUF Duckband", "--in",
                                              compare.loop, "--aux-input", "--out",    "OUT"};
    std::vector<std::string> withSideChain = session;
    withSideChain.insert(withSideChain.end(), {"--sidechain", compare.kick});
    compare.expectSameThroughBothRoads(withSideChain, {"--set", "TRIGGERMODE=0", "--set", "STRENGTH_HI=0.5"},
                                       {"--set", "Trigger Mode=0", "--set", "Highband Strength=0.5"});
    // The side chain is heard: without it the output differs.
    std::vector<std::string> vst2Settings = {"--set", "Trigger Mode=0"};
    // Only Trigger Mode is added to both VST 2 renders, so they differ in nothing but the
    // --sidechain input.
    withSideChain.insert(withSideChain.end(), vst2Settings.begin(), vst2Settings.end());
    std::vector<std::string> withoutSideChain = session;
    withoutSideChain.insert(withoutSideChain.end(), vst2Settings.begin(), vst2Settings.end());
    const host::StereoAudio with = compare.renderThrough("vst2", withSideChain);
    const host::StereoAudio without = compare.renderThrough("vst2", withoutSideChain);
    EXPECT_NE(with.left, without.left);
}

TEST(Vst2Road, StateSavedOnOneRoadRestoresOnTheOther)
{
    RoadComparison compare;
    // The state carries the settings and the side-chain choice made on the in-house road.
    const std::string state = compare.folder / "state.bin";
    // This run names no road, so it uses the host's default; the state it saves carries the
    // settings and the --aux-input choice.
    const HostRun saved =
        runHost({"--plugin", "OKDL", "--in", compare.loop, "--sidechain", compare.kick, "--aux-input",
                 "--set", "TRIGGERMODE=0", "--set", "SPLIT_FREQ=250", "--save-state", state});
    ASSERT_EQ(saved.code, 0) << saved.errors;
    // Both roads load the state with no --set or --aux-input of their own, so everything the
    // render depends on must come from the state file.
    compare.expectSameThroughBothRoads({"--plugin", "YUF Duckband", "--in", compare.loop, "--sidechain",
                                        compare.kick, "--load-state", state, "--out", "OUT"});
    const host::StereoAudio restored =
        compare.renderThrough("vst2", {"--plugin", "OKDL", "--in", compare.loop, "--sidechain", compare.kick,
                                       "--load-state", state, "--out", "OUT"});
    const host::StereoAudio fresh = compare.renderThrough(
        "vst2", {"--plugin", "OKDL", "--in", compare.loop, "--sidechain", compare.kick, "--out", "OUT"});
    // The state restored on the VST 2 road must change the sound against defaults, which shows the
    // file was applied and not ignored.
    EXPECT_NE(restored.left, fresh.left);
}

TEST(Vst2Road, MidiTriggersSoundAlikeThroughBothRoads)
{
    RoadComparison compare;
    // Trigger mode is the plain value 1 on the in-house road and the normalised 0.5 on the VST 2
    // road; the two must render the same samples.
    compare.expectSameThroughBothRoads(
        {"--plugin", "YUF Duckband", "--in", compare.loop, "--midi", compare.notes, "--out", "OUT"},
        {"--set", "TRIGGERMODE=1"}, {"--set", "TRGMODE=0.5"});
    // The notes are heard: without them the output differs.
    const host::StereoAudio with =
        compare.renderThrough("vst2", {"--plugin", "OKDL", "--in", compare.loop, "--midi", compare.notes,
                                       "--set", "TRGMODE=0.5", "--out", "OUT"});
    const host::StereoAudio without = compare.renderThrough(
        "vst2", {"--plugin", "OKDL", "--in", compare.loop, "--set", "TRGMODE=0.5", "--out", "OUT"});
    EXPECT_NE(with.left, without.left);
}

TEST(Vst2Road, TempoTriggersAndCompanionsSoundAlikeThroughBothRoads)
{
    RoadComparison compare;
    // Default settings: the tempo grid triggers.
    compare.expectSameThroughBothRoads(
        {"--block", "128", "--start-beat", "1.5", "--plugin", "OKDL", "--in", compare.loop, "--out", "OUT"});
    // A Transmitter on the kick's track, the effect listening to it.
    compare.expectSameThroughBothRoads({"--track", "kick", "--plugin", "OHpw", "--in", compare.kick,
                                        "--track", "loop", "--after", "kick", "--plugin", "OKDL", "--in",
                                        compare.loop, "--out", "OUT"},
                                       {"--set", "TRIGGERMODE=0"}, {"--set", "25=0"});
    // A Keyrelay passes its input while its notes play.
    compare.expectSameThroughBothRoads(
        {"--plugin", "Ognq", "--in", compare.loop, "--midi", compare.notes, "--out", "OUT"});
}

TEST(Vst2Road, TheHostExplainsWhatTheVst2RoadCannotDo)
{
    RoadComparison compare;
    struct Case
    {
        std::vector<std::string> arguments;
        std::string expected;
    };
    // Each case must end with exit code 1 and an error text containing the expected phrase.
    const Case cases[] = {
        {{"--plugin", "OKDL", "--in", compare.loop, "--set-text", "TRIGGERMODE=1"},
         "cannot set values from text"},
        {{"--plugin", "OKDL", "--in", compare.loop, "--set", "0=2"}, "normalised values from 0 to 1"},
        {{"--plugin", "OKDL", "--in", compare.loop, "--set", "NOPE=0.5"}, "no VST 2 parameter \"NOPE\""},
        {{"--plugin", "OHpw", "--in", compare.loop, "--aux-input"}, "takes no side-chain triggers"},
        {{"--plugin", "Nothing"}, "offers no VST 2 plug-in \"Nothing\""},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.begin(), {"--road", "vst2"});
        const HostRun run = runHost(arguments);
        EXPECT_EQ(run.code, 1) << c.expected;
        EXPECT_NE(run.errors.find(c.expected), std::string::npos) << run.errors;
    }
    // Parameters by name or number, normalised.
    const HostRun run = runHost({"--road", "vst2", "--plugin", "OKDL", "--in", compare.loop, "--length",
                                 "0.01", "--set", "Trigger Mode=0.5", "--set", "16=0.25", "--params"});
    ASSERT_EQ(run.code, 0) << run.errors;
    EXPECT_NE(run.report.find("Trigger Mode"), std::string::npos) << run.report;
    const HostRun list = runHost({"--road", "vst2", "--list"});
    // --list prints one line per member in the shell's order, with its code and its kind.
    EXPECT_EQ(list.report, "YUF Duckband (OKDL, effect, side chain)\n"
                           "YUF Transmitter (OHpw, effect)\n"
                           "YUF Keyrelay (Ognq, effect)\n");
}

} // namespace
