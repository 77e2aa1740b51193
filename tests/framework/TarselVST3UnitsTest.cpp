// Units, program lists, program changes and the MIDI controller mapping of the VST 3 component.

#include "Vst3TestFixture.h"

#include <gtest/gtest.h>

using namespace vst3test;

TEST(TarselVST3Units, OneRootUnitNamingTheProgramList)
{
    Component component(transmitterEntry());
    // There is a single root unit: index 0 answers and index 1 does not.
    ASSERT_EQ(component->getUnitCount(), 1);
    Vst3::UnitInfo unit{};
    ASSERT_EQ(component->getUnitInfo(0, unit), Vst3::kResultOk);
    EXPECT_EQ(unit.id, 0);
    EXPECT_EQ(unit.parentUnitId, -1);
    EXPECT_EQ(text16(unit.name), u"Root");
    EXPECT_EQ(unit.programListId, Vst3::ProgramListID(Tarsel_VST3::kProgramListId));
    EXPECT_EQ(component->getUnitInfo(1, unit), Vst3::kResultFalse);

    EXPECT_EQ(component->selectUnit(0), Vst3::kResultOk);
    EXPECT_EQ(component->getSelectedUnit(), 0);
    // Selecting an unknown unit fails and leaves the selection on 0.
    EXPECT_EQ(component->selectUnit(7), Vst3::kResultFalse);
    EXPECT_EQ(component->getSelectedUnit(), 0);
}

TEST(TarselVST3Units, ProgramListsByProgramCount)
{
    Component effect(effectEntry());
    ASSERT_EQ(effect->getProgramListCount(), 1);
    Vst3::ProgramListInfo list{};
    ASSERT_EQ(effect->getProgramListInfo(0, list), Vst3::kResultOk);
    EXPECT_EQ(list.id, Vst3::ProgramListID(Tarsel_VST3::kProgramListId));
    EXPECT_EQ(text16(list.name), u"Presets");
    // 32 programs fill indexes 0-31, so 31 is the last index and 32 is refused. An unknown list
    // id, such as 5, is refused too.
    EXPECT_EQ(list.programCount, 32);
    EXPECT_EQ(effect->getProgramListInfo(1, list), Vst3::kResultFalse);

    Vst3::String128 name;
    ASSERT_EQ(effect->getProgramName(list.id, 31, name), Vst3::kResultOk);
    EXPECT_EQ(text16(name), u"Program 31");
    EXPECT_EQ(effect->getProgramName(list.id, 32, name), Vst3::kResultFalse);
    EXPECT_EQ(effect->getProgramName(5, 0, name), Vst3::kResultFalse);

    // The only attribute answered is "MusicalInstrument"; others such as "Style" return
    // kResultFalse.
    ASSERT_EQ(effect->getProgramInfo(list.id, 3, "MusicalInstrument", name), Vst3::kResultOk);
    EXPECT_EQ(text16(name), u"Musical FX|Other");
    EXPECT_EQ(effect->getProgramInfo(list.id, 3, "Style", name), Vst3::kResultFalse);
    EXPECT_EQ(effect->hasProgramPitchNames(list.id, 0), Vst3::kResultFalse);
    EXPECT_EQ(effect->programDataSupported(list.id), Vst3::kResultOk);

    Component transmitter(transmitterEntry());
    // The transmitter has no program list at all.
    EXPECT_EQ(transmitter->getProgramListCount(), 0);
    EXPECT_EQ(transmitter->getProgramListInfo(0, list), Vst3::kResultFalse);
}

TEST(TarselVST3Units, ProgramListParameterSelectsPrograms)
{
    Component component(effectEntry());
    RecordingHandler handler;
    component->setComponentHandler(&handler);
    FakePlugin& plugin = component.plugin();
    struct Case
    {
        double value;
        int32_t program;
    };
    // 32 programs over 31 steps; 1.0 is the last program, never one past it.
    const Case cases[] = {{0.0, 0}, {1.0 / 31, 1}, {0.5, 16}, {30.0 / 31, 30}, {1.0, 31}};
    for (const Case& c : cases)
    {
        handler.calls.clear();
        EXPECT_EQ(component->setParamNormalized(Tarsel_VST3::kProgramListId, c.value), Vst3::kResultOk);
        EXPECT_EQ(plugin.getProgram(), c.program) << c.value;
        // Each selection triggers one restart call on the handler.
        EXPECT_EQ(handler.calls, std::vector<std::string>{"restart 4"});
        // The controller returns the value exactly as set, not snapped to a program step.
        EXPECT_DOUBLE_EQ(component->getParamNormalized(Tarsel_VST3::kProgramListId), c.value);
    }
    // Other parameters: the controller keeps the value and the host hears nothing; the plug-in
    // learns of it only through processing. An unknown identifier is refused.
    handler.calls.clear();
    EXPECT_EQ(component->setParamNormalized(0, 0.9), Vst3::kResultOk);
    EXPECT_DOUBLE_EQ(component->getParamNormalized(0), 0.9);
    // The plug-in's gain stays at 50 until a processing call delivers the change.
    EXPECT_FLOAT_EQ(plugin.parameter(0).getValue(), 50.0f);
    EXPECT_TRUE(handler.calls.empty());
    EXPECT_EQ(component->setParamNormalized(0x7777, 0.5), Vst3::kResultFalse);
    component->setComponentHandler(nullptr);
}

TEST(TarselVST3Units, MidiControllerAssignments)
{
    Component effect(effectEntry());
    struct Case
    {
        int32_t bus;
        int16_t channel;
        int16_t controller;
        bool assigned;
        Vst3::ParamID id;
    };
    // The identifier is first + channel * 130 + controller; channel 2, controller 129 gives 260 +
    // 129 = 389. Only bus 0, channels 0-15 and controllers 0-129 map.
    const Case cases[] = {
        {0, 0, 0, true, Tarsel_VST3::kFirstControllerId},
        {0, 2, 129, true, Tarsel_VST3::kFirstControllerId + 389},
        {0, 15, 7, true, Tarsel_VST3::kFirstControllerId + 15 * 130 + 7},
        {1, 0, 7, false, 0},
        {0, 16, 7, false, 0},
        {0, -1, 7, false, 0},
        {0, 0, 130, false, 0},
        {0, 0, -1, false, 0},
    };
    for (const Case& c : cases)
    {
        // Preset to a value that no case expects. The id is checked only for assignments that
        // succeed.
        Vst3::ParamID id = 12345;
        const Vst3::tresult result = effect->getMidiControllerAssignment(c.bus, c.channel, c.controller, id);
        EXPECT_EQ(result, c.assigned ? Vst3::kResultOk : Vst3::kResultFalse)
            << c.bus << " " << c.channel << " " << c.controller;
        if (c.assigned)
        {
            EXPECT_EQ(id, c.id);
        }
    }
    Component transmitter(transmitterEntry());
    Vst3::ParamID id = 0;
    // The transmitter maps no controllers at all.
    EXPECT_EQ(transmitter->getMidiControllerAssignment(0, 0, 7, id), Vst3::kResultFalse);
}
