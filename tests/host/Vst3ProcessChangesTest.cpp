// What the effect changes itself while the built bundle processes (the time parameters, whose
// texts follow a new tempo; the times a link moves after the host moved one of them) reaches the
// host as the block's output parameter changes, and never as a component-handler call.

#include "Vst3Bundle.h"

#include <gtest/gtest.h>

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
