#include "framework/aax/TarselAAXProcess.h"

#include "framework/ProcessBlock.h"
#include "framework/SubBlocks.h"
#include "framework/TarselOS.h"
#include "framework/TransportTracker.h"
#include "framework/aax/TarselAAXWrapper.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{

// called on the audio thread; no allocation (unless a block brings more than the reserved events)
void collectMidi(Tarsel_AAX_Wrapper& wrapper, AAX_IMIDINode* node)
{
    std::vector<Tarsel::MidiEvent>& events = wrapper.blockMidiEvents();
    events.clear();
    if (!wrapper.hasMidiInput() || !node)
        return;
    const AAX_CMidiStream* stream = node->GetNodeBuffer();
    if (!stream || !stream->mBuffer)
        return;
    for (uint32_t i = 0; i < stream->mBufferSize; ++i)
    {
        const AAX_CMidiPacket& packet = stream->mBuffer[i];
        Tarsel::MidiEvent event;
        event.sampleOffset = int32_t(std::min<uint32_t>(packet.mTimestamp, INT32_MAX));
        std::memcpy(event.bytes, packet.mData, sizeof event.bytes);
        events.push_back(event);
    }
}

// What the host's transport answers; a call that fails gives nothing.
// called on the audio thread; no allocation
Tarsel::ReportedTransport readTransport(AAX_IMIDINode* node)
{
    Tarsel::ReportedTransport reported;
    const AAX_ITransport* transport = node ? node->GetTransport() : nullptr;
    if (!transport)
        return reported;
    double tempo = 0.0;
    if (transport->GetCurrentTempo(&tempo) == AAX_SUCCESS)
        reported.tempo = tempo;
    int32_t numerator = 0;
    int32_t denominator = 0;
    if (transport->GetCurrentMeter(&numerator, &denominator) == AAX_SUCCESS)
    {
        reported.timeSigNumerator = numerator;
        reported.timeSigDenominator = denominator;
    }
    bool playing = false;
    if (transport->IsTransportPlaying(&playing) == AAX_SUCCESS)
        reported.playing = playing;
    int64_t location = 0;
    if (transport->GetCurrentNativeSampleLocation(&location) == AAX_SUCCESS)
        reported.samplePosition = double(std::max<int64_t>(location, 0));
    return reported;
}

// The index of the side-chain channel while it is connected, else -1. The host's input list
// holds the stem's channels and then the side chain, so an index past them holds nothing.
int32_t connectedSideChain(const TarselAAXContext& context, const PluginListEntry& entry,
                           int32_t stemChannels)
{
    if (!entry.hasSidechain || !context.sideChainIndex)
        return -1;
    const int32_t index = *context.sideChainIndex;
    return index > 0 && index <= stemChannels ? index : -1;
}

template <typename Proc>
void forEachInstance(void* const instancesBegin[], const void* instancesEnd, Proc proc)
{
    if (!instancesBegin)
        return;
    for (void* const* instance = instancesBegin; instance < static_cast<void* const*>(instancesEnd);
         ++instance)
        proc(static_cast<const TarselAAXContext*>(*instance));
}

} // namespace

void tarselAAXProcessInstance(const TarselAAXContext* context, int32_t inputChannels, int32_t outputChannels)
{
    if (!context || !context->wrapper || !*context->wrapper)
        return;
    Tarsel_AAX_Wrapper& wrapper = **context->wrapper;
    const int32_t numSamples = context->blockLength ? std::max(*context->blockLength, 0) : 0;
    collectMidi(wrapper, context->midiInput);
    Tarsel::TarselOS* plugin = wrapper.getPlugin();
    if (!plugin)
        return;
    std::vector<Tarsel::MidiEvent>& events = wrapper.blockMidiEvents();
    if (!events.empty())
        plugin->processMidiEvents(events);
    if (numSamples == 0 || !context->inputs || !context->outputs)
        return;

    const double sampleRate =
        context->sampleRate ? double(*context->sampleRate) : double(plugin->getSampleRate());

    // Input pair 0 is the stem (a mono channel feeds both sides), pair 1 the side chain.
    float* inputs[4];
    inputs[0] = context->inputs[0];
    inputs[1] = inputChannels >= 2 ? context->inputs[1] : context->inputs[0];
    int32_t inputPairs = std::min(plugin->getNumInputPairs(), 1);
    const int32_t sideChain = connectedSideChain(*context, wrapper.getEntry(), inputChannels);
    if (sideChain > 0)
    {
        inputs[2] = inputs[3] = context->inputs[sideChain];
        inputPairs = std::max(inputPairs, 0) + 1;
    }
    // A mono output is both sides of the pair: it keeps what the plug-in writes last.
    float* outputs[2];
    outputs[0] = context->outputs[0];
    outputs[1] = outputChannels >= 2 ? context->outputs[1] : context->outputs[0];
    const int32_t outputPairs = std::min(plugin->getNumOutputPairs(), 1);

    Tarsel::ProcessBlock block;
    Tarsel::buildProcessBlock(&block, inputs, inputPairs, outputs, outputPairs, numSamples);
    wrapper.getTransportTracker().fill(readTransport(context->transport), sampleRate, numSamples,
                                       block.transport);
    Tarsel::processSubBlocks(*plugin, block, plugin->getMaxSubBlockSize(), false, sampleRate);
}

void tarselAAXProcessStereoToStereo(void* const instancesBegin[], const void* instancesEnd)
{
    forEachInstance(instancesBegin, instancesEnd,
                    [](const TarselAAXContext* context) { tarselAAXProcessInstance(context, 2, 2); });
}

void tarselAAXProcessMonoToStereo(void* const instancesBegin[], const void* instancesEnd)
{
    forEachInstance(instancesBegin, instancesEnd,
                    [](const TarselAAXContext* context) { tarselAAXProcessInstance(context, 1, 2); });
}

void tarselAAXProcessMonoToMono(void* const instancesBegin[], const void* instancesEnd)
{
    forEachInstance(instancesBegin, instancesEnd,
                    [](const TarselAAXContext* context) { tarselAAXProcessInstance(context, 1, 1); });
}
