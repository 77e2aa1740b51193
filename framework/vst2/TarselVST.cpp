// Construction of the VST 2 adapter: the shell choice, the set-up of the chosen plug-in and
// what the host is told about it.

#include "framework/vst2/TarselVST.h"

#include "CORE/CoreString.h"
#include "framework/PluginEditor.h"
#include "framework/TarselOS.h"
#include "platform/vst2/Vst2Opcodes.h"
#include "platform/vst2/Vst2Text.h"

#include <algorithm>
#include <string>

namespace
{

constexpr int32_t kCubaseSideChainVersion = 7000;

} // namespace

TarselVST::TarselVST(Vst2::HostCallback host, const Tarsel::PluginList& list, InstanceFactory factory)
    : EffectInstance(host)
{
    // Until the host has the record it cannot tell who speaks: the plug-in only asks it
    // questions, and whatever it would tell goes into the record instead.
    limitHostCalls(HostCalls::questions);
    record.numInputs = 1;
    record.numOutputs = 2;
    pendingEvents.reserve(kReservedEvents);
    plugins.assign(list);
    if (plugins.getCount() > 0)
        entry = *plugins.get(0);
    choosePlugin(factory);
    // The record holds the latency and the texts hold their values: nothing is owed.
    displayUpdateOwed.store(false);
    ioTold = recordIo();
    limitHostCalls(HostCalls::all);
}

TarselVST::~TarselVST()
{
    // An editor left open goes before the plug-in that owns its editor object.
    editorWindow.reset();
    // A plug-in that changes parameters while it dies must not reach a host that closed it.
    if (plugin)
        plugin->removeParameterListener(this);
    edits.setPlugin(nullptr);
    plugin.reset();
}

void TarselVST::choosePlugin(InstanceFactory factory)
{
    if (!factory || plugins.getCount() == 0)
        return;
    // Audacity cannot say which member of a shell it wants, and its callback reaches its own
    // object only once the entry point has returned (asking more crashes it): it gets the list's
    // first plug-in alone, as an ordinary effect, and is asked nothing else until then.
    const bool hostIsAudacity = hostProductIs("audacity");
    if (hostIsAudacity)
        limitHostCalls(HostCalls::identity);
    const bool offersShell = plugins.getCount() > 1 && !hostIsAudacity;
    const int32_t currentId = hostIsAudacity ? 0 : int32_t(callHost(Vst2::audioMasterCurrentId));
    int32_t chosen = entry.uniqueId;
    bool runsShellMember = false;
    if (offersShell)
    {
        record.uniqueId = 0;
        shellIndex = 0;
        char shellCategory[] = "shellCategory";
        const bool shellMode = callHost(Vst2::audioMasterCanDo, 0, 0, shellCategory) == 1;
        chosen = shellMode ? currentId : entry.uniqueId;
        category = chosen == 0 ? Vst2::kPlugCategShell : Vst2::kPlugCategUnknown;
        plugin.reset(factory(this, chosen));
        for (int32_t i = 0; i < plugins.getCount(); ++i)
        {
            if (plugins.get(i)->uniqueId == chosen)
            {
                entry = *plugins.get(i);
                runsShellMember = true;
                break;
            }
        }
    }
    else
    {
        plugin.reset(factory(this, chosen));
    }
    // A host scanning the shell sees unique id 0 and learns the members one by one.
    if (!plugin || chosen == 0)
        return;
    setUp(runsShellMember);
}

void TarselVST::setUp(bool runsShellMember)
{
    category = Vst2::kPlugCategUnknown;
    const int32_t parameterCount = plugin->getParameterCount();
    edits.setPlugin(plugin.get());
    record.uniqueId = entry.uniqueId;
    inputPairs = entry.numInputPairs;
    outputPairs = entry.numOutputPairs;
    if (entry.hasSidechain && !hostRefusesSideChain())
        ++inputPairs;
    inputPairs = std::clamp(inputPairs, 0, kMaxChannels / 2);
    outputPairs = std::clamp(outputPairs, 0, kMaxChannels / 2);
    record.numInputs = inputChannels = inputPairs * 2;
    record.numOutputs = outputChannels = outputPairs * 2;
    // In a shell the instrument stays an effect: hosts would otherwise route it apart.
    if (entry.kind == kPluginKindInstrument && !runsShellMember)
    {
        record.flags |= Vst2::effFlagsIsSynth;
        category = Vst2::kPlugCategSynth;
    }
    record.flags |= Vst2::effFlagsProgramChunks;
    record.flags &= ~Vst2::effFlagsCanDoubleReplacing;
    record.numParams = parameterCount;
    record.numPrograms = entry.numPrograms;
    // The host offers an editor window exactly when the plug-in has an editor object.
    if (Tarsel::IPluginEditor* editorObject = plugin->getEditor())
    {
        editorWindow = std::make_unique<CTarselVST2_Editor>(editorObject);
        record.flags |= Vst2::effFlagsHasEditor;
    }
    plugin->setSampleRate(sampleRate);
    plugin->setBlockSize(blockSize);
    // The host's outputs are always written, even before it announces a block size.
    shapeChannelBuffers();
    // What the host first reads, once the plug-in is set up; the adapter listens from then on.
    record.initialDelay = plugin->getLatency();
    hostHolds.resize(parameterCount);
    for (int32_t i = 0; i < parameterCount; ++i)
    {
        if (Tarsel::ParameterProperty* parameter = plugin->getParameter(i))
        {
            hostHolds.note(i, parameter->getNormalizedValue());
            parameter->addListener(this, false);
        }
    }
}

bool TarselVST::hostProductIs(const char* lowerCaseName)
{
    char product[Tarsel::kHostStringSize] = {};
    getHostProductString(product);
    std::string text(product);
    CoreStringToLower(text);
    return CoreStringEquals(text, lowerCaseName);
}

bool TarselVST::hostRefusesSideChain()
{
    return hostProductIs("cubase") && getHostVendorVersion() < kCubaseSideChainVersion;
}

bool TarselVST::receivesMidi() const
{
    return entry.kind == kPluginKindMidiAudioEffect || entry.kind == kPluginKindInstrument;
}

intptr_t TarselVST::getPinProperties(bool input, int32_t index, Vst2::PinProperties* properties) const
{
    const int32_t pins = (input ? entry.numInputPairs : entry.numOutputPairs) * 2;
    if (!properties || index < 0 || index >= pins)
        return 0;
    if (!input)
        Vst2::copyText(properties->label, entry.name, Vst2::kMaxLabelLen);
    properties->flags = Vst2::kPinIsActive | Vst2::kPinIsStereo;
    properties->arrangementType = Vst2::kSpeakerArrStereo;
    return 1;
}

intptr_t TarselVST::getPlugCategory() const
{
    return (record.flags & Vst2::effFlagsIsSynth) ? Vst2::kPlugCategSynth : category;
}

intptr_t TarselVST::canDo(const char* text) const
{
    if (!text)
        return Vst2::kCanDoUnknown;
    const std::string query(text);
    if (receivesMidi() &&
        (query == Vst2::PlugCanDo::kReceiveVstMidiEvent || query == Vst2::PlugCanDo::kSendVstMidiEvent ||
         query == Vst2::PlugCanDo::kReceiveVstEvents))
        return Vst2::kCanDoYes;
    if (query == Vst2::PlugCanDo::kReceiveVstTimeInfo || query == Vst2::PlugCanDo::kBypass)
        return Vst2::kCanDoYes;
    return Vst2::kCanDoUnknown;
}

intptr_t TarselVST::vendorSpecific(int32_t index, intptr_t value, float opt)
{
    constexpr int32_t kCaseBit = 0x20;
    if (value == Vst2::fourCharCode('W', 'h', 'e', 'e') &&
        (index & ~kCaseBit) == (Vst2::fourCharCode('s', 't', 'C', 'A') & ~kCaseBit))
    {
        Tarsel::IPluginEditor* editor = plugin ? plugin->getEditor() : nullptr;
        if (!editor)
            return 0;
        editor->onWheel(opt);
        return 1;
    }
    if (value == Vst2::fourCharCode('k', 'R', 'S', 'T') && index == Vst2::fourCharCode('z', 'N', 'o', 'r'))
    {
        if (plugin)
            plugin->reset();
        return 1;
    }
    return 0;
}

intptr_t TarselVST::shellGetNextPlugin(char* name)
{
    category = Vst2::kPlugCategUnknown;
    if (shellIndex >= plugins.getCount())
    {
        shellIndex = 0;
        Vst2::copyText(name, "", Vst2::kMaxNameLen);
        return 0;
    }
    const PluginListEntry* member = plugins.get(shellIndex++);
    Vst2::copyText(name, member->name ? member->name : "", Vst2::kMaxNameLen);
    return member->uniqueId;
}

intptr_t TarselVST::getNumMidiChannels() const
{
    return receivesMidi() ? entry.numMidiInputChannels : 0;
}

Vst2::Effect* createTarselVSTEffect(Vst2::HostCallback host, const Tarsel::PluginList& plugins,
                                    TarselVST::InstanceFactory factory)
{
    if (!host)
        return nullptr;
    try
    {
        if (host(nullptr, Vst2::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
            return nullptr;
        return (new TarselVST(host, plugins, factory))->getEffect();
    }
    catch (...)
    {
        return nullptr;
    }
}
