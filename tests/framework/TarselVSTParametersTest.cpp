// Parameters, their texts and properties, the echo to the host, programs and chunks of the VST 2
// adapter.

#include "ParameterLink.h"
#include "Vst2Fixtures.h"

#include "framework/ParameterQueue.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace vst2test;

namespace
{

struct OpenEffect : AdapterFixture
{
    OpenEffect()
    {
        host.currentId = kEffectId;
        open();
    }
    Tarsel::ParameterProperty& parameter(int32_t index) { return *plugin()->parameters[size_t(index)]; }
};

TEST(TarselVSTParameters, HostSetsAndReadsNormalisedValues)
{
    OpenEffect fixture;
    Vst2::Effect* effect = fixture.effect;
    effect->setParameter(effect, 2, 0.5f);
    EXPECT_FLOAT_EQ(fixture.parameter(2).getValue(), 10010.0f);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 2), 0.5f);
    effect->setParameter(effect, 0, 2.0f); // clamped by the parameter
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), 1.0f);
    EXPECT_EQ(effect->getParameter(effect, 4), 0.0f);
    EXPECT_EQ(effect->getParameter(effect, -1), 0.0f);
    // The host's own change is not echoed back to it.
    EXPECT_EQ(fixture.host.count(Vst2::audioMasterAutomate), 0);
}

TEST(TarselVSTParameters, AnIndexBeyondTheCountChangesNothingAndFreesTheQueue)
{
    OpenEffect fixture;
    Vst2::Effect* effect = fixture.effect;
    const float before = fixture.parameter(0).getNormalizedValue();
    effect->setParameter(effect, FakePlugin::kParameterCount + 1, 0.9f);
    effect->setParameter(effect, FakePlugin::kParameterCount, 0.9f);
    effect->setParameter(effect, -3, 0.9f);
    EXPECT_EQ(fixture.parameter(0).getNormalizedValue(), before);
    // The queue is free again: the next change is queued (and set at once, no grid).
    effect->setParameter(effect, 1, 0.25f);
    EXPECT_EQ(fixture.plugin()->parameterQueue().entries().size(), 1u);
    EXPECT_FLOAT_EQ(fixture.parameter(1).getNormalizedValue(), 0.25f);
}

TEST(TarselVSTParameters, ChangesFromThePluginSideReachTheHostAsAutomation)
{
    OpenEffect fixture;
    fixture.parameter(2).setNormalizedValue(0.75f);
    fixture.parameter(3).setNormalizedValue(0.75f); // not automatable
    const std::vector<HostCall> automation = fixture.host.callsOf(Vst2::audioMasterAutomate);
    ASSERT_EQ(automation.size(), 1u);
    EXPECT_EQ(automation[0].index, 2);
    EXPECT_FLOAT_EQ(automation[0].opt, 0.75f);
}

TEST(TarselVSTParameters, ANotificationThatLeavesAValueTheHostKnowsIsNoEditButNewTextsAtItsNextIdle)
{
    struct Case
    {
        const char* name;
        void (*before)(OpenEffect&);
    };
    const Case cases[] = {
        {"as the host read it first", [](OpenEffect&) {}},
        {"as the host set it", [](OpenEffect& fixture) { fixture.effect->setParameter(fixture.effect, 2, 0.5f); }},
        {"as the host was told", [](OpenEffect& fixture) { fixture.parameter(2).setNormalizedValue(0.75f); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OpenEffect fixture;
        c.before(fixture);
        fixture.host.calls.clear();
        // Its text changed, as a tempo changes the texts of times; twice before the host idles.
        fixture.parameter(2).notifyListeners();
        fixture.parameter(2).notifyListeners();
        EXPECT_TRUE(fixture.host.calls.empty()) << "only at the host's idle";
        fixture.dispatch(Vst2::effIdle);
        fixture.dispatch(Vst2::effIdle);
        EXPECT_EQ(fixture.host.count(Vst2::audioMasterUpdateDisplay), 1);
        EXPECT_EQ(fixture.host.count(Vst2::audioMasterAutomate), 0);

        // A value the host does not know is an edit.
        fixture.parameter(2).setNormalizedValue(0.125f);
        const std::vector<HostCall> automation = fixture.host.callsOf(Vst2::audioMasterAutomate);
        ASSERT_EQ(automation.size(), 1u);
        EXPECT_FLOAT_EQ(automation[0].opt, 0.125f);
    }
}

TEST(TarselVSTParameters, WhatThePluginChangesWhileTheHostReadsATextReachesTheHostAtItsNextIdle)
{
    for (const int32_t idleOpcode : {Vst2::effEditIdle, Vst2::effIdle})
    {
        SCOPED_TRACE(idleOpcode);
        OpenEffect fixture;
        int preparations = 0;
        fixture.plugin()->onPrepareTexts = [&]
        {
            ++preparations;
            fixture.parameter(2).setNormalizedValue(0.25f + 0.25f * float(preparations));
        };
        for (const int32_t opcode : {Vst2::effGetParamName, Vst2::effGetParamLabel})
            fixture.text(opcode, 2);
        EXPECT_EQ(preparations, 0) << "names and units follow nothing the host is asked";
        fixture.host.calls.clear();

        fixture.text(Vst2::effGetParamDisplay, 2);
        fixture.text(Vst2::effGetParamDisplay, 0);
        EXPECT_EQ(preparations, 2);
        EXPECT_TRUE(fixture.host.calls.empty()) << "nothing goes back from inside the host's own call";

        fixture.dispatch(idleOpcode);
        EXPECT_EQ(fixture.host.count(Vst2::audioMasterUpdateDisplay), 1);
        fixture.dispatch(idleOpcode);
        EXPECT_EQ(fixture.host.count(Vst2::audioMasterUpdateDisplay), 1);
        // Outside a text request a change is automation again.
        fixture.parameter(2).setNormalizedValue(0.1f);
        EXPECT_EQ(fixture.host.count(Vst2::audioMasterAutomate), 1);
    }
}

TEST(TarselVSTParameters, AHostAnsweringAutomationWithSetParameterIsIgnored)
{
    OpenEffect fixture;
    Vst2::Effect* effect = fixture.effect;
    fixture.host.onAutomate = [effect](int32_t index, float) { effect->setParameter(effect, index, 0.1f); };
    fixture.parameter(2).setNormalizedValue(0.75f);
    EXPECT_FLOAT_EQ(fixture.parameter(2).getNormalizedValue(), 0.75f);
    fixture.adapter()->automate(1, 0.6f);
    EXPECT_FLOAT_EQ(fixture.parameter(1).getNormalizedValue(), 0.0f);
    EXPECT_EQ(fixture.host.count(Vst2::audioMasterAutomate), 2);
    // Afterwards the host's changes count again.
    fixture.host.onAutomate = nullptr;
    effect->setParameter(effect, 2, 0.2f);
    EXPECT_FLOAT_EQ(fixture.parameter(2).getNormalizedValue(), 0.2f);
}

TEST(TarselVSTParameters, TheHostsOwnChangeIsNotToldBackButWhatItSetsOffIsOnceWithItsFinalValue)
{
    // Gain (0) follows Frequency (2); the host sets Frequency at once, or queued for the grid and
    // applied by the next block.
    struct Case
    {
        const char* name;
        int32_t grid;
    };
    const Case cases[] = {{"at once", -1}, {"at its grid line", 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OpenEffect fixture;
        Vst2::Effect* effect = fixture.effect;
        ParameterLink link(fixture.parameter(2), fixture.parameter(0));
        fixture.dispatch(Vst2::effSetBlockSize, 0, 64);
        Tarsel::setParameterQuantizeGrid(c.grid);
        effect->setParameter(effect, 2, 0.8f);
        EXPECT_EQ(fixture.parameter(2).getNormalizedValue() == 0.8f, c.grid < 0) << "waits for the grid";
        std::vector<float> in(64, 0.0f), out(64, 0.0f);
        float* inputs[] = {in.data(), in.data(), in.data(), in.data()};
        float* outputs[] = {out.data(), out.data()};
        effect->processReplacing(effect, inputs, outputs, 64);
        Tarsel::setParameterQuantizeGrid(-1);

        EXPECT_FLOAT_EQ(fixture.parameter(2).getNormalizedValue(), 0.8f);
        const std::vector<HostCall> automation = fixture.host.callsOf(Vst2::audioMasterAutomate);
        ASSERT_EQ(automation.size(), 1u);
        EXPECT_EQ(automation[0].index, 0);
        EXPECT_EQ(automation[0].opt, fixture.parameter(0).getNormalizedValue());
        EXPECT_FLOAT_EQ(automation[0].opt, 0.8f);
    }
}

TEST(TarselVSTParameters, TheHostsOwnParameterMovedOnByAListenerIsToldTheValueItEndsWith)
{
    // A listener holds Frequency (2) at most at the middle, on whatever thread sets it.
    struct AtMostHalf : Tarsel::ParameterChangeListener
    {
        void parameterChanged(Tarsel::ParameterProperty* changed) override
        {
            if (changed->getNormalizedValue() > 0.5f)
                changed->setNormalizedValue(0.5f);
        }
    } atMostHalf;
    OpenEffect fixture;
    Vst2::Effect* effect = fixture.effect;
    fixture.parameter(2).addListener(&atMostHalf, false);
    effect->setParameter(effect, 2, 0.8f);
    effect->setParameter(effect, 2, 0.3f);
    fixture.parameter(2).removeListener(&atMostHalf);

    const std::vector<HostCall> automation = fixture.host.callsOf(Vst2::audioMasterAutomate);
    ASSERT_EQ(automation.size(), 1u) << "the host's own value is told back";
    EXPECT_EQ(automation[0].index, 2);
    EXPECT_FLOAT_EQ(automation[0].opt, 0.5f);
}

TEST(TarselVSTParameters, AnEditorGestureReachesTheHostOncePerChangeAndALinkedParameterGetsItsOwnEdit)
{
    // The editor's drag of Frequency (2) in two steps: each step writes the value, then reports it.
    struct Case
    {
        bool linked; // Gain (0) follows Frequency
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {false, {"begin 2", "automate 2 0.25", "automate 2 0.50", "end 2"}},
        {true,
         {"begin 2", "begin 0", "automate 0 0.25", "automate 2 0.25", "automate 0 0.50", "automate 2 0.50",
          "end 2", "end 0"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.linked ? "linked" : "alone");
        OpenEffect fixture;
        std::unique_ptr<ParameterLink> link;
        if (c.linked)
            link = std::make_unique<ParameterLink>(fixture.parameter(2), fixture.parameter(0));
        dragInSteps(*fixture.plugin(), fixture.parameter(2), {0.25f, 0.5f});
        std::vector<std::string> messages;
        for (const HostCall& call : fixture.host.calls)
        {
            if (call.opcode == Vst2::audioMasterBeginEdit)
                messages.push_back("begin " + std::to_string(call.index));
            else if (call.opcode == Vst2::audioMasterEndEdit)
                messages.push_back("end " + std::to_string(call.index));
            else if (call.opcode == Vst2::audioMasterAutomate)
            {
                char text[40];
                std::snprintf(text, sizeof text, "automate %d %.2f", call.index, double(call.opt));
                messages.push_back(text);
            }
        }
        EXPECT_EQ(messages, c.expected);
    }
}

TEST(TarselVSTParameters, TextsAreBoundedForTheHostsBuffers)
{
    OpenEffect fixture;
    fixture.effect->setParameter(fixture.effect, 0, 0.75f);
    struct Case
    {
        int32_t opcode;
        int32_t index;
        std::string expected;
    };
    const Case cases[] = {
        {Vst2::effGetParamName, 0, "Gain"},
        {Vst2::effGetParamLabel, 0, "dB"},
        {Vst2::effGetParamDisplay, 0, "12.0"},
        {Vst2::effGetParamName, 1,
         std::string("A parameter with a name far longer than any host field").substr(0, 31)},
        {Vst2::effGetParamLabel, 2, "Hz"},
        {Vst2::effGetParamName, 9, ""},
        {Vst2::effGetParamDisplay, -1, ""},
    };
    for (const Case& c : cases)
    {
        char buffer[40];
        std::memset(buffer, 'x', sizeof buffer);
        fixture.dispatch(c.opcode, c.index, 0, buffer);
        EXPECT_EQ(std::string(buffer), c.expected) << c.opcode << " " << c.index;
        EXPECT_EQ(buffer[39], 'x');
        EXPECT_EQ(buffer[32], 'x');
    }
    EXPECT_EQ(fixture.dispatch(Vst2::effGetParamName, 0, 0, nullptr), 0);
}

// A hook that writes its unit into the text: hosts would show "6.07% dB" with a label beside it.
TEST(TarselVSTParameters, ATextThatCarriesItsUnitHasNoLabel)
{
    OpenEffect fixture;
    Tarsel::ParameterProperty& gain = fixture.parameter(0);
    gain.formatFunction = [](float, char* text, bool) { std::snprintf(text, 16, "6.07%%"); };
    gain.setTextCarriesUnit(true);
    char label[Vst2::kExtendedParamStrLen] = "x";
    fixture.dispatch(Vst2::effGetParamLabel, 0, 0, label);
    EXPECT_STREQ(label, "");
    char display[Vst2::kExtendedParamStrLen] = {};
    fixture.dispatch(Vst2::effGetParamDisplay, 0, 0, display);
    EXPECT_STREQ(display, "6.07%");
}

TEST(TarselVSTParameters, AutomatableAndProperties)
{
    OpenEffect fixture;
    EXPECT_EQ(fixture.dispatch(Vst2::effCanBeAutomated, 0), 1);
    EXPECT_EQ(fixture.dispatch(Vst2::effCanBeAutomated, 3), 0);
    EXPECT_EQ(fixture.dispatch(Vst2::effCanBeAutomated, 17), 0);

    Vst2::ParameterProperties properties;
    std::memset(&properties, 0x7f, sizeof properties);
    EXPECT_EQ(fixture.dispatch(Vst2::effGetParameterProperties, 1, 0, &properties), 1);
    EXPECT_STREQ(properties.label, "A parameter with a name far longer than any host field");
    EXPECT_STREQ(properties.shortLabel, "A param");
    EXPECT_EQ(properties.flags, 0);
    EXPECT_EQ(properties.stepFloat, 0.0f);
    EXPECT_EQ(properties.displayIndex, 0);
    EXPECT_EQ(properties.categoryLabel[0], 0);

    std::memset(&properties, 0x7f, sizeof properties);
    EXPECT_EQ(fixture.dispatch(Vst2::effGetParameterProperties, 9, 0, &properties), 0);
    const Vst2::ParameterProperties zero{};
    EXPECT_EQ(std::memcmp(&properties, &zero, sizeof zero), 0);
}

TEST(TarselVSTParameters, ProgramsAndTheirNames)
{
    OpenEffect fixture;
    fixture.dispatch(Vst2::effSetProgram, 0, 5);
    EXPECT_EQ(fixture.log.program, 5);
    char name[30];
    std::memset(name, 'x', sizeof name);
    EXPECT_EQ(fixture.dispatch(Vst2::effGetProgramName, 0, 0, name), 1);
    EXPECT_EQ(std::string(name), "A program name of forty"); // 23 characters
    EXPECT_EQ(name[24], 'x');
    EXPECT_EQ(fixture.dispatch(Vst2::effGetProgramNameIndexed, 3, 0, name), 1);
    EXPECT_STREQ(name, "Program 3");
    // A host filling the whole field without a terminator.
    char unterminated[24 + 8];
    std::memset(unterminated, 'n', sizeof unterminated);
    fixture.dispatch(Vst2::effSetProgramName, 0, 0, unterminated);
    EXPECT_EQ(fixture.log.programName, std::string(24, 'n'));
}

TEST(TarselVSTParameters, ChunksOfProgramAndBank)
{
    OpenEffect fixture;
    void* data = nullptr;
    const intptr_t programSize = fixture.dispatch(Vst2::effGetChunk, 1, 0, &data);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(data), size_t(programSize)).rfind("program:", 0), 0u);
    EXPECT_EQ(fixture.dispatch(Vst2::effGetChunk, 0, 0, &data), 4);
    EXPECT_EQ(std::string(static_cast<char*>(data), 4), "bank");
    EXPECT_EQ(fixture.dispatch(Vst2::effGetChunk, 0, 0, nullptr), 0);

    // A refused chunk answers 0, leaves the queued change where it was and updates no display;
    // as a program and as a bank.
    fixture.effect->setParameter(fixture.effect, 1, 0.3f);
    ASSERT_EQ(fixture.plugin()->parameterQueue().entries().size(), 1u);
    fixture.host.calls.clear();
    for (int32_t isProgram : {1, 0})
    {
        char refused[] = "damaged state";
        EXPECT_EQ(fixture.dispatch(Vst2::effSetChunk, isProgram, 13, refused), 0) << isProgram;
    }
    EXPECT_EQ(fixture.log.lastChunk, "");
    EXPECT_EQ(fixture.plugin()->parameterQueue().entries().size(), 1u);
    EXPECT_EQ(fixture.host.count(Vst2::audioMasterUpdateDisplay), 0);

    // A taken chunk answers its size, and the change queued before it no longer lands on it.
    char program[] = "state";
    EXPECT_EQ(fixture.dispatch(Vst2::effSetChunk, 1, 5, program), 5);
    EXPECT_EQ(fixture.log.lastChunk, "state");
    EXPECT_FALSE(fixture.log.lastChunkWasBank);
    EXPECT_TRUE(fixture.plugin()->parameterQueue().entries().empty());
    EXPECT_EQ(fixture.host.count(Vst2::audioMasterUpdateDisplay), 1);

    char bank[] = "banked";
    EXPECT_EQ(fixture.dispatch(Vst2::effSetChunk, 0, 6, bank), 6);
    EXPECT_TRUE(fixture.log.lastChunkWasBank);

    // Sizes a chunk cannot have are refused without reaching the plug-in.
    fixture.log.lastChunk.clear();
    EXPECT_EQ(fixture.dispatch(Vst2::effSetChunk, 1, 5, nullptr), 0);
    EXPECT_EQ(fixture.dispatch(Vst2::effSetChunk, 1, -5, program), 0);
    EXPECT_EQ(fixture.log.lastChunk, "");
}

TEST(TarselVSTParameters, TheAudioThreadsQueueIsNeverTouchedFromOutside)
{
    OpenEffect fixture;
    Vst2::Effect* effect = fixture.effect;
    fixture.dispatch(Vst2::effSetBlockSize, 0, 64);
    fixture.effect->setParameter(effect, 1, 0.3f); // queued before the block
    size_t queuedDuringBlock = 99;
    char chunk[] = "mid-block";
    // Another thread's calls arrive while the audio thread is inside its block.
    fixture.plugin()->onProcess = [&]
    {
        effect->setParameter(effect, 2, 0.5f);
        fixture.dispatch(Vst2::effSetChunk, 1, 9, chunk);
        queuedDuringBlock = fixture.plugin()->parameterQueue().entries().size();
    };
    std::vector<float> in(64, 0.0f), out(64, 0.0f);
    float* inputs[] = {in.data(), in.data(), in.data(), in.data()};
    float* outputs[] = {out.data(), out.data()};
    effect->processReplacing(effect, inputs, outputs, 64);
    // setParameter set its value at once; the chunk left the queue to the audio thread.
    EXPECT_FLOAT_EQ(fixture.parameter(2).getNormalizedValue(), 0.5f);
    EXPECT_EQ(queuedDuringBlock, 1u);
    EXPECT_EQ(fixture.log.lastChunk, "mid-block");
    EXPECT_TRUE(fixture.plugin()->parameterQueue().entries().empty());
}

} // namespace
