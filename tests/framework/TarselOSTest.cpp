/*
 * Exercises the TarselOS plug-in base class through two test doubles: a host callback that logs
 * every service request as text, and a plug-in with three parameters that logs suspend, resume and
 * MIDI calls. The tests check the defaults used without a host, the names given to host format
 * numbers, parameter lookup by id, how bypass and reset become suspend and resume, which edits
 * reach the host, how MIDI events are rewritten before they are handed on, and that the base
 * deletes its editor.
 */
#include "framework/TarselOS.h"
#include "framework/PluginEditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tarsel;

namespace
{
// Records every host service the plug-in asks for.
struct RecordingHost : TarselCallback
{
    // Each forwarded call appends one line, so tests compare the whole sequence in order.
    std::vector<std::string> calls;
    // Tests reassign this to walk getHostFormatName through its cases.
    int32_t format = kHostFormatVst3;

    void idle() override { calls.push_back("idle"); }
    int32_t setNumInputs(int32_t channels) override
    {
        // The plug-in passes channel counts here, twice its number of pairs, so 2 input pairs
        // arrive as 4.
        calls.push_back("inputs " + std::to_string(channels));
        return 1;
    }
    int32_t setNumOutputs(int32_t channels) override
    {
        calls.push_back("outputs " + std::to_string(channels));
        return 1;
    }
    int32_t setLatency(int32_t samples) override
    {
        calls.push_back("latency " + std::to_string(samples));
        // Returning 7 instead of the requested latency shows that setLatency hands back the host's
        // answer.
        return 7;
    }
    int32_t beginEdit(int32_t index) override
    {
        calls.push_back("begin " + std::to_string(index));
        return 1;
    }
    int32_t endEdit(int32_t index) override
    {
        calls.push_back("end " + std::to_string(index));
        return 1;
    }
    void automate(int32_t index, float normalized) override
    {
        calls.push_back("automate " + std::to_string(index) + " " + std::to_string(normalized));
    }
    // 128 differs from the 120 the base reports without a host.
    float getTempo() override { return 128.0f; }
    int32_t getHostFormat() override { return format; }
};

// A plug-in with three public parameters (ids 10, 11, 12) that logs its processing state.
class ThreeParameterPlugin : public TarselOS
{
public:
    explicit ThreeParameterPlugin(TarselCallback* host) : TarselOS(host)
    {
        for (int32_t i = 0; i < 3; ++i)
        {
            // Ids 10 to 12 differ from indices 0 to 2, so tests can tell which of the two reaches
            // the host.
            parameters[i].setId(10 + i);
            parameters[i].setIndex(i);
        }
    }
    ParameterProperty* getPropertyByIndex(int32_t index) override
    {
        // Indices out of range give null.
        return index >= 0 && index < 3 ? &parameters[index] : nullptr;
    }
    int32_t getPropertyCount() override { return 3; }
    void resume() override { log.push_back("resume"); }
    void suspend() override { log.push_back("suspend"); }
    void processMidiEvent(MidiEvent* event) override
    {
        log.push_back("midi " + std::to_string(event->type) + " " + std::to_string(event->sampleOffset));
    }
    void setEditor(IPluginEditor* e) { editor = e; }

    ParameterProperty parameters[3];
    std::vector<std::string> log;
};

struct EditorSpy : IPluginEditor
{
    explicit EditorSpy(bool& deleted) : deleted(deleted) {}
    // The flag outlives the spy, so a test can see that the editor was deleted.
    ~EditorSpy() override { deleted = true; }
    bool getRect(CRectangle**) override { return false; }
    bool open(void*) override { return true; }
    void close() override {}
    void idle() override {}
    bool onKeyDown(KeyStroke&) override { return false; }
    bool onKeyUp(KeyStroke&) override { return false; }
    bool onWheel(float) override { return false; }
    bool isOpen() override { return false; }
    bool& deleted;
};
} // namespace

TEST(TarselOS, DefaultsWithoutAHost)
{
    // With a null host, each host-dependent getter falls back to a fixed default.
    TarselOS plugin(nullptr);
    EXPECT_STREQ(plugin.getHostFormatName(), "NO_CALLBACK");
    EXPECT_EQ(plugin.getHostTempo(), 120.0f);
    EXPECT_EQ(plugin.getSampleRate(), 44100.0f);
    EXPECT_EQ(plugin.getBlockSize(), 0);
    EXPECT_EQ(plugin.getNumInputPairs(), 1);
    EXPECT_EQ(plugin.getNumOutputPairs(), 1);
    EXPECT_EQ(plugin.getMaxSubBlockSize(), -1);
    EXPECT_EQ(plugin.getEditor(), nullptr);

    ParameterProperty parameter;
    // With no host these edit calls must simply do nothing.
    plugin.beginEdit(&parameter);
    plugin.automate(&parameter);
    plugin.endEdit(&parameter);
    plugin.hostIdle();
    // Without a host setLatency returns 0 but still stores 64 for getLatency.
    EXPECT_EQ(plugin.setLatency(64), 0);
    EXPECT_EQ(plugin.getLatency(), 64);

    // The buffer starts with text so the test can see getProgramName write an empty string.
    char name[8] = "junk";
    EXPECT_EQ(plugin.getProgramName(name), 0);
    EXPECT_STREQ(name, "");
    void* chunk = &name;
    EXPECT_EQ(plugin.getChunk(&chunk), 0);
    EXPECT_EQ(plugin.getBankChunk(&chunk), 0);
    // Without state of its own the base takes no chunk, so no host hears of a restored one.
    EXPECT_FALSE(plugin.setChunk(name, 4));
    EXPECT_FALSE(plugin.setBankChunk(name, 4));
}

TEST(TarselOS, HostFormatNames)
{
    const struct
    {
        int32_t format;
        const char* name;
    } cases[] = {{0, "-"},   {1, "VST2"},   {2, "VST3"}, {3, "RTAS"}, {4, "AU"},
                 {5, "AAX"}, {6, "Tarsel"}, {7, ""},     {-1, ""}};
    RecordingHost host;
    TarselOS plugin(&host);
    for (const auto& c : cases)
    {
        host.format = c.format;
        EXPECT_STREQ(plugin.getHostFormatName(), c.name) << c.format;
    }
}

TEST(TarselOS, ParameterIndexIsFoundById)
{
    ThreeParameterPlugin plugin(nullptr);
    EXPECT_EQ(plugin.getParameterCount(), 3);
    EXPECT_EQ(plugin.getParameter(2), &plugin.parameters[2]);
    EXPECT_EQ(plugin.getParameterIndex(&plugin.parameters[1]), 1);
    ParameterProperty sameId;
    sameId.setId(12);
    // Lookup compares ids, so a separate parameter with id 12 maps to index 2 just as
    // parameters[2] does.
    EXPECT_EQ(plugin.getParameterIndex(&sameId), 2);
    ParameterProperty unknown;
    unknown.setId(99);
    EXPECT_EQ(plugin.getParameterIndex(&unknown), -1);
    // A null parameter and an unknown id both give -1.
    EXPECT_EQ(plugin.getParameterIndex(nullptr), -1);
}

TEST(TarselOS, BypassAndResetDriveSuspendAndResume)
{
    ThreeParameterPlugin plugin(nullptr);
    // Turning bypass on suspends and turning it off resumes; reset then does both in that order,
    // which gives the four log entries.
    plugin.setBypass(true);
    EXPECT_TRUE(plugin.getBypass());
    plugin.setBypass(false);
    plugin.reset();
    EXPECT_EQ(plugin.log, (std::vector<std::string>{"suspend", "resume", "suspend", "resume"}));
}

TEST(TarselOS, HostServicesAreForwarded)
{
    RecordingHost host;
    ThreeParameterPlugin plugin(&host);
    plugin.setNumInputPairs(2);
    plugin.setNumOutputPairs(3);
    EXPECT_EQ(plugin.setLatency(32), 7);
    plugin.hostIdle();
    EXPECT_EQ(plugin.getHostTempo(), 128.0f);
    EXPECT_EQ(plugin.getNumInputPairs(), 2);
    // Pairs reach the host doubled: 2 pairs as "inputs 4", 3 pairs as "outputs 6".
    EXPECT_EQ(host.calls, (std::vector<std::string>{"inputs 4", "outputs 6", "latency 32", "idle"}));
}

TEST(TarselOS, OnlyAutomatableParametersReachTheHost)
{
    RecordingHost host;
    ThreeParameterPlugin plugin(&host);
    ParameterProperty& automatable = plugin.parameters[1];
    automatable.setValue(0.25f);
    ParameterProperty& hidden = plugin.parameters[2];
    // This keeps parameter 2 out of the pointer-based edit calls.
    hidden.setAutomatable(false);

    plugin.beginEdit(&automatable);
    // automate sends the parameter's current value, 0.25, under its index 1 and not its id 11.
    plugin.automate(&automatable);
    plugin.endEdit(&automatable);
    plugin.beginEdit(&hidden);
    plugin.automate(&hidden);
    plugin.endEdit(&hidden);
    // A null parameter is ignored and nothing reaches the host.
    plugin.beginEdit(nullptr);
    // The by-index calls still reach the host for index 2, even though that parameter is not
    // automatable, and automateByIndex sends the value it is given, 0.5.
    plugin.beginEditByIndex(2);
    plugin.automateByIndex(2, 0.5f);
    plugin.endEditByIndex(2);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"begin 1", "automate 1 0.250000", "end 1", "begin 2",
                                                    "automate 2 0.500000", "end 2"}));
}

TEST(TarselOS, MidiEventsAreNormalisedBeforeTheyAreHandedOn)
{
    ThreeParameterPlugin plugin(nullptr);
    std::vector<MidiEvent> events(3);
    // A note-on with velocity 0, a note-on with velocity 90, and a controller 123 message; the
    // last two share sample offset 8.
    const uint8_t raw[3][3] = {{0x90, 60, 0}, {0x90, 61, 90}, {0xB0, 123, 0}};
    for (int i = 0; i < 3; ++i)
    {
        events[size_t(i)].sampleOffset = i == 0 ? 4 : 8;
        std::copy(raw[i], raw[i] + 3, events[size_t(i)].bytes);
    }
    plugin.processMidiEvents(events);
    // The velocity-0 note-on is handed on as type 128, the note-off status. The controller 123
    // event arrives as type 65281, ahead of the note-on at the same offset 8, so events that share
    // an offset are reordered.
    EXPECT_EQ(plugin.log, (std::vector<std::string>{"midi 128 4", "midi 65281 8", "midi 144 8"}));
    std::vector<MidiEvent> none;
    // An empty list adds nothing to the log.
    plugin.processMidiEvents(none);
    EXPECT_EQ(plugin.log.size(), 3u);
}

TEST(TarselOS, ProgramsQuantizeAndEditorOwnership)
{
    bool deleted = false;
    {
        ThreeParameterPlugin plugin(nullptr);
        plugin.setProgram(5);
        EXPECT_EQ(plugin.getProgram(), 5);
        // -1 is the quantize value when the plug-in sets none.
        EXPECT_EQ(plugin.getParameterQuantize(), -1);
        // The plug-in takes ownership of the editor; leaving the scope destroys it and sets
        // deleted.
        plugin.setEditor(new EditorSpy(deleted));
        EXPECT_NE(plugin.getEditor(), nullptr);
    }
    EXPECT_TRUE(deleted);
}
