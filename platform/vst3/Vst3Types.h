#pragma once
// Scalar types, result codes, identifiers and constants of the VST 3 binary interface as it is on
// Linux x86-64 (the non-COM variant: small result codes, identifiers stored word by word
// most-significant byte first). Declared by us from the interface's published numbers.

#include <cstdint>
#include <cstring>

namespace Vst3
{

using tresult = int32_t;
using TBool = uint8_t;
using char8 = char;
using char16 = char16_t;
using ParamID = uint32_t;
using ParamValue = double;
using SampleRate = double;
using TQuarterNotes = double;
using TSamples = int64_t;
using Sample32 = float;
using Sample64 = double;
using MediaType = int32_t;
using BusDirection = int32_t;
using BusType = int32_t;
using IoMode = int32_t;
using UnitID = int32_t;
using ProgramListID = int32_t;
using KnobMode = int32_t;
using CtrlNumber = int16_t;
using SpeakerArrangement = uint64_t;
using FIDString = const char8*;

// A UTF-16, terminated text of at most 127 characters.
constexpr int32_t kString128Size = 128;
using String128 = char16[kString128Size];

// Result codes on Linux.
enum Result : tresult
{
    kNoInterface = -1,
    kResultOk = 0,
    kResultTrue = 0,
    kResultFalse = 1,
    kInvalidArgument = 2,
    kNotImplemented = 3,
    kInternalError = 4,
    kNotInitialized = 5,
    kOutOfMemory = 6,
};

// A 16-byte class or interface identifier in memory order.
using TUID = char8[16];

// The identifier of the four 32-bit words the interface publishes: each word is stored
// most-significant byte first, words in order.
struct Uid
{
    uint8_t bytes[16];

    static constexpr Uid fromWords(uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4)
    {
        Uid uid{};
        const uint32_t words[4] = {w1, w2, w3, w4};
        for (int w = 0; w < 4; ++w)
            for (int b = 0; b < 4; ++b)
                uid.bytes[w * 4 + b] = uint8_t(words[w] >> (24 - 8 * b));
        return uid;
    }

    // All 16 bytes decide; a null pointer matches nothing.
    bool matches(const void* other) const { return other && std::memcmp(bytes, other, 16) == 0; }
    const char8* data() const { return reinterpret_cast<const char8*>(bytes); }
};

// Media types, bus directions, bus types and bus flags.
enum MediaTypes : MediaType
{
    kAudio = 0,
    kEvent = 1,
};
enum BusDirections : BusDirection
{
    kInput = 0,
    kOutput = 1,
};
enum BusTypes : BusType
{
    kMain = 0,
    kAux = 1,
};
enum BusFlags : uint32_t
{
    kDefaultActive = 1,
    kIsControlVoltage = 2,
};

// Speaker arrangements.
namespace SpeakerArr
{
constexpr SpeakerArrangement kEmpty = 0;
constexpr SpeakerArrangement kMono = 1ull << 19;
constexpr SpeakerArrangement kStereo = 0x3;
} // namespace SpeakerArr

// Channels of an arrangement: one per set bit.
inline int32_t channelCountOf(SpeakerArrangement arrangement)
{
    return int32_t(__builtin_popcountll(arrangement));
}

// Parameter flags.
enum ParameterFlags : int32_t
{
    kNoFlags = 0,
    kCanAutomate = 1 << 0,
    kIsReadOnly = 1 << 1,
    kIsWrapAround = 1 << 2,
    kIsList = 1 << 3,
    kIsHidden = 1 << 4,
    kIsProgramChange = 1 << 15,
    kIsBypass = 1 << 16,
};

// Flags of IComponentHandler::restartComponent.
enum RestartFlags : int32_t
{
    kReloadComponent = 0x1,
    kIoChanged = 0x2,
    kParamValuesChanged = 0x4,
    kLatencyChanged = 0x8,
    kParamTitlesChanged = 0x10,
    kMidiCCAssignmentChanged = 0x20,
};

enum ProcessModes : int32_t
{
    kRealtime = 0,
    kPrefetch = 1,
    kOffline = 2,
};
enum SymbolicSampleSizes : int32_t
{
    kSample32 = 0,
    kSample64 = 1,
};

// Units and program lists.
constexpr UnitID kRootUnitId = 0;
constexpr UnitID kNoParentUnitId = -1;
constexpr ProgramListID kNoProgramListId = -1;
constexpr int32_t kAllProgramInvalid = -1;

// Seek modes of IBStream.
enum SeekModes : int32_t
{
    kIBSeekSet = 0,
    kIBSeekCur = 1,
    kIBSeekEnd = 2,
};

// Factory flags, cardinality and category.
enum FactoryFlags : int32_t
{
    kFactoryNoFlags = 0,
    kClassesDiscardable = 0x1,
    kComponentNonDiscardable = 0x8,
    kUnicode = 0x10,
};
constexpr int32_t kManyInstances = 0x7FFFFFFF;
constexpr const char8* kVstAudioEffectClass = "Audio Module Class";

// View names and platform types.
constexpr const char8* kEditorViewType = "editor";
constexpr const char8* kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";

} // namespace Vst3
