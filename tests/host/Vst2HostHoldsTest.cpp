// A VST 2 host's automation, undo and session loading stay its own, through the built module's
// entry point and the host double that keeps its own view and undo steps as Qtractor does. A
// change the host makes moves that parameter alone and is not told back; a state it loads is no
// edit, only one display update after its values. The editor's own edits (a knob, a typed time,
// the envelope display, the display menu's copy) move what the envelope links move, each
// parameter reported inside its own begin and end; a load made in the editor is told once per
// changed parameter with its final value. Every value the host holds stays in step with the
// plug-in, and its undo walks back to where the act began in as many undos as the act made steps.

#include "HeadlessEditorInput.h"
#include "HiddenDisplay.h"
#include "HostEditCalls.h"
#include "LaneReplay.h"
#include "QtractorSession.h"
#include "QtractorView.h"

#include "editor/BandEnvelopeDisplay.h"
#include "editor/EditorTestSupport.h"
#include "editor/MouseWatcher.h"
#include "framework/HostRounding.h"
#include "framework/ParameterProperty.h"
#include "gui/Frame.h"
#include "gui/controls/EnvelopeDisplay.h"
#include "gui/controls/VeskAnimKnob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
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
    std::optional<host::HiddenDisplay> hidden;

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
    ~Instance()
    {
        if (hidden)
            host.dispatch(Vst2::effEditClose);
        view.reset();
    }

    int32_t indexOf(const std::string& identifier)
    {
        for (int32_t i = 0; i < host.effect->numParams; ++i)
            if (identifier == effectOf(host)->getParameter(i)->getIdentifier())
                return i;
        ADD_FAILURE() << "no parameter " << identifier;
        return 0;
    }
    Tarsel::ParameterProperty* parameter(const std::string& identifier)
    {
        return effectOf(host)->getParameter(indexOf(identifier));
    }
    float value(const std::string& identifier) { return parameter(identifier)->getValue(); }
    // The user's change in the host's own parameter view.
    void edit(const std::string& identifier, float value) { view->edit(indexOf(identifier), value); }
    // The host's own change that makes no undo step (a lane it records, its session).
    void set(const std::string& identifier, float value) { view->set(indexOf(identifier), value); }
    // What Qtractor does after a state: every value set again as a session stores it.
    void setEveryValueAgain()
    {
        const std::vector<float> shown = view->shown();
        for (int32_t i = 0; i < int32_t(shown.size()); ++i)
            view->set(i, sixDigits(shown[size_t(i)]));
    }

    // The editor, opened headless as a host opens it.
    void openEditor()
    {
        hidden.emplace();
        ASSERT_EQ(host.dispatch(Vst2::effEditOpen, 0, 0, host::kHeadlessParent), 1);
    }
    YUF_GQO_Editor* editor() { return editorObjectOf(host); }
    host::HeadlessEditorInput input() { return host::HeadlessEditorInput(editor()->getFrame()); }
    Vesk::CView* lowAttackKnob() { return editor()->getKeptViews().timeKnobs[0]; }
    // The first view of the editor's frame of the class, bound to the parameter when one is given.
    Vesk::CView* viewOf(const char* className, const Tarsel::ParameterProperty* bound = nullptr)
    {
        Vesk::CFrame* frame = editor()->getFrame();
        for (int i = 0; i < frame->getNbViews(); ++i)
        {
            Vesk::CView* view = frame->getView(i);
            if (!view || std::strcmp(view->getClassName(), className) != 0)
                continue;
            if (!bound || static_cast<Vesk::CControl*>(view)->getParameter() == bound)
                return view;
        }
        ADD_FAILURE() << "no " << className;
        return nullptr;
    }
};

// The low band's times (plain) as they stood when a case's act began.
struct Times
{
    float attack = 0.0f;
    float hold = 0.0f;
    float release = 0.0f;
};

struct Scene
{
    vst2host::LoadedModule& loaded;
    std::unique_ptr<Instance> instance;
    std::vector<uint8_t> state;
    QtractorView::SavedSession session;
    std::filesystem::path presetFile;
    Times start;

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

// What the host is told of the values the act changes.
enum class Told
{
    Nothing,        // no edit at all
    OnceEach,       // each changed parameter once, with its final value
    InsideGestures, // every report inside its parameter's own begin and end
};

struct Case
{
    const char* name;
    void (*prepare)(Scene&);
    void (*act)(Scene&);
    Told told;
    // Exactly these change, beside what the host sets itself.
    std::vector<const char*> moves = {};
    // Further checks after the act.
    void (*verify)(Scene&) = nullptr;
    // audioMasterUpdateDisplay and audioMasterIOChanged calls the act brings; -1 unsaid.
    int displayUpdates = -1;
    int ioChanges = -1;
    // Undo steps the act makes; -1 unsaid. Walking them back restores every value from before,
    // unless the act is a load of the host's, which is no step.
    int steps = -1;
    bool undoRestores = true;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// The link rule for a change of the low attack, counted from the times where they began.
Times linkedFrom(const Times& start, float attack, const Tarsel::ParameterProperty& hold,
                 const Tarsel::ParameterProperty& release)
{
    Times linked{attack, start.hold - (attack - start.attack), start.release};
    float gave = 0.0f;
    if (linked.hold < hold.getMin() || linked.hold > hold.getMax())
    {
        linked.hold = std::clamp(linked.hold, hold.getMin(), hold.getMax());
        gave = start.hold - linked.hold;
    }
    linked.release = std::clamp(start.release - gave, release.getMin(), release.getMax());
    return linked;
}

void expectLinkedFromStart(Scene& scene)
{
    Instance& at = scene.at();
    const Times linked = linkedFrom(scene.start, at.value("ATTACKTIME"), *at.parameter("HOLDTIME"),
                                    *at.parameter("RELEASTIME"));
    EXPECT_NEAR(at.value("HOLDTIME"), linked.hold, 1e-3f);
    EXPECT_NEAR(at.value("RELEASTIME"), linked.release, 1e-3f);
}

void expectTimesAtStart(Scene& scene)
{
    EXPECT_EQ(scene.at().value("ATTACKTIME"), scene.start.attack);
    EXPECT_EQ(scene.at().value("HOLDTIME"), scene.start.hold);
    EXPECT_EQ(scene.at().value("RELEASTIME"), scene.start.release);
}

// A low band whose attack stands apart from the start of the envelope, so that its point can be
// grabbed, with room for the hold to give.
void openEditorOnAnAttack(Scene& scene)
{
    scene.at().edit("ATTACKTIME", 0.1f);
    scene.at().edit("HOLDTIME", 0.3f);
    scene.at().openEditor();
}

// Splits and strengths the host sets, in the host's own view.
void editSplitAndStrength(Scene& scene, float split, float strength)
{
    scene.at().edit("SPLIT_FREQ", split);
    scene.at().edit("STRENGTH", strength);
}

void editLowTimes(Scene& scene, float attack, float hold, float release)
{
    scene.at().edit("ATTACKTIME", attack);
    scene.at().edit("HOLDTIME", hold);
    scene.at().edit("RELEASTIME", release);
}

void onTheAudioThread(const std::function<void()>& work)
{
    std::thread audio(work);
    audio.join();
}

const Case kCases[] = {
    // --- the host's own changes
    {"TheHostSetsTheLowAttack",
     [](Scene&) {},
     [](Scene& scene) { scene.at().edit("ATTACKTIME", 0.1f); },
     Told::Nothing,
     {},
     nullptr,
     0,
     0,
     1},
    {"TheHostSetsTheHighHoldBetweenBlocksOnTheAudioThread",
     [](Scene&) {},
     [](Scene& scene)
     {
         onTheAudioThread(
             [&scene]
             {
                 play(scene.at().host, kSessionTempo, 1);
                 scene.at().edit("HOLDTIME_HI", 0.5f);
                 play(scene.at().host, kSessionTempo, 1);
             });
     },
     Told::Nothing,
     {},
     nullptr,
     0,
     0,
     1},
    {"AttackReleaseAndHoldLanesReplayedTogether",
     [](Scene&) {},
     [](Scene& scene)
     {
         Instance& at = scene.at();
         std::vector<float> release, hold;
         for (int block = 0; block < 24; ++block)
         {
             release.push_back(0.9f - 0.02f * float(block));
             hold.push_back(0.1f + 0.03f * float(block));
         }
         const std::vector<Lane> lanes = {{at.indexOf("ATTACKTIME"), upAndDown(0.6f, 12)},
                                          {at.indexOf("RELEASTIME"), release},
                                          {at.indexOf("HOLDTIME"), hold}};
         onTheAudioThread(
             [&]
             {
                 replayLanes(at.host, *at.view, lanes,
                             [&](int block)
                             {
                                 for (const Lane& lane : lanes)
                                     EXPECT_NEAR(at.host.parameter(lane.index), at.view->shows(lane.index),
                                                 Tarsel::kHostRounding)
                                         << "block " << block << ", parameter " << lane.index;
                             });
             });
     },
     Told::Nothing,
     {},
     nullptr,
     0,
     0,
     0,
     false},
    {"AnAttackLaneUpAndDownReplayedAtTwoDensities",
     [](Scene&) {},
     [](Scene& scene)
     {
         // The same lane, in 12 points a slope here and in 96 on a second instance.
         Instance& sparse = scene.at();
         Instance dense(scene.loaded);
         onTheAudioThread(
             [&]
             {
                 replayLanes(sparse.host, *sparse.view,
                             {{sparse.indexOf("ATTACKTIME"), upAndDown(0.5f, 12)}});
                 replayLanes(dense.host, *dense.view, {{dense.indexOf("ATTACKTIME"), upAndDown(0.5f, 96)}});
             });
         for (int32_t i = 0; i < sparse.host.effect->numParams; ++i)
             EXPECT_EQ(sparse.host.parameter(i), dense.host.parameter(i)) << "parameter " << i;
     },
     Told::Nothing,
     {},
     nullptr,
     0,
     0,
     0,
     false},
    {"WithTheEnvelopesLinkedFromAStateTheHostSetsTheLowStrength",
     [](Scene& scene)
     {
         effectOf(scene.at().host)->getPropertyById(kParamLinkEnvelopes)->setValue(1.0f);
         scene.state = scene.at().host.chunk(true);
         scene.freshInstance();
         EXPECT_TRUE(scene.at().host.loadChunk(scene.state, true));
         EXPECT_EQ(effectOf(scene.at().host)->getPropertyById(kParamLinkEnvelopes)->getValue(), 1.0f);
     },
     [](Scene& scene) { scene.at().edit("STRENGTH", 0.3f); },
     Told::Nothing,
     {},
     nullptr,
     0,
     0,
     1},

    // --- the editor's own edits
    {"TheEditorsDragOfTheLowAttack",
     openEditorOnAnAttack,
     [](Scene& scene) {
         scene.at().input().drag(scene.at().lowAttackKnob(), {4, 8, 12, 16, 24, 40});
     },
     Told::InsideGestures,
     {"ATTACKTIME", "HOLDTIME", "RELEASTIME"},
     expectLinkedFromStart},
    {"TheEditorsDragUpAndBack",
     openEditorOnAnAttack,
     [](Scene& scene) {
         scene.at().input().drag(scene.at().lowAttackKnob(), {10, 40, 15, 0});
     },
     Told::InsideGestures,
     {},
     expectTimesAtStart},
    {"TheHostSetsTheAttackDuringTheEditorsDrag",
     openEditorOnAnAttack,
     [](Scene& scene)
     {
         // As Qtractor recording its own lane sets the attack back and forth while it hears of it.
         Instance& at = scene.at();
         host::HeadlessEditorInput hand = at.input();
         hand.press(at.lowAttackKnob());
         for (const double dy : {8.0, 16.0, 30.0, 40.0})
         {
             const float previous = at.value("ATTACKTIME");
             hand.moveTo(dy);
             const float hold = at.value("HOLDTIME");
             const float release = at.value("RELEASTIME");
             at.set("ATTACKTIME", float(at.parameter("ATTACKTIME")->toNormalized(previous)));
             EXPECT_EQ(at.value("HOLDTIME"), hold) << "the host's set moved the hold";
             EXPECT_EQ(at.value("RELEASTIME"), release) << "the host's set moved the release";
         }
         hand.moveTo(44);
         hand.release();
     },
     Told::InsideGestures,
     {"HOLDTIME", "RELEASTIME"},
     expectLinkedFromStart},
    {"ATimeTypedInTheEditor",
     openEditorOnAnAttack,
     [](Scene& scene)
     {
         Instance& at = scene.at();
         host::HeadlessEditorInput hand = at.input();
         hand.doubleClick(at.viewOf("Vesk_TextEdit", at.parameter("ATTACKTIME")));
         ASSERT_TRUE(hand.type("90"));
     },
     Told::InsideGestures,
     {"ATTACKTIME", "HOLDTIME", "RELEASTIME"},
     expectLinkedFromStart},
    {"ADragOfTheLowEnvelopesAttackPoint",
     openEditorOnAnAttack,
     [](Scene& scene)
     {
         CEnvelopeDisplay* display = scene.at().editor()->getKeptViews().envelopes[0];
         ASSERT_NE(display, nullptr);
         const Vesk::EnvelopePointDesc* attack = display->getPoint(2);
         CPoint2D centre{(attack->handleBox.left + attack->handleBox.right) / 2,
                         (attack->handleBox.top + attack->handleBox.bottom) / 2};
         display->localToFrame(&centre);
         host::HeadlessEditorInput hand = scene.at().input();
         hand.pressAt(centre);
         hand.moveTo(0, 10);
         hand.moveTo(0, 30);
         hand.release();
     },
     Told::InsideGestures,
     {"ATTACKTIME", "HOLDTIME"},
     expectLinkedFromStart},
    {"TheDisplayMenusCopyOfTheLowBandToTheHigh",
     [](Scene& scene)
     {
         editLowTimes(scene, 0.2f, 0.4f, 0.5f);
         scene.at().edit("STRENGTH", 0.3f);
         scene.at().openEditor();
     },
     [](Scene& scene)
     {
         auto* watcher = static_cast<CMouseWatcher*>(scene.at().viewOf("CMouseWatcher"));
         ASSERT_NE(watcher, nullptr);
         host::HeadlessEditorInput hand = scene.at().input();
         hand.headless()->setPopupScript(
             choosePath([watcher] { return watcher->getRootMenu(); }, {"Copy / Swap", "Copy Low --> Hi"}));
         hand.clickAt(300, 200, kMouseRight);
     },
     Told::InsideGestures,
     {"ATTACKTIME_HI", "HOLDTIME_HI", "RELEASTIME_HI", "ATTACKCRUVE_HI", "RELEASECURVE_HI", "STRENGTH_HI"},
     [](Scene& scene)
     {
         for (const char* band :
              {"ATTACKTIME", "HOLDTIME", "RELEASTIME", "ATTACKCRUVE", "RELEASECURVE", "STRENGTH"})
             EXPECT_EQ(scene.at().value(std::string(band) + "_HI"), scene.at().value(band)) << band;
     }},

    // --- loads
    {"AStateTheHostLoads",
     [](Scene& scene)
     {
         editSplitAndStrength(scene, 0.8f, 0.3f);
         editLowTimes(scene, 0.2f, 0.6f, 0.3f);
         scene.state = scene.at().host.chunk(true);
         editSplitAndStrength(scene, 0.2f, 0.9f);
         editLowTimes(scene, 0.05f, 0.1f, 0.8f);
     },
     [](Scene& scene) { EXPECT_TRUE(scene.at().host.loadChunk(scene.state, true)); },
     Told::Nothing,
     {"SPLIT_FREQ", "STRENGTH", "ATTACKTIME", "HOLDTIME", "RELEASTIME"},
     nullptr,
     1,
     0,
     0,
     false},
    {"TheStateItHolds",
     [](Scene& scene)
     {
         editSplitAndStrength(scene, 0.2f, 0.9f);
         scene.state = scene.at().host.chunk(true);
     },
     [](Scene& scene) { EXPECT_TRUE(scene.at().host.loadChunk(scene.state, true)); },
     Told::Nothing,
     {},
     nullptr,
     1,
     0,
     0,
     false},
    {"AStateWithAnotherClickFilter",
     [](Scene& scene)
     {
         scene.at().edit("CLICKFILTER", 0.9f);
         // Set on a thread the host may run its audio on, the latency is told at its next idle.
         scene.at().host.dispatch(Vst2::effEditIdle);
         scene.state = scene.at().host.chunk(true);
         scene.at().edit("CLICKFILTER", 0.1f);
         scene.at().host.dispatch(Vst2::effEditIdle);
     },
     [](Scene& scene) { EXPECT_TRUE(scene.at().host.loadChunk(scene.state, true)); },
     Told::Nothing,
     {"CLICKFILTER"},
     nullptr,
     1,
     1,
     0,
     false},
    {"ReloadingAStateAfterTheHostSetItsValuesAgain",
     [](Scene& scene)
     {
         editSplitAndStrength(scene, 0.3f, 0.37f);
         scene.at().edit("EQ1FREQ", 0.61f);
         scene.at().edit("ATTACKTIME", 0.123457f);
         scene.state = scene.at().host.chunk(true);
         editSplitAndStrength(scene, 0.7f, 0.9f);
         EXPECT_TRUE(scene.at().host.loadChunk(scene.state, true));
         scene.at().setEveryValueAgain();
     },
     [](Scene& scene) { EXPECT_TRUE(scene.at().host.loadChunk(scene.state, true)); },
     Told::Nothing,
     {},
     nullptr,
     1,
     0,
     0,
     false},
    {"ASessionReopensTheQtractorWay",
     [](Scene& scene)
     {
         editSplitAndStrength(scene, 0.3f, 0.37f);
         editLowTimes(scene, 0.2f, 0.45f, 0.3f);
         QtractorView::SavedSession first = scene.at().view->save();
         scene.freshInstance();
         scene.at().view->open(first);
         scene.session = scene.at().view->save();
         scene.freshInstance();
     },
     [](Scene& scene) { scene.at().view->open(scene.session); },
     Told::Nothing,
     {},
     nullptr,
     1,
     -1,
     0,
     false},
    {"APresetFileChosenInTheEditorsBrowser",
     [](Scene& scene)
     {
         editSplitAndStrength(scene, 0.8f, 0.3f);
         editLowTimes(scene, 0.2f, 0.6f, 0.3f);
         scene.presetFile = std::filesystem::temp_directory_path() /
                            ("yuf-host-holds-" + std::to_string(::getpid()) + ".fxp");
         // What saving in the editor's preset browser runs.
         effectOf(scene.at().host)->getPresetStore().savePresetFile(scene.presetFile.c_str());
         editSplitAndStrength(scene, 0.2f, 0.9f);
         editLowTimes(scene, 0.05f, 0.1f, 0.8f);
     },
     // What choosing the file in the editor's preset browser runs.
     [](Scene& scene)
     { EXPECT_TRUE(effectOf(scene.at().host)->getPresetStore().loadPresetFile(scene.presetFile.c_str())); },
     Told::OnceEach,
     {"SPLIT_FREQ", "STRENGTH", "ATTACKTIME", "HOLDTIME", "RELEASTIME"},
     nullptr,
     1,
     0},
    {"TheEditorsInitPreset",
     [](Scene& scene)
     {
         editSplitAndStrength(scene, 0.8f, 0.3f);
         editLowTimes(scene, 0.2f, 0.6f, 0.3f);
     },
     // What the editor's "Init Preset" runs.
     [](Scene& scene) { effectOf(scene.at().host)->resetToInitPreset(); },
     Told::OnceEach,
     {"SPLIT_FREQ", "STRENGTH", "ATTACKTIME", "HOLDTIME", "RELEASTIME"},
     nullptr,
     1,
     0},
};

// Every report lies inside its own parameter's begin and end, and every edit ends. Answers the
// values each parameter was told, in order.
std::map<int32_t, std::vector<float>> toldInsideGestures(const vst2host::TimelineHost& host, size_t from)
{
    using EditCall = host::EditCall<int32_t>;
    std::vector<EditCall> edits;
    for (size_t i = from; i < host.calls.size(); ++i)
    {
        const Call& call = host.calls[i];
        if (call.opcode == Vst2::audioMasterBeginEdit)
            edits.push_back({EditCall::Begin, call.index});
        else if (call.opcode == Vst2::audioMasterEndEdit)
            edits.push_back({EditCall::End, call.index});
        else if (call.opcode == Vst2::audioMasterAutomate)
            edits.push_back({EditCall::Perform, call.index, double(call.opt)});
    }
    std::map<int32_t, std::vector<float>> told;
    for (const auto& [index, values] : host::valuesInsideEdits(edits))
        for (const double value : values)
            told[index].push_back(float(value));
    return told;
}

std::map<int32_t, std::vector<float>> toldOf(const vst2host::TimelineHost& host, size_t from)
{
    std::map<int32_t, std::vector<float>> told;
    for (const Call& call : host.callsOf(Vst2::audioMasterAutomate, from))
        told[call.index].push_back(call.opt);
    return told;
}

class HostHolds : public ::testing::TestWithParam<Case>
{
protected:
    vst2host::LoadedModule loaded{modulePath()};
};

TEST_P(HostHolds, WhatThePluginHolds)
{
    const Case& c = GetParam();
    Scene scene{loaded, std::make_unique<Instance>(loaded), {}, {}, {}, {}};
    c.prepare(scene);
    Instance& instance = scene.at();
    vst2host::TimelineHost& host = instance.host;
    QtractorView& view = *instance.view;
    const int32_t count = host.effect->numParams;
    std::vector<float> held(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        held[size_t(i)] = host.parameter(i);
    scene.start = {instance.value("ATTACKTIME"), instance.value("HOLDTIME"), instance.value("RELEASTIME")};
    const std::vector<float> before = view.shown();
    const size_t from = host.calls.size();
    const size_t firstStep = view.stepCount();
    view.forgetHostSet();

    c.act(scene);
    // Owed texts reach the host at its next idle.
    host.dispatch(Vst2::effIdle);
    if (c.verify)
        c.verify(scene);

    const std::set<int32_t> setByHost = view.hostSet();
    std::set<int32_t> moves;
    for (const char* identifier : c.moves)
        moves.insert(instance.indexOf(identifier));
    std::set<int32_t> changed;
    for (int32_t i = 0; i < count; ++i)
        if (!setByHost.count(i) && !Tarsel::sameToHost(held[size_t(i)], host.parameter(i)))
            changed.insert(i);
    EXPECT_EQ(changed, moves) << "what the act changed beside what the host set";

    const std::map<int32_t, std::vector<float>> told =
        c.told == Told::InsideGestures ? toldInsideGestures(host, from) : toldOf(host, from);
    switch (c.told)
    {
    case Told::Nothing:
        EXPECT_TRUE(told.empty()) << "a report of parameter " << told.begin()->first;
        EXPECT_TRUE(host.callsOf(Vst2::audioMasterBeginEdit, from).empty());
        break;
    case Told::OnceEach:
        for (int32_t i = 0; i < count; ++i)
        {
            const auto it = told.find(i);
            const std::vector<float> toldOfIt = it != told.end() ? it->second : std::vector<float>{};
            if (changed.count(i))
                EXPECT_EQ(toldOfIt, std::vector<float>{host.parameter(i)}) << "parameter " << i;
            else
                EXPECT_TRUE(toldOfIt.empty()) << "parameter " << i << ", which the act left";
        }
        break;
    case Told::InsideGestures:
        for (const int32_t i : changed)
            EXPECT_TRUE(told.count(i)) << "parameter " << i << " changed untold";
        for (const auto& [index, values] : told)
            EXPECT_EQ(values.back(), host.parameter(index))
                << "parameter " << index << " was told another value";
        break;
    }

    size_t lastValue = from;
    for (size_t i = from; i < host.calls.size(); ++i)
        if (host.calls[i].opcode == Vst2::audioMasterAutomate)
            lastValue = i;
    for (size_t i = from; i < lastValue; ++i)
    {
        EXPECT_NE(host.calls[i].opcode, Vst2::audioMasterUpdateDisplay)
            << "asked to read again before values";
        EXPECT_NE(host.calls[i].opcode, Vst2::audioMasterIOChanged) << "an I/O change before values";
    }
    if (c.displayUpdates >= 0)
        EXPECT_EQ(host.callsOf(Vst2::audioMasterUpdateDisplay, from).size(), size_t(c.displayUpdates));
    if (c.ioChanges >= 0)
    {
        EXPECT_EQ(host.callsOf(Vst2::audioMasterIOChanged, from).size(), size_t(c.ioChanges));
        EXPECT_EQ(host.effect->initialDelay, effectOf(host)->getLatency());
    }
    view.expectInStep();

    const std::vector<QtractorView::UndoStep> steps = view.undoSteps();
    const size_t made = steps.size() - firstStep;
    if (c.steps >= 0)
        EXPECT_EQ(made, size_t(c.steps)) << "undo steps";
    for (size_t s = firstStep; s < steps.size(); ++s)
        EXPECT_FALSE(Tarsel::sameToHost(steps[s].before, steps[s].after))
            << "an undo step that changes nothing, of parameter " << steps[s].index;
    if (!c.undoRestores)
        return;
    for (size_t undo = 0; undo < made; ++undo)
        ASSERT_TRUE(view.undo());
    host.dispatch(Vst2::effIdle);
    EXPECT_EQ(view.stepCount(), firstStep) << "undoing filed steps of its own";
    for (int32_t i = 0; i < count; ++i)
        EXPECT_NEAR(host.parameter(i), held[size_t(i)], Tarsel::kHostRounding) << "parameter " << i;
    view.expectInStep();
}

INSTANTIATE_TEST_SUITE_P(Qtractor, HostHolds, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info)
                         { return std::string(info.param.name); });

} // namespace
