// Creation of the plug-in, its parameters as the host sees them, and the instance context's
// private data.

#include "framework/aax/TarselAAXWrapper.h"

#include "framework/ParameterProperty.h"
#include "framework/TarselOS.h"
#include "framework/aax/TarselAAXContext.h"
#include "platform/aax/AAXParameter.h"

#include <cstring>

namespace
{

constexpr int32_t kInitialBlockSize = 1024;
constexpr int32_t kContinuousSteps = 128;
constexpr int32_t kDisplayDigits = 2;

bool isOwnBypass(const char* id)
{
    return std::strcmp(id, "kBypass") == 0 || std::strcmp(id, "Bypass") == 0;
}

} // namespace

Tarsel_AAX_Wrapper::Tarsel_AAX_Wrapper(const PluginListEntry& entry, InstanceFactory factory)
    : entry(entry), factory(factory)
{
    midiEvents.reserve(kReservedMidiEvents);
}

Tarsel_AAX_Wrapper::~Tarsel_AAX_Wrapper()
{
    // A plug-in that changes parameters while it dies must not reach a host that let it go.
    if (plugin)
        plugin->removeParameterListener(this);
    edits.setPlugin(nullptr);
    delete plugin;
}

AAX_Result Tarsel_AAX_Wrapper::EffectInit()
{
    if (plugin || !factory)
        return AAX_SUCCESS; // the host initialises an instance once
    plugin = factory(this, entry.uniqueId);
    if (!plugin)
        return AAX_ERROR_NULL_OBJECT;
    const int32_t count = plugin->getParameterCount();
    parameterIds.assign(size_t(count > 0 ? count : 0), std::string());
    hostHolds.resize(int32_t(parameterIds.size()));
    bypassId = kMasterBypassID;
    for (int32_t i = 0; i < count; ++i)
        publishParameter(plugin->getParameter(i), i);
    if (!bypassParameter)
        addMasterBypass();
    edits.setPlugin(plugin);
    PacketDispatcher().RegisterPacket(bypassId.c_str(), kTarselAAXFieldBypassPort);

    AAX_CSampleRate rate = plugin->getSampleRate();
    Controller()->GetSampleRate(&rate);
    plugin->setSampleRate(rate);
    plugin->setBlockSize(kInitialBlockSize);
    midiInput = entry.kind == kPluginKindMidiAudioEffect || entry.kind == kPluginKindInstrument;
    AAX_CEffectParameters::GetNumberOfChunks(&stateChunkIndex);
    return AAX_SUCCESS;
}

void Tarsel_AAX_Wrapper::publishParameter(Tarsel::ParameterProperty* parameter, int32_t index)
{
    if (!parameter)
        return;
    const char* id = parameter->getIdentifier();
    if (isOwnBypass(id))
    {
        bypassParameter = parameter;
        bypassId = id;
    }
    parameterIds[size_t(index)] = id;
    hostHolds.note(index, parameter->getNormalizedValue());
    parameter->addListener(this, false);
    // The state chunk carries the value; the controls chunk must not restore it a second time.
    FilterParameterIDOnSave(id);
    auto* published = new AAX_CParameter<float>(id, id, parameter->getNormalizedValue(),
                                                AAX_CLinearTaperDelegate(0.0f, 1.0f),
                                                AAX_CNumberDisplayDelegate(kDisplayDigits), true);
    published->SetNumberOfSteps(kContinuousSteps);
    published->SetType(AAX_eParameterType_Continuous);
    ParameterManager().AddParameter(published);
}

void Tarsel_AAX_Wrapper::addMasterBypass()
{
    auto* bypass =
        new AAX_CParameter<bool>(kMasterBypassID, "Master Bypass", false, AAX_CBinaryTaperDelegate(),
                                 AAX_CBinaryDisplayDelegate("bypass", "on"), true);
    bypass->SetNumberOfSteps(2);
    bypass->SetType(AAX_eParameterType_Discrete);
    ParameterManager().AddParameter(bypass);
}

AAX_Result Tarsel_AAX_Wrapper::GetMasterBypassParameter(AAX_IString* id) const
{
    if (!bypassParameter)
        return AAX_CEffectParameters::GetMasterBypassParameter(id);
    if (!id)
        return AAX_ERROR_NULL_OBJECT;
    id->Set(bypassParameter->getIdentifier());
    return AAX_SUCCESS;
}

AAX_Result Tarsel_AAX_Wrapper::GetParameterValueString(AAX_CParamID id, AAX_IString* text) const
{
    if (plugin)
        plugin->prepareParameterTexts();
    return AAX_CEffectParameters::GetParameterValueString(id, text);
}

AAX_Result Tarsel_AAX_Wrapper::UpdateParameterNormalizedValue(AAX_CParamID id, double normalized,
                                                              AAX_EUpdateSource source)
{
    // The state chunk restores the framework parameters.
    if (source == AAX_eUpdateSource_Chunk)
        return AAX_SUCCESS;
    // An echo of the plug-in's own value on this thread is already in the framework parameter;
    // only the AAX parameter settles on it.
    if (plugin && id && !ForwardingScope::isInside(this))
    {
        if (Tarsel::ParameterProperty* parameter = plugin->getPropertyByName(id))
        {
            // The host hands back what the editor is editing, as its own way of taking edits.
            const auto origin = parameter->isEditorTouching() ? Tarsel::HostChangeScope::Origin::Editor
                                                              : Tarsel::HostChangeScope::Origin::Host;
            Tarsel::HostChangeScope fromHost(parameter, origin);
            parameter->setNormalizedValue(float(normalized));
        }
        else if (!bypassParameter && std::strcmp(id, kMasterBypassID) == 0)
        {
            plugin->setBypass(normalized != 0.0);
        }
    }
    const AAX_Result result = AAX_CEffectParameters::UpdateParameterNormalizedValue(id, normalized, source);
    noteHostHolds(id);
    return result;
}

void Tarsel_AAX_Wrapper::noteHostHolds(AAX_CParamID id)
{
    const Tarsel::ParameterProperty* parameter = plugin && id ? plugin->getPropertyByName(id) : nullptr;
    const AAX_IParameter* published = parameter ? ParameterManager().GetParameterByID(id) : nullptr;
    if (published)
        hostHolds.note(parameter->getIndex(), float(published->GetNormalizedValue()));
}

void Tarsel_AAX_Wrapper::parameterChanged(Tarsel::ParameterProperty* property)
{
    if (Tarsel::HostChangeScope::isHostsValue(property))
        edits.hostChanged(property);
    else if (!edits.parameterChanged(property))
        tellHostOfPluginChange(property);
}

void Tarsel_AAX_Wrapper::tellHostOfPluginChange(Tarsel::ParameterProperty* property)
{
    // A value within the host's rounding of its own (a tempo re-announcing the times) is none.
    if (!property || !parameterIdAt(property->getIndex()) || hostHolds.holds(*property))
        return;
    hostPerformEdit(property->getIndex(), property->getNormalizedValue());
}

AAX_Result Tarsel_AAX_Wrapper::ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t size) const
{
    if (field != kTarselAAXFieldWrapper)
        return AAX_CEffectParameters::ResetFieldData(field, data, size);
    // The process procedures drive the instance through this address.
    Tarsel_AAX_Wrapper* self = const_cast<Tarsel_AAX_Wrapper*>(this);
    if (!data || size < sizeof self)
        return AAX_ERROR_NULL_OBJECT;
    std::memcpy(data, &self, sizeof self);
    return AAX_SUCCESS;
}

int32_t Tarsel_AAX_Wrapper::getHostFormat()
{
    return Tarsel::kHostFormatAax;
}
