// What the effect changes itself while the built bundle processes (the time parameters, whose
// texts follow a new tempo) reaches the host as the output parameter changes of that process
// call, once per parameter with its final value, and never as a component-handler call. The
// host's own changes move their parameters alone; the envelope links act on the editor's edits,
// whose every moved parameter the component handler hears. A state load restarts the host's
// reading of the values only once they are final, and its latency only when it changed.

#include "HeadlessEditorInput.h"
#include "HiddenDisplay.h"
#include "HostEditCalls.h"
#include "Vst3Bundle.h"
#include "Vst3HostFrame.h"

#include "editor/YUF_GQO_Editor.h"
#include "framework/ByteOrder.h"
#include "framework/vst3/TarselVST3.h"
#include "gui/controls/VeskAnimKnob.h"
#include "platform/vst3/Vst3ViewInterfaces.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{

class CountingHandler final : public Vst3::HostObject<Vst3::IComponentHandler>
{
public:
    Vst3::tresult beginEdit(Vst3::ParamID) override { return count(); }
    Vst3::tresult performEdit(Vst3::ParamID, Vst3::ParamValue) override { return count(); }
    Vst3::tresult endEdit(Vst3::ParamID) override { return count(); }
    Vst3::tresult restartComponent(int32_t) override { return count(); }
    int calls = 0;

private:
    Vst3::tresult count()
    {
        ++calls;
        return Vst3::kResultOk;
    }
};

// The component handler's side of the editor's edits: every call in order, and how many came on
// another thread than the one it was made on (the host's user-interface thread).
class EditRecordingHandler final : public Vst3::HostObject<Vst3::IComponentHandler>
{
public:
    using Call = host::EditCall<Vst3::ParamID>;
    Vst3::tresult beginEdit(Vst3::ParamID id) override { return record(Call::Begin, id, 0.0); }
    Vst3::tresult performEdit(Vst3::ParamID id, Vst3::ParamValue value) override
    {
        return record(Call::Perform, id, value);
    }
    Vst3::tresult endEdit(Vst3::ParamID id) override { return record(Call::End, id, 0.0); }
    Vst3::tresult restartComponent(int32_t) override { return Vst3::kResultOk; }

    std::vector<Call> calls;
    int otherThreadCalls = 0;

private:
    Vst3::tresult record(Call::Kind kind, Vst3::ParamID id, double value)
    {
        otherThreadCalls += std::this_thread::get_id() != thread ? 1 : 0;
        calls.push_back({kind, id, value});
        return Vst3::kResultOk;
    }
    std::thread::id thread = std::this_thread::get_id();
};

Vst3::ParamID idOf(Vst3::IEditController* controller, const std::u16string& title)
{
    const int64_t id = vst3bundle::parameterIdOf(controller, title);
    EXPECT_GE(id, 0) << "no parameter of that title";
    return Vst3::ParamID(id);
}

// The last point of each parameter the block's output changes hold.
std::map<Vst3::ParamID, double> pointsOf(Vst3::ParameterChanges& output)
{
    std::map<Vst3::ParamID, double> points;
    for (int32_t i = 0; i < output.getParameterCount(); ++i)
    {
        Vst3::IParamValueQueue* queue = output.getParameterData(i);
        int32_t offset = -1;
        double value = 0.0;
        if (queue->getPointCount() > 0 && queue->getPoint(queue->getPointCount() - 1, offset, value) == Vst3::kResultOk)
            points[queue->getParameterId()] = value;
    }
    return points;
}

struct Point
{
    int32_t offset;
    double value;
};

// Every point of each parameter the output changes hold.
std::map<Vst3::ParamID, std::vector<Point>> everyPointOf(Vst3::ParameterChanges& output)
{
    std::map<Vst3::ParamID, std::vector<Point>> points;
    for (int32_t i = 0; i < output.getParameterCount(); ++i)
    {
        Vst3::IParamValueQueue* queue = output.getParameterData(i);
        for (int32_t p = 0; p < queue->getPointCount(); ++p)
        {
            Point point{};
            if (queue->getPoint(p, point.offset, point.value) == Vst3::kResultOk)
                points[queue->getParameterId()].push_back(point);
        }
    }
    return points;
}

std::map<Vst3::ParamID, double> controllerValues(Vst3::IEditController* controller)
{
    std::map<Vst3::ParamID, double> values;
    for (const Vst3::ParamID id : vst3bundle::automatableParameters(controller))
        values[id] = controller->getParamNormalized(id);
    return values;
}

constexpr int32_t kEffectCode = 0x4F4B444C; // 'OKDL'

// The effect's state as a VST 3 host stores it, saved by the module's in-house entry with the two
// bands' envelopes linked (a setting no host parameter reaches).
std::vector<uint8_t> stateWithLinkedEnvelopes(vst3bundle::Module& module)
{
    vst3bundle::InHousePlugin source(module, kEffectCode);
    source.plugin->getPropertyByName("LINKENVELOPES")->setValue(1.0f);
    void* data = nullptr;
    const int32_t size = source.plugin->getChunk(&data);
    EXPECT_GT(size, 0);
    std::vector<uint8_t> stream(8 + size_t(size));
    Tarsel::writeLE32(stream.data(), uint32_t(size));
    Tarsel::writeLE32(stream.data() + 4, 0u);
    std::memcpy(stream.data() + 8, data, size_t(size));
    return stream;
}

// The plug-in behind the bundle's component (same sources as the module).
Tarsel::TarselOS* effectOf(vst3bundle::Plugin& plugin)
{
    return static_cast<Tarsel_VST3*>(plugin.component)->getPlugin();
}

// The effect through the bundle as a host runs it: its component handler set, a place offered for
// the effect's own changes in processing, and the low band's times.
struct EffectOnBundle
{
    explicit EffectOnBundle(Vst3::IComponentHandler* handler)
    {
        EXPECT_EQ(controller->setComponentHandler(handler), Vst3::kResultOk);
        plugin.outputChanges = &output;
    }
    ~EffectOnBundle() { controller->setComponentHandler(nullptr); }
    EffectOnBundle(const EffectOnBundle&) = delete;
    EffectOnBundle& operator=(const EffectOnBundle&) = delete;

    vst3bundle::Module module;
    vst3bundle::Plugin plugin{module, "OKDL"};
    Vst3::IEditController* controller = plugin.controller.get();
    Vst3::ParameterChanges output;
    const Vst3::ParamID attack = idOf(controller, u"Low Band Attack Time");
    const Vst3::ParamID release = idOf(controller, u"Low Band Release Time");
    const Vst3::ParamID hold = idOf(controller, u"Low Band Hold Time");
};

std::set<Vst3::ParamID> idsOf(const std::map<Vst3::ParamID, double>& points)
{
    std::set<Vst3::ParamID> ids;
    for (const auto& [id, value] : points)
        ids.insert(id);
    return ids;
}

} // namespace

TEST(Vst3ProcessChanges, TheEffectsOwnChangesInProcessingReachTheHostAsOutputChangesOnly)
{
    CountingHandler handler;
    EffectOnBundle bundle(&handler);
    vst3bundle::Plugin& plugin = bundle.plugin;
    Vst3::IEditController* controller = bundle.controller;
    Vst3::ParameterChanges& output = bundle.output;
    const Vst3::ParamID attack = bundle.attack;
    const Vst3::ParamID release = bundle.release;
    const Vst3::ParamID hold = bundle.hold;
    const std::set<Vst3::ParamID> times = {attack,
                                           release,
                                           hold,
                                           idOf(controller, u"Highband Attack Time"),
                                           idOf(controller, u"Highband Release Time"),
                                           idOf(controller, u"Highband Hold Time")};
    const std::vector<float> tones = vst3bundle::tones(256);
    std::vector<float> left(256), right(256);
    auto block = [&]
    {
        output.clear();
        plugin.process(tones.data(), tones.data(), left.data(), right.data(), 256);
        return pointsOf(output);
    };

    // The first block brings the host's tempo: the six times are told, with the values they have.
    std::map<Vst3::ParamID, double> points = block();
    EXPECT_EQ(idsOf(points), times);
    for (const auto& [id, value] : points)
        EXPECT_DOUBLE_EQ(value, controller->getParamNormalized(id)) << id;
    EXPECT_TRUE(block().empty()) << "the same tempo again tells nothing";
    plugin.context.tempo = 90.0;
    EXPECT_EQ(idsOf(block()), times);

    // The host lengthens the low band's attack: that moves the attack alone, whose value the host
    // holds already, so it hears nothing; the hold and release keep theirs.
    const double holdBefore = controller->getParamNormalized(hold);
    const double releaseBefore = controller->getParamNormalized(release);
    plugin.changes.add(attack, 0, 0.1);
    EXPECT_TRUE(block().empty());
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(hold), holdBefore);
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(release), releaseBefore);

    // Its change in a block that brings a new tempo: each time is told once, where the block
    // began, with the value it ended with; the hold and release still with theirs.
    plugin.context.tempo = 120.0;
    plugin.changes.add(attack, 100, 0.2);
    block();
    const std::map<Vst3::ParamID, std::vector<Point>> every = everyPointOf(output);
    std::set<Vst3::ParamID> told;
    for (const auto& [id, list] : every)
    {
        told.insert(id);
        ASSERT_EQ(list.size(), 1u) << "parameter " << id << ": one point, not every step";
        EXPECT_EQ(list.front().offset, 0) << id;
        EXPECT_DOUBLE_EQ(list.front().value, controller->getParamNormalized(id)) << id;
    }
    EXPECT_EQ(told, times);
    EXPECT_NEAR(controller->getParamNormalized(attack), 0.2, 1e-6);
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(hold), holdBefore);
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(release), releaseBefore);

    EXPECT_EQ(handler.calls, 0) << "processing never calls the component handler";
}

struct HostChange
{
    const char16_t* title;
    int32_t offset;
    double value;
};

struct HostChangeCase
{
    const char* what;
    bool linkedEnvelopes;
    bool flush;
    std::vector<HostChange> changes;
};

TEST(Vst3ProcessChanges, TheHostsChangesMoveTheirParametersAloneAndAreNotToldBack)
{
    const std::vector<HostChangeCase> cases = {
        {"the low attack among the block's changes",
         false,
         false,
         {{u"Input Gain", 0, 0.3}, {u"Low Band Attack Time", 64, 0.1}, {u"Split Frequency", 200, 0.4}}},
        {"the low attack in a flush", false, true, {{u"Low Band Attack Time", 0, 0.1}}},
        {"the low attack, then the low hold",
         false,
         false,
         {{u"Low Band Attack Time", 0, 0.1}, {u"Low Band Hold Time", 100, 0.5}}},
        {"the low attack with the envelopes linked", true, false, {{u"Low Band Attack Time", 0, 0.1}}},
        {"the low strength with the envelopes linked", true, false, {{u"Low Band Strength", 0, 0.4}}},
    };
    vst3bundle::Module module;
    const std::vector<uint8_t> linked = stateWithLinkedEnvelopes(module);
    const std::vector<float> tones = vst3bundle::tones(256);
    std::vector<float> left(256), right(256);
    for (const HostChangeCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        vst3bundle::Plugin plugin(module, "OKDL");
        Vst3::IEditController* controller = plugin.controller.get();
        ASSERT_TRUE(!c.linkedEnvelopes || plugin.loadState(linked));
        ASSERT_EQ(effectOf(plugin)->getPropertyByName("LINKENVELOPES")->getValue(),
                  c.linkedEnvelopes ? 1.0f : 0.0f);
        Vst3::ParameterChanges output;
        plugin.outputChanges = &output;
        // The first block brings the tempo, which re-announces the times.
        plugin.process(tones.data(), tones.data(), left.data(), right.data(), 256);
        output.clear();
        const std::map<Vst3::ParamID, double> before = controllerValues(controller);

        std::map<Vst3::ParamID, double> hostsOwn;
        for (const HostChange& change : c.changes)
        {
            plugin.changes.add(idOf(controller, change.title), change.offset, change.value);
            hostsOwn[idOf(controller, change.title)] = change.value;
        }
        if (c.flush)
            plugin.flush();
        else
            plugin.process(tones.data(), tones.data(), left.data(), right.data(), 256);

        EXPECT_EQ(output.getParameterCount(), 0) << "the host holds every value that changed";
        for (const auto& [id, value] : before)
        {
            const auto own = hostsOwn.find(id);
            EXPECT_NEAR(controller->getParamNormalized(id), own != hostsOwn.end() ? own->second : value, 1e-6)
                << "parameter " << id;
        }
    }
}

// A component handler that counts edits, latency and I/O restarts and, when asked to read the
// values again, reads them there and then, as a host does.
class ReadingHandler final : public Vst3::HostObject<Vst3::IComponentHandler>
{
public:
    explicit ReadingHandler(Vst3::IEditController* controller) : controller(controller) {}
    Vst3::tresult beginEdit(Vst3::ParamID) override { return edit(); }
    Vst3::tresult performEdit(Vst3::ParamID, Vst3::ParamValue) override { return edit(); }
    Vst3::tresult endEdit(Vst3::ParamID) override { return edit(); }
    Vst3::tresult restartComponent(int32_t flags) override
    {
        latencyRestarts += (flags & (Vst3::kLatencyChanged | Vst3::kIoChanged)) != 0 ? 1 : 0;
        if ((flags & Vst3::kParamValuesChanged) != 0)
            readings.push_back(controllerValues(controller));
        return Vst3::kResultOk;
    }

    Vst3::tresult edit()
    {
        ++edits;
        return Vst3::kResultOk;
    }

    Vst3::IEditController* controller;
    int edits = 0;
    int latencyRestarts = 0;
    std::vector<std::map<Vst3::ParamID, double>> readings;
};

TEST(Vst3ProcessChanges, AStateLoadIsNoEditAndRestartsTheLatencyOnlyWhenItChangedAndTheValuesOnceFinal)
{
    vst3bundle::Module module;
    const auto clickFilter = Vst3::ParamID(30);
    const auto hold = Vst3::ParamID(4);
    auto stateWith = [&module](std::vector<std::pair<Vst3::ParamID, double>> values)
    {
        vst3bundle::Plugin source(module, "OKDL");
        for (const auto& [id, value] : values)
            source.changes.add(id, 0, value);
        source.flush();
        return source.saveState();
    };
    struct StateCase
    {
        const char* what;
        std::vector<uint8_t> state; // empty: the one the plug-in holds
        int latencyRestarts;
    };
    const std::vector<StateCase> cases = {
        {"the state it holds", {}, 0},
        {"another hold, the same CLICKFILTER", stateWith({{hold, 0.6}, {clickFilter, 0.25}}), 0},
        {"another hold and CLICKFILTER", stateWith({{hold, 0.6}, {clickFilter, 0.9}}), 1},
    };
    for (const StateCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        vst3bundle::Plugin plugin(module, "OKDL");
        Vst3::IEditController* controller = plugin.controller.get();
        ReadingHandler handler(controller);
        ASSERT_EQ(controller->setComponentHandler(&handler), Vst3::kResultOk);
        const uint32_t latencyBefore = plugin.processor->getLatencySamples();
        ASSERT_TRUE(plugin.loadState(c.state.empty() ? plugin.saveState() : c.state));
        EXPECT_EQ(handler.latencyRestarts, c.latencyRestarts);
        EXPECT_EQ(plugin.processor->getLatencySamples() != latencyBefore, c.latencyRestarts > 0);
        // The host's own load is no edit: it read the values again once, when they were the
        // loaded ones.
        EXPECT_EQ(handler.edits, 0);
        const std::map<Vst3::ParamID, double> loaded = controllerValues(controller);
        ASSERT_EQ(handler.readings.size(), 1u);
        EXPECT_EQ(handler.readings[0], loaded);
        if (!c.state.empty())
        {
            EXPECT_NEAR(loaded.at(hold), 0.6, 1e-6);
        }
        controller->setComponentHandler(nullptr);
    }
}

// The user drags the low attack's knob in the editor the host opened: the hold and release the
// link moves reach the host through the component handler, each inside an edit of its own, as the
// attack does inside its own. The host then plays what it recorded back to the plug-in as its own
// changes in the next blocks, an earlier step of the attack before the last: each moves the attack
// alone, and the host hears nothing of them.
TEST(Vst3ProcessChanges, AnEditorDragReportsEveryTimeItMovesAndTheHostsEchoMovesNothingMore)
{
    host::HiddenDisplay hidden;
    EditRecordingHandler handler;
    EffectOnBundle bundle(&handler);
    Tarsel::TarselOS* effect = effectOf(bundle.plugin);
    auto valueOf = [effect](Vst3::ParamID id)
    { return double(effect->getParameter(int32_t(id))->getNormalizedValue()); };
    const std::vector<float> tones = vst3bundle::tones(256);
    std::vector<float> left(256), right(256);
    // A block on the host's audio thread.
    auto block = [&]
    {
        bundle.output.clear();
        std::thread audio(
            [&] { bundle.plugin.process(tones.data(), tones.data(), left.data(), right.data(), 256); });
        audio.join();
    };
    block(); // the tempo, which re-announces the times

    host::Vst3HostFrame frame;
    auto view = Vst3::RefPtr<Vst3::IPlugView>::adopt(bundle.controller->createView(Vst3::kEditorViewType));
    ASSERT_TRUE(view);
    view->setFrame(&frame);
    ASSERT_EQ(view->attached(host::kHeadlessParent, Vst3::kPlatformTypeX11EmbedWindowID), Vst3::kResultOk);
    auto* editor = static_cast<YUF_GQO_Editor*>(effect->getEditor());
    ASSERT_TRUE(editor && editor->getFrame()) << "no editor opened in the host's window";
    Vesk::Vesk_AnimKnob* knob = editor->getKeptViews().timeKnobs[0];
    ASSERT_NE(knob, nullptr);
    host::HeadlessEditorInput hand(editor->getFrame());

    // 200 pixels span the knob's range: the attack goes to 15, 30, then 45 ms.
    hand.drag(knob, {10, 20, 30});
    const std::map<Vst3::ParamID, std::vector<double>> edits = host::valuesInsideEdits(handler.calls);
    std::set<Vst3::ParamID> edited;
    for (const auto& [id, values] : edits)
    {
        edited.insert(id);
        ASSERT_FALSE(values.empty()) << "parameter " << id;
        EXPECT_NEAR(values.back(), valueOf(id), 1e-6) << "parameter " << id;
    }
    EXPECT_EQ(edited, (std::set<Vst3::ParamID>{bundle.attack, bundle.hold, bundle.release}));
    // From where the drag began (attack 0, hold 20, release 450 ms), whatever the steps between.
    EXPECT_NEAR(effect->getParameter(int32_t(bundle.hold))->getValue(), 1.0f, 1e-3f);
    EXPECT_NEAR(effect->getParameter(int32_t(bundle.release))->getValue(), 431.0f, 1e-3f);
    EXPECT_EQ(handler.otherThreadCalls, 0);

    const std::vector<double>& attackSteps = edits.at(bundle.attack);
    ASSERT_GE(attackSteps.size(), 2u);
    const double holdAfter = valueOf(bundle.hold);
    const double releaseAfter = valueOf(bundle.release);
    const size_t callsAfterDrag = handler.calls.size();
    for (const double echoed : {attackSteps.front(), attackSteps.back()})
    {
        SCOPED_TRACE(echoed);
        bundle.plugin.changes.add(bundle.attack, 0, echoed);
        bundle.plugin.changes.add(bundle.hold, 0, holdAfter);
        bundle.plugin.changes.add(bundle.release, 0, releaseAfter);
        block();
        EXPECT_EQ(bundle.output.getParameterCount(), 0) << "the host holds every value that changed";
        EXPECT_NEAR(valueOf(bundle.attack), echoed, 1e-6);
        EXPECT_DOUBLE_EQ(valueOf(bundle.hold), holdAfter);
        EXPECT_DOUBLE_EQ(valueOf(bundle.release), releaseAfter);
    }
    EXPECT_EQ(handler.calls.size(), callsAfterDrag) << "processing never calls the component handler";
    view->removed();
    view->setFrame(nullptr);
}
