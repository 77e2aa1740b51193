// One host processing call in the framework's terms: host parameter changes become queued
// changes (or MIDI controller events), host events become MIDI events, host buses become stereo
// pairs, and the plug-in renders sub-blocks cut where queued changes fall.

#include "framework/ProcessBlock.h"
#include "framework/SubBlocks.h"
#include "framework/TarselOS.h"
#include "framework/vst3/TarselVST3.h"
#include "framework/vst3/TarselVST3Parameter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr int32_t kMaxPairs = Tarsel::ProcessBlock::kMaxPairs;

uint8_t toDataByte(int32_t value)
{
    return uint8_t(value & 0x7F);
}

} // namespace

bool Tarsel_VST3::isControllerParameter(Vst3::ParamID id) const
{
    const auto first = Vst3::ParamID(midiControllerIds.front());
    const auto last = Vst3::ParamID(midiControllerIds.back());
    return first != 0 && id >= first && id <= last;
}

void Tarsel_VST3::makeControllerEvent(Vst3::ParamID id, int32_t sampleOffset, double value,
                                      Tarsel::MidiEvent& event) const
{
    const int32_t slot = int32_t(id - kFirstControllerId);
    const int32_t channel = slot / kControllersPerChannel;
    const int32_t controller = slot % kControllersPerChannel;
    const float amount = std::clamp(float(value), 0.0f, 1.0f);
    event = Tarsel::MidiEvent();
    event.sampleOffset = sampleOffset;
    event.channel = uint8_t(channel & 0x0F);
    if (controller < 128)
    {
        event.bytes[0] = uint8_t(0xB0 | (channel & 0x0F));
        event.bytes[1] = toDataByte(controller);
        event.bytes[2] = toDataByte(int32_t(amount * 127.0f));
    }
    else if (controller == 129)
    {
        const auto bend = int32_t(amount * 16383.0f);
        event.bytes[0] = uint8_t(0xE0 | (channel & 0x0F));
        event.bytes[1] = toDataByte(bend);
        event.bytes[2] = toDataByte(bend >> 7);
    }
    // Channel aftertouch (128) carries no message the plug-ins act on.
}

void Tarsel_VST3::readParameterChanges(Vst3::IParameterChanges* changes)
{
    if (!changes)
        return;
    const int32_t count = changes->getParameterCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Vst3::IParamValueQueue* queue = changes->getParameterData(i);
        if (!queue)
            continue;
        // Only the last point of a queue counts.
        const int32_t points = queue->getPointCount();
        int32_t offset = 0;
        double value = 0.0;
        if (points <= 0 || queue->getPoint(points - 1, offset, value) != Vst3::kResultOk)
            continue;
        const Vst3::ParamID id = queue->getParameterId();
        if (isControllerParameter(id))
        {
            Tarsel::MidiEvent event;
            makeControllerEvent(id, offset, value, event);
            midiEvents.push_back(event);
            continue;
        }
        if (id == kBypassId && ownBypass)
        {
            ownBypassOn.store(value != 0.0, std::memory_order_relaxed);
            setActive(value == 0.0);
        }
        TarselVST3Parameter* parameter = pluginParameter(id);
        if (!parameter || parameter->inGesture())
            continue;
        Tarsel::ParameterProperty* property = parameter->getProperty();
        if (double(property->getNormalizedValue()) != value)
        {
            plugin->queueParameterChange(property, float(value), offset);
            parameter->storeNormalized(value);
        }
    }
}

void Tarsel_VST3::readEvents(Vst3::IEventList* events)
{
    if (!events)
        return;
    const int32_t count = events->getEventCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Vst3::Event hostEvent{};
        if (events->getEvent(i, hostEvent) != Vst3::kResultOk)
            continue;
        Tarsel::MidiEvent event;
        event.sampleOffset = hostEvent.sampleOffset;
        switch (hostEvent.type)
        {
        case Vst3::Event::kNoteOnEvent:
        {
            const uint8_t channel = uint8_t(hostEvent.noteOn.channel & 0x0F);
            event.bytes[0] = uint8_t(0x90 | channel);
            event.bytes[1] = toDataByte(hostEvent.noteOn.pitch);
            event.bytes[2] = toDataByte(int32_t(hostEvent.noteOn.velocity * 127.0f));
            event.key = hostEvent.noteOn.pitch;
            event.type = Tarsel::kMidiNoteOn;
            event.velocity = hostEvent.noteOn.velocity;
            event.channel = channel;
            break;
        }
        case Vst3::Event::kNoteOffEvent:
        {
            const uint8_t channel = uint8_t(hostEvent.noteOff.channel & 0x0F);
            event.bytes[0] = uint8_t(0x80 | channel);
            event.bytes[1] = toDataByte(hostEvent.noteOff.pitch);
            event.key = hostEvent.noteOff.pitch;
            event.type = Tarsel::kMidiNoteOff;
            event.channel = channel;
            break;
        }
        case Vst3::Event::kDataEvent:
        {
            const uint32_t size = hostEvent.data.bytes ? std::min<uint32_t>(hostEvent.data.size, 4) : 0;
            if (size > 0)
                std::memcpy(event.bytes, hostEvent.data.bytes, size);
            event.type = event.bytes[0] & 0xF0;
            break;
        }
        default:
            continue;
        }
        midiEvents.push_back(event);
    }
}

void Tarsel_VST3::bindChannels(Vst3::AudioBusBuffers* buses, int32_t count, bool inputs, int32_t numSamples)
{
    std::array<float*, 48>& channels = inputs ? inputChannels : outputChannels;
    auto& scratch = inputs ? inputScratch : outputScratch;
    const auto bytes = size_t(std::max(numSamples, 0)) * sizeof(float);
    for (int32_t b = 0; b < count; ++b)
    {
        Vst3::AudioBusBuffers& bus = buses[b];
        float** host = bus.channelBuffers32;
        const int32_t available = host ? bus.numChannels : 0;
        float* left = available >= 1 ? host[0] : nullptr;
        float* right = available >= 2 ? host[1] : nullptr;
        Tarsel::StereoBuffer& stand = *scratch[size_t(b)];
        if (!left)
        {
            left = stand.getLeft();
            if (inputs && left)
                std::memset(left, 0, bytes);
        }
        if (!right)
        {
            right = stand.getRight();
            // A mono input feeds both sides; a missing one is silence.
            if (inputs && right)
            {
                if (available == 1)
                    std::memcpy(right, left, bytes);
                else
                    std::memset(right, 0, bytes);
            }
        }
        if (!inputs)
            bus.silenceFlags = 0;
        channels[size_t(2 * b)] = left;
        channels[size_t(2 * b + 1)] = right;
    }
}

void Tarsel_VST3::deliverEvents(Vst3::IEventList* events)
{
    readEvents(events);
    if (!midiEvents.empty())
    {
        plugin->processMidiEvents(midiEvents);
        midiEvents.clear();
    }
}

double Tarsel_VST3::fillTransport(const Vst3::ProcessContext* context, int32_t numSamples,
                                  Tarsel::TransportState& transport)
{
    using Context = Vst3::ProcessContext;
    Tarsel::ReportedTransport reported;
    double contextRate = processSetup.sampleRate;
    if (context)
    {
        const auto valid = [context](uint32_t flag) { return (context->state & flag) != 0; };
        reported.samplePosition = double(context->projectTimeSamples);
        if (valid(Context::kProjectTimeMusicValid))
            reported.ppqPosition = context->projectTimeMusic;
        if (valid(Context::kBarPositionValid))
            reported.barStartPpq = context->barPositionMusic;
        if (valid(Context::kTempoValid))
            reported.tempo = context->tempo;
        if (valid(Context::kTimeSigValid))
        {
            reported.timeSigNumerator = context->timeSigNumerator;
            reported.timeSigDenominator = context->timeSigDenominator;
        }
        reported.playing = valid(Context::kPlaying);
        reported.cycleActive = valid(Context::kCycleActive) ? 1 : 0;
        reported.recording = valid(Context::kRecording) ? 1 : 0;
        if (context->sampleRate > 0.0 && std::isfinite(context->sampleRate))
            contextRate = context->sampleRate;
    }
    reported.transportChanged = 1;
    reported.automationWriting = 1;
    reported.automationReading = 1;
    transportTracker.fill(reported, contextRate, numSamples, transport);
    // Beats are counted at the rate the plug-in runs at.
    transport.samplesToNextBeat =
        Tarsel::samplesToNextBeat(transport.tempo, transport.ppqPosition, processSetup.sampleRate);
    return contextRate;
}

Vst3::tresult Tarsel_VST3::process(Vst3::ProcessData& data)
{
    if (!plugin)
        return Vst3::kResultOk;
    if (data.symbolicSampleSize != Vst3::kSample32)
        return Vst3::kResultFalse;
    ProcessScope scope(*this, data.outputParameterChanges);

    // A bypass restored with a state comes first; the host's changes of this block follow it.
    if (restoredBypass.load(std::memory_order_relaxed) >= 0)
    {
        const int32_t restored = restoredBypass.exchange(-1);
        if (restored >= 0)
            takeRestoredBypass(restored != 0);
    }
    readParameterChanges(data.inputParameterChanges);
    holdHostValues();

    const int32_t numInputs =
        data.inputs ? std::min({data.numInputs, audioInputs.count(), int32_t(inputScratch.size()), kMaxPairs})
                    : 0;
    const int32_t numOutputs =
        data.outputs
            ? std::min({data.numOutputs, audioOutputs.count(), int32_t(outputScratch.size()), kMaxPairs})
            : 0;
    const int32_t numSamples = data.numSamples;
    if (numSamples == 0)
    {
        // A flush, with or without buses: the host's events and changes take effect although
        // no audio is rendered.
        deliverEvents(data.inputEvents);
        Tarsel::TransportState transport;
        fillTransport(data.processContext, 0, transport);
        int32_t length = 1;
        plugin->beginParameterBlock(&transport, 1);
        plugin->applyDueParameterChanges(&length);
        plugin->clearParameterQueue();
        return Vst3::kResultOk;
    }
    // Without buses the gathered events and queued changes wait for the next call.
    if ((numInputs <= 0 && entry.numInputPairs > 0) || numOutputs <= 0)
        return Vst3::kResultOk;

    deliverEvents(data.inputEvents);
    Tarsel::ProcessBlock& block = processBlock;
    if (numSamples < 0 || numSamples > processSetup.maxSamplesPerBlock || numSamples > scratchSamples)
        return Vst3::kResultFalse;
    const double contextRate = fillTransport(data.processContext, numSamples, block.transport);

    scope.follow(block.transport, numSamples);
    bindChannels(data.inputs, numInputs, true, numSamples);
    bindChannels(data.outputs, numOutputs, false, numSamples);
    Tarsel::buildProcessBlock(&block, inputChannels.data(), numInputs, outputChannels.data(), numOutputs,
                              numSamples);

    int32_t longest = plugin->getMaxSubBlockSize();
    if (longest <= 0 || numSamples < 2 * longest)
        longest = numSamples;
    plugin->beginParameterBlock(&block.transport, numSamples);
    Tarsel::processSubBlocks(*plugin, block, longest, true, contextRate);
    plugin->clearParameterQueue();
    return Vst3::kResultOk;
}
