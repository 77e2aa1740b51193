// What a host hears of an editor's gestures: one message per change of the edited parameter,
// an edit of its own for each parameter a link changes, and nothing for other threads.

#include "framework/HostEditReporter.h"
#include "framework/ParameterProperty.h"
#include "framework/TarselOS.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

class RecordingRoad : public Tarsel::HostEditRoad
{
public:
    bool hostBeginEdit(int32_t index) override
    {
        calls.push_back("begin " + std::to_string(index));
        return true;
    }
    void hostPerformEdit(int32_t index, float normalized) override
    {
        char text[48];
        std::snprintf(text, sizeof text, "perform %d %.2f", index, double(normalized));
        calls.push_back(text);
    }
    bool hostEndEdit(int32_t index) override
    {
        calls.push_back("end " + std::to_string(index));
        return true;
    }
    std::vector<std::string> calls;
};

// Four public parameters 0..3 at 0.5; 3 is not automatable. While linked, parameter 1 follows 0
// (as the effect's high band follows its low band).
class LinkedPlugin : public Tarsel::TarselOS
{
public:
    explicit LinkedPlugin(Tarsel::HostEditReporter& reporter) : TarselOS(nullptr)
    {
        for (int32_t i = 0; i < 4; ++i)
        {
            auto parameter = std::make_unique<Tarsel::ParameterProperty>();
            parameter->setIndex(i);
            parameter->setValue(0.5f);
            parameters.push_back(std::move(parameter));
        }
        parameters[3]->setAutomatable(false);
        // The adapter registers after the plug-in's link, so it hears of a change first, as
        // with the effect.
        parameters[0]->addListener(this, false);
        for (auto& parameter : parameters)
            parameter->addListener(&adapter, false);
        adapter.reporter = &reporter;
    }
    Tarsel::ParameterProperty* getPropertyByIndex(int32_t index) override
    {
        return index >= 0 && index < 4 ? parameters[size_t(index)].get() : nullptr;
    }
    int32_t getPropertyCount() override { return 4; }
    void parameterChanged(Tarsel::ParameterProperty* changed) override
    {
        if (linked && changed == parameters[0].get())
            parameters[1]->setValue(changed->getValue());
    }
    Tarsel::ParameterProperty& at(int32_t index) { return *parameters[size_t(index)]; }

    // What an adapter's listener does with the reporter; what it leaves to itself is counted.
    struct Adapter : Tarsel::ParameterChangeListener
    {
        void parameterChanged(Tarsel::ParameterProperty* changed) override
        {
            if (hostSets)
                reporter->hostChanged(changed);
            else if (!reporter->parameterChanged(changed))
                ++leftToAdapter;
        }
        Tarsel::HostEditReporter* reporter = nullptr;
        bool hostSets = false;
        int leftToAdapter = 0;
    } adapter;
    bool linked = false;
    std::vector<std::unique_ptr<Tarsel::ParameterProperty>> parameters;
};

struct Rig
{
    Rig() : reporter(road), plugin(reporter) { reporter.setPlugin(&plugin); }
    // One drag step as a knob makes it: the value written, then the editor's own report.
    void step(int32_t index, float value)
    {
        plugin.at(index).setValue(value);
        reporter.automate(index, plugin.at(index).getNormalizedValue());
    }
    RecordingRoad road;
    Tarsel::HostEditReporter reporter;
    LinkedPlugin plugin;
};

using Calls = std::vector<std::string>;

} // namespace

TEST(HostEditReporter, EachStepOfADragReachesTheHostOnce)
{
    struct Case
    {
        const char* what;
        bool linked;
        std::vector<float> steps;
        Calls expected;
    };
    const Case cases[] = {
        {"plain drag", false, {0.6f, 0.7f, 0.8f}, {"begin 0", "perform 0 0.60", "perform 0 0.70", "perform 0 0.80", "end 0"}},
        {"a step to the same value and one back to where it began",
         false,
         {0.6f, 0.6f, 0.5f},
         {"begin 0", "perform 0 0.60", "perform 0 0.50", "end 0"}},
        {"the link: the follower's edit begins at its first change and ends with the gesture",
         true,
         {0.6f, 0.7f},
         {"begin 0", "perform 0 0.60", "begin 1", "perform 1 0.60", "perform 0 0.70", "perform 1 0.70", "end 0",
          "end 1"}},
        {"a link that moves nothing opens no edit", true, {0.5f}, {"begin 0", "end 0"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.plugin.linked = c.linked;
        EXPECT_TRUE(rig.reporter.beginEdit(0));
        for (float value : c.steps)
            rig.step(0, value);
        rig.reporter.endEdit(0);
        EXPECT_EQ(rig.road.calls, c.expected);
        EXPECT_EQ(rig.plugin.adapter.leftToAdapter, 0);
    }
}

TEST(HostEditReporter, LinkedEditsEndWithTheLastOfSeveralGestures)
{
    Rig rig;
    rig.plugin.linked = true;
    rig.reporter.beginEdit(0);
    rig.reporter.beginEdit(2);
    rig.step(0, 0.25f);
    rig.step(2, 0.75f);
    rig.reporter.endEdit(0);
    rig.step(2, 1.0f);
    rig.reporter.endEdit(2);
    EXPECT_EQ(rig.road.calls, (Calls{"begin 0", "begin 2", "perform 0 0.25", "begin 1", "perform 1 0.25",
                                     "perform 2 0.75", "end 0", "perform 2 1.00", "end 2", "end 1"}));
}

TEST(HostEditReporter, OutsideGesturesAndOnOtherThreadsTheAdapterDecides)
{
    Rig rig;
    rig.plugin.linked = true;
    // No gesture: every change is the adapter's, and the editor's own report goes on as it is.
    rig.plugin.at(0).setValue(0.2f);
    rig.reporter.automate(0, 0.2f);
    rig.reporter.automate(0, 0.2f);
    EXPECT_EQ(rig.plugin.adapter.leftToAdapter, 2);
    EXPECT_EQ(rig.road.calls, (Calls{"perform 0 0.20", "perform 0 0.20"}));

    // Within a gesture, a change on another thread (the audio thread) is the adapter's too.
    rig.road.calls.clear();
    rig.plugin.adapter.leftToAdapter = 0;
    rig.reporter.beginEdit(2);
    std::thread([&] { rig.plugin.at(0).setValue(0.9f); }).join();
    EXPECT_EQ(rig.plugin.adapter.leftToAdapter, 2);
    rig.reporter.endEdit(2);
    EXPECT_EQ(rig.road.calls, (Calls{"begin 2", "end 2"}));
}

TEST(HostEditReporter, ValuesTheHostKnowsAndParametersItCannotAutomateAreNotSent)
{
    Rig rig;
    rig.reporter.beginEdit(0);
    // The host moved parameter 2 itself; the same value from the plug-in is no news, another is.
    rig.plugin.adapter.hostSets = true;
    rig.plugin.at(2).setValue(0.3f);
    rig.plugin.adapter.hostSets = false;
    rig.plugin.at(2).setValue(0.3f);
    rig.plugin.at(2).setValue(0.4f);
    // A parameter the host cannot automate is the gesture's, and nothing is sent.
    rig.plugin.at(3).setValue(0.9f);
    rig.reporter.endEdit(0);
    EXPECT_EQ(rig.road.calls, (Calls{"begin 0", "begin 2", "perform 2 0.40", "end 0", "end 2"}));
    EXPECT_EQ(rig.plugin.adapter.leftToAdapter, 0);
}

TEST(HostEditReporter, EndsWithoutBeginsAndNegativeIndicesGoAsBefore)
{
    Rig rig;
    EXPECT_TRUE(rig.reporter.endEdit(1));
    EXPECT_FALSE(rig.reporter.beginEdit(-1));
    EXPECT_FALSE(rig.reporter.endEdit(-1));
    // The same parameter begun twice is one host edit, ended with the second end.
    rig.reporter.beginEdit(0);
    rig.reporter.beginEdit(0);
    rig.reporter.endEdit(0);
    rig.reporter.endEdit(0);
    EXPECT_EQ(rig.road.calls, (Calls{"end 1", "begin 0", "end 0"}));
}
