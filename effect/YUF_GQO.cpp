#include "effect/YUF_GQO.h"

#include "effect/SharedChannelRegistry.h"
#include "effect/YUF_GQO_EditorLink.h"
#include "framework/PluginEditor.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace
{

// Events a block may carry from a Keyrelay before the lists have to grow.
constexpr size_t kReservedEvents = 1024;

// The layer records of one band scope: the work buffer, the output, the band's gain curve.
constexpr int32_t kBothChannels = 4;

// Hosts of this product name older than this version take one input pair only.
constexpr int32_t kFirstSideChainCubaseVersion = 7000;

// The rates the effect takes. Below the lowest its filters cannot be designed (they would give
// non-numbers), above the highest its buffers would grow out of all proportion; a rate outside
// is a host's mistake and the previous rate stays.
constexpr float kLowestSampleRate = 1000.0f;
constexpr float kHighestSampleRate = 1.0e7f;

std::atomic<YUF_GQO_EditorMaker> gEditorMaker{nullptr};

} // namespace

void setYUF_GQO_EditorMaker(YUF_GQO_EditorMaker maker)
{
    gEditorMaker.store(maker);
}

YUF_GQO_EditorMaker getYUF_GQO_EditorMaker()
{
    return gEditorMaker.load();
}

CYUF_GQO::CYUF_GQO(Tarsel::TarselCallback* host) : Tarsel::TarselOS(host)
{
    CoreMutexCreate(&instanceLock);
    CoreMutexCreate(&eventLock);
    blockEvents.reserve(kReservedEvents);
    pendingEvents.reserve(kReservedEvents);
    std::strcpy(audioSlot.name, "Transmitter 1");
    std::strcpy(midiSlot.name, "Keyrelay 1");

    declareInputPairs();

    tempoBlock.bpmScale.store(true);
    tempoBlock.tempo.store(Tarsel::kDefaultHostTempo);
    tempoBlock.timeMultiplier.store(1.0f);

    // Sets up every rate-dependent member, the delay line and the look-ahead.
    setSampleRate(44100.0f);

    setUpScopes();
    createParameters();
    // The reactions to the initial values come first, as the designs below override some.
    applyRecordedChanges();

    programNameProperty.userData = programName;
    programNameProperty.setTextBuffer(programName, kProgramNameSize);
    programNameProperty.setUnitKind(Tarsel::kUnitText);

    setTempo(Tarsel::kDefaultHostTempo);

    onePoleSplitter.setSampleRate(44100.0f);
    onePoleSplitter.setCutoff(1000.0f);
    eq1.design(BiquadType::Peaking, 440.0f, 0.5f, 0.0f, true);
    eq2.design(BiquadType::Peaking, 440.0f, 0.5f, 0.0f, true);
    notchLowPass.design(BiquadType::LowPass, 3000.0f, 0.98f, 0.0f, false);
    notchHighPass.design(BiquadType::HighPass, 3000.0f, 0.98f, 0.0f, false);

    // The editor object (no window yet), when the module has one; without it every display
    // feed does nothing.
    if (const YUF_GQO_EditorMaker maker = getYUF_GQO_EditorMaker())
    {
        const YUF_GQO_EditorObject made = maker(this);
        editor = made.editor;
        editorLink = made.link;
    }

    presetStore.setFileExtension(".gqo");
    presetStore.setPresetFolder(getPresetFolder());

    // The init program over the defaults of the host-visible envelope, routing and link rows.
    applyInitProgram();

    // The host's tempo where it can tell one now; the first block applies its own anyway.
    if (host != nullptr)
        setTempo(host->getTempo());
    applyRecordedChanges();
}

CYUF_GQO::~CYUF_GQO()
{
    // Leaving the channels waits for notifications already running into this instance, so none
    // outlives it.
    connectTransmitter(nullptr);
    connectKeyrelay(nullptr);
    workBuffer.release();
    outputBuffer.release();
    lowBuffer.release();
    highBuffer.release();
    gainCurves.release();
    CoreMutexLock(&instanceLock);
    sideChain.release();
    CoreMutexUnlock(&instanceLock);
    blockSize = 0;
    rebindScopeInputs();
    delete editor;
    editor = nullptr;
    editorLink = nullptr;
    CoreMutexDestroy(&instanceLock);
    CoreMutexDestroy(&eventLock);
}

void CYUF_GQO::declareInputPairs()
{
    int32_t pairs = 2;
    if (host != nullptr)
    {
        char product[Tarsel::kHostStringSize + 1] = {};
        if (host->getHostProductString(product) && std::strstr(product, "Cubase") != nullptr &&
            host->getHostVendorVersion() < kFirstSideChainCubaseVersion)
            pairs = 1;
    }
    setNumInputPairs(pairs);
}

void CYUF_GQO::createParameters()
{
    ParameterTable::init();
    for (int32_t id = 0; id < kParamCount; ++id)
    {
        Tarsel::ParameterProperty* property = properties.addProperty(*ParameterTable::getRow(id));
        switch (id)
        {
        case kParamAttackTime:
        case kParamHoldTime:
        case kParamReleaseTime:
        case kParamAttackTimeHi:
        case kParamReleaseTimeHi:
        case kParamHoldTimeHi:
            property->formatCallback = &CYUF_GQO::formatTime;
            property->userData = &tempoBlock;
            break;
        case kParamTriggerSense:
            property->formatCallback = &CYUF_GQO::formatSensitivity;
            property->userData = this;
            // "%" or "dB" by the audio trigger mode, written by the hook itself.
            property->setTextCarriesUnit(true);
            triggerSenseProperty = property;
            break;
        case kParamFilterType:
            property->formatFunction = &CYUF_GQO::formatFilterType;
            break;
        case kParamTriggerMode:
            property->formatFunction = &CYUF_GQO::formatTriggerMode;
            break;
        case kParamListenTo:
            property->formatFunction = &CYUF_GQO::formatListenTo;
            break;
        default:
            break;
        }
        // Runs parameterChanged once with the initial value.
        property->addListener(this, true);
    }
}

void CYUF_GQO::setUpScopes()
{
    for (CMultiLayerScopeDataProvider_SyncFlow* scope : {&lowScope, &highScope})
    {
        scope->setNumLayers(3);
        scope->setLengthMs(1000.0f);
        scope->setSynced(true);
    }
    for (int32_t i = 0; i < 3; ++i)
    {
        lowLayerPointers[i] = &layerInputs[i];
        highLayerPointers[i] = &layerInputs[3 + i];
    }
    rebindScopeInputs();
}

void CYUF_GQO::rebindScopeInputs()
{
    const bool showSideChain = scopeSource.load(std::memory_order_relaxed) == 2;
    const Tarsel::StereoBuffer& input = showSideChain ? sideChain : workBuffer;
    const Tarsel::StereoBuffer& output = showSideChain ? sideChain : outputBuffer;
    for (int32_t band = 0; band < 2; ++band)
    {
        ScopeLayerInput* layers = &layerInputs[3 * band];
        layers[0] = {kScopeInputStereo, kBothChannels, input.getLeft(), input.getRight()};
        layers[1] = {kScopeInputStereo, kBothChannels, output.getLeft(), output.getRight()};
        const float* curve = band == 0 ? gainCurves.getLeft() : gainCurves.getRight();
        layers[2] = {kScopeInputMono, 0, curve, nullptr};
    }
}

void CYUF_GQO::reserveDelayLine()
{
    // Room for the longest look-ahead at this rate, so that CLICKFILTER never reallocates.
    const int32_t longest = int32_t(float(sampleRate) / 44100.0f * float(kMaxLookAheadAt44100));
    const int32_t needed = std::max(kMinDelayLineSamples, longest + 2);
    if (delay.getCapacity() < needed)
        delay.reserve(needed);
}

void CYUF_GQO::setSampleRate(float rate)
{
    if (!(rate >= kLowestSampleRate && rate <= kHighestSampleRate))
        return;
    // Hosts set rates with processing stopped.
    audioRoad.stopped();
    // Changes made before this call take effect before it, those it makes at once: the audio
    // thread is stopped while the rate changes.
    applyRecordedChanges();
    Tarsel::TarselOS::setSampleRate(rate);
    onePoleSplitter.setSampleRate(rate);
    lowEnvelope.setSampleRate(rate);
    highEnvelope.setSampleRate(rate);
    crossover.setSampleRate(rate);
    if (editorLink != nullptr)
        editorLink->setSampleRate(rate);
    const float wholeRate = float(int32_t(rate));
    for (CBiquadFilter* filter : {&eq1, &eq2, &notchLowPass, &notchHighPass})
    {
        filter->setSampleRate(wholeRate);
        filter->update();
    }
    reapplyFrequencies();
    reserveDelayLine();
    setLookAheadSamples(lookAheadAt44100);
    lowScope.setSampleRate(rate);
    highScope.setSampleRate(rate);
    lockTimeSamples.store(int32_t(double(rate * lockTimeMs) * 0.001));
    updateTriggerShift();
    // A Transmitter may be detecting on its own thread right now. The new rate empties the
    // detector's peak ring; the rest of its history goes too, so that its hold-off counts in
    // samples of the new rate, as after a reset there.
    CoreMutexLock(&instanceLock);
    transientDetector.setSampleRate(rate);
    transientDetector.reset();
    CoreMutexUnlock(&instanceLock);
    applyRecordedChanges();
}

void CYUF_GQO::reapplyFrequencies()
{
    // Coefficients come from the parameters at the new rate, not from rescaling the old ones:
    // an instance then sounds the same whether its state was set before or after a rate change
    // (the one-pole's rescale rounds differently and is not clamped; the biquads keep a
    // frequency clamped at a lower rate). Before the parameters exist there is nothing to do.
    if (Tarsel::ParameterProperty* split = properties.getPropertyById(kParamSplitFreq))
        applySplitFrequency(split->getValue());
    if (Tarsel::ParameterProperty* eq1Frequency = properties.getPropertyById(kParamEq1Freq))
        eq1.setFrequency(eq1Frequency->getValue());
    if (Tarsel::ParameterProperty* eq2Frequency = properties.getPropertyById(kParamEq2Freq))
        eq2.setFrequency(eq2Frequency->getValue());
}

void CYUF_GQO::setBlockSize(int32_t samples)
{
    samples = std::max(samples, 0);
    workBuffer.allocate(samples);
    outputBuffer.allocate(samples);
    lowBuffer.allocate(samples);
    highBuffer.allocate(samples);
    gainCurves.allocate(samples);
    CoreMutexLock(&instanceLock);
    sideChain.allocate(2 * samples);
    sideChainWritePosition = 0;
    sideChainValid = 0;
    sideChainDirty = 0;
    Tarsel::TarselOS::setBlockSize(samples);
    CoreMutexUnlock(&instanceLock);
    rebindScopeInputs();
}

void CYUF_GQO::reset()
{
    // The capture and the detector are the instance lock's: its next holder, which may be a
    // Transmitter's thread before this instance's next block, silences the one and starts the
    // other afresh before it detects anything.
    sideChainClearRequested.store(true);
    detectorResetRequested.store(true);
    // While the instance processes, its audio thread resets the road at its next block start,
    // after every change made before; while no block can run, it happens here and now.
    recordChange(kChangeReset);
    if (!audioRoad.tryHold())
        return;
    applyRecordedChanges();
    audioRoad.release();
}

void CYUF_GQO::resetAudioRoad()
{
    onePoleSplitter.reset();
    lowEnvelope.reset();
    highEnvelope.reset();
    for (CBiquadFilter* filter : {&eq1, &eq2, &notchLowPass, &notchHighPass})
        filter->reset();
    crossover.reset();
    inputGain.jumpToTarget();
    outputGain.jumpToTarget();
    for (Tarsel::StereoBuffer* buffer : {&workBuffer, &outputBuffer, &lowBuffer, &highBuffer, &gainCurves})
    {
        if (buffer->getSize() > 0)
            buffer->clear(0);
    }
    delay.clear();
    // A lock-out from before the reset belongs to the old timeline: a restarted host must hear
    // the first trigger as a new instance would.
    lockOutEnd = -1;
    lowScope.reset();
    highScope.reset();
}

void CYUF_GQO::suspend()
{
    audioRoad.stopped();
}

void CYUF_GQO::setBypass(bool on)
{
    bypass.store(on);
}

// --- parameter lookups

Tarsel::ParameterProperty* CYUF_GQO::getPropertyByName(const char* identifier)
{
    return properties.getPropertyByName(identifier);
}

Tarsel::ParameterProperty* CYUF_GQO::getPropertyByIndex(int32_t index)
{
    return properties.getPublicPropertyByIndex(index);
}

Tarsel::ParameterProperty* CYUF_GQO::getPropertyById(int32_t id)
{
    return properties.getPropertyById(id);
}

Tarsel::ParameterProperty* CYUF_GQO::getParameter(int32_t index)
{
    return getPropertyByIndex(index);
}

int32_t CYUF_GQO::getPropertyCount()
{
    return properties.getPublicPropertyCount();
}

// --- editor access

CMultiLayerScopeDataProvider_SyncFlow* CYUF_GQO::getScopeDataProvider(int32_t band)
{
    return band == 1 ? &highScope : &lowScope;
}

void CYUF_GQO::getEditorRect(CRectangle* out)
{
    CRectangle* rect = nullptr;
    if (editor != nullptr && out != nullptr && editor->getRect(&rect) && rect != nullptr)
        *out = *rect;
}

void CYUF_GQO::openEditor(void* parentWindow)
{
    if (editor != nullptr && parentWindow != nullptr)
        editor->open(parentWindow);
}

void CYUF_GQO::closeEditor()
{
    if (editor != nullptr)
        editor->close();
}

ISamplerEffect* getSamplerInterface(Tarsel::TarselOS* plugin)
{
    return dynamic_cast<CYUF_GQO*>(plugin);
}
