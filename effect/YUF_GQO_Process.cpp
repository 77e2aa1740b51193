// The audio road of the ducking effect: input gain, look-ahead delay, band split, band
// envelopes, band mix, EQ and output gain; the bypass road; the display hand-over.

#include "effect/FloatControlGuard.h"
#include "effect/SongPosition.h"
#include "effect/YUF_GQO.h"
#include "effect/YUF_GQO_EditorLink.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

bool isUsableTempo(float bpm)
{
    return bpm > 0.0f && std::isfinite(bpm);
}

void copySamples(const float* from, float* to, int32_t n)
{
    if (n <= 0 || from == to)
        return;
    if (from == nullptr)
        std::memset(to, 0, sizeof(float) * size_t(n));
    else
        std::memmove(to, from, sizeof(float) * size_t(n));
}

} // namespace

void CYUF_GQO::process(Tarsel::ProcessBlock* block)
{
    runBlock(block, getBypass());
}

void CYUF_GQO::processBypassed(Tarsel::ProcessBlock* block)
{
    runBlock(block, true);
}

void CYUF_GQO::runBlock(Tarsel::ProcessBlock* block, bool bypassed)
{
    if (block == nullptr || block->numOutputPairs < 1)
        return;
    // Parameter changes made on other threads since the last block take effect here.
    applyRecordedChanges();
    CFloatControlScope controlWord;
    const Tarsel::StereoBuffer& output = block->outputs[0];
    if (output.getLeft() == nullptr || output.getRight() == nullptr)
        return;

    Span span;
    if (block->numInputPairs >= 1 && block->inputs[0].getLeft() != nullptr && block->inputs[0].getRight() != nullptr)
    {
        span.inLeft = block->inputs[0].getLeft();
        span.inRight = block->inputs[0].getRight();
    }
    if (block->numInputPairs >= 2 && block->inputs[1].getLeft() != nullptr && block->inputs[1].getRight() != nullptr)
    {
        span.sideLeft = block->inputs[1].getLeft();
        span.sideRight = block->inputs[1].getRight();
    }
    span.outLeft = output.getLeft();
    span.outRight = output.getRight();
    span.transport = block->transport;

    const int32_t total = std::max(block->numSamples, 0);
    if (blockSize <= 0)
    {
        // Nothing is allocated before the host sets a block size: silence is all that is safe.
        copySamples(nullptr, span.outLeft, total);
        copySamples(nullptr, span.outRight, total);
        return;
    }
    // A host block longer than the size the host set runs as several spans, so that no buffer
    // of the effect ever overruns.
    int32_t done = 0;
    do
    {
        Span part = span;
        part.n = std::min(total - done, blockSize);
        if (done > 0)
        {
            const auto advance = [done](const float* p) { return p != nullptr ? p + done : nullptr; };
            part.inLeft = advance(span.inLeft);
            part.inRight = advance(span.inRight);
            part.sideLeft = advance(span.sideLeft);
            part.sideRight = advance(span.sideRight);
            part.outLeft = span.outLeft + done;
            part.outRight = span.outRight + done;
            part.transport.samplePosition += double(done);
            if (isUsableTempo(span.transport.tempo))
                part.transport.ppqPosition += double(done) / double(sampleRate) * double(span.transport.tempo) / 60.0;
        }
        if (bypassed)
            processSpanBypassed(part);
        else
            processSpan(part);
        done += part.n;
    } while (done < total);
}

void CYUF_GQO::processSpan(const Span& span)
{
    const int32_t n = span.n;
    const float blockTempo = span.transport.tempo;
    if (isUsableTempo(blockTempo) && blockTempo != tempoBlock.tempo.load(std::memory_order_relaxed))
        setTempo(blockTempo);

    handOverPendingEvents(songPositionInSamples(span.transport, sampleRate));
    blockLength = n;
    updateTriggers(span);

    float* workLeft = workBuffer.getLeft();
    float* workRight = workBuffer.getRight();
    copySamples(span.inLeft, workLeft, n);
    copySamples(span.inRight, workRight, n);
    inputGain.processStereo(workBuffer, n);
    delay.process(workLeft, workRight, n);

    splitBands(n);
    // Both band envelopes advance together, then duck and mix their bands in one pass.
    CDuckEnvelope::renderGainPair(lowEnvelope, gainCurves.getLeft(), highEnvelope, gainCurves.getRight(), n);
    duckAndMixBands(n);

    CBiquadFilter::processCascade(eq1, eq2, outputBuffer.getLeft(), outputBuffer.getRight(), n);
    outputGain.processStereo(outputBuffer, n);
    copySamples(outputBuffer.getLeft(), span.outLeft, n);
    copySamples(outputBuffer.getRight(), span.outRight, n);

    feedDisplays(n);
}

void CYUF_GQO::handOverPendingEvents(int64_t songPosition)
{
    // Events a Keyrelay handed over wait for the next block when its thread holds the lock.
    if (CoreMutexTryLock(&instanceLock))
    {
        for (Tarsel::MidiEvent& event : pendingEvents)
        {
            if (blockEvents.size() == blockEvents.capacity())
                break;
            // Offsets are song positions in samples; the difference is taken modulo 2^32, so it
            // stays right when 32-bit offsets have wrapped in a long session.
            const int32_t offset = offsetBySongPosition(event.sampleOffset, -songPosition);
            event.sampleOffset = std::max(offset, 0);
            blockEvents.push_back(event);
        }
        pendingEvents.clear();
        CoreMutexUnlock(&instanceLock);
    }
    for (Tarsel::MidiEvent& event : blockEvents)
        processMidiEvent(&event);
    blockEvents.clear();
}

void CYUF_GQO::splitBands(int32_t n)
{
    switch (filterType.load(std::memory_order_relaxed))
    {
    case kFilterNotch:
        notchLowPass.process(workBuffer, lowBuffer, n);
        notchHighPass.process(workBuffer, highBuffer, n);
        break;
    case kFilterSteep:
        crossover.process(workBuffer, lowBuffer, highBuffer, n);
        break;
    default:
        onePoleSplitter.process(workBuffer.getLeft(), workBuffer.getRight(), lowBuffer.getLeft(),
                                lowBuffer.getRight(), highBuffer.getLeft(), highBuffer.getRight(), n);
        break;
    }
}

void CYUF_GQO::duckAndMixBands(int32_t n)
{
    float* __restrict outLeft = outputBuffer.getLeft();
    float* __restrict outRight = outputBuffer.getRight();
    const float* __restrict lowLeft = lowBuffer.getLeft();
    const float* __restrict lowRight = lowBuffer.getRight();
    const float* __restrict highLeft = highBuffer.getLeft();
    const float* __restrict highRight = highBuffer.getRight();
    // The band gains, which then become the display curves (1 - 2 x gain).
    float* __restrict lowGain = gainCurves.getLeft();
    float* __restrict highGain = gainCurves.getRight();
    switch (listenTo.load(std::memory_order_relaxed))
    {
    case kListenLowBand:
        for (int32_t i = 0; i < n; ++i)
        {
            outLeft[i] = lowLeft[i] * lowGain[i];
            outRight[i] = lowRight[i] * lowGain[i];
        }
        break;
    case kListenHighBand:
        for (int32_t i = 0; i < n; ++i)
        {
            outLeft[i] = highLeft[i] * highGain[i];
            outRight[i] = highRight[i] * highGain[i];
        }
        break;
    default:
        for (int32_t i = 0; i < n; ++i)
        {
            outLeft[i] = lowLeft[i] * lowGain[i] + highLeft[i] * highGain[i];
            outRight[i] = lowRight[i] * lowGain[i] + highRight[i] * highGain[i];
        }
        break;
    }
    for (int32_t i = 0; i < n; ++i)
    {
        lowGain[i] = 1.0f - 2.0f * lowGain[i];
        highGain[i] = 1.0f - 2.0f * highGain[i];
    }
}

void CYUF_GQO::feedDisplays(int32_t n)
{
    // The displays skip a block rather than wait for another plug-in's thread.
    if (!CoreMutexTryLock(&instanceLock))
        return;
    if (editorLink != nullptr)
    {
        lowScope.pushSamples(lowLayerPointers, n);
        highScope.pushSamples(highLayerPointers, n);
        editorLink->invalidateEnvelopeDisplays();
        editorLink->onAudioBlock(n);
    }
    clearCaptureLocked();
    CoreMutexUnlock(&instanceLock);
}

void CYUF_GQO::processSpanBypassed(const Span& span)
{
    const int32_t n = span.n;
    // Events that arrive while bypassed are dropped.
    if (CoreMutexTryLock(&instanceLock))
    {
        pendingEvents.clear();
        CoreMutexUnlock(&instanceLock);
    }
    blockEvents.clear();

    // The output keeps the latency of the normal road.
    copySamples(span.inLeft, span.outLeft, n);
    copySamples(span.inRight, span.outRight, n);
    delay.process(span.outLeft, span.outRight, n);
    copySamples(span.outLeft, outputBuffer.getLeft(), n);
    copySamples(span.outRight, outputBuffer.getRight(), n);
    blockLength = n;

    if (editorLink != nullptr)
    {
        if (triggerMode.load(std::memory_order_relaxed) != kTriggerAudio ||
            scopeSource.load(std::memory_order_relaxed) != 2)
        {
            lowScope.pushSamples(lowLayerPointers, n);
            highScope.pushSamples(highLayerPointers, n);
            editorLink->invalidateEnvelopeDisplays();
        }
        editorLink->onAudioBlock(n);
    }
    if (CoreMutexTryLock(&instanceLock))
    {
        clearCaptureLocked();
        CoreMutexUnlock(&instanceLock);
    }
    // The meters show the delayed input as both input and output; -1 marks curves without
    // ducking data.
    if (n > 0)
        outputBuffer.updatePeaks(&bypassPeaks[0], &bypassPeaks[1], n);
    bypassPeaks[2] = bypassPeaks[0];
    bypassPeaks[3] = bypassPeaks[1];
    std::fill(gainCurves.getLeft(), gainCurves.getLeft() + n, -1.0f);
    std::fill(gainCurves.getRight(), gainCurves.getRight() + n, -1.0f);
}

// --- read-outs for the editor

CYUF_GQO::DisplayBuffer CYUF_GQO::getDisplayBuffer(int32_t kind, int32_t* count) const
{
    DisplayBuffer view;
    int32_t length = blockLength;
    switch (kind)
    {
    case 0:
    {
        const Tarsel::StereoBuffer& source = fftSource.load(std::memory_order_relaxed) != 0 ? outputBuffer : workBuffer;
        view = {source.getLeft(), source.getRight()};
        break;
    }
    case 2:
        view.left = gainCurves.getLeft();
        break;
    case 3:
        view.left = gainCurves.getRight();
        break;
    case 5:
        if (scopeSource.load(std::memory_order_relaxed) == 2)
        {
            view = {sideChain.getLeft(), sideChain.getRight()};
            length = sideChainValid;
        }
        else
        {
            view = {outputBuffer.getLeft(), outputBuffer.getRight()};
        }
        break;
    default:
        return view;
    }
    if (count != nullptr)
        *count = length;
    return view;
}

void CYUF_GQO::readInputPeaks(float* left, float* right)
{
    if (!getBypass())
    {
        inputGain.getPeaks(left, right);
        inputGain.resetPeaks();
        return;
    }
    *left = bypassPeaks[0];
    *right = bypassPeaks[1];
    bypassPeaks[0] = bypassPeaks[1] = 0.0f;
}

void CYUF_GQO::readOutputPeaks(float* left, float* right)
{
    if (!getBypass())
    {
        outputGain.getPeaks(left, right);
        outputGain.resetPeaks();
        return;
    }
    *left = bypassPeaks[2];
    *right = bypassPeaks[3];
    bypassPeaks[2] = bypassPeaks[3] = 0.0f;
}

void CYUF_GQO::getBandGains(float* low, float* high) const
{
    *low = lowEnvelope.getAverageGain();
    *high = highEnvelope.getAverageGain();
}
