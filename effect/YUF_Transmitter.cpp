#include "effect/YUF_Transmitter.h"

#include "effect/SharedChannelRegistry.h"
#include "effect/SongPosition.h"

#include <algorithm>
#include <cmath>

namespace
{

// Above this a block size is taken as this (twice it must still fit 32 bits).
constexpr int32_t kLargestBlockSize = 1 << 22;

bool hasPair(const Tarsel::StereoBuffer* pairs, int32_t count)
{
    return count > 0 && pairs[0].getLeft() && pairs[0].getRight();
}

// What an open editor is shown while the Transmitter is bypassed.
constexpr float kSilence[CYUF_Transmitter::kBypassDisplayLength] = {};

float largestMagnitude(const float* samples, int32_t n)
{
    float peak = 0.0f;
    for (int32_t i = 0; i < n; ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

} // namespace

CYUF_Transmitter::CYUF_Transmitter(Tarsel::TarselCallback* host) : CYUF_Companion(host, "TRANSMITTER")
{
    channel =
        static_cast<CSharedAudioChannel*>(CSharedChannelRegistry::instance().create(kSharedChannelAudio));
    scopeProvider.setNumLayers(1);
    scopeProvider.setLengthMs(kScopeLengthMs);
    scopeInput.kind = kScopeInputStereo;
    scopeInput.channelChoice = 4; // both channels
    displayBuffer.resize(kInitialDisplayLength, 2);
    scopeInput.first = displayBuffer.getChannel(0);
    scopeInput.second = displayBuffer.getChannel(1);
    if (const TransmitterEditorMaker make = getTransmitterEditorMaker())
    {
        const CompanionEditorParts<ITransmitterEditorLink> made = make(this);
        editor = made.editor;
        editorLink = made.editor ? made.link : nullptr;
    }
    attachChannel(channel);
}

CYUF_Transmitter::~CYUF_Transmitter()
{
    removeChannelAndEditor();
    editorLink = nullptr;
}

bool CYUF_Transmitter::isEditorOpen() const
{
    return editorLink && editorLink->isShowing();
}

void CYUF_Transmitter::process(Tarsel::ProcessBlock* block)
{
    if (!block || block->numSamples < 0)
        return;
    const int32_t n = block->numSamples;
    if (!audioRoad.enterBlock())
    {
        // Another thread resets the stopped Transmitter right now: this block is silent.
        if (n > 0 && hasPair(block->outputs, block->numOutputPairs))
            block->outputs[0].clear(n);
        return;
    }
    takeResetRequest();
    if (bypass)
    {
        // Nothing is published and the outputs stay as the host gave them.
        // An open editor sees silence, so its meters fall and its spectrum empties.
        if (isEditorOpen())
        {
            peakLeft.store(0.0f, std::memory_order_relaxed);
            peakRight.store(0.0f, std::memory_order_relaxed);
            editorLink->onAudioBlock(kSilence, kSilence, kBypassDisplayLength);
        }
        return;
    }

    Tarsel::StereoBuffer* published = channel->getBuffer();
    if (n > published->getSize())
        channel->prepare(n);
    const int32_t count = std::min(n, published->getSize()); // short only when memory ran out
    if (hasPair(block->inputs, block->numInputPairs))
        published->copyFrom(block->inputs[0], count);
    else if (count > 0)
        published->clear(count);

    // Listeners read the block during this call, on this thread.
    channel->setSampleCount(count);
    channel->setTimeStamp(double(songPositionInSamples(block->transport, sampleRate)));
    channel->notify(kSharedChannelAudioBlock);

    delayInto(*block, n);
    updatePeaks(*block, n);
    channel->setSampleCount(0);
    published->clear(0);
    feedDisplay(*block, n);
    if (isEditorOpen() && hasPair(block->outputs, block->numOutputPairs))
        editorLink->onAudioBlock(block->outputs[0].getLeft(), block->outputs[0].getRight(), n);
}

void CYUF_Transmitter::delayInto(const Tarsel::ProcessBlock& block, int32_t n)
{
    const bool input = hasPair(block.inputs, block.numInputPairs);
    const bool output = hasPair(block.outputs, block.numOutputPairs);
    const float* inLeft = input ? block.inputs[0].getLeft() : nullptr;
    const float* inRight = input ? block.inputs[0].getRight() : nullptr;
    float* outLeft = output ? block.outputs[0].getLeft() : nullptr;
    float* outRight = output ? block.outputs[0].getRight() : nullptr;
    float* ringLeft = delayRing.getChannel(0);
    float* ringRight = delayRing.getChannel(1);

    if (ringLength <= 0 || !ringLeft || !ringRight)
    {
        // No block size yet: no delay either (the latency reported is 0).
        for (int32_t i = 0; output && i < n; ++i)
        {
            outLeft[i] = input ? inLeft[i] : 0.0f;
            outRight[i] = input ? inRight[i] : 0.0f;
        }
        return;
    }
    // Each sample is read before the output is written: hosts often process in place.
    int32_t position = ringPosition;
    for (int32_t i = 0; i < n; ++i)
    {
        if (++position >= ringLength)
            position = 0;
        const float left = input ? inLeft[i] : 0.0f;
        const float right = input ? inRight[i] : 0.0f;
        if (output)
        {
            outLeft[i] = ringLeft[position];
            outRight[i] = ringRight[position];
        }
        ringLeft[position] = left;
        ringRight[position] = right;
    }
    ringPosition = position;
}

void CYUF_Transmitter::updatePeaks(const Tarsel::ProcessBlock& block, int32_t n)
{
    const bool output = hasPair(block.outputs, block.numOutputPairs);
    peakLeft.store(output ? largestMagnitude(block.outputs[0].getLeft(), n) : 0.0f,
                   std::memory_order_relaxed);
    peakRight.store(output ? largestMagnitude(block.outputs[0].getRight(), n) : 0.0f,
                    std::memory_order_relaxed);
}

void CYUF_Transmitter::feedDisplay(const Tarsel::ProcessBlock& block, int32_t n)
{
    // A block longer than the size the host set goes through the display buffer in pieces, so
    // that the buffer is never overrun.
    // The display buffer only feeds the scope of an open editor.
    const int32_t capacity = displayBuffer.getCapacity();
    if (capacity <= 0 || !hasPair(block.outputs, block.numOutputPairs) || !isEditorOpen())
        return;
    for (int32_t offset = 0; offset < n;)
    {
        const int32_t piece = std::min(capacity, n - offset);
        const float* source[2] = {block.outputs[0].getLeft() + offset, block.outputs[0].getRight() + offset};
        displayBuffer.copyFrom(source, 2, piece);
        ScopeLayerInput* inputs[] = {&scopeInput};
        scopeProvider.pushSamples(inputs, piece);
        offset += piece;
    }
}

void CYUF_Transmitter::setSampleRate(float rate)
{
    // Hosts set rates with processing stopped.
    audioRoad.stopped();
    Tarsel::TarselOS::setSampleRate(rate);
    if (editorLink)
        editorLink->setSampleRate(rate);
    scopeProvider.setSampleRate(rate);
}

void CYUF_Transmitter::setBlockSize(int32_t n)
{
    const int32_t length = std::clamp(n, 0, kLargestBlockSize);
    channel->prepare(length);
    ringPosition = 0;
    ringLength = 2 * length;
    setLatency(ringLength);
    delayRing.resize(ringLength, 2);
    displayBuffer.resize(length, 2);
    scopeInput.first = displayBuffer.getChannel(0);
    scopeInput.second = displayBuffer.getChannel(1);
}

void CYUF_Transmitter::reset()
{
    // Hosts reset on their user-interface thread too (a bypass switch), also while the
    // Transmitter processes: then its audio thread resets at its next block start.
    resetRequested.store(true);
    if (!audioRoad.tryHold())
        return;
    takeResetRequest();
    audioRoad.release();
}

void CYUF_Transmitter::takeResetRequest()
{
    // called on the audio thread; no allocation
    if (!resetRequested.load(std::memory_order_relaxed) || !resetRequested.exchange(false))
        return;
    channel->getBuffer()->clear(0);
    channel->setSampleCount(0);
    channel->notify(kSharedChannelAudioBlock);
    delayRing.clear();
}

void CYUF_Transmitter::suspend()
{
    audioRoad.stopped();
}

void CYUF_Transmitter::getPeaks(float* left, float* right) const
{
    if (left)
        *left = peakLeft.load(std::memory_order_relaxed);
    if (right)
        *right = peakRight.load(std::memory_order_relaxed);
}
