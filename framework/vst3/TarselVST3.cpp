#include "framework/vst3/TarselVST3.h"

#include "CORE/CoreFormat.h"
#include "framework/TarselOS.h"
#include "framework/vst3/TarselVST3EditorView.h"
#include "framework/vst3/TarselVST3Parameter.h"
#include "framework/vst3/Vst3TextConversion.h"

#include <cctype>
#include <cstring>
#include <new>

namespace
{

// Events one block holds before the list has to grow on the audio thread.
constexpr size_t kReservedEvents = 1024;

bool isBypassIdentifier(const char* identifier)
{
    char upper[Tarsel::ParameterProperty::kIdentifierSize] = {};
    for (size_t i = 0; identifier[i] && i + 1 < sizeof upper; ++i)
        upper[i] = char(std::toupper(static_cast<unsigned char>(identifier[i])));
    return std::strcmp(upper, "BYPASS") == 0 || std::strcmp(upper, "KBYPASS") == 0;
}

} // namespace

Tarsel_VST3::Tarsel_VST3(int32_t listIndex, const PluginListEntry& entry, InstanceFactory factory)
    : entry(entry), factory(factory), listIndex(listIndex)
{
    midiEvents.reserve(kReservedEvents);
    programChange.setName("VST3PrgChange");
    programChange.setIdentifier("VST3PrgChange");
    programChange.setShortName("VST3PrgChange");
    programChange.setId(int32_t(kProgramListId));
    programChange.setMin(0.0f);
    programChange.setMax(float(entry.numPrograms));
    plugin = factory ? factory(this, entry.uniqueId) : nullptr;
    edits.setPlugin(plugin);
}

Tarsel_VST3::~Tarsel_VST3()
{
    // A host may let go of a component it never initialised or terminated (a scan, say): the
    // plug-in goes with it rather than living on.
    unregisterAll();
    edits.setPlugin(nullptr);
    delete plugin;
}

Vst3::tresult Tarsel_VST3::queryInterface(const Vst3::TUID iid, void** obj)
{
    if (SingleComponentEffect::queryInterface(iid, obj) == Vst3::kResultOk)
        return Vst3::kResultOk;
    if (!obj)
        return Vst3::kInvalidArgument;
    if (Vst3::answerInterface<Vst3::IUnitInfo>(this, iid, obj) ||
        Vst3::answerInterface<Vst3::IProgramListData>(this, iid, obj) ||
        Vst3::answerInterface<Vst3::IMidiMapping>(this, iid, obj))
        return Vst3::kResultOk;
    *obj = nullptr;
    return Vst3::kNoInterface;
}

Vst3::tresult Tarsel_VST3::initialize(Vst3::FUnknown* context)
{
    const Vst3::tresult base = SingleComponentEffect::initialize(context);
    if (base != Vst3::kResultOk)
        return base;
    try
    {
        if (!plugin)
            plugin = factory ? factory(this, entry.uniqueId) : nullptr;
        edits.setPlugin(plugin);
        if (!plugin)
        {
            SingleComponentEffect::terminate();
            return Vst3::kInternalError;
        }
        registerUnit();
        registerBuses();
        registerPluginParameters();
        registerMidiControllerParameters();
        allocateScratch(scratchSamples);
    }
    catch (const std::bad_alloc&)
    {
        // Nothing half-registered stays; the host may try again.
        unregisterAll();
        SingleComponentEffect::terminate();
        return Vst3::kOutOfMemory;
    }
    plugin->setSampleRate(float(processSetup.sampleRate));
    plugin->setBlockSize(processSetup.maxSamplesPerBlock);
    return Vst3::kResultOk;
}

void Tarsel_VST3::registerUnit()
{
    Vst3::Unit root;
    root.id = Vst3::kRootUnitId;
    root.parentId = Vst3::kNoParentUnitId;
    root.name = u"Root";
    root.programListId = Vst3::ProgramListID(kProgramListId);
    units.push_back(root);
}

void Tarsel_VST3::registerBuses()
{
    if (entry.numInputPairs > 0)
        audioInputs.add(Vst3::makeAudioBus(u"Stereo In", Vst3::kMain));
    if (entry.hasSidechain)
        audioInputs.add(Vst3::makeAudioBus(u"Sidechain", Vst3::kAux));
    for (int32_t k = 1; k <= entry.numOutputPairs; ++k)
    {
        const std::string name = CoreFormatString("%s Stereo Out %i", entry.name ? entry.name : "", k);
        audioOutputs.add(Vst3::makeAudioBus(Tarsel::utf8ToVst3String(name.c_str()), Vst3::kMain));
    }
    if (entry.kind == kPluginKindMidiAudioEffect || entry.kind == kPluginKindInstrument)
        eventInputs.add(Vst3::makeEventBus(u"Midi In", entry.numMidiInputChannels));
}

void Tarsel_VST3::registerPluginParameters()
{
    bool bypassFound = false;
    // The count is read anew each time: a plug-in may grow its list while it is asked.
    for (int32_t j = 0; j < plugin->getParameterCount(); ++j)
    {
        Tarsel::ParameterProperty* property = plugin->getParameter(j);
        if (!property)
            continue;
        const bool bypass = !bypassFound && isBypassIdentifier(property->getIdentifier());
        bypassFound = bypassFound || bypass;
        auto parameter = std::make_unique<TarselVST3Parameter>(property, j, false, bypass ? 1 : 0, bypass);
        TarselVST3Parameter* added = parameter.get();
        if (!parameters.add(std::move(parameter)))
            continue;
        if (pluginParameters.size() <= size_t(j))
            pluginParameters.resize(size_t(j) + 1, nullptr);
        pluginParameters[size_t(j)] = added;
        property->addListener(this, false);
    }
    // Process marks its changes here without allocating.
    processChanges.assign(pluginParameters.size(), ProcessChange());
    processChangeOrder.clear();
    processChangeOrder.reserve(pluginParameters.size());
    ownBypass = !bypassFound;
    if (ownBypass)
    {
        auto bypass = std::make_unique<Vst3::StringListParameter>(u"Bypass", kBypassId, u"",
                                                                  Vst3::kCanAutomate | Vst3::kIsBypass);
        bypass->appendString(u"Off");
        bypass->appendString(u"On");
        parameters.add(std::move(bypass));
    }
    // N programs are N - 1 steps; one program still gets a two-valued list.
    const int32_t steps = entry.numPrograms > 1 ? entry.numPrograms - 1 : 1;
    auto programs =
        std::make_unique<TarselVST3Parameter>(&programChange, int32_t(kProgramListId), true, steps, false);
    programChangeParameter = programs.get();
    parameters.add(std::move(programs));
    programChange.addListener(this, false);
}

void Tarsel_VST3::registerMidiControllerParameters()
{
    midiControllerIds.fill(0);
    if (entry.kind == kPluginKindAudioEffect)
    {
        for (int32_t cc = 0; cc < kControllersPerChannel; ++cc)
            midiControllerIds[size_t(cc)] = int32_t(kFirstControllerId) + cc;
        return;
    }
    for (int32_t ch = 0; ch < kMidiChannels; ++ch)
    {
        for (int32_t cc = 0; cc < kControllersPerChannel; ++cc)
        {
            const int32_t slot = ch * kControllersPerChannel + cc;
            midiControllerIds[size_t(slot)] = int32_t(kFirstControllerId) + slot;
            const std::string title = CoreFormatString("kMidiCC%i-Channel %i", cc, ch);
            parameters.add(std::make_unique<Vst3::Parameter>(Tarsel::utf8ToVst3String(title.c_str()),
                                                             kFirstControllerId + Vst3::ParamID(slot), u"",
                                                             0.0, 0, Vst3::kNoFlags, Vst3::kRootUnitId));
        }
    }
}

void Tarsel_VST3::allocateScratch(int32_t samples)
{
    scratchSamples = samples;
    inputScratch.clear();
    outputScratch.clear();
    for (int32_t i = 0; i < audioInputs.count(); ++i)
    {
        inputScratch.push_back(std::make_unique<Tarsel::StereoBuffer>());
        inputScratch.back()->allocate(samples);
    }
    for (int32_t i = 0; i < audioOutputs.count(); ++i)
    {
        outputScratch.push_back(std::make_unique<Tarsel::StereoBuffer>());
        outputScratch.back()->allocate(samples);
    }
}

void Tarsel_VST3::unregisterAll()
{
    if (plugin)
        plugin->removeParameterListener(this);
    units.clear();
    programChange.removeListener(this);
    // Parameter objects leave their framework parameters while those still exist.
    pluginParameters.clear();
    processChanges.clear();
    processChangeOrder.clear();
    programChangeParameter = nullptr;
    parameters.removeAll();
}

Vst3::tresult Tarsel_VST3::terminate()
{
    // Open views close the editor now; views the host releases later reach nothing freed.
    for (Tarsel_VST3_EditorView* view : editorViews)
        view->detachFromPlugin();
    editorViews.clear();
    unregisterAll();
    edits.setPlugin(nullptr);
    delete plugin;
    plugin = nullptr;
    restoredBypass.store(-1);
    ownBypassOn.store(false);
    inputScratch.clear();
    outputScratch.clear();
    return SingleComponentEffect::terminate();
}

Vst3::tresult Tarsel_VST3::setActive(Vst3::TBool state)
{
    if (!plugin)
        return Vst3::kResultOk;
    if (state)
    {
        plugin->resume();
        plugin->reset();
    }
    else
    {
        plugin->suspend();
    }
    return Vst3::kResultOk;
}

Vst3::tresult Tarsel_VST3::setupProcessing(Vst3::ProcessSetup& setup)
{
    if (plugin && setup.sampleRate != processSetup.sampleRate)
        plugin->setSampleRate(float(setup.sampleRate));
    if (setup.maxSamplesPerBlock != processSetup.maxSamplesPerBlock)
    {
        try
        {
            allocateScratch(setup.maxSamplesPerBlock);
        }
        catch (const std::bad_alloc&)
        {
            // The old set-up and its scratch channels stay.
            allocateScratch(processSetup.maxSamplesPerBlock);
            return Vst3::kOutOfMemory;
        }
        if (plugin)
            plugin->setBlockSize(setup.maxSamplesPerBlock);
    }
    processSetup = setup;
    const Vst3::tresult result = SingleComponentEffect::setupProcessing(setup);
    reportLatencyChange();
    return result;
}

uint32_t Tarsel_VST3::getLatencySamples()
{
    const int32_t now = latency.load();
    latencyKnown.store(now);
    return uint32_t(now);
}

uint32_t Tarsel_VST3::getTailSamples()
{
    return 44100;
}

TarselVST3Parameter* Tarsel_VST3::pluginParameter(Vst3::ParamID id) const
{
    return id < pluginParameters.size() ? pluginParameters[id] : nullptr;
}
