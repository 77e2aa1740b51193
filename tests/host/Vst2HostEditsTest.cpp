// What a VST 2 host hears as edits of "YUF Duckband", through the built module's entry point and
// the host double that acts as Qtractor, every call of the plug-in's recorded. A value that changed
// is an edit (audioMasterAutomate), whoever in the plug-in changed it; a tempo that changes only
// the texts of the times is no edit, just one audioMasterUpdateDisplay at the host's next idle,
// never from its audio thread nor from inside another of its requests.

#include "HiddenDisplay.h"
#include "QtractorSession.h"
#include "Vst2HostView.h"

#include "effect/LegacyChunkBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace
{

using namespace qtractor;
using Call = vst2host::TimelineHost::Call;

// Public indices.
constexpr int32_t kSplitIndex = 0;
constexpr int32_t kReleaseIndex = 3;
constexpr int32_t kHoldIndex = 4;
constexpr int32_t kStrengthIndex = 7;

using vst2host::HostView;

void expectNothingFromTheAudioThreadBut(const vst2host::TimelineHost& host, size_t from, int32_t opcode)
{
    for (size_t i = from; i < host.calls.size(); ++i)
    {
        if (host.calls[i].fromAudio)
        {
            EXPECT_EQ(host.calls[i].opcode, opcode);
        }
    }
}

using HostEdits = Session;

TEST_F(HostEdits, AnEditorOpenedOnAFreshInstanceIsNoEditAndTheHostRereadsItsTextsAtItsNextIdle)
{
    host::HiddenDisplay hidden;
    HostView view(host);
    const size_t from = host.calls.size();
    ASSERT_EQ(host.dispatch(Vst2::effEditOpen, 0, 0, host::kHeadlessParent), 1);
    // Made at the host's 120 BPM, it takes the session's tempo as its editor opens.
    EXPECT_EQ(editorObjectOf(host)->getTempo(), float(kSessionTempo));
    EXPECT_TRUE(host.callsOf(Vst2::audioMasterUpdateDisplay, from).empty())
        << "nothing from inside the host's own request";

    host.dispatch(Vst2::effEditIdle);
    expectTextsToldOnceAt(host, from, Vst2::effEditIdle);
    EXPECT_TRUE(view.edits().empty());
    EXPECT_EQ(host.display(kReleaseIndex), "384.00");
    EXPECT_EQ(host.display(kHoldIndex), "17.07");
    host.dispatch(Vst2::effEditClose);
}

TEST_F(HostEdits, BlocksThatBringANewTempoAreNoEditAndTheHostRereadsItsTextsAtItsNextIdle)
{
    HostView view(host);
    // The first block brings the session's tempo, later ones another.
    for (const double tempo : {kSessionTempo, 130.0})
    {
        SCOPED_TRACE(tempo);
        const size_t from = host.calls.size();
        play(host, tempo);
        expectNothingFromTheAudioThreadBut(host, from, Vst2::audioMasterGetTime);
        EXPECT_TRUE(host.callsOf(Vst2::audioMasterUpdateDisplay, from).empty());
        host.dispatch(Vst2::effIdle);
        expectTextsToldOnceAt(host, from, Vst2::effIdle);
    }
    EXPECT_TRUE(view.edits().empty());
    EXPECT_EQ(host.display(kReleaseIndex), "443.08");
}

TEST_F(HostEdits, TheStoppedEditorsOwnLookAtTheHostsTempoIsNoEdit)
{
    host::HiddenDisplay hidden;
    ASSERT_EQ(host.dispatch(Vst2::effEditOpen, 0, 0, host::kHeadlessParent), 1);
    play(host, kSessionTempo);
    host.dispatch(Vst2::effEditIdle);
    HostView view(host);
    const size_t from = host.calls.size();

    // The host stops and its tempo changes; the open editor's idle turns go on until it looks.
    host.time.flags = Vst2::kTempoValid;
    host.time.tempo = 130.0;
    YUF_GQO_Editor* editor = editorObjectOf(host);
    // Generous against a loaded machine: the editor looks about half a second after the stop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (editor->getTempo() != 130.0f && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        host.dispatch(Vst2::effEditIdle);
    }
    ASSERT_EQ(editor->getTempo(), 130.0f);
    expectTextsToldOnceAt(host, from, Vst2::effEditIdle);
    EXPECT_TRUE(view.edits().empty());
    EXPECT_EQ(host.display(kReleaseIndex), "443.08");
    host.dispatch(Vst2::effEditClose);
}

struct Scene
{
    vst2host::TimelineHost& host;
    HostView& view;
    std::vector<uint8_t> program;
    // A preset file the scene wrote; removed with the scene.
    std::filesystem::path presetFile;

    ~Scene()
    {
        if (!presetFile.empty())
            std::filesystem::remove(presetFile);
    }
};

// A load the user makes in the editor (a preset file, Init Preset) is told once it is complete:
// each parameter whose final value differs from the one the host shows gets one edit with that
// value; no other parameter gets one, and no edit carries a value passed on the way (defaults,
// the top split frequency). A load of the host's own (a state, a bank, a program) is no edit at
// all: the host reads its values after one audioMasterUpdateDisplay at the end of the call. The
// parameters a case names must change, so that the case shows real changes.
struct Load
{
    const char* name;
    void (*prepare)(Scene&);
    void (*load)(Scene&);
    std::vector<int32_t> changed = {};
    bool byHost = true;
};

void PrintTo(const Load& load, std::ostream* out)
{
    *out << load.name;
}

const Load kLoads[] = {
    {"TheStateItHolds",
     [](Scene& scene)
     {
         scene.view.set(kSplitIndex, 0.2f);
         scene.program = scene.host.chunk(true);
     },
     [](Scene& scene) { EXPECT_TRUE(scene.host.loadChunk(scene.program, true)); }},
    {"AStateWithAnotherSplitFrequency",
     [](Scene& scene)
     {
         scene.view.set(kSplitIndex, 0.8f);
         scene.program = scene.host.chunk(true);
         scene.view.set(kSplitIndex, 0.2f);
     },
     [](Scene& scene) { EXPECT_TRUE(scene.host.loadChunk(scene.program, true)); },
     {kSplitIndex}},
    {"ABank",
     [](Scene& scene)
     {
         scene.view.set(kSplitIndex, 0.8f);
         scene.view.set(kStrengthIndex, 0.3f);
         scene.program = scene.host.chunk(false);
         scene.view.set(kSplitIndex, 0.2f);
         scene.view.set(kStrengthIndex, 0.9f);
     },
     [](Scene& scene) { EXPECT_TRUE(scene.host.loadChunk(scene.program, false)); },
     {kSplitIndex, kStrengthIndex}},
    {"ALegacyState",
     [](Scene& scene)
     {
         std::vector<float> values(29);
         for (size_t i = 0; i < values.size(); ++i)
             values[i] = float(i % 7) / 7.0f;
         scene.program = Legacy::programBlob(Legacy::record(values, "Old Kick", 120.0f));
     },
     [](Scene& scene) { EXPECT_TRUE(scene.host.loadChunk(scene.program, true)); }},
    {"APresetFileFromTheBrowser",
     [](Scene& scene)
     {
         scene.view.set(kSplitIndex, 0.8f);
         scene.view.set(kStrengthIndex, 0.3f);
         scene.presetFile = std::filesystem::temp_directory_path() /
                            ("yuf-host-edits-" + std::to_string(::getpid()) + ".fxp");
         // What saving in the editor's preset browser runs.
         effectOf(scene.host)->getPresetStore().savePresetFile(scene.presetFile.c_str());
         ASSERT_TRUE(std::filesystem::exists(scene.presetFile));
         scene.view.set(kSplitIndex, 0.2f);
         scene.view.set(kStrengthIndex, 0.9f);
     },
     // What choosing the file in the editor's preset browser runs.
     [](Scene& scene)
     { EXPECT_TRUE(effectOf(scene.host)->getPresetStore().loadPresetFile(scene.presetFile.c_str())); },
     {kSplitIndex, kStrengthIndex},
     false},
    {"InitPreset",
     [](Scene& scene)
     {
         scene.view.set(kSplitIndex, 0.8f);
         scene.view.set(kStrengthIndex, 0.3f);
     },
     // What the editor's "Init Preset" runs.
     [](Scene& scene) { effectOf(scene.host)->resetToInitPreset(); },
     {kSplitIndex, kStrengthIndex},
     false},
    {"TheHostsProgramChange", [](Scene& scene) { scene.view.set(kSplitIndex, 0.2f); },
     [](Scene& scene) { scene.host.dispatch(Vst2::effSetProgram, 0, 0); }},
};

class Loads : public Session, public ::testing::WithParamInterface<Load>
{
};

TEST_P(Loads, TellWhatTheHostDoesNotHoldOnceItIsComplete)
{
    HostView view(host);
    Scene scene{host, view, {}, {}};
    GetParam().prepare(scene);
    ASSERT_TRUE(view.edits().empty()) << "the host's own changes are not told back";
    const std::vector<float> before = view.shown();
    const size_t from = host.calls.size();

    GetParam().load(scene);
    for (const int32_t index : GetParam().changed)
        EXPECT_NE(host.parameter(index), before[size_t(index)]) << "parameter " << index << " did not change";
    const std::vector<Call> edits = host.callsOf(Vst2::audioMasterAutomate, from);
    for (int32_t index = 0; index < host.effect->numParams; ++index)
    {
        SCOPED_TRACE(index);
        const float final = host.parameter(index);
        std::vector<float> told;
        for (const Call& call : edits)
            if (call.index == index)
                told.push_back(call.opt);
        if (final == before[size_t(index)] || GetParam().byHost)
            EXPECT_TRUE(told.empty()) << "a value the host shows, one passed on the way, or its own load's";
        else
            EXPECT_EQ(told, std::vector<float>{final});
    }
    if (GetParam().byHost)
    {
        // The values are read again as the host's load ends, after them: once, where any changed.
        const std::vector<Call> updates = host.callsOf(Vst2::audioMasterUpdateDisplay, from);
        EXPECT_LE(updates.size(), 1u);
        if (!GetParam().changed.empty())
        {
            ASSERT_EQ(updates.size(), 1u);
            EXPECT_EQ(updates[0].insideRequest, Vst2::effSetChunk);
        }
    }
    view.expectInStep();
}

INSTANTIATE_TEST_SUITE_P(Qtractor, Loads, ::testing::ValuesIn(kLoads),
                         [](const ::testing::TestParamInfo<Load>& info)
                         { return std::string(info.param.name); });

} // namespace

namespace
{

// While the host creates the plug-in it cannot yet tell which effect speaks: the plug-in only asks
// it questions, and the record it gets holds the latency, with nothing owed at the first idle.
struct Creation
{
    const char* name;
    int32_t currentId; // the shell member a host that hosts shells asks for; 0 scans
    bool supportsShells;
};

void PrintTo(const Creation& creation, std::ostream* out)
{
    *out << creation.name;
}

const Creation kCreations[] = {
    {"AsQtractor", 0, false},
    {"TheEffectOfAShell", Vst2::fourCharCode('O', 'K', 'D', 'L'), true},
    {"TheTransmitterOfAShell", Vst2::fourCharCode('O', 'H', 'p', 'w'), true},
    {"TheKeyrelayOfAShell", Vst2::fourCharCode('O', 'g', 'n', 'q'), true},
    {"AShellScan", 0, true},
};

class Creations : public ::testing::TestWithParam<Creation>
{
};

TEST_P(Creations, OnlyAskTheHostQuestions)
{
    vst2host::LoadedModule loaded{modulePath()};
    vst2host::TimelineHost::Identity identity = qtractor::identity();
    identity.supportsShells = GetParam().supportsShells;
    identity.currentId = GetParam().currentId;
    vst2host::TimelineHost host{identity};
    ASSERT_TRUE(host.load(loaded.entry));
    const std::vector<int32_t> questions = {
        Vst2::audioMasterVersion,          Vst2::audioMasterCurrentId,
        Vst2::audioMasterGetVendorString,  Vst2::audioMasterGetProductString,
        Vst2::audioMasterGetVendorVersion, Vst2::audioMasterCanDo,
        Vst2::audioMasterGetSampleRate,    Vst2::audioMasterGetTime};
    ASSERT_FALSE(host.calls.empty());
    for (const Call& call : host.calls)
    {
        EXPECT_NE(std::find(questions.begin(), questions.end(), call.opcode), questions.end())
            << "opcode " << call.opcode << " from inside the entry point";
    }

    if (Tarsel::TarselOS* plugin = host.adapter()->getPlugin(); plugin && host.effect->uniqueId != 0)
    {
        EXPECT_EQ(host.effect->initialDelay, plugin->getLatency());
    }
    const size_t created = host.calls.size();
    host.dispatch(Vst2::effIdle);
    host.dispatch(Vst2::effEditIdle);
    EXPECT_TRUE(host.callsOf(Vst2::audioMasterUpdateDisplay, created).empty());
    EXPECT_TRUE(host.callsOf(Vst2::audioMasterIOChanged, created).empty());
}

INSTANTIATE_TEST_SUITE_P(Vst2, Creations, ::testing::ValuesIn(kCreations),
                         [](const ::testing::TestParamInfo<Creation>& info)
                         { return std::string(info.param.name); });

} // namespace
