// What the effect changes itself while the built bundle processes (the time parameters, whose
// texts follow a new tempo; the times a link moves after the host moved one of them) reaches the
// host as the output parameter changes of that process call, once per parameter with its final
// value, and never as a component-handler call. A state load restarts the host's reading of the
// values only once they are final, and its latency only when it changed.

#include "Vst3Bundle.h"

#include "framework/ByteOrder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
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
    vst3bundle::Module module;
    vst3bundle::Plugin plugin(module, "OKDL");
    Vst3::IEditController* controller = plugin.controller.get();
    CountingHandler handler;
    ASSERT_EQ(controller->setComponentHandler(&handler), Vst3::kResultOk);
    Vst3::ParameterChanges output;
    plugin.outputChanges = &output;
    const Vst3::ParamID attack = idOf(controller, u"Low Band Attack Time");
    const Vst3::ParamID release = idOf(controller, u"Low Band Release Time");
    const Vst3::ParamID hold = idOf(controller, u"Low Band Hold Time");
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

    // The host lengthens the low band's attack: with the times linked, the hold and release give
    // way inside processing; the host hears of those, not of its own attack.
    const double holdBefore = controller->getParamNormalized(hold);
    const double releaseBefore = controller->getParamNormalized(release);
    plugin.changes.add(attack, 0, 0.1);
    points = block();
    EXPECT_EQ(idsOf(points), (std::set<Vst3::ParamID>{hold, release}));
    EXPECT_NE(points[hold], holdBefore);
    EXPECT_NE(points[release], releaseBefore);
    EXPECT_DOUBLE_EQ(points[hold], controller->getParamNormalized(hold));
    EXPECT_DOUBLE_EQ(points[release], controller->getParamNormalized(release));

    EXPECT_EQ(handler.calls, 0) << "processing never calls the component handler";
    controller->setComponentHandler(nullptr);
}

struct HostChange
{
    const char16_t* title;
    int32_t offset;
    double value;
};

struct LinkCase
{
    const char* what;
    bool linkedEnvelopes;
    bool flush;
    std::vector<HostChange> changes;
    // What the host must hear of: the parameters the effect moved.
    std::vector<const char16_t*> told;
};

TEST(Vst3ProcessChanges, TheHostsChangesTellThePartnersTheyMoveOncePerCallWithTheirFinalValues)
{
    const std::vector<LinkCase> cases = {
        {"the low attack in a block",
         false,
         false,
         {{u"Low Band Attack Time", 0, 0.1}},
         {u"Low Band Hold Time", u"Low Band Release Time"}},
        {"the low attack in a flush",
         false,
         true,
         {{u"Low Band Attack Time", 0, 0.1}},
         {u"Low Band Hold Time", u"Low Band Release Time"}},
        {"the low attack with the envelopes linked",
         true,
         false,
         {{u"Low Band Attack Time", 0, 0.1}},
         {u"Low Band Hold Time", u"Low Band Release Time", u"Highband Attack Time", u"Highband Release Time",
          u"Highband Hold Time", u"Highband Attack Curve", u"Highband Release Curve"}},
        // Both move the release; the hold the attack moved ends with the host's own value, and
        // the attack the hold's link sets again keeps it: the host holds both.
        {"the low attack, then the low hold",
         false,
         false,
         {{u"Low Band Attack Time", 0, 0.1}, {u"Low Band Hold Time", 100, 0.5}},
         {u"Low Band Release Time"}},
    };
    vst3bundle::Module module;
    const std::vector<uint8_t> linked = stateWithLinkedEnvelopes(module);
    const std::vector<float> tones = vst3bundle::tones(256);
    std::vector<float> left(256), right(256);
    for (const LinkCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        vst3bundle::Plugin plugin(module, "OKDL");
        Vst3::IEditController* controller = plugin.controller.get();
        ASSERT_TRUE(!c.linkedEnvelopes || plugin.loadState(linked));
        Vst3::ParameterChanges output;
        plugin.outputChanges = &output;
        // The first block brings the tempo, which re-announces the times.
        plugin.process(tones.data(), tones.data(), left.data(), right.data(), 256);
        output.clear();
        const std::map<Vst3::ParamID, double> before = controllerValues(controller);

        std::set<Vst3::ParamID> hostsOwn;
        for (const HostChange& change : c.changes)
        {
            plugin.changes.add(idOf(controller, change.title), change.offset, change.value);
            hostsOwn.insert(idOf(controller, change.title));
        }
        if (c.flush)
            plugin.flush();
        else
            plugin.process(tones.data(), tones.data(), left.data(), right.data(), 256);

        std::set<Vst3::ParamID> told;
        for (const char16_t* title : c.told)
            told.insert(idOf(controller, title));
        const std::map<Vst3::ParamID, std::vector<Point>> points = everyPointOf(output);
        std::set<Vst3::ParamID> pointed;
        for (const auto& [id, list] : points)
        {
            pointed.insert(id);
            ASSERT_EQ(list.size(), 1u) << "parameter " << id << ": one point, not every step";
            EXPECT_DOUBLE_EQ(list.front().value, controller->getParamNormalized(id)) << id;
            // Where the last of the host's changes moved it.
            EXPECT_EQ(list.front().offset, c.changes.back().offset) << id;
        }
        EXPECT_EQ(pointed, told);
        // Whatever else changed is the host's own; the rest stayed.
        for (const auto& [id, value] : before)
        {
            if (!told.contains(id) && !hostsOwn.contains(id))
            {
                EXPECT_DOUBLE_EQ(controller->getParamNormalized(id), value) << "parameter " << id;
            }
        }
    }
}

// A component handler that counts latency and I/O restarts and, when asked to read the values
// again, reads them there and then, as a host does.
class ReadingHandler final : public Vst3::HostObject<Vst3::IComponentHandler>
{
public:
    explicit ReadingHandler(Vst3::IEditController* controller) : controller(controller) {}
    Vst3::tresult beginEdit(Vst3::ParamID) override { return Vst3::kResultOk; }
    Vst3::tresult performEdit(Vst3::ParamID, Vst3::ParamValue) override { return Vst3::kResultOk; }
    Vst3::tresult endEdit(Vst3::ParamID) override { return Vst3::kResultOk; }
    Vst3::tresult restartComponent(int32_t flags) override
    {
        latencyRestarts += (flags & (Vst3::kLatencyChanged | Vst3::kIoChanged)) != 0 ? 1 : 0;
        if ((flags & Vst3::kParamValuesChanged) != 0)
            readings.push_back(controllerValues(controller));
        return Vst3::kResultOk;
    }

    Vst3::IEditController* controller;
    int latencyRestarts = 0;
    std::vector<std::map<Vst3::ParamID, double>> readings;
};

TEST(Vst3ProcessChanges, AStateLoadRestartsTheLatencyOnlyWhenItChangedAndTheValuesOnceFinal)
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
        // The host read the values again when they were the loaded ones.
        const std::map<Vst3::ParamID, double> loaded = controllerValues(controller);
        ASSERT_FALSE(handler.readings.empty());
        for (const std::map<Vst3::ParamID, double>& reading : handler.readings)
            EXPECT_EQ(reading, loaded);
        if (!c.state.empty())
        {
            EXPECT_NEAR(loaded.at(hold), 0.6, 1e-6);
        }
        controller->setComponentHandler(nullptr);
    }
}
