/*
 * Declares the component and processor interfaces and the plain records passed through them, with
 * asserts pinning every size and key offset to the interface's binary layout. IComponent covers
 * buses, activation and state streams; IAudioProcessor covers arrangements, set-up and processing.
 * Each process call hands over one ProcessData pointing at bus buffers, parameter-change lists,
 * event lists and the transport context. Interfaces have protected destructors, so objects end
 * through release.
 */
#pragma once
// The component and audio-processor interfaces and what crosses them: bus information, process
// set-up, process data with its audio buffers, transport, parameter changes and events.

#include "platform/vst3/Vst3Unknown.h"

#include <cstddef>

namespace Vst3
{

struct BusInfo
{
    MediaType mediaType;
    BusDirection direction;
    int32_t channelCount;
    String128 name;
    BusType busType;
    uint32_t flags;
};
static_assert(sizeof(BusInfo) == 276);
// name at 12 means three 4-byte fields come first. String128 is 128 UTF-16 units, 256 bytes, so
// busType follows at 12 + 256 = 268.
static_assert(offsetof(BusInfo, name) == 12);
static_assert(offsetof(BusInfo, busType) == 268);
static_assert(offsetof(BusInfo, flags) == 272);

struct RoutingInfo
{
    MediaType mediaType;
    int32_t busIndex;
    int32_t channel;
};
static_assert(sizeof(RoutingInfo) == 12);

class IComponent : public IPluginBase
{
public:
    static constexpr Uid iid = Uid::fromWords(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);

    virtual tresult getControllerClassId(TUID classId) = 0;
    virtual tresult setIoMode(IoMode mode) = 0;
    virtual int32_t getBusCount(MediaType type, BusDirection dir) = 0;
    virtual tresult getBusInfo(MediaType type, BusDirection dir, int32_t index, BusInfo& bus) = 0;
    virtual tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
    virtual tresult activateBus(MediaType type, BusDirection dir, int32_t index, TBool state) = 0;
    virtual tresult setActive(TBool state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;

protected:
    ~IComponent() = default;
};

struct ProcessSetup
{
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t maxSamplesPerBlock;
    SampleRate sampleRate;
};
static_assert(sizeof(ProcessSetup) == 24);
// Three 4-byte fields take 12 bytes; 4 padding bytes align sampleRate to 16, giving 24 in all.
static_assert(offsetof(ProcessSetup, sampleRate) == 16);

struct AudioBusBuffers
{
    int32_t numChannels;
    // numChannels is followed by 4 padding bytes, which puts this 64-bit field at 8.
    uint64_t silenceFlags;
    // Both pointer forms share offset 16; which one is meaningful follows the symbolicSampleSize
    // the processor was set up with.
    union
    {
        Sample32** channelBuffers32;
        Sample64** channelBuffers64;
    };
};
static_assert(sizeof(AudioBusBuffers) == 24);
static_assert(offsetof(AudioBusBuffers, silenceFlags) == 8);
static_assert(offsetof(AudioBusBuffers, channelBuffers32) == 16);

struct Chord
{
    uint8_t keyNote;
    uint8_t rootNote;
    int16_t chordMask;
};
static_assert(sizeof(Chord) == 4);

struct FrameRate
{
    uint32_t framesPerSecond;
    uint32_t flags;
};
static_assert(sizeof(FrameRate) == 8);

struct ProcessContext
{
    enum StatesAndFlags : uint32_t
    {
        kPlaying = 1 << 1,
        kCycleActive = 1 << 2,
        kRecording = 1 << 3,
        kSystemTimeValid = 1 << 8,
        kProjectTimeMusicValid = 1 << 9,
        kTempoValid = 1 << 10,
        kBarPositionValid = 1 << 11,
        kCycleValid = 1 << 12,
        kTimeSigValid = 1 << 13,
        kSmpteValid = 1 << 14,
        kClockValid = 1 << 15,
        kContTimeValid = 1 << 17,
        kChordValid = 1 << 18,
    };

    // The StatesAndFlags bits in state say which of the following fields the host filled.
    uint32_t state;
    double sampleRate;
    TSamples projectTimeSamples;
    int64_t systemTime;
    TSamples continousTimeSamples;
    TQuarterNotes projectTimeMusic;
    TQuarterNotes barPositionMusic;
    TQuarterNotes cycleStartMusic;
    TQuarterNotes cycleEndMusic;
    double tempo;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    Chord chord;
    int32_t smpteOffsetSubframes;
    FrameRate frameRate;
    int32_t samplesToNextClock;
};
// The offsets follow from the field sizes. state is padded to 8, four 8-byte fields bring
// projectTimeMusic to 40, and four more bring tempo to 72. tempo plus two int32 puts chord at 88,
// chord plus the subframes puts frameRate at 96, and after samplesToNextClock at 104 the size is
// padded to 112.
static_assert(sizeof(ProcessContext) == 112);
static_assert(offsetof(ProcessContext, sampleRate) == 8);
static_assert(offsetof(ProcessContext, projectTimeMusic) == 40);
static_assert(offsetof(ProcessContext, tempo) == 72);
static_assert(offsetof(ProcessContext, chord) == 88);
static_assert(offsetof(ProcessContext, frameRate) == 96);
static_assert(offsetof(ProcessContext, samplesToNextClock) == 104);

class IParamValueQueue : public FUnknown
{
public:
    static constexpr Uid iid = Uid::fromWords(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);

    virtual ParamID getParameterId() = 0;
    virtual int32_t getPointCount() = 0;
    virtual tresult getPoint(int32_t index, int32_t& sampleOffset, ParamValue& value) = 0;
    virtual tresult addPoint(int32_t sampleOffset, ParamValue value, int32_t& index) = 0;

protected:
    ~IParamValueQueue() = default;
};

class IParameterChanges : public FUnknown
{
public:
    static constexpr Uid iid = Uid::fromWords(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);

    virtual int32_t getParameterCount() = 0;
    virtual IParamValueQueue* getParameterData(int32_t index) = 0;
    virtual IParamValueQueue* addParameterData(const ParamID& id, int32_t& index) = 0;

protected:
    ~IParameterChanges() = default;
};

struct NoteOnEvent
{
    int16_t channel;
    int16_t pitch;
    float tuning;
    float velocity;
    int32_t length;
    int32_t noteId;
};
// Two int16 and four 4-byte fields give 20 bytes with no padding.
static_assert(sizeof(NoteOnEvent) == 20);

struct NoteOffEvent
{
    int16_t channel;
    int16_t pitch;
    float velocity;
    int32_t noteId;
    float tuning;
};
static_assert(sizeof(NoteOffEvent) == 16);

struct DataEvent
{
    enum DataTypes : uint32_t
    {
        kMidiSysEx = 0,
    };
    uint32_t size;
    uint32_t type;
    const uint8_t* bytes;
};
// 4 + 4 + an 8-byte pointer gives 16, so this assert, like the Event and ProcessData ones, holds
// only where pointers are 8 bytes.
static_assert(sizeof(DataEvent) == 16);

struct PolyPressureEvent
{
    int16_t channel;
    int16_t pitch;
    float pressure;
    int32_t noteId;
};
static_assert(sizeof(PolyPressureEvent) == 12);

struct Event
{
    enum EventFlags : uint16_t
    {
        kIsLive = 1 << 0,
    };
    enum EventTypes : uint16_t
    {
        kNoteOnEvent = 0,
        kNoteOffEvent = 1,
        kDataEvent = 2,
        kPolyPressureEvent = 3,
        kNoteExpressionValueEvent = 4,
        kNoteExpressionTextEvent = 5,
        kChordEvent = 6,
        kScaleEvent = 7,
        kLegacyMIDICCOutEvent = 65535,
    };

    int32_t busIndex;
    int32_t sampleOffset;
    TQuarterNotes ppqPosition;
    uint16_t flags;
    // type selects which union member holds the payload; for example, kNoteOnEvent means noteOn.
    uint16_t type;
    union
    {
        NoteOnEvent noteOn;
        NoteOffEvent noteOff;
        DataEvent data;
        PolyPressureEvent polyPressure;
        // The largest member (a text event) takes 24 bytes.
        uint8_t reserved[24];
    };
};
// Two int32 and the 8-byte ppqPosition take 16 bytes, so flags is at 16 and type at 18. The union
// is 8-aligned because of DataEvent's pointer and starts at 24. noteOn.velocity falls at 24 + 2 +
// 2 + 4 = 32, and the 24-byte union brings the total to 48.
static_assert(sizeof(Event) == 48);
static_assert(offsetof(Event, type) == 18);
static_assert(offsetof(Event, noteOn) == 24);
static_assert(offsetof(Event, noteOn.velocity) == 32);
static_assert(offsetof(Event, data.bytes) == 32);

class IEventList : public FUnknown
{
public:
    static constexpr Uid iid = Uid::fromWords(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);

    virtual int32_t getEventCount() = 0;
    virtual tresult getEvent(int32_t index, Event& e) = 0;
    virtual tresult addEvent(Event& e) = 0;

protected:
    ~IEventList() = default;
};

struct ProcessData
{
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t numSamples;
    int32_t numInputs;
    int32_t numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};
// Five int32 take 20 bytes, padded to 24 for the pointers; seven 8-byte pointers then bring the
// total to 24 + 56 = 80.
static_assert(sizeof(ProcessData) == 80);
static_assert(offsetof(ProcessData, inputs) == 24);
static_assert(offsetof(ProcessData, inputParameterChanges) == 40);
static_assert(offsetof(ProcessData, inputEvents) == 56);
static_assert(offsetof(ProcessData, processContext) == 72);

class IAudioProcessor : public FUnknown
{
public:
    static constexpr Uid iid = Uid::fromWords(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);

    virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32_t numIns,
                                       SpeakerArrangement* outputs, int32_t numOuts) = 0;
    virtual tresult getBusArrangement(BusDirection dir, int32_t index, SpeakerArrangement& arr) = 0;
    virtual tresult canProcessSampleSize(int32_t symbolicSampleSize) = 0;
    virtual uint32_t getLatencySamples() = 0;
    virtual tresult setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult setProcessing(TBool state) = 0;
    virtual tresult process(ProcessData& data) = 0;
    virtual uint32_t getTailSamples() = 0;

protected:
    ~IAudioProcessor() = default;
};

} // namespace Vst3
