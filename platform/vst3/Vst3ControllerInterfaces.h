/*
 * Declares, as abstract classes, the VST 3 controller-side interfaces a plug-in implements or
 * calls on the host, and the plain records they fill. Each interface carries its identifier in a
 * static iid and derives from FUnknown or IPluginBase. It is therefore reached through interface
 * queries and kept alive by reference counting rather than deleted. The order of the pure virtual
 * methods is the binary interface: inserting, removing or reordering one shifts every later slot.
 * The sizes and offsets of the records are pinned by static_asserts.
 */
#pragma once
// The edit controller (versions 1 and 2), the host's component and unit handlers, unit and
// program-list information, program-list data and MIDI mapping.

#include "platform/vst3/Vst3Unknown.h"

#include <cstddef>

namespace Vst3
{

// Only a pointer is needed here, for the result of createView.
class IPlugView;

struct ParameterInfo
{
    ParamID id;
    // The offsets show that a String128 takes 256 bytes: title at 4, shortTitle at 260, units at
    // 516. stepCount ends at 776, where the 8-byte ParamValue fits without padding.
    String128 title;
    String128 shortTitle;
    String128 units;
    int32_t stepCount;
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32_t flags;
};
static_assert(sizeof(ParameterInfo) == 792);
static_assert(offsetof(ParameterInfo, shortTitle) == 260);
static_assert(offsetof(ParameterInfo, units) == 516);
static_assert(offsetof(ParameterInfo, stepCount) == 772);
static_assert(offsetof(ParameterInfo, defaultNormalizedValue) == 776);
static_assert(offsetof(ParameterInfo, unitId) == 784);
static_assert(offsetof(ParameterInfo, flags) == 788);

class IComponentHandler : public FUnknown
{
public:
    // This is the identifier an interface query compares against, so it must stay exactly as it
    // is.
    static constexpr Uid iid = Uid::fromWords(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);

    virtual tresult beginEdit(ParamID id) = 0;
    virtual tresult performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult endEdit(ParamID id) = 0;
    virtual tresult restartComponent(int32_t flags) = 0;

protected:
    // The destructor is protected and non-virtual, so code holding an interface pointer cannot
    // delete through it, and lifetime goes through the reference count.
    ~IComponentHandler() = default;
};

class IEditController : public IPluginBase
{
public:
    static constexpr Uid iid = Uid::fromWords(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);

    virtual tresult setComponentState(IBStream* state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
    virtual int32_t getParameterCount() = 0;
    virtual tresult getParameterInfo(int32_t paramIndex, ParameterInfo& info) = 0;
    // The String128 parameter decays to a pointer into the caller's 256-byte buffer. The
    // implementation writes into it and has to stay within it, terminator included.
    virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
    virtual tresult getParamValueByString(ParamID id, char16* string, ParamValue& valueNormalized) = 0;
    virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue getParamNormalized(ParamID id) = 0;
    virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
    virtual IPlugView* createView(FIDString name) = 0;

protected:
    ~IEditController() = default;
};

// This interface derives from FUnknown, not from IEditController, so a controller offering both is
// queried once for each.
class IEditController2 : public FUnknown
{
public:
    static constexpr Uid iid = Uid::fromWords(0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038);

    virtual tresult setKnobMode(KnobMode mode) = 0;
    virtual tresult openHelp(TBool onlyCheck) = 0;
    virtual tresult openAboutBox(TBool onlyCheck) = 0;

protected:
    ~IEditController2() = default;
};

struct UnitInfo
{
    UnitID id;
    UnitID parentUnitId;
    String128 name;
    ProgramListID programListId;
};
// name fills bytes 8 to 263, which leaves programListId at 264 and no tail padding.
static_assert(sizeof(UnitInfo) == 268);
static_assert(offsetof(UnitInfo, programListId) == 264);

struct ProgramListInfo
{
    ProgramListID id;
    String128 name;
    int32_t programCount;
};
// The id takes 4 bytes and the name 256, so programCount sits at 260.
static_assert(sizeof(ProgramListInfo) == 264);
static_assert(offsetof(ProgramListInfo, programCount) == 260);

class IUnitHandler : public FUnknown
{
public:
    static constexpr Uid iid = Uid::fromWords(0x4B5147F8, 0x4654486B, 0x8DAB30BA, 0x163A3C56);

    virtual tresult notifyUnitSelection(UnitID unitId) = 0;
    virtual tresult notifyProgramListChange(ProgramListID listId, int32_t programIndex) = 0;

protected:
    ~IUnitHandler() = default;
};

class IUnitInfo : public FUnknown
{
public:
    static constexpr Uid iid = Uid::fromWords(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);

    virtual int32_t getUnitCount() = 0;
    virtual tresult getUnitInfo(int32_t unitIndex, UnitInfo& info) = 0;
    virtual int32_t getProgramListCount() = 0;
    virtual tresult getProgramListInfo(int32_t listIndex, ProgramListInfo& info) = 0;
    virtual tresult getProgramName(ProgramListID listId, int32_t programIndex, String128 name) = 0;
    virtual tresult getProgramInfo(ProgramListID listId, int32_t programIndex, FIDString attributeId,
                                   String128 attributeValue) = 0;
    virtual tresult hasProgramPitchNames(ProgramListID listId, int32_t programIndex) = 0;
    virtual tresult getProgramPitchName(ProgramListID listId, int32_t programIndex, int16_t midiPitch,
                                        String128 name) = 0;
    virtual UnitID getSelectedUnit() = 0;
    virtual tresult selectUnit(UnitID unitId) = 0;
    virtual tresult getUnitByBus(MediaType type, BusDirection dir, int32_t busIndex, int32_t channel,
                                 UnitID& unitId) = 0;
    virtual tresult setUnitProgramData(int32_t listOrUnitId, int32_t programIndex, IBStream* data) = 0;

protected:
    ~IUnitInfo() = default;
};

class IProgramListData : public FUnknown
{
public:
    static constexpr Uid iid = Uid::fromWords(0x8683B01F, 0x7B354F70, 0xA2651DEC, 0x353AF4FF);

    virtual tresult programDataSupported(ProgramListID listId) = 0;
    virtual tresult getProgramData(ProgramListID listId, int32_t programIndex, IBStream* data) = 0;
    virtual tresult setProgramData(ProgramListID listId, int32_t programIndex, IBStream* data) = 0;

protected:
    ~IProgramListData() = default;
};

class IMidiMapping : public FUnknown
{
public:
    static constexpr Uid iid = Uid::fromWords(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);

    // The result comes back through id, so id is meaningful only when the returned tresult reports
    // success.
    virtual tresult getMidiControllerAssignment(int32_t busIndex, int16_t channel,
                                                CtrlNumber midiControllerNumber, ParamID& id) = 0;

protected:
    ~IMidiMapping() = default;
};

} // namespace Vst3
