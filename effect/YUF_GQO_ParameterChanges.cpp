// What each parameter does to the effect, the links between the two band envelopes, and the
// tempo, time-base multiplier and look-ahead.

#include "effect/YUF_GQO.h"
#include "effect/YUF_GQO_EditorLink.h"

#include <algorithm>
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
    // changes a host applies inside a block.
    if (property == nullptr)
        return;
    const int32_t id = property->getId();
    const float v = property->getValue();
    const int32_t c = int32_t(double(v) + 0.02);
    const bool b = v >= 0.5f;
    if (isEnvelopeParameter(id))
    {
        applyEnvelopeParameter(id, v);
        return;
    }
    switch (id)
    {
    case kParamSplitFreq:
        applySplitFrequency(v);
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
    case kParamBypass:
        setBypass(b);
        break;
    case kParamTriggerMode:
        setTriggerMode(c);
        break;
    case kParamListenTo:
        listenTo.store(c);
        break;
    case kParamLowBandVolume:
        lowEnvelope.setParameter(DuckBandVolume, v);
        break;
    case kParamHighBandVolume:
        highEnvelope.setParameter(DuckBandVolume, v);
        break;
    case kParamLinkTimes:
        linkTimes.store(b);
        break;
    case kParamLinkEnvelopes:
        linkEnvelopes.store(c != 0);
        break;
    case kParamEnvHold:
        envHold.store(b);
        setNoteHoldFromFlags();
        break;
    case kParamClickFilter:
        setLookAheadSamples(int32_t(500.0f * v + 5.0f));
        break;
    case kParamBpmScale:
        tempoBlock.bpmScale.store(b);
        break;
    case kParamTriggerShift:
        triggerShift = v;
        updateTriggerShift();
        break;
    case kParamScopeMode:
        scopeMode.store(c);
        lowScope.setSynced(c == 1);
        highScope.setSynced(c == 1);
        break;
    case kParamScopeSource:
        scopeSource.store(c);
        rebindScopeInputs();
        break;
    case kParamFftSource:
        fftSource.store(c);
        break;
    case kParamTimeOffset:
        lowEnvelope.setTimeOffset(v);
        highEnvelope.setTimeOffset(v);
        break;
    default:
        // DISPLAYSWITCH, FFTPOS, the envelope positions, TEMPO and TOGGLEOVERLAY are the
        // editor's.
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

void CYUF_GQO::applyEnvelopeParameter(int32_t id, float value)
{
    const bool low = id < kHighBandFirst;
    CDuckEnvelope& envelope = low ? lowEnvelope : highEnvelope;
    envelope.setParameter(kEnvelopeSetting[id - (low ? kLowBandFirst : kHighBandFirst)], value);
    if (!linkSuppressed.load())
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
    setNoteHoldFromFlags();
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
    triggerShiftSamples.store(int32_t(60.0f / tempo * 0.5f * float(sampleRate) * triggerShift));
}

// --- links

void CYUF_GQO::propagateEnvelopeLinksGuarded(int32_t id)
{
    if (!linkSuppressed.load())
        propagateEnvelopeLinks(id);
}

void CYUF_GQO::propagateEnvelopeLinks(int32_t id)
{
    linkSuppressed.store(true);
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
        float newRelease = r;
        float newHold = h;
        if (id == first + kAttack)
        {
            // A longer attack takes its time from the hold, and what the hold cannot give from
            // the release.
            const float wanted = h - (a - linkMemory[size_t(first + kAttack)]);
            float overflow = 0.0f;
            if (wanted < hold->getMin())
            {
                newHold = hold->getMin();
                overflow = h - newHold;
            }
            else if (wanted > hold->getMax())
            {
                newHold = hold->getMax();
                overflow = h - newHold;
            }
            else
            {
                newHold = wanted;
            }
            newRelease = std::clamp(r - overflow, releaseMin, releaseMax);
        }
        else if (id == first + kHold)
        {
            newRelease = std::clamp(r - (h - linkMemory[size_t(first + kHold)]), releaseMin, releaseMax);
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
    linkSuppressed.store(false);
}

// --- tempo, time base and look-ahead

void CYUF_GQO::reannounceTimeParameters()
{
    // Only the texts change: the links stay out of it, so that a tempo change never copies
    // envelope settings between the bands.
    const bool wasSuppressed = linkSuppressed.exchange(true);
    for (int32_t id : kTimeParameters)
    {
        if (Tarsel::ParameterProperty* property = properties.getPropertyById(id))
            property->notifyListeners();
    }
    linkSuppressed.store(wasSuppressed);
}

void CYUF_GQO::setTempo(float bpm)
{
    // A tempo of zero or a non-number would leave every tempo-derived quantity undefined.
    if (!(bpm > 0.0f) || !std::isfinite(bpm))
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

void CYUF_GQO::setTimeMultiplier(float multiplier)
{
    if (!(multiplier > 0.0f) || !std::isfinite(multiplier))
        return;
    tempoBlock.timeMultiplier.store(multiplier);
    timeMultiplier.store(multiplier);
    lowEnvelope.setTimeMultiplier(multiplier);
    highEnvelope.setTimeMultiplier(multiplier);
    reannounceTimeParameters();
    if (host != nullptr)
        host->parametersChanged("");
}

void CYUF_GQO::setLookAheadSamples(int32_t samplesAt44100)
{
    lookAheadAt44100 = samplesAt44100;
    const int32_t d = std::max(int32_t(float(sampleRate) / 44100.0f * float(samplesAt44100)), 0);
    lowEnvelope.setLookAhead(d);
    highEnvelope.setLookAhead(d);
    // The line has room for the longest look-ahead at this rate, so this never allocates here.
    delay.setLength(d);
}
