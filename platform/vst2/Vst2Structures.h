/*
 * Mirrors byte for byte the records that host and plug-in exchange by pointer, apart from the
 * effect record. A static_assert checks every field offset and every size, so a change in padding
 * or field type fails to compile instead of shifting fields at run time. The offsets assume 8-byte
 * pointers and intptr_t, so a 32-bit build stops at the asserts. Text fields are fixed char arrays
 * sized by the constants at the top. The event records share a 16-byte header, so a list of Event
 * pointers can be read by type first and then cast.
 */
#pragma once
// The records that cross the VST 2 interface besides the effect record: events, MIDI events,
// the host's time info, pin and parameter properties, speaker arrangements, the editor rectangle,
// the patch-chunk info and the key code, with their x86-64 layout.

#include <cstddef>
#include <cstdint>

namespace Vst2
{

// Text sizes (terminator included) of the fields and host buffers.
constexpr int32_t kMaxProgNameLen = 24;
// Bounding a copy by 8 leaves room for 7 characters, so with copyText the display "-12.5 dB" (8
// characters) arrives as "-12.5 d".
constexpr int32_t kMaxParamStrLen = 8;       // nominal; hosts give more in practice
constexpr int32_t kExtendedParamStrLen = 32; // what hosts allocate for names, labels and displays
constexpr int32_t kMaxVendorStrLen = 64;
constexpr int32_t kMaxProductStrLen = 64;
constexpr int32_t kMaxEffectNameLen = 32;
// The record arrays below are sized by these constants: 64 for speaker names and for pin and
// parameter labels, 8 for short labels, 24 for category labels. Changing one moves every later
// offset and trips the static_asserts.
constexpr int32_t kMaxNameLen = 64;
constexpr int32_t kMaxLabelLen = 64;
constexpr int32_t kMaxShortLabelLen = 8;
constexpr int32_t kMaxCategLabelLen = 24;
constexpr int32_t kMaxFileNameLen = 100;

// ---- Events (effProcessEvents, audioMasterProcessEvents)

enum EventType : int32_t
{
    // Only the MIDI and SysEx types are current. The type decides which record an Event pointer
    // really points to: MidiEvent or MidiSysexEvent.
    kMidiType = 1,
    kAudioType = 2,     // deprecated
    kVideoType = 3,     // deprecated
    kParameterType = 4, // deprecated
    kTriggerType = 5,   // deprecated
    kSysExType = 6,
};

// The common 32-byte event header; byteSize is not to be trusted (hosts disagree).
struct Event
{
    int32_t type;
    int32_t byteSize;
    int32_t deltaFrames; // sample offset inside the next block
    int32_t flags;
    // These bytes fill the common record to 32. In a MidiEvent they hold noteLength through
    // reserved2. In a MidiSysexEvent they hold only the start of a larger record.
    char data[16];
};
static_assert(offsetof(Event, type) == 0);
static_assert(offsetof(Event, byteSize) == 4);
static_assert(offsetof(Event, deltaFrames) == 8);
static_assert(offsetof(Event, flags) == 12);
static_assert(offsetof(Event, data) == 16);
static_assert(sizeof(Event) == 32);

// This is one bit of MidiEvent::flags. Test it with flags & kMidiEventIsRealtime and not by
// equality, because other bits may be set with it.
constexpr int32_t kMidiEventIsRealtime = 1;

struct MidiEvent
{
    int32_t type; // kMidiType
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    int32_t noteLength;
    int32_t noteOffset;
    uint8_t midiData[4]; // up to three bytes, the fourth zero
    int8_t detune;
    uint8_t noteOffVelocity;
    uint8_t reserved1;
    uint8_t reserved2;
};
static_assert(offsetof(MidiEvent, noteLength) == 16);
static_assert(offsetof(MidiEvent, noteOffset) == 20);
static_assert(offsetof(MidiEvent, midiData) == 24);
static_assert(offsetof(MidiEvent, detune) == 28);
static_assert(offsetof(MidiEvent, noteOffVelocity) == 29);
static_assert(offsetof(MidiEvent, reserved1) == 30);
static_assert(offsetof(MidiEvent, reserved2) == 31);
static_assert(sizeof(MidiEvent) == 32);

struct MidiSysexEvent
{
    int32_t type; // kSysExType
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    int32_t dumpBytes;
    // Four padding bytes after dumpBytes put this field at 24. The whole record is 48 bytes,
    // larger than Event, so copying it as an Event would drop sysexDump.
    intptr_t reserved1;
    // The dump is dumpBytes long and lives outside this record, so reading it follows this pointer
    // and never runs past dumpBytes.
    char* sysexDump;
    intptr_t reserved2;
};
static_assert(offsetof(MidiSysexEvent, dumpBytes) == 16);
static_assert(offsetof(MidiSysexEvent, reserved1) == 24);
static_assert(offsetof(MidiSysexEvent, sysexDump) == 32);
static_assert(offsetof(MidiSysexEvent, reserved2) == 40);
static_assert(sizeof(MidiSysexEvent) == 48);

// The event list; hosts allocate as many pointer slots as numEvents needs.
struct Events
{
    int32_t numEvents;
    // Padding after numEvents puts this field at 8 and the pointer array at 16. Slot i is at
    // offset 16 + 8 * i, so a list of five events spans 56 bytes.
    intptr_t reserved;
    Event* events[2];
};
static_assert(offsetof(Events, numEvents) == 0);
static_assert(offsetof(Events, reserved) == 8);
static_assert(offsetof(Events, events) == 16);
// This size counts only the two declared slots, not the length of a host's list.
static_assert(sizeof(Events) == 32);

// ---- Time info (audioMasterGetTime)

// Bits of TimeInfo::flags; the ...Valid bits also form the request mask.
enum TimeInfoFlags : int32_t
{
    kTransportChanged = 1 << 0,
    kTransportPlaying = 1 << 1,
    kTransportCycleActive = 1 << 2,
    kTransportRecording = 1 << 3,
    kAutomationWriting = 1 << 6,
    kAutomationReading = 1 << 7,
    // Asking for tempo and musical position passes kTempoValid | kPpqPosValid, which is 1024 + 512
    // = 1536. Check the same bit in the answer's flags before reading the matching field.
    kNanosValid = 1 << 8,
    kPpqPosValid = 1 << 9,
    kTempoValid = 1 << 10,
    kBarsValid = 1 << 11,
    kCyclePosValid = 1 << 12,
    kTimeSigValid = 1 << 13,
    kSmpteValid = 1 << 14,
    kClockValid = 1 << 15,
};

struct TimeInfo
{
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    // The eight doubles fill bytes 0 to 63 and the six int32_t fields fill 64 to 87, so there is
    // no padding and no tail.
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    int32_t smpteOffset;
    int32_t smpteFrameRate;
    int32_t samplesToNextClock;
    int32_t flags;
};
static_assert(offsetof(TimeInfo, samplePos) == 0);
static_assert(offsetof(TimeInfo, sampleRate) == 8);
static_assert(offsetof(TimeInfo, nanoSeconds) == 16);
static_assert(offsetof(TimeInfo, ppqPos) == 24);
static_assert(offsetof(TimeInfo, tempo) == 32);
static_assert(offsetof(TimeInfo, barStartPos) == 40);
static_assert(offsetof(TimeInfo, cycleStartPos) == 48);
static_assert(offsetof(TimeInfo, cycleEndPos) == 56);
static_assert(offsetof(TimeInfo, timeSigNumerator) == 64);
static_assert(offsetof(TimeInfo, timeSigDenominator) == 68);
static_assert(offsetof(TimeInfo, smpteOffset) == 72);
static_assert(offsetof(TimeInfo, smpteFrameRate) == 76);
static_assert(offsetof(TimeInfo, samplesToNextClock) == 80);
static_assert(offsetof(TimeInfo, flags) == 84);
static_assert(sizeof(TimeInfo) == 88);

// ---- Pins (effGetInputProperties, effGetOutputProperties)

enum PinFlags : int32_t
{
    // These flags combine: an active stereo pin has flags 3.
    kPinIsActive = 1,
    kPinIsStereo = 2,
    kPinUseSpeaker = 4,
};

struct PinProperties
{
    char label[kMaxLabelLen];
    int32_t flags;
    int32_t arrangementType;
    char shortLabel[kMaxShortLabelLen];
    // This field pads the record to 128 bytes: 64 + 4 + 4 + 8 + 48.
    char future[48];
};
static_assert(offsetof(PinProperties, label) == 0);
static_assert(offsetof(PinProperties, flags) == 64);
static_assert(offsetof(PinProperties, arrangementType) == 68);
static_assert(offsetof(PinProperties, shortLabel) == 72);
static_assert(offsetof(PinProperties, future) == 80);
static_assert(sizeof(PinProperties) == 128);

// ---- Parameter properties (effGetParameterProperties)

enum ParameterFlags : int32_t
{
    // These flags combine: a switch that can ramp has flags 1 + 64 = 65.
    kParameterIsSwitch = 1 << 0,
    kParameterUsesIntegerMinMax = 1 << 1,
    kParameterUsesFloatStep = 1 << 2,
    kParameterUsesIntStep = 1 << 3,
    kParameterSupportsDisplayIndex = 1 << 4,
    kParameterSupportsDisplayCategory = 1 << 5,
    kParameterCanRamp = 1 << 6,
};

struct ParameterProperties
{
    float stepFloat;
    float smallStepFloat;
    float largeStepFloat;
    // The three floats take 12 bytes, so the label starts at 12 and flags at 12 + 64 = 76.
    char label[kMaxLabelLen];
    int32_t flags;
    int32_t minInteger;
    int32_t maxInteger;
    int32_t stepInteger;
    int32_t largeStepInteger;
    char shortLabel[kMaxShortLabelLen];
    // The four int16_t fields fill bytes 104 to 111 exactly, so categoryLabel starts at 112 with
    // no padding.
    int16_t displayIndex;
    int16_t category;
    int16_t numParametersInCategory;
    int16_t reserved;
    char categoryLabel[kMaxCategLabelLen];
    char future[16];
};
static_assert(offsetof(ParameterProperties, stepFloat) == 0);
static_assert(offsetof(ParameterProperties, smallStepFloat) == 4);
static_assert(offsetof(ParameterProperties, largeStepFloat) == 8);
static_assert(offsetof(ParameterProperties, label) == 12);
static_assert(offsetof(ParameterProperties, flags) == 76);
static_assert(offsetof(ParameterProperties, minInteger) == 80);
static_assert(offsetof(ParameterProperties, maxInteger) == 84);
static_assert(offsetof(ParameterProperties, stepInteger) == 88);
static_assert(offsetof(ParameterProperties, largeStepInteger) == 92);
static_assert(offsetof(ParameterProperties, shortLabel) == 96);
static_assert(offsetof(ParameterProperties, displayIndex) == 104);
static_assert(offsetof(ParameterProperties, category) == 106);
static_assert(offsetof(ParameterProperties, numParametersInCategory) == 108);
static_assert(offsetof(ParameterProperties, reserved) == 110);
static_assert(offsetof(ParameterProperties, categoryLabel) == 112);
static_assert(offsetof(ParameterProperties, future) == 136);
static_assert(sizeof(ParameterProperties) == 152);

// ---- Speakers (effSetSpeakerArrangement, effGetSpeakerArrangement)

enum SpeakerArrangementType : int32_t
{
    // The two negative values lie outside the numbered layouts 0 to 28, so a range check on 0 to
    // 28 rejects both user-defined and empty.
    kSpeakerArrUserDefined = -2,
    kSpeakerArrEmpty = -1,
    kSpeakerArrMono = 0,
    kSpeakerArrStereo = 1,
    kSpeakerArrStereoSurround = 2,
    kSpeakerArrStereoCenter = 3,
    kSpeakerArrStereoSide = 4,
    kSpeakerArrStereoCLfe = 5,
    kSpeakerArr30Cine = 6,
    kSpeakerArr30Music = 7,
    kSpeakerArr31Cine = 8,
    kSpeakerArr31Music = 9,
    kSpeakerArr40Cine = 10,
    kSpeakerArr40Music = 11,
    kSpeakerArr41Cine = 12,
    kSpeakerArr41Music = 13,
    kSpeakerArr50 = 14,
    kSpeakerArr51 = 15,
    kSpeakerArr60Cine = 16,
    kSpeakerArr60Music = 17,
    kSpeakerArr61Cine = 18,
    kSpeakerArr61Music = 19,
    kSpeakerArr70Cine = 20,
    kSpeakerArr70Music = 21,
    kSpeakerArr71Cine = 22,
    kSpeakerArr71Music = 23,
    kSpeakerArr80Cine = 24,
    kSpeakerArr80Music = 25,
    kSpeakerArr81Cine = 26,
    kSpeakerArr81Music = 27,
    kSpeakerArr102 = 28,
};

enum SpeakerType : int32_t
{
    kSpeakerM = 0,
    kSpeakerL = 1,
    kSpeakerR = 2,
    kSpeakerC = 3,
    kSpeakerLfe = 4,
    kSpeakerLs = 5,
    kSpeakerRs = 6,
    kSpeakerLc = 7,
    kSpeakerRc = 8,
    kSpeakerS = 9,
    kSpeakerSl = 10,
    kSpeakerSr = 11,
    kSpeakerTm = 12,
    kSpeakerTfl = 13,
    kSpeakerTfc = 14,
    kSpeakerTfr = 15,
    kSpeakerTrl = 16,
    kSpeakerTrc = 17,
    kSpeakerTrr = 18,
    kSpeakerLfe2 = 19,
    // This is the largest int32_t value, far above the 0 to 19 used by the named speakers.
    kSpeakerUndefined = 0x7FFFFFFF,
};

struct SpeakerProperties
{
    float azimuth;
    float elevation;
    float radius;
    float reserved;
    char name[kMaxNameLen];
    // The field is declared int32_t rather than SpeakerType, so any value a host writes fits.
    // Compare it against SpeakerType values.
    int32_t type;
    char future[28];
};
static_assert(offsetof(SpeakerProperties, azimuth) == 0);
static_assert(offsetof(SpeakerProperties, elevation) == 4);
static_assert(offsetof(SpeakerProperties, radius) == 8);
static_assert(offsetof(SpeakerProperties, reserved) == 12);
static_assert(offsetof(SpeakerProperties, name) == 16);
static_assert(offsetof(SpeakerProperties, type) == 80);
static_assert(offsetof(SpeakerProperties, future) == 84);
static_assert(sizeof(SpeakerProperties) == 112);

// Variable length: only numChannels speakers follow the header, whatever the declared array
// says. Read the header; never index speakers beyond what the sender really holds.
struct SpeakerArrangement
{
    int32_t type;
    int32_t numChannels;
    // speakers[i] is at 8 + 112 * i. A sender with numChannels 2 may hold only 8 + 2 * 112 = 232
    // bytes, not the 904 of sizeof, so copy by the computed size.
    SpeakerProperties speakers[8];
};
static_assert(offsetof(SpeakerArrangement, type) == 0);
static_assert(offsetof(SpeakerArrangement, numChannels) == 4);
static_assert(offsetof(SpeakerArrangement, speakers) == 8);
static_assert(sizeof(SpeakerArrangement) == 8 + 8 * 112);

// ---- Editor rectangle (effEditGetRect)

struct Rect
{
    // The record holds edges, not an origin and a size. An editor 400 wide and 300 tall at the
    // origin is {0, 0, 300, 400}, and its width is right - left.
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};
static_assert(offsetof(Rect, top) == 0);
static_assert(offsetof(Rect, left) == 2);
static_assert(offsetof(Rect, bottom) == 4);
static_assert(offsetof(Rect, right) == 6);
static_assert(sizeof(Rect) == 8);

// ---- Patch-chunk info (effBeginLoadBank, effBeginLoadProgram)

struct PatchChunkInfo
{
    int32_t version;
    int32_t pluginUniqueId;
    int32_t pluginVersion;
    int32_t numElements;
    // This field pads the four int32_t fields (16 bytes) to a 64-byte record.
    char future[48];
};
static_assert(offsetof(PatchChunkInfo, version) == 0);
static_assert(offsetof(PatchChunkInfo, pluginUniqueId) == 4);
static_assert(offsetof(PatchChunkInfo, pluginVersion) == 8);
static_assert(offsetof(PatchChunkInfo, numElements) == 12);
static_assert(offsetof(PatchChunkInfo, future) == 16);
static_assert(sizeof(PatchChunkInfo) == 64);

// ---- Key code (the editor's key records share this layout)

enum Modifiers : uint8_t
{
    // These bits combine in KeyCode::modifier: shift with control is 9.
    kModifierShift = 1,
    kModifierAlternate = 2,
    kModifierCommand = 4,
    kModifierControl = 8,
};

struct KeyCode
{
    // character takes 4 bytes and the two uint8_t fields take bytes 4 and 5; two padding bytes
    // round the record to 8.
    int32_t character;
    uint8_t virtualKey;
    uint8_t modifier;
};
static_assert(offsetof(KeyCode, character) == 0);
static_assert(offsetof(KeyCode, virtualKey) == 4);
static_assert(offsetof(KeyCode, modifier) == 5);
static_assert(sizeof(KeyCode) == 8);

} // namespace Vst2
