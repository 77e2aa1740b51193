/*
 * Hosts one VST 2 effect from the host side. open calls the entry point with the static callback,
 * checks the returned effect record and sends effOpen; the destructor stops the effect and closes
 * it. The callback finds its instance through the record's user field, or through the thread-local
 * opening pointer while the entry point is still running. answer serves host state, counts opcodes
 * and logs automation, gestures and I/O changes as notices under a lock. start, process and stop
 * follow a host's resume, render and suspend order, and process rebuilds its scratch tables
 * whenever the block or channel counts outgrow them.
 */
#include "Vst2Instance.h"

#include "platform/vst2/Vst2Constants.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host
{

namespace
{

// The instance whose entry-point call is running: the callback has no record to go by yet.
thread_local Vst2Instance* opening = nullptr;

// Size of the buffer text lends the effect for string requests; its last byte is forced to zero
// after each call.
constexpr size_t kHostTextSize = 256;

} // namespace

bool copyHostText(void* ptr, const std::string& text)
{
    if (!ptr)
        return false;
    // Keeps room for the terminator: text longer than one less than kMaxVendorStrLen is cut, and
    // an empty text writes just the zero byte.
    const size_t length = std::min(text.size(), size_t(Vst2::kMaxVendorStrLen - 1));
    std::memcpy(ptr, text.data(), length);
    static_cast<char*>(ptr)[length] = 0;
    return true;
}

Vst2Instance::Vst2Instance(int32_t currentId, const Vst2HostIdentity& identity)
    : currentId(currentId), identity(identity), callCounts(new std::atomic<int32_t>[kCountedOpcodes]())
{
    // As hosts answer their time query at any moment, before processing too.
    time.sampleRate = sampleRate;
    time.tempo = identity.tempo;
    time.timeSigNumerator = 4;
    time.timeSigDenominator = 4;
    // Only tempo and time signature are marked valid until process fills in positions, so an early
    // time query gets 4/4 at the identity's tempo and position zero.
    time.flags = Vst2::kTempoValid | Vst2::kTimeSigValid;
}

std::unique_ptr<Vst2Instance> Vst2Instance::open(Vst2::EntryPoint entry, int32_t currentId,
                                                 const Vst2HostIdentity& identity, std::string* error)
{
    std::unique_ptr<Vst2Instance> instance(new Vst2Instance(currentId, identity));
    // Set only around the entry call: the effect may call back before it has returned its record,
    // and the record's user field is not set until afterwards.
    opening = instance.get();
    Vst2::Effect* effect = entry ? entry(&Vst2Instance::callback) : nullptr;
    opening = nullptr;
    // The dispatcher and the three parameter and processing pointers are later called without
    // checks, so a record missing any of them is refused. The instance is then destroyed with
    // effect still null, so its destructor sends nothing.
    if (!effect || effect->magic != Vst2::kEffectMagic || !effect->dispatcher || !effect->setParameter ||
        !effect->getParameter || !effect->processReplacing)
    {
        *error = "the VST 2 entry point gave no usable effect record";
        return nullptr;
    }
    // From here on, callbacks reach this instance through user rather than through opening.
    effect->user = instance.get();
    instance->effect = effect;
    instance->dispatch(Vst2::effOpen);
    return instance;
}

Vst2Instance::~Vst2Instance()
{
    if (!effect)
        return;
    stop();
    dispatch(Vst2::effClose);
}

intptr_t Vst2Instance::callback(Vst2::Effect* effect, int32_t opcode, int32_t index, intptr_t value,
                                void* ptr, float opt)
{
    // Falls back to the opening instance when the record or its user field is unset; with neither,
    // every opcode except the version query answers 0.
    Vst2Instance* instance = effect && effect->user ? static_cast<Vst2Instance*>(effect->user) : opening;
    if (opcode == Vst2::audioMasterVersion)
        return Vst2::kInterfaceVersion;
    return instance ? instance->answer(opcode, index, value, ptr, opt) : 0;
}

intptr_t Vst2Instance::answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // Opcodes 0 to 63 are counted atomically because the audio and user-interface threads may call
    // back at once; other opcodes go uncounted.
    if (opcode >= 0 && opcode < kCountedOpcodes)
        callCounts[size_t(opcode)].fetch_add(1);
    switch (opcode)
    {
    case Vst2::audioMasterCurrentId:
        return currentId;
    case Vst2::audioMasterCanDo:
    {
        // A null pointer reads as an empty query, which matches no capability and answers 0.
        const std::string query = ptr ? static_cast<const char*>(ptr) : "";
        if (query == Vst2::HostCanDo::kShellCategory)
            return identity.supportsShells ? 1 : 0;
        return query == Vst2::HostCanDo::kSendVstTimeInfo || query == Vst2::HostCanDo::kSendVstEvents ||
                       query == Vst2::HostCanDo::kSendVstMidiEvent ||
                       query == Vst2::HostCanDo::kAcceptIOChanges
                   ? 1
                   : 0;
    }
    case Vst2::audioMasterGetTime:
        // The address of the member time is handed out, so the effect reads whatever process last
        // wrote there.
        return suppliesTime ? reinterpret_cast<intptr_t>(&time) : 0;
    case Vst2::audioMasterGetVendorString:
        return copyHostText(ptr, identity.vendor) ? 1 : 0;
    case Vst2::audioMasterGetProductString:
        return copyHostText(ptr, identity.product) ? 1 : 0;
    case Vst2::audioMasterGetVendorVersion:
        return identity.vendorVersion;
    case Vst2::audioMasterGetSampleRate:
        // Truncated to whole hertz; for example, 44100.5 answers 44100.
        return intptr_t(sampleRate);
    case Vst2::audioMasterGetBlockSize:
        return blockSize;
    case Vst2::audioMasterAutomate:
        record({opcode, index, opt});
        if (onAutomate)
            onAutomate(this, index, opt);
        return 1;
    case Vst2::audioMasterBeginEdit:
    case Vst2::audioMasterEndEdit:
    case Vst2::audioMasterIOChanged:
        // For these notices the payload is the integer value stored as a float, whereas automation
        // stores the float opt.
        record({opcode, index, float(value)});
        return 1;
    case Vst2::audioMasterUpdateDisplay:
    case Vst2::audioMasterWantMidi:
        return 1;
    default:
        return 0;
    }
}

int Vst2Instance::countCalls(int32_t opcode) const
{
    return opcode >= 0 && opcode < kCountedOpcodes ? callCounts[size_t(opcode)].load() : 0;
}

void Vst2Instance::record(const Notice& notice)
{
    std::lock_guard<std::mutex> hold(noticeLock);
    notices.push_back(notice);
}

intptr_t Vst2Instance::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

std::string Vst2Instance::text(int32_t opcode, int32_t index)
{
    // Zero-filled, so an effect that writes nothing gives an empty string; the forced terminator
    // below bounds an effect that fills the whole buffer.
    char buffer[kHostTextSize] = {};
    dispatch(opcode, index, 0, buffer);
    buffer[kHostTextSize - 1] = 0;
    return buffer;
}

std::string Vst2Instance::parameterName(int32_t index)
{
    Vst2::ParameterProperties properties{};
    // An answer of 1 means the effect filled the properties; any other answer falls back to the
    // plain name request.
    if (dispatch(Vst2::effGetParameterProperties, index, 0, &properties) == 1)
    {
        properties.label[Vst2::kMaxLabelLen - 1] = 0;
        return properties.label;
    }
    return text(Vst2::effGetParamName, index);
}

void Vst2Instance::setParameter(int32_t index, float normalized)
{
    effect->setParameter(effect, index, normalized);
}

float Vst2Instance::getParameter(int32_t index)
{
    return effect->getParameter(effect, index);
}

void Vst2Instance::start(double rate, int32_t maxBlockSize)
{
    // Stopping first lets start be called again with new settings: the effect is suspended before
    // its rate and block size change, then resumed.
    stop();
    sampleRate = rate;
    blockSize = maxBlockSize;
    time.sampleRate = rate;
    // The sample rate travels in opt as a float, and the block size travels in value.
    dispatch(Vst2::effSetSampleRate, 0, 0, nullptr, float(rate));
    dispatch(Vst2::effSetBlockSize, 0, maxBlockSize);
    dispatch(Vst2::effSetProcessPrecision, 0, Vst2::kProcessPrecision32);
    // Buffers are sized before resuming, so process reallocates nothing while n stays within
    // maxBlockSize and the channel counts hold.
    prepareBuffers(maxBlockSize);
    dispatch(Vst2::effMainsChanged, 0, 1);
    dispatch(Vst2::effStartProcess);
    running = true;
}

void Vst2Instance::stop()
{
    // Only a running effect is suspended, so the destructor and start may call stop at any time.
    if (!running)
        return;
    dispatch(Vst2::effStopProcess);
    dispatch(Vst2::effMainsChanged, 0, 0);
    running = false;
}

void Vst2Instance::prepareBuffers(int32_t maxBlockSize)
{
    // At least one frame, so a block size of 0 still gives the silence and discard buffers real
    // storage.
    const size_t frames = size_t(std::max(maxBlockSize, 1));
    silence.assign(frames, 0.0f);
    extraOutputs.assign(size_t(std::max(effect->numOutputs, 0)), std::vector<float>(frames));
    inputTable.assign(size_t(std::max(effect->numInputs, 0)), nullptr);
    outputTable.assign(size_t(std::max(effect->numOutputs, 0)), nullptr);
}

void Vst2Instance::process(float* const* inputs, int32_t inputPairs, float* const* outputs, int32_t n,
                           const Transport& transport, const std::vector<BlockMidiMessage>& midi)
{
    // Rebuilds when n exceeds the prepared size or the effect's channel counts changed. For
    // example, blockSize 512 and n 1024 prepare 1024 frames.
    if (size_t(n) > silence.size() || inputTable.size() != size_t(std::max(effect->numInputs, 0)) ||
        outputTable.size() != size_t(std::max(effect->numOutputs, 0)))
        prepareBuffers(std::max(n, blockSize));

    time.samplePos = transport.samplePosition;
    time.sampleRate = transport.sampleRate;
    time.ppqPos = transport.ppqPosition;
    time.tempo = transport.tempo;
    // The bar start assumes 4/4: ppq 9.5 gives floor(2.375) * 4 = 8.
    time.barStartPos = std::floor(transport.ppqPosition / 4.0) * 4.0;
    time.timeSigNumerator = 4;
    time.timeSigDenominator = 4;
    time.flags = Vst2::kPpqPosValid | Vst2::kTempoValid | Vst2::kBarsValid | Vst2::kTimeSigValid |
                 (transport.playing ? Vst2::kTransportPlaying : 0);

    // The events live in members, so their addresses stay valid through effProcessEvents and until
    // the next process call reassigns them.
    midiEvents.assign(midi.size(), Vst2::MidiEvent{});
    // A raw byte buffer sized for the list header plus one event pointer per message, zeroed
    // before numEvents and the pointers are filled in.
    eventList.assign(sizeof(Vst2::Events) + midi.size() * sizeof(Vst2::Event*), 0);
    auto* list = reinterpret_cast<Vst2::Events*>(eventList.data());
    list->numEvents = int32_t(midi.size());
    for (size_t i = 0; i < midi.size(); ++i)
    {
        Vst2::MidiEvent& event = midiEvents[i];
        event.type = Vst2::kMidiType;
        event.byteSize = sizeof(Vst2::MidiEvent);
        event.deltaFrames = midi[i].sampleOffset;
        // Three MIDI bytes are copied per message, and deltaFrames places the message within the
        // block.
        std::memcpy(event.midiData, midi[i].bytes, 3);
        list->events[i] = reinterpret_cast<Vst2::Event*>(&event);
    }
    dispatch(Vst2::effProcessEvents, 0, 0, list);

    for (size_t c = 0; c < inputTable.size(); ++c)
        inputTable[c] = int32_t(c) < 2 * inputPairs ? inputs[c] : silence.data();
    for (size_t c = 0; c < outputTable.size(); ++c)
        outputTable[c] = c < 2 ? outputs[c] : extraOutputs[c].data();
    effect->processReplacing(effect, inputTable.data(), outputTable.data(), n);
}

std::vector<uint8_t> Vst2Instance::getChunk(bool program)
{
    void* data = nullptr;
    // effGetChunk stores a pointer to the effect's own memory in data and answers its size; the
    // bytes are copied out at once.
    const intptr_t size = dispatch(Vst2::effGetChunk, program ? 1 : 0, 0, &data);
    if (!data || size <= 0)
        return {};
    return std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

intptr_t Vst2Instance::setChunk(const std::vector<uint8_t>& chunk, bool program)
{
    std::vector<uint8_t> copy(chunk); // hosts hand over their own memory
    return dispatch(Vst2::effSetChunk, program ? 1 : 0, intptr_t(copy.size()), copy.data());
}

} // namespace host
