// What each parameter does to the effect, the links between the two band envelopes, and the
// tempo, time-base multiplier and look-ahead.

#include "effect/YUF_GQO.h"

#include "CORE/CoreSystem.h"
#include "effect/YUF_GQO_EditorLink.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace
{

// The six envelope rows of a band, from its attack row on, and the envelope setting each feeds.
constexpr int32_t kLowBandFirst = kParamAttackTime;
constexpr int32_t kHighBandFirst = kParamAttackTimeHi;
constexpr int32_t kBandOffset = kHighBandFirst - kLowBandFirst;
constexpr int32_t kEnvelopeSetting[6] = {DuckAttackTime, DuckReleaseTime,  DuckHoldTime,
                                         DuckAttackCurve, DuckReleaseCurve, DuckStrength};
// Attack, release and hold sit at these places of a band's rows.
constexpr int32_t kAttack = 0;
constexpr int32_t kRelease = 1;
constexpr int32_t kHold = 2;

// The time rows, in the order their listeners are told.
constexpr int32_t kTimeParameters[6] = {kParamAttackTime,   kParamHoldTime,      kParamReleaseTime,
                                        kParamAttackTimeHi, kParamReleaseTimeHi, kParamHoldTimeHi};

bool isEnvelopeParameter(int32_t id)
{
    return (id >= kLowBandFirst && id < kLowBandFirst + 6) || (id >= kHighBandFirst && id < kHighBandFirst + 6);
}

} // namespace

void CYUF_GQO::parameterChanged(Tarsel::ParameterProperty* property)
{
    // On whichever thread changed the value: the user-interface thread, or the audio thread for
    // changes a host applies inside a block. Flags and numbers the audio thread reads are atomic;
    // what reaches the audio road's objects is recorded for the audio thread.
    if (property == nullptr)
        return;
    const int32_t id = property->getId();
    const float v = property->getValue();
    const int32_t c = int32_t(double(v) + 0.02);
    const bool b = v >= 0.5f;
    if (isEnvelopeParameter(id))
    {
        applyEnvelopeParameter(property, v);
        return;
    }
    switch (id)
    {
    case kParamSplitFreq:
    case kParamEq1Freq:
    case kParamEq1Gain:
    case kParamEq1Width:
    case kParamEq2Freq:
    case kParamEq2Gain:
    case kParamEq2Width:
    case kParamInputGain:
    case kParamOutputGain:
    case kParamLowBandVolume:
    case kParamHighBandVolume:
    case kParamTimeOffset:
        recordChange(id, v);
        break;
    case kParamTriggerSense:
        levelThreshold.store(v);
        // Taken over by the detector under the instance lock, where it runs.
        detectorSensitivity.store(property->getNormalizedValue());
        break;
    case kParamLockTime:
        lockTimeMs = v;
        lockTimeSamples.store(int32_t(double(sampleRate * v) * 0.001));
        break;
    case kParamFilterType:
        filterType.store(c);
        break;
    case kParamBypass:
        setBypass(b);
        break;
    case kParamTriggerMode:
        setTriggerMode(c);
        break;
    case kParamListenTo:
        listenTo.store(c);
        break;
    case kParamLinkTimes:
        linkTimes.store(b);
        break;
    case kParamLinkEnvelopes:
        linkEnvelopes.store(c != 0);
        break;
    case kParamEnvHold:
        envHold.store(b);
        recordChange(kChangeNoteHold);
        break;
    case kParamClickFilter:
        setLookAheadSamples(int32_t(500.0f * v + 5.0f));
        break;
    case kParamBpmScale:
        tempoBlock.bpmScale.store(b);
        break;
    case kParamTriggerShift:
        triggerShift.store(v);
        recordChange(id);
        break;
    case kParamScopeMode:
        scopeMode.store(c);
        lowScope.setSynced(c == 1);
        highScope.setSynced(c == 1);
        break;
    case kParamScopeSource:
        scopeSource.store(c);
        recordChange(id);
        break;
    case kParamFftSource:
        fftSource.store(c);
        break;
    default:
        // DISPLAYSWITCH, FFTPOS, the envelope positions, TEMPO and TOGGLEOVERLAY are the
        // editor's.
        break;
    }
}

void CYUF_GQO::recordChange(int32_t change, float value)
{
    recordedValues[size_t(change)].store(value, std::memory_order_relaxed);
    recordedChanges.fetch_or(uint64_t(1) << change, std::memory_order_release);
}

bool CYUF_GQO::enterAudioBlock()
{
    // called on the audio thread; no allocation
    if (!audioRoad.enterBlock())
        return false;
    applyRecordedChanges();
    return true;
}

void CYUF_GQO::applyRecordedChanges()
{
    // called on the audio thread; no allocation
    if (recordedChanges.load(std::memory_order_relaxed) == 0)
        return;
    // A change recorded again meanwhile sets its bit again and is applied once more next time.
    uint64_t changes = recordedChanges.exchange(0, std::memory_order_acquire);
    while (changes != 0)
    {
        const int32_t change = std::countr_zero(changes);
        changes &= changes - 1;
        applyRecordedChange(change, recordedValues[size_t(change)].load(std::memory_order_relaxed));
    }
}

void CYUF_GQO::applyRecordedChange(int32_t change, float v)
{
    if (isEnvelopeParameter(change))
    {
        const bool low = change < kHighBandFirst;
        CDuckEnvelope& envelope = low ? lowEnvelope : highEnvelope;
        envelope.setParameter(kEnvelopeSetting[change - (low ? kLowBandFirst : kHighBandFirst)], v);
        return;
    }
    switch (change)
    {
    case kParamSplitFreq:
        applySplitFrequency(v);
        break;
    case kParamEq1Freq:
        eq1.setFrequency(v);
        break;
    case kParamEq1Gain:
        eq1.setGainDb(v);
        eq1.update();
        break;
    case kParamEq1Width:
        eq1.setWidth(v);
        break;
    case kParamEq2Freq:
        eq2.setFrequency(v);
        break;
    case kParamEq2Gain:
        eq2.setGainDb(v);
        eq2.update();
        break;
    case kParamEq2Width:
        eq2.setWidth(v);
        break;
    case kParamInputGain:
        inputGain.setTarget(v);
        break;
    case kParamOutputGain:
        outputGain.setTarget(v);
        break;
    case kParamLowBandVolume:
        lowEnvelope.setParameter(DuckBandVolume, v);
        break;
    case kParamHighBandVolume:
        highEnvelope.setParameter(DuckBandVolume, v);
        break;
    case kParamTriggerShift:
        updateTriggerShift();
        break;
    case kParamScopeSource:
        rebindScopeInputs();
        break;
    case kParamTimeOffset:
        lowEnvelope.setTimeOffset(v);
        highEnvelope.setTimeOffset(v);
        break;
    case kChangeTimeMultiplier:
    {
        const float multiplier = timeMultiplier.load(std::memory_order_relaxed);
        lowEnvelope.setTimeMultiplier(multiplier);
        highEnvelope.setTimeMultiplier(multiplier);
        break;
    }
    case kChangeLookAhead:
    {
        const int32_t d = lookAhead.load(std::memory_order_relaxed);
        lowEnvelope.setLookAhead(d);
        highEnvelope.setLookAhead(d);
        delay.setLength(d);
        break;
    }
    case kChangeNoteHold:
        setNoteHoldFromFlags();
        break;
    case kChangeReset:
        resetAudioRoad();
        break;
    default:
        break;
    }
}

void CYUF_GQO::applySplitFrequency(float hz)
{
    onePoleSplitter.setCutoff(hz);
    notchLowPass.setFrequency(hz);
    notchHighPass.setFrequency(hz);
    crossover.setCutoff(std::clamp(hz, 20.0f, 22049.0f));
}

void CYUF_GQO::applyEnvelopeParameter(Tarsel::ParameterProperty* property, float value)
{
    const int32_t id = property->getId();
    recordChange(id, value);
    // What a host sets (automation played back, its undo, its controls) it holds as it set it:
    // a partner that moved with it would fight its own lane or undo step.
    if (!linksRestHere() && isEditorsEdit(property))
        propagateEnvelopeLinks(id);
    linkMemory[size_t(id)] = value;
}

void CYUF_GQO::setTriggerMode(int32_t mode)
{
    // The capture is silenced by the next thread that holds the instance lock.
    sideChainClearRequested.store(true);
    triggerMode.store(mode);
    const int32_t divider = mode == kTriggerHostSync ? 2 : 0;
    lowScope.setSyncDivider(divider);
    highScope.setSyncDivider(divider);
    recordChange(kChangeNoteHold);
}

void CYUF_GQO::setNoteHoldFromFlags()
{
    const bool hold = envHold.load() && triggerMode.load() == kTriggerMidi;
    lowEnvelope.setNoteHold(hold);
    highEnvelope.setNoteHold(hold);
}

void CYUF_GQO::updateTriggerShift()
{
    const float tempo = tempoBlock.tempo.load(std::memory_order_relaxed);
    triggerShiftSamples.store(
        int32_t(60.0f / tempo * 0.5f * float(sampleRate) * triggerShift.load(std::memory_order_relaxed)));
}

// --- links

CYUF_GQO::GestureAnchor& CYUF_GQO::gestureAnchorOf(int32_t id)
{
    return gestureAnchors[id >= kLowBandFirst && id < kLowBandFirst + 6 ? 0 : 1];
}

bool CYUF_GQO::editorTouchesBand(int32_t first) const
{
    for (int32_t place = 0; place < 6; ++place)
    {
        const Tarsel::ParameterProperty* row = properties.getPropertyById(first + place);
        if (row != nullptr && row->isEditorTouching())
            return true;
    }
    return false;
}

void CYUF_GQO::beginEdit(Tarsel::ParameterProperty* parameter)
{
    if (parameter != nullptr && isEnvelopeParameter(parameter->getId()) &&
        properties.getPropertyById(parameter->getId()) == parameter)
    {
        const int32_t first = parameter->getId() < kHighBandFirst ? kLowBandFirst : kHighBandFirst;
        if (!editorTouchesBand(first))
        {
            GestureAnchor& anchor = gestureAnchorOf(first);
            anchor.attack.store(linkMemory[size_t(first + kAttack)].load());
            anchor.release.store(linkMemory[size_t(first + kRelease)].load());
            anchor.hold.store(linkMemory[size_t(first + kHold)].load());
        }
    }
    TarselOS::beginEdit(parameter);
}

bool CYUF_GQO::linksRestHere() const
{
    return Tarsel::ThreadScopeMark<CYUF_GQO, LinkRestTag>::isInside(this);
}

void CYUF_GQO::propagateEnvelopeLinksGuarded(int32_t id)
{
    if (!linksRestHere())
        propagateEnvelopeLinks(id);
}

void CYUF_GQO::propagateEnvelopeLinks(int32_t id)
{
    // The partners written below do not propagate again.
    LinksAtRest rest(*this);
    // Any id outside the low band's rows makes the high band the source.
    const bool lowSource = id >= kLowBandFirst && id < kLowBandFirst + 6;
    const int32_t first = lowSource ? kLowBandFirst : kHighBandFirst;
    const int32_t toOther = lowSource ? kBandOffset : -kBandOffset;
    // Rows not created yet (during construction) are neither read nor written.
    Tarsel::ParameterProperty* attack = properties.getPropertyById(first + kAttack);
    Tarsel::ParameterProperty* release = properties.getPropertyById(first + kRelease);
    Tarsel::ParameterProperty* hold = properties.getPropertyById(first + kHold);

    if (linkTimes.load() && attack != nullptr && release != nullptr && hold != nullptr)
    {
        const float a = attack->getValue();
        const float r = release->getValue();
        const float h = hold->getValue();
        const float releaseMin = release->getMin();
        const float releaseMax = release->getMax();
        // The times count from where the editor's gestures on the band began.
        const GestureAnchor& anchor = gestureAnchorOf(first);
        const float startRelease = anchor.release.load();
        const float startHold = anchor.hold.load();
        float newRelease = r;
        float newHold = h;
        if (id == first + kAttack)
        {
            // A longer attack takes its time from the hold, and what the hold cannot give from
            // the release.
            const float wanted = startHold - (a - anchor.attack.load());
            float overflow = 0.0f;
            if (wanted < hold->getMin())
            {
                newHold = hold->getMin();
                overflow = startHold - newHold;
            }
            else if (wanted > hold->getMax())
            {
                newHold = hold->getMax();
                overflow = startHold - newHold;
            }
            else
            {
                newHold = wanted;
            }
            newRelease = std::clamp(startRelease - overflow, releaseMin, releaseMax);
        }
        else if (id == first + kHold)
        {
            newRelease = std::clamp(startRelease - (h - startHold), releaseMin, releaseMax);
        }
        attack->setValue(a);
        release->setValue(newRelease);
        hold->setValue(newHold);
    }

    if (linkEnvelopes.load())
    {
        for (int32_t place = 0; place < 6; ++place)
        {
            Tarsel::ParameterProperty* source = properties.getPropertyById(first + place);
            Tarsel::ParameterProperty* target = properties.getPropertyById(first + place + toOther);
            if (source != nullptr && target != nullptr)
                target->setValue(source->getValue());
        }
    }
}

// --- tempo, time base and look-ahead

void CYUF_GQO::reannounceTimeParameters()
{
    // Only the texts change, so the effect itself, whose values stay, is left out: a tempo change
    // on the audio thread then never runs the links nor touches what the user-interface thread
    // changes.
    for (int32_t id : kTimeParameters)
    {
        if (Tarsel::ParameterProperty* property = properties.getPropertyById(id))
            property->notifyListeners(this);
    }
}

void CYUF_GQO::setTempo(float bpm)
{
    if (!isUsableTempo(bpm))
        return;
    tempoBlock.tempo.store(bpm);
    if (Tarsel::ParameterProperty* tempo = properties.getPropertyById(kParamTempo))
        tempo->setValue(bpm);
    updateTriggerShift();
    reannounceTimeParameters();
    lowEnvelope.setTempo(bpm);
    highEnvelope.setTempo(bpm);
    if (editorLink != nullptr)
        editorLink->setTempo(bpm);
}

bool CYUF_GQO::blocksRunning() const
{
    return blockHasRun.load(std::memory_order_relaxed) &&
           CoreGetTickCount() - lastBlockTick.load(std::memory_order_relaxed) < kBlocksQuietMs;
}

void CYUF_GQO::takeHostTempo()
{
    if (host == nullptr || blocksRunning())
        return;
    const float bpm = host->getTempo();
    if (!isUsableTempo(bpm) || bpm == tempoBlock.tempo.load(std::memory_order_relaxed))
        return;
    // The envelopes are the audio road's: they are set only while no block can run. A host that
    // stopped calling blocks without a suspend still keeps the road between two blocks.
    if (!audioRoad.tryHoldBetweenBlocks())
        return;
    // A block may have ended just before the road was taken.
    if (!blocksRunning())
        setTempo(bpm);
    audioRoad.release();
}

void CYUF_GQO::setTimeMultiplier(float multiplier)
{
    if (!(multiplier > 0.0f) || !std::isfinite(multiplier))
        return;
    tempoBlock.timeMultiplier.store(multiplier);
    timeMultiplier.store(multiplier);
    recordChange(kChangeTimeMultiplier);
    reannounceTimeParameters();
    if (host != nullptr)
        host->parametersChanged("");
}

void CYUF_GQO::setLookAheadSamples(int32_t samplesAt44100)
{
    lookAheadAt44100 = samplesAt44100;
    const int32_t d = std::max(int32_t(float(sampleRate) / 44100.0f * float(samplesAt44100)), 0);
    // The line has room for the longest look-ahead at this rate (setSampleRate sees to it), so
    // the audio thread never grows it: a longer request is cut to what fits.
    const int32_t length = std::min(d, std::max(delay.getCapacity() - 2, 0));
    lookAhead.store(length);
    recordChange(kChangeLookAhead);
    // The whole output comes this much late: hosts compensate it as the effect's latency.
    if (length != getLatency())
        setLatency(length);
}
