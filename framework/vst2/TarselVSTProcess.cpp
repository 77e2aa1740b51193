// The VST 2 adapter's audio and MIDI path: events for the next block, one host block rendered
// as one or more plug-in sub-blocks over the host's channels (or over the adapter's own channel
// copies where the host's share memory), the transport from the host's time info, and the shape
// of the channel copies.

#include "framework/vst2/TarselVST.h"

#include "framework/ProcessBlock.h"
#include "framework/SubBlocks.h"
#include "framework/TarselOS.h"
#include "framework/TransportTracker.h"
#include "platform/vst2/Vst2Opcodes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{

constexpr int32_t kAllTimeInfo = 0xFFFF;

// called on the audio thread; no allocation
void clearHostChannels(float** channels, int32_t from, int32_t to, int32_t sampleFrames)
{
    if (!channels || sampleFrames <= 0)
        return;
    for (int32_t channel = std::max(from, 0); channel < to; ++channel)
        if (channels[channel])
            std::fill_n(channels[channel], sampleFrames, 0.0f);
}

// Whether count channels are all present and none of their first n samples lies in another's:
// a plug-in given such inputs and outputs may write any output before it has read every input.
// called on the audio thread; no allocation
bool channelsApart(float* const* inputs, int32_t inputCount, float* const* outputs, int32_t outputCount,
                   int32_t n)
{
    const auto overlap = [n](const float* a, const float* b) { return a < b + n && b < a + n; };
    for (int32_t o = 0; o < outputCount; ++o)
    {
        if (!outputs[o])
            return false;
        for (int32_t i = 0; i < inputCount; ++i)
            if (!inputs[i] || overlap(inputs[i], outputs[o]))
                return false;
        for (int32_t other = 0; other < o; ++other)
            if (overlap(outputs[other], outputs[o]))
                return false;
    }
    return true;
}

// What the host marks valid in its time info; nothing at all for none.
// called on the audio thread; no allocation
Tarsel::ReportedTransport reportedTransport(const Vst2::TimeInfo* time)
{
    Tarsel::ReportedTransport reported;
    if (!time)
        return reported;
    const auto valid = [time](int32_t flag) { return (time->flags & flag) != 0; };
    reported.samplePosition = time->samplePos;
    if (valid(Vst2::kPpqPosValid))
        reported.ppqPosition = time->ppqPos;
    if (valid(Vst2::kBarsValid))
        reported.barStartPpq = time->barStartPos;
    if (valid(Vst2::kTempoValid))
        reported.tempo = time->tempo;
    if (valid(Vst2::kTimeSigValid))
    {
        reported.timeSigNumerator = time->timeSigNumerator;
        reported.timeSigDenominator = time->timeSigDenominator;
    }
    reported.playing = valid(Vst2::kTransportPlaying);
    reported.transportChanged = valid(Vst2::kTransportChanged) ? 1 : 0;
    reported.cycleActive = valid(Vst2::kTransportCycleActive) ? 1 : 0;
    reported.recording = valid(Vst2::kTransportRecording) ? 1 : 0;
    reported.automationWriting = valid(Vst2::kAutomationWriting) ? 1 : 0;
    reported.automationReading = valid(Vst2::kAutomationReading) ? 1 : 0;
    return reported;
}

} // namespace

Tarsel::ReportedTransport TarselVST::hostTransport(int32_t filter)
{
    return reportedTransport(
        reinterpret_cast<const Vst2::TimeInfo*>(callHost(Vst2::audioMasterGetTime, 0, filter)));
}

void TarselVST::setSampleRate(float rate)
{
    // A rate of zero or less would stop every tempo and time computation.
    if (!(rate > 0.0f) || !std::isfinite(rate))
        return;
    sampleRate = rate;
    if (plugin)
        plugin->setSampleRate(rate);
}

void TarselVST::setBlockSize(intptr_t size)
{
    if (size <= 0 || size > std::numeric_limits<int32_t>::max())
        return;
    blockSize = int32_t(size);
    if (plugin)
        plugin->setBlockSize(blockSize);
    shapeChannelBuffers();
}

void TarselVST::shapeChannelBuffers()
{
    const int32_t inputs = std::min(std::max({2, inputChannels, entry.numInputPairs * 2}), kMaxChannels);
    const int32_t outputs = std::min(std::max({2, outputChannels, entry.numOutputPairs * 2}), kMaxChannels);
    inputBuffer.resize(blockSize, inputs);
    outputBuffer.resize(blockSize, outputs);
}

void TarselVST::mainsChanged(bool on)
{
    if (plugin)
        plugin->reset();
    // Hosts read the initial delay as they resume.
    reportLatencyChange();
    if (on && ((record.flags & Vst2::effFlagsIsSynth) || canDo(Vst2::PlugCanDo::kReceiveVstMidiEvent) == 1))
        callHost(Vst2::audioMasterWantMidi, 0, 1);
}

intptr_t TarselVST::setBypass(bool on)
{
    bypassed = on;
    if (!plugin)
        return 0;
    plugin->reset();
    plugin->setBypass(on);
    return 1;
}

intptr_t TarselVST::processEvents(const Vst2::Events* events)
{
    if (!events)
        return 0;
    for (int32_t i = 0; i < events->numEvents; ++i)
    {
        const Vst2::Event* event = events->events[i];
        if (!event || event->type != Vst2::kMidiType)
            continue;
        const auto* midi = reinterpret_cast<const Vst2::MidiEvent*>(event);
        Tarsel::MidiEvent received;
        // An offset before the block start would send the plug-in before its buffers.
        received.sampleOffset = std::max(midi->deltaFrames, 0);
        std::memcpy(received.bytes, midi->midiData, 3);
        received.type = received.bytes[0] & 0xF0;
        received.velocity = float(received.bytes[2] & 0x7F) / 127.0f;
        pendingEvents.push_back(received);
    }
    return 1;
}

intptr_t TarselVST::setSpeakerArrangement(const Vst2::SpeakerArrangement* input,
                                          const Vst2::SpeakerArrangement* output)
{
    if (input)
        inputChannels = std::clamp(input->numChannels, 0, kMaxChannels);
    if (output)
        outputChannels = std::clamp(output->numChannels, 0, kMaxChannels);
    shapeChannelBuffers();
    return 1;
}

void TarselVST::processReplacing(float** inputs, float** outputs, int32_t sampleFrames)
{
    AudioThreadScope audioThread(this);
    sampleFrames = std::max(sampleFrames, 0);
    if (!plugin)
    {
        clearHostChannels(outputs, 0, record.numOutputs, sampleFrames);
        return;
    }
    // Every event reaches the plug-in before any audio of its block.
    if (!pendingEvents.empty())
    {
        plugin->processMidiEvents(pendingEvents);
        pendingEvents.clear();
    }
    if (sampleFrames == 0)
        return;
    if (sampleFrames > blockSize)
        setBlockSize(sampleFrames);
    if (sampleFrames > inputBuffer.getCapacity() || sampleFrames > outputBuffer.getCapacity())
    {
        // The copies could not grow (out of memory): silence rather than a read past them.
        clearHostChannels(outputs, 0, record.numOutputs, sampleFrames);
        return;
    }

    const Tarsel::ReportedTransport reported = hostTransport(kAllTimeInfo);
    const int32_t hostInputs = std::min({inputBuffer.getChannelCount(), inputChannels, record.numInputs});
    const int32_t hostOutputs = std::min({outputBuffer.getChannelCount(), outputChannels, record.numOutputs});
    // The host's own channels when they are every channel the plug-in takes and gives and none
    // shares memory with another; otherwise the adapter's copies, so that a host may process in
    // place.
    const bool direct = inputs && outputs && hostInputs == inputBuffer.getChannelCount() &&
                        hostOutputs == outputBuffer.getChannelCount() &&
                        channelsApart(inputs, hostInputs, outputs, hostOutputs, sampleFrames);
    if (!direct)
    {
        if (inputs)
            inputBuffer.copyFrom(inputs, hostInputs, sampleFrames);
        else
            inputBuffer.clearHead(sampleFrames);
        if (inputChannels < 2 && inputBuffer.getChannelCount() >= 2)
            std::memcpy(inputBuffer.getChannel(1), inputBuffer.getChannel(0),
                        size_t(sampleFrames) * sizeof(float));
    }

    Tarsel::ProcessBlock& block = processBlock;
    Tarsel::buildProcessBlock(&block, direct ? inputs : inputBuffer.getChannels(),
                              inputBuffer.getChannelCount() / 2, direct ? outputs : outputBuffer.getChannels(),
                              outputBuffer.getChannelCount() / 2, sampleFrames);
    transportTracker.fill(reported, sampleRate, sampleFrames, block.transport);

    // While setParameter's thread holds the queue, this block leaves it alone.
    QueueHold queue(queueInUse);
    const bool ownsQueue = queue.held();
    if (ownsQueue)
        plugin->beginParameterBlock(&block.transport, sampleFrames);

    // Queued changes are applied between sub-blocks only while the quantise grid is on;
    // otherwise setParameter has set them already.
    const bool applyQueued = ownsQueue && plugin->getParameterQuantize() != -1;
    Tarsel::processSubBlocks(*plugin, block, plugin->getMaxSubBlockSize(), applyQueued, sampleRate);
    if (ownsQueue)
        plugin->clearParameterQueue();

    if (outputs && !direct)
        outputBuffer.copyTo(outputs, hostOutputs, sampleFrames);
    clearHostChannels(outputs, hostOutputs, record.numOutputs, sampleFrames);
}
