// A VST 2 host holds what "YUF Duckband" holds, through the built module's entry point and the
// host double that keeps its own view as Qtractor does. The host hears of every value the plug-in
// changes, also those its own change sets off (the partners the envelope links move): once, with
// the final value, before it is asked to read its texts again, so that each undo step it makes
// goes back to the value from before. It hears of nothing it holds within its rounding, and of an
// I/O change only when latency or channels differ.

#include "QtractorSession.h"
#include "QtractorView.h"

#include "framework/HostRounding.h"
#include "framework/ParameterProperty.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace
{

using namespace qtractor;
using Call = vst2host::TimelineHost::Call;

// A fresh instance in a session at its tempo, started, in a host that keeps its own view.
struct Instance
{
    vst2host::TimelineHost host{identity()};
    std::unique_ptr<QtractorView> view;

    explicit Instance(vst2host::LoadedModule& loaded)
    {
        EXPECT_TRUE(host.load(loaded.entry));
        host.time.tempo = kSessionTempo;
        host.time.flags = Vst2::kTempoValid;
        host.start(kRate, kBlock);
        view = std::make_unique<QtractorView>(host);
        // The session's tempo has reached the plug-in: only the texts of the times followed.
        play(host, kSessionTempo, 1);
        host.dispatch(Vst2::effIdle);
    }
    ~Instance() { view.reset(); }

    int32_t indexOf(const std::string& identifier)
    {
        for (int32_t i = 0; i < host.effect->numParams; ++i)
            if (identifier == effectOf(host)->getParameter(i)->getIdentifier())
                return i;
        ADD_FAILURE() << "no parameter " << identifier;
        return 0;
    }
    void set(const std::string& identifier, float value) { view->set(indexOf(identifier), value); }
    // What Qtractor does after a state: every value set again as a session stores it.
    void setEveryValueAgain()
    {
        const std::vector<float> shown = view->shown();
        for (int32_t i = 0; i < int32_t(shown.size()); ++i)
            view->set(i, sixDigits(shown[size_t(i)]));
    }
};

struct Scene
{
    vst2host::LoadedModule& loaded;
    std::unique_ptr<Instance> instance;
    std::vector<uint8_t> state;
    QtractorView::SavedSession session;
    std::filesystem::path presetFile;

    Instance& at() { return *instance; }
    void freshInstance()
    {
        instance.reset();
        instance = std::make_unique<Instance>(loaded);
    }
    ~Scene()
    {
        if (!presetFile.empty())
            std::filesystem::remove(presetFile);
    }
};

struct Case
{
    const char* name;
    void (*prepare)(Scene&);
    void (*act)(Scene&);
    // Each must be told, so that the case shows real edits.
    std::vector<const char*> told = {};
    // Walking the undo steps back restores every value from before.
    bool undoRestores = false;
    // audioMasterIOChanged calls the act brings; -1 where the case does not say.
    int ioChanges = -1;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

void setSplitAndStrength(Scene& scene, float split, float strength)
{
    scene.at().set("SPLIT_FREQ", split);
    scene.at().set("STRENGTH", strength);
}

const Case kCases[] = {
    {"TheHostSetsTheLowAttack",
     [](Scene&) {},
     [](Scene& scene) { scene.at().set("ATTACKTIME", 0.1f); },
     {"HOLDTIME", "RELEASTIME"}},
    {"TheHostSetsTheHighHoldBetweenBlocksOnTheAudioThread",
     [](Scene&) {},
     [](Scene& scene)
     {
         std::thread audio(
             [&scene]
             {
                 play(scene.at().host, kSessionTempo, 1);
                 scene.at().set("HOLDTIME_HI", 0.5f);
                 play(scene.at().host, kSessionTempo, 1);
             });
         audio.join();
     },
     {"RELEASTIME_HI"}},
    {"WithTheEnvelopesLinkedTheHostSetsTheLowAttack",
     // As the editor's link button does.
     [](Scene& scene) { effectOf(scene.at().host)->getPropertyById(kParamLinkEnvelopes)->setValue(1.0f); },
     [](Scene& scene) { scene.at().set("ATTACKTIME", 0.1f); },
     {"HOLDTIME", "RELEASTIME", "ATTACKTIME_HI", "HOLDTIME_HI", "RELEASTIME_HI", "ATTACKCRUVE_HI",
      "RELEASECURVE_HI"}},
    {"AState",
     [](Scene& scene)
     {
         setSplitAndStrength(scene, 0.8f, 0.3f);
         scene.state = scene.at().host.chunk(true);
         setSplitAndStrength(scene, 0.2f, 0.9f);
     },
     [](Scene& scene) { EXPECT_TRUE(scene.at().host.loadChunk(scene.state, true)); },
     {"SPLIT_FREQ", "STRENGTH"},
     true,
     0},
    {"APresetChosenInTheBrowser",
     [](Scene& scene)
     {
         setSplitAndStrength(scene, 0.8f, 0.3f);
         scene.presetFile = std::filesystem::temp_directory_path() /
                            ("yuf-host-holds-" + std::to_string(::getpid()) + ".fxp");
         // What saving in the editor's preset browser runs.
         effectOf(scene.at().host)->getPresetStore().savePresetFile(scene.presetFile.c_str());
         setSplitAndStrength(scene, 0.2f, 0.9f);
     },
     // What choosing the file in the editor's preset browser runs.
     [](Scene& scene)
     { EXPECT_TRUE(effectOf(scene.at().host)->getPresetStore().loadPresetFile(scene.presetFile.c_str())); },
     {"SPLIT_FREQ", "STRENGTH"},
     true,
     0},
    {"InitPreset",
     [](Scene& scene) { setSplitAndStrength(scene, 0.8f, 0.3f); },
     // What the editor's "Init Preset" runs.
     [](Scene& scene) { effectOf(scene.at().host)->resetToInitPreset(); },
     {"SPLIT_FREQ", "STRENGTH"},
     true,
     0},
    {"TheStateItHolds",
     [](Scene& scene)
     {
         setSplitAndStrength(scene, 0.2f, 0.9f);
         scene.state = scene.at().host.chunk(true);
     },
     [](Scene& scene) { EXPECT_TRUE(scene.at().host.loadChunk(scene.state, true)); },
     {},
     false,
     0},
    {"AStateWithAnotherClickFilter",
     [](Scene& scene)
     {
         scene.at().set("CLICKFILTER", 0.9f);
         // Set on a thread the host may run its audio on, the latency is told at its next idle.
         scene.at().host.dispatch(Vst2::effEditIdle);
         scene.state = scene.at().host.chunk(true);
         scene.at().set("CLICKFILTER", 0.1f);
         scene.at().host.dispatch(Vst2::effEditIdle);
     },
     [](Scene& scene) { EXPECT_TRUE(scene.at().host.loadChunk(scene.state, true)); },
     {"CLICKFILTER"},
     false,
     1},
    {"ReloadingAStateAfterTheHostSetItsToldValuesAgain",
     [](Scene& scene)
     {
         setSplitAndStrength(scene, 0.3f, 0.37f);
         scene.at().set("EQ1FREQ", 0.61f);
         scene.state = scene.at().host.chunk(true);
         setSplitAndStrength(scene, 0.7f, 0.9f);
         EXPECT_TRUE(scene.at().host.loadChunk(scene.state, true));
         scene.at().setEveryValueAgain();
     },
     [](Scene& scene) { EXPECT_TRUE(scene.at().host.loadChunk(scene.state, true)); }},
    {"ASessionSavedTwiceReopens",
     [](Scene& scene)
     {
         QtractorView::SavedSession first = scene.at().view->save();
         scene.freshInstance();
         scene.at().view->open(first);
         scene.session = scene.at().view->save();
         scene.freshInstance();
     },
     [](Scene& scene) { scene.at().view->open(scene.session); }},
};

class HostHolds : public ::testing::TestWithParam<Case>
{
protected:
    vst2host::LoadedModule loaded{modulePath()};
};

TEST_P(HostHolds, WhatThePluginHolds)
{
    const Case& c = GetParam();
    Scene scene{loaded, std::make_unique<Instance>(loaded), {}, {}, {}};
    c.prepare(scene);
    Instance& instance = scene.at();
    vst2host::TimelineHost& host = instance.host;
    QtractorView& view = *instance.view;
    const int32_t count = host.effect->numParams;
    std::vector<float> held(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        held[size_t(i)] = host.parameter(i);
    const std::vector<float> before = view.shown();
    const size_t from = host.calls.size();
    const size_t firstStep = view.undoSteps().size();
    view.forgetHostSet();

    c.act(scene);
    // Owed texts reach the host at its next idle.
    host.dispatch(Vst2::effIdle);

    const std::set<int32_t> setByHost = view.hostSet();
    std::map<int32_t, std::vector<float>> told;
    size_t lastValue = from;
    for (size_t i = from; i < host.calls.size(); ++i)
    {
        if (host.calls[i].opcode == Vst2::audioMasterAutomate)
        {
            told[host.calls[i].index].push_back(host.calls[i].opt);
            lastValue = i;
        }
    }
    for (size_t i = from; i < lastValue; ++i)
    {
        EXPECT_NE(host.calls[i].opcode, Vst2::audioMasterUpdateDisplay)
            << "asked to read again before values";
        EXPECT_NE(host.calls[i].opcode, Vst2::audioMasterIOChanged) << "an I/O change before values";
    }
    for (const char* identifier : c.told)
        EXPECT_TRUE(told.count(instance.indexOf(identifier))) << identifier << " was not told";
    for (int32_t i = 0; i < count; ++i)
    {
        SCOPED_TRACE(effectOf(host)->getParameter(i)->getIdentifier());
        const float final = host.parameter(i);
        const std::vector<float> toldOf = told.count(i) ? told[i] : std::vector<float>{};
        if (setByHost.count(i))
            EXPECT_TRUE(toldOf.empty()) << "the host's own change is told back";
        else if (Tarsel::sameToHost(before[size_t(i)], final))
            EXPECT_TRUE(toldOf.empty()) << "a value the host holds, or one passed on the way";
        else
            EXPECT_EQ(toldOf, std::vector<float>{final});
    }
    const std::vector<QtractorView::UndoStep> steps = view.undoSteps();
    for (size_t s = firstStep; s < steps.size(); ++s)
    {
        EXPECT_EQ(steps[s].before, before[size_t(steps[s].index)])
            << "undo step of parameter " << steps[s].index;
        EXPECT_FALSE(Tarsel::sameToHost(steps[s].before, steps[s].after))
            << "an undo step that changes nothing, of parameter " << steps[s].index;
    }
    view.expectInStep();
    if (c.ioChanges >= 0)
    {
        EXPECT_EQ(host.callsOf(Vst2::audioMasterIOChanged, from).size(), size_t(c.ioChanges));
        EXPECT_EQ(host.effect->initialDelay, effectOf(host)->getLatency());
    }

    if (c.undoRestores)
    {
        view.undoBackTo(firstStep);
        for (int32_t i = 0; i < count; ++i)
            EXPECT_NEAR(host.parameter(i), held[size_t(i)], Tarsel::kHostRounding) << "parameter " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Qtractor, HostHolds, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info)
                         { return std::string(info.param.name); });

} // namespace
