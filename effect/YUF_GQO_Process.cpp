// The audio road of the ducking effect: input gain, look-ahead delay, band split, band
// envelopes, band mix, EQ and output gain; the bypass road; the display hand-over.

#include "effect/FloatControlGuard.h"
#include "effect/SongPosition.h"
#include "effect/YUF_GQO.h"

#include "CORE/CoreSystem.h"
#include "effect/YUF_GQO_EditorLink.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace
{

void copySamples(const float* from, float* to, int32_t n)
{
    if (n <= 0 || from == to)
        return;
    if (from == nullptr)
        std::memset(to, 0, sizeof(float) * size_t(n));
    else
        std::memmove(to, from, sizeof(float) * size_t(n));
}

// Where the band mix and EQ pass reads the band gains and writes its result.
struct EqualiserPass
{
    const float* lowGain;
    const float* highGain;
    float* outLeft;
    float* outRight;
};

// The ducked band mix by LISTENTO, then EQ1 and EQ2, one sample at a time with both filters held
// in registers. A split's own loop hands each sample's bands to it, so that the split's, the
// mix's and the filters' serial work overlap, with the arithmetic of the stages run one after
// another.
template <int32_t Listen> class BandMixer
{
public:
    using Pair = CBiquadFilter::Pair;

    BandMixer(const EqualiserPass& pass, CBiquadFilter& eq1, CBiquadFilter& eq2)
        : pass(pass), eq1(eq1), eq2(eq2), first(eq1.hold()), second(eq2.hold())
    {
    }
    [[gnu::always_inline]] void operator()(int32_t i, Pair low, Pair high)
    {
        const Pair lowGain{pass.lowGain[i], pass.lowGain[i]};
        const Pair highGain{pass.highGain[i], pass.highGain[i]};
        Pair mixed;
        if constexpr (Listen == kListenLowBand)
            mixed = low * lowGain;
        else if constexpr (Listen == kListenHighBand)
            mixed = high * highGain;
        else
            mixed = low * lowGain + high * highGain;
        const Pair y = second.step(first.step(mixed));
        pass.outLeft[i] = y[0];
        pass.outRight[i] = y[1];
    }
    void release()
    {
        eq1.release(first);
        eq2.release(second);
    }

    // Both filters as they stand, to run samples again from here.
    struct Checkpoint
    {
        CBiquadFilter::Held first;
        CBiquadFilter::Held second;
    };
    Checkpoint checkpoint() const { return {first, second}; }
    void restore(const Checkpoint& c)
    {
        first = c.first;
        second = c.second;
    }

private:
    const EqualiserPass pass;
    CBiquadFilter& eq1;
    CBiquadFilter& eq2;
    CBiquadFilter::Held first;
    CBiquadFilter::Held second;
};

// run(mixer) with the band mixer for LISTENTO.
template <typename Run>
void withBandMixer(int32_t listen, const EqualiserPass& pass, CBiquadFilter& eq1, CBiquadFilter& eq2, Run run)
{
    switch (listen)
    {
    case kListenLowBand:
    {
        BandMixer<kListenLowBand> mixer(pass, eq1, eq2);
        run(mixer);
        mixer.release();
        break;
    }
    case kListenHighBand:
    {
        BandMixer<kListenHighBand> mixer(pass, eq1, eq2);
        run(mixer);
        mixer.release();
        break;
    }
    default:
    {
        BandMixer<kListenBothBands> mixer(pass, eq1, eq2);
        run(mixer);
        mixer.release();
        break;
    }
    }
}

// Where a split pass that also detects the side chain's transients keeps what it needs to mix the
// samples from the first transient on again, once the band gains know of it.
struct SplitDetection
{
    CTransientDetector::Held detector;
    const float* sideLeft;
    const float* sideRight;
    int64_t start; // song position of the first sample
    float* lowLeft;
    float* lowRight;
    float* highLeft;
    float* highRight;
    CTriggerPositionQueue& found;
    int32_t first = -1;
};

// Hands each sample's bands on to the mixer after storing them and detecting the side chain's
// sample: the detector's serial work runs beside the split's and the filters'.
template <typename Mixer> class DetectingSink
{
public:
    using Pair = CBiquadFilter::Pair;

    DetectingSink(Mixer& mix, SplitDetection& d) : mix(mix), d(d) {}
    [[gnu::always_inline]] void operator()(int32_t i, Pair low, Pair high)
    {
        d.lowLeft[i] = low[0];
        d.lowRight[i] = low[1];
        d.highLeft[i] = high[0];
        d.highRight[i] = high[1];
        const int fired = d.detector.scan(d.sideLeft[i], d.sideRight[i]);
        if (fired > 0) [[unlikely]]
        {
            if (d.first < 0)
            {
                d.first = i;
                replayFrom = mix.checkpoint();
            }
            for (int k = 0; k < fired; ++k)
                d.found.push(d.start + i);
        }
        mix(i, low, high);
    }
    // The samples from the first transient on through the mixer again, from the stored bands.
    void replay(int32_t n)
    {
        mix.restore(replayFrom);
        for (int32_t i = d.first; i < n; ++i)
            mix(i, Pair{d.lowLeft[i], d.lowRight[i]}, Pair{d.highLeft[i], d.highRight[i]});
    }

private:
    Mixer& mix;
    SplitDetection& d;
    typename Mixer::Checkpoint replayFrom;
};

// The band gains as the displays draw them.
void toDisplayCurve(float* gain, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        gain[i] = 1.0f - 2.0f * gain[i];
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
    // Parameter changes and resets made on other threads since the last block take effect here;
    // a block that meets another thread setting the road of a stopped instance up is silent.
    const bool roadTaken = enterAudioBlock();
    // Marks the block's end, however it returns: until the next, a host that stopped calling
    // blocks can be asked its tempo.
    struct BlockEnd
    {
        CAudioRoadClaim& road;
        ~BlockEnd() { road.leaveBlock(); }
    } blockEnd{audioRoad};
    lastBlockTick.store(CoreGetTickCount(), std::memory_order_relaxed);
    blockHasRun.store(true, std::memory_order_relaxed);
    CFloatControlScope controlWord;
    const Tarsel::StereoBuffer& output = block->outputs[0];
    if (output.getLeft() == nullptr || output.getRight() == nullptr)
        return;
    if (!roadTaken)
    {
        copySamples(nullptr, output.getLeft(), std::max(block->numSamples, 0));
        copySamples(nullptr, output.getRight(), std::max(block->numSamples, 0));
        return;
    }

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
    // of the effect ever overruns; under Host Sync spans are short enough to see every beat.
    const int32_t longest = longestSpan(span.transport);
    int32_t done = 0;
    do
    {
        Span part = span;
        part.n = std::min(total - done, longest);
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
    if (isUsableTempo(blockTempo) && (!tempoFromBlocks.load(std::memory_order_relaxed) ||
                                      blockTempo != tempoBlock.tempo.load(std::memory_order_relaxed)))
    {
        setTempo(blockTempo);
        tempoFromBlocks.store(true, std::memory_order_relaxed);
    }

    handOverPendingEvents(songPositionInSamples(span.transport, sampleRate));
    blockLength = n;
    // Before the triggers: the side chain is captured for the displays only while they show.
    const bool showing = startDisplayFeed();
    const bool detectInSplit = updateTriggers(span);

    float* workLeft = workBuffer.getLeft();
    float* workRight = workBuffer.getRight();
    // The meters' peaks are taken only for a showing editor; the samples are the same either way.
    if (showing || span.inLeft == nullptr || span.inRight == nullptr)
    {
        copySamples(span.inLeft, workLeft, n);
        copySamples(span.inRight, workRight, n);
        if (showing)
            inputGain.processStereo(workBuffer, n);
        else
            inputGain.processStereoNoPeaks(workBuffer, n);
    }
    else
    {
        inputGain.processStereoNoPeaks(span.inLeft, span.inRight, workLeft, workRight, n);
    }
    delay.process(workLeft, workRight, n);

    // Both band envelopes advance together; their gains do not depend on the audio, so they come
    // first and the split, the band mix and the EQ then run as one pass.
    lowEnvelope.setAveraging(showing);
    highEnvelope.setAveraging(showing);
    if (detectInSplit)
    {
        splitDetectDuckAndEqualise(span);
    }
    else
    {
        CDuckEnvelope::renderGainPair(lowEnvelope, gainCurves.getLeft(), highEnvelope, gainCurves.getRight(), n);
        splitDuckAndEqualise(n);
    }
    // The band gains become the display curves.
    toDisplayCurve(gainCurves.getLeft(), n);
    toDisplayCurve(gainCurves.getRight(), n);

    if (showing)
    {
        // The displays read the output after its gain.
        outputGain.processStereo(outputBuffer, n);
        copySamples(outputBuffer.getLeft(), span.outLeft, n);
        copySamples(outputBuffer.getRight(), span.outRight, n);
    }
    else
    {
        outputGain.processStereoNoPeaks(outputBuffer.getLeft(), outputBuffer.getRight(), span.outLeft,
                                        span.outRight, n);
    }

    feedDisplays(n, showing);
}

bool CYUF_GQO::startDisplayFeed()
{
    const bool showing = editorLink != nullptr && editorLink->isShowing();
    if (showing && !displaysFed)
    {
        // What was gathered before the editor closed belongs to another time.
        lowScope.reset();
        highScope.reset();
        inputGain.resetPeaks();
        outputGain.resetPeaks();
    }
    displaysFed = showing;
    return showing;
}

void CYUF_GQO::handOverPendingEvents(int64_t songPosition)
{
    // Events a Keyrelay handed over wait for the next block when its thread holds the lock.
    if (CoreMutexTryLock(&eventLock))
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
        CoreMutexUnlock(&eventLock);
    }
    for (Tarsel::MidiEvent& event : blockEvents)
        processMidiEvent(&event);
    blockEvents.clear();
}

void CYUF_GQO::splitDuckAndEqualise(int32_t n)
{
    const EqualiserPass pass{gainCurves.getLeft(), gainCurves.getRight(), outputBuffer.getLeft(),
                             outputBuffer.getRight()};
    withBandMixer(listenTo.load(std::memory_order_relaxed), pass, eq1, eq2, [&](auto& mix) { splitInto(n, mix); });
}

void CYUF_GQO::splitDetectDuckAndEqualise(const Span& span)
{
    const int32_t n = span.n;
    // The band gains are worked out as if no transient came in this block. Should one come, the
    // envelopes go back to where they stood, take it and give the gains again: those before it
    // are the same, so only the samples from it on are mixed again.
    const CDuckEnvelope lowBefore = lowEnvelope;
    const CDuckEnvelope highBefore = highEnvelope;
    CDuckEnvelope::renderGainPair(lowEnvelope, gainCurves.getLeft(), highEnvelope, gainCurves.getRight(), n);

    const int64_t songPosition = songPositionInSamples(span.transport, sampleRate);
    SplitDetection detection{transientDetector.hold(), splitSideLeft, splitSideRight, songPosition,
                             lowBuffer.getLeft(),       lowBuffer.getRight(), highBuffer.getLeft(),
                             highBuffer.getRight(),     incomingTriggers};
    const EqualiserPass pass{gainCurves.getLeft(), gainCurves.getRight(), outputBuffer.getLeft(),
                             outputBuffer.getRight()};
    withBandMixer(listenTo.load(std::memory_order_relaxed), pass, eq1, eq2,
                  [&](auto& mix)
                  {
                      DetectingSink<std::remove_reference_t<decltype(mix)>> sink(mix, detection);
                      splitInto(n, sink);
                      transientDetector.release(detection.detector);
                      CoreMutexUnlock(&instanceLock);
                      if (detection.first < 0)
                          return;
                      lowEnvelope = lowBefore;
                      highEnvelope = highBefore;
                      // As updateAudioTriggers does when the transients are known before the gains.
                      if (fireDueTriggers(songPosition, n) > 0)
                          lockOutEnd = std::max(lockOutEnd - n, -1);
                      lowEnvelope.setVelocity(1.0f);
                      highEnvelope.setVelocity(1.0f);
                      CDuckEnvelope::renderGainPair(lowEnvelope, gainCurves.getLeft(), highEnvelope,
                                                    gainCurves.getRight(), n);
                      sink.replay(n);
                  });
}

template <typename Sink> void CYUF_GQO::splitInto(int32_t n, Sink& sink)
{
    using Pair = CBiquadFilter::Pair;
    const float* inLeft = workBuffer.getLeft();
    const float* inRight = workBuffer.getRight();
    switch (filterType.load(std::memory_order_relaxed))
    {
    case kFilterNotch:
    {
        CBiquadFilter::Held lowPass = notchLowPass.hold();
        CBiquadFilter::Held highPass = notchHighPass.hold();
        for (int32_t i = 0; i < n; ++i)
        {
            const Pair x{inLeft[i], inRight[i]};
            sink(i, lowPass.step(x), highPass.step(x));
        }
        notchLowPass.release(lowPass);
        notchHighPass.release(highPass);
        break;
    }
    case kFilterSteep:
        crossover.processEach(inLeft, inRight, n,
                              [&](int i, CSplitter::Double2 low, CSplitter::Double2 high) __attribute__((always_inline))
                              { sink(i, __builtin_convertvector(low, Pair), __builtin_convertvector(high, Pair)); });
        break;
    default:
    {
        COnePoleSplitter::Held split = onePoleSplitter.hold();
        for (int32_t i = 0; i < n; ++i)
        {
            const float left = inLeft[i];
            const float right = inRight[i];
            float lowLeft, lowRight;
            split.split(left, right, lowLeft, lowRight);
            sink(i, Pair{lowLeft, lowRight}, Pair{left - lowLeft, right - lowRight});
        }
        onePoleSplitter.release(split);
        break;
    }
    }
}

void CYUF_GQO::feedDisplays(int32_t n, bool showing)
{
    if (!showing)
    {
        // Sync points inside the block pass by unseen.
        lowScope.skipSamples(n);
        highScope.skipSamples(n);
    }
    // The displays skip a block rather than wait for another plug-in's thread.
    if (!CoreMutexTryLock(&instanceLock))
        return;
    if (showing)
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
    if (CoreMutexTryLock(&eventLock))
    {
        pendingEvents.clear();
        CoreMutexUnlock(&eventLock);
    }
    blockEvents.clear();

    // The output keeps the latency of the normal road.
    copySamples(span.inLeft, span.outLeft, n);
    copySamples(span.inRight, span.outRight, n);
    delay.process(span.outLeft, span.outRight, n);
    copySamples(span.outLeft, outputBuffer.getLeft(), n);
    copySamples(span.outRight, outputBuffer.getRight(), n);
    blockLength = n;

    if (startDisplayFeed())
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
    else
    {
        lowScope.skipSamples(n);
        highScope.skipSamples(n);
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
