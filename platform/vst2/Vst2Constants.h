#pragma once
// Small VST 2 enumerations: plug-in categories, process precision, the answers of capability
// queries and the capability texts both sides ask about.

#include <cstdint>

namespace Vst2
{

// effGetPlugCategory
enum PlugCategory : int32_t
{
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
    kPlugCategAnalysis = 3,
    kPlugCategMastering = 4,
    kPlugCategSpacializer = 5,
    kPlugCategRoomFx = 6,
    kPlugSurroundFx = 7,
    kPlugCategRestoration = 8,
    kPlugCategOfflineProcess = 9,
    kPlugCategShell = 10,
    kPlugCategGenerator = 11,
};

// effSetProcessPrecision
enum ProcessPrecision : int32_t
{
    kProcessPrecision32 = 0,
    kProcessPrecision64 = 1,
};

// effCanDo and audioMasterCanDo
enum CanDoAnswer : int32_t
{
    kCanDoNo = -1,
    kCanDoUnknown = 0,
    kCanDoYes = 1,
};

// audioMasterGetCurrentProcessLevel
enum ProcessLevel : int32_t
{
    kProcessLevelUnknown = 0,
    kProcessLevelUser = 1,
    kProcessLevelRealtime = 2,
    kProcessLevelPrefetch = 3,
    kProcessLevelOffline = 4,
};

// Capabilities a host may ask of a plug-in (effCanDo).
namespace PlugCanDo
{
constexpr const char* kSendVstEvents = "sendVstEvents";
constexpr const char* kSendVstMidiEvent = "sendVstMidiEvent";
constexpr const char* kReceiveVstEvents = "receiveVstEvents";
constexpr const char* kReceiveVstMidiEvent = "receiveVstMidiEvent";
constexpr const char* kReceiveVstTimeInfo = "receiveVstTimeInfo";
constexpr const char* kOffline = "offline";
constexpr const char* kMidiProgramNames = "midiProgramNames";
constexpr const char* kBypass = "bypass";
} // namespace PlugCanDo

// Capabilities a plug-in may ask of its host (audioMasterCanDo).
namespace HostCanDo
{
constexpr const char* kSendVstEvents = "sendVstEvents";
constexpr const char* kSendVstMidiEvent = "sendVstMidiEvent";
constexpr const char* kSendVstTimeInfo = "sendVstTimeInfo";
constexpr const char* kReceiveVstEvents = "receiveVstEvents";
constexpr const char* kReceiveVstMidiEvent = "receiveVstMidiEvent";
constexpr const char* kReportConnectionChanges = "reportConnectionChanges";
constexpr const char* kAcceptIOChanges = "acceptIOChanges";
constexpr const char* kSizeWindow = "sizeWindow";
constexpr const char* kOffline = "offline";
constexpr const char* kStartStopProcess = "startStopProcess";
constexpr const char* kShellCategory = "shellCategory";
constexpr const char* kSendVstMidiEventFlagIsRealtime = "sendVstMidiEventFlagIsRealtime";
} // namespace HostCanDo

} // namespace Vst2
