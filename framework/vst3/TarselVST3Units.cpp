// The unit and its program list, program changes through the program-list parameter, program
// data and the MIDI controller mapping.

#include "framework/TarselOS.h"
#include "framework/vst3/TarselVST3.h"
#include "framework/vst3/TarselVST3Parameter.h"
#include "framework/vst3/Vst3TextConversion.h"
#include "platform/vst3/Vst3Text.h"

#include <algorithm>
#include <cstring>

namespace
{
// Room for a program name as the plug-ins write it.
constexpr int32_t kProgramNameSize = 256;
} // namespace

// Stores the value through the base controller first; only when that succeeds, the id is the
// program-list parameter and that parameter exists does it go on to switch the plug-in's program,
// otherwise the base result is returned as it is.
Vst3::tresult Tarsel_VST3::setParamNormalized(Vst3::ParamID id, Vst3::ParamValue value)
{
    // The controller keeps the value; the plug-in hears of host values through processing. A
    // host that automates a parameter sets it here too, after the block that changed it.
    reportLatencyChange();
    const Vst3::tresult stored = SingleComponentEffect::setParamNormalized(id, value);
    // Any other parameter, or a value the base refused, ends here with the base's answer.
    if (stored != Vst3::kResultOk || id != kProgramListId || !programChangeParameter)
        return stored;
    // 1.0 selects the last program, never one past it.
    const int32_t last = std::max(entry.numPrograms - 1, 0);
    // The plain value is truncated toward zero and then clamped. With 8 programs, last is 7 and a
    // plain value of 8.0 still selects program 7. With no programs, last stays 0.
    const int32_t program = std::clamp(int32_t(programChangeParameter->toPlain(value)), 0, last);
    if (plugin)
        plugin->setProgram(program);
    // Asks the host to read every parameter value again, since the program change may have moved
    // the plug-in's parameters.
    if (Vst3::IComponentHandler* handler = getComponentHandler())
        handler->restartComponent(Vst3::kParamValuesChanged);
    return Vst3::kResultOk;
}

int32_t Tarsel_VST3::getUnitCount()
{
    return int32_t(units.size());
}

Vst3::tresult Tarsel_VST3::getUnitInfo(int32_t unitIndex, Vst3::UnitInfo& info)
{
    // A negative index or one at or past the unit count is refused before indexing.
    if (unitIndex < 0 || size_t(unitIndex) >= units.size())
        return Vst3::kResultFalse;
    units[size_t(unitIndex)].getInfo(info);
    return Vst3::kResultOk;
}

int32_t Tarsel_VST3::getProgramListCount()
{
    // A list is offered only with two or more programs. getProgramListInfo refuses on the same
    // test, so the count and the info stay in step.
    return entry.numPrograms > 1 ? 1 : 0;
}

Vst3::tresult Tarsel_VST3::getProgramListInfo(int32_t listIndex, Vst3::ProgramListInfo& info)
{
    if (entry.numPrograms <= 1 || listIndex != 0)
        return Vst3::kResultFalse;
    // The list's id is the program-list parameter's id, so one number names both the list and the
    // parameter that switches it.
    info.id = Vst3::ProgramListID(kProgramListId);
    Vst3::copyText16(info.name, Vst3::kString128Size, u"Presets");
    info.programCount = entry.numPrograms;
    return Vst3::kResultOk;
}

Vst3::tresult Tarsel_VST3::getProgramName(Vst3::ProgramListID listId, int32_t programIndex,
                                          Vst3::String128 name)
{
    if (listId != Vst3::ProgramListID(kProgramListId) || !plugin || !name || programIndex < 0 ||
        programIndex >= entry.numPrograms)
        return Vst3::kResultFalse;
    // The buffer starts zeroed and its last byte is forced to 0, so a name that fills all 256
    // bytes still ends inside the buffer before conversion into the 128-unit field.
    char text[kProgramNameSize] = {};
    plugin->getProgramNameIndexed(programIndex, text);
    text[kProgramNameSize - 1] = 0;
    Tarsel::utf8ToVst3Text(text, name);
    return Vst3::kResultOk;
}

Vst3::tresult Tarsel_VST3::getProgramInfo(Vst3::ProgramListID, int32_t, Vst3::FIDString attributeId,
                                          Vst3::String128 attributeValue)
{
    // Only the "MusicalInstrument" attribute is answered, with the same value for every list and
    // program.
    if (!attributeId || !attributeValue || std::strcmp(attributeId, "MusicalInstrument") != 0)
        return Vst3::kResultFalse;
    Vst3::copyText16(attributeValue, Vst3::kString128Size, u"Musical FX|Other");
    return Vst3::kResultOk;
}

Vst3::tresult Tarsel_VST3::hasProgramPitchNames(Vst3::ProgramListID, int32_t)
{
    return Vst3::kResultFalse;
}

Vst3::tresult Tarsel_VST3::getProgramPitchName(Vst3::ProgramListID, int32_t, int16_t, Vst3::String128)
{
    return Vst3::kResultFalse;
}

Vst3::UnitID Tarsel_VST3::getSelectedUnit()
{
    return selectedUnit;
}

Vst3::tresult Tarsel_VST3::selectUnit(Vst3::UnitID unitId)
{
    // Only an id found among the units can become the selected unit; an unknown id leaves the
    // selection as it was.
    const bool known = std::any_of(units.begin(), units.end(),
                                   [unitId](const Vst3::Unit& unit) { return unit.id == unitId; });
    if (!known)
        return Vst3::kResultFalse;
    selectedUnit = unitId;
    return Vst3::kResultOk;
}

Vst3::tresult Tarsel_VST3::getUnitByBus(Vst3::MediaType, Vst3::BusDirection, int32_t, int32_t, Vst3::UnitID&)
{
    return Vst3::kResultFalse;
}

Vst3::tresult Tarsel_VST3::setUnitProgramData(int32_t, int32_t, Vst3::IBStream*)
{
    return Vst3::kResultFalse;
}

Vst3::tresult Tarsel_VST3::programDataSupported(Vst3::ProgramListID)
{
    return Vst3::kResultOk;
}

Vst3::tresult Tarsel_VST3::getProgramData(Vst3::ProgramListID, int32_t, Vst3::IBStream*)
{
    return Vst3::kResultFalse;
}

Vst3::tresult Tarsel_VST3::setProgramData(Vst3::ProgramListID, int32_t, Vst3::IBStream*)
{
    return Vst3::kResultFalse;
}

Vst3::tresult Tarsel_VST3::getMidiControllerAssignment(int32_t busIndex, int16_t channel,
                                                       Vst3::CtrlNumber midiControllerNumber,
                                                       Vst3::ParamID& id)
{
    // Only bus 0, a controller and channel in range, and a plug-in that is not an audio effect can
    // have a mapping.
    if (busIndex != 0 || midiControllerNumber < 0 || midiControllerNumber >= kControllersPerChannel ||
        entry.kind == kPluginKindAudioEffect || channel < 0 || channel >= kMidiChannels)
        return Vst3::kResultFalse;
    // Entries sit channel by channel: channel 1, controller 7 reads entry kControllersPerChannel +
    // 7.
    const int32_t assigned =
        midiControllerIds[size_t(channel * kControllersPerChannel + midiControllerNumber)];
    // 0 marks a controller with no parameter, so parameter id 0 can never be reported here.
    if (assigned == 0)
        return Vst3::kResultFalse;
    id = Vst3::ParamID(assigned);
    return Vst3::kResultOk;
}
