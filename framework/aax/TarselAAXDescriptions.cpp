/*
 * Registers each plug-in list entry with the AAX collection. Each entry becomes one effect: an id
 * built from vendor and name, the name plus shorter forms, and up to three channel configurations.
 * Every configuration declares the fields in the order TarselAAXContext expects, a process
 * procedure for its stem pair, and a native id offset 0, 1 or 2 from the entry's unique id. The
 * package is named after the first entry, and the parameter-creation procedure is chosen by list
 * index.
 */
#include "framework/aax/TarselAAXDescriptions.h"

#include "CORE/CoreString.h"
#include "framework/aax/TarselAAXContext.h"
#include "framework/aax/TarselAAXProcess.h"

#include <algorithm>
#include <cstdio>

namespace
{

// Each shortening starts from the previous result, so the names get shorter from 24 down to 4.
constexpr int32_t kShortenedLengths[] = {24, 16, 12, 8, 4};
constexpr uint32_t kAllMidiChannels = 65535;

bool takesMidi(const PluginListEntry& entry)
{
    return entry.kind == kPluginKindMidiAudioEffect || entry.kind == kPluginKindInstrument;
}

void addProperties(AAX_IPropertyMap* properties, const PluginListEntry& entry, int32_t inputStem,
                   int32_t outputStem, int32_t nativeId)
{
    properties->AddProperty(AAX_eProperty_ManufacturerID, int32_t(AAX_kManufacturerID));
    properties->AddProperty(AAX_eProperty_ProductID, entry.uniqueId);
    properties->AddProperty(AAX_eProperty_CanBypass, 1);
    if (entry.hasSidechain)
        properties->AddProperty(AAX_eProperty_SupportsSideChainInput, 1);
    properties->AddProperty(AAX_eProperty_InputStemFormat, inputStem);
    properties->AddProperty(AAX_eProperty_OutputStemFormat, outputStem);
    properties->AddProperty(AAX_eProperty_PlugInID_Native, nativeId);
}

// Describes the effect of one entry (Steps after the effect descriptor was obtained).
void describeEffect(AAX_IEffectDescriptor* effect, AAX_IComponentDescriptor* component,
                    const PluginListEntry& entry, int32_t listIndex, const TarselAAXProcedures& procedures)
{
    for (const std::string& name : tarselAAXEffectNames(entry))
        effect->AddName(name.c_str());
    effect->AddCategory(entry.kind == kPluginKindInstrument ? AAX_ePlugInCategory_SWGenerators
                                                            : AAX_ePlugInCategory_None);
    // Only the configuration described first keeps these: the descriptor is cleared after it.
    for (int32_t k = 2; k <= entry.numOutputPairs; ++k)
    {
        char stemName[160];
        std::snprintf(stemName, sizeof stemName, "%s Out%i", entry.name ? entry.name : "", k);
        component->AddAuxOutputStem(0, AAX_eStemFormat_Stereo, stemName);
    }
    // Instruments skip mono-to-mono and are offered only the two configurations with stereo
    // output.
    if (entry.kind != kPluginKindInstrument)
    {
        describeTarselAAXConfiguration(component, entry, AAX_eStemFormat_Mono, AAX_eStemFormat_Mono);
        effect->AddComponent(component);
        component->Clear();
    }
    describeTarselAAXConfiguration(component, entry, AAX_eStemFormat_Mono, AAX_eStemFormat_Stereo);
    effect->AddComponent(component);
    component->Clear();
    describeTarselAAXConfiguration(component, entry, AAX_eStemFormat_Stereo, AAX_eStemFormat_Stereo);
    effect->AddComponent(component);

    // Entries past the last create procedure share that last one.
    const int32_t procedure = std::min(listIndex, TarselAAXProcedures::kCreateProcedures - 1);
    effect->AddProcPtr(reinterpret_cast<void*>(procedures.createEffectParameters[procedure]),
                       kAAX_ProcPtrID_Create_EffectParameters);
    effect->AddProcPtr(reinterpret_cast<void*>(procedures.createEffectGUI), kAAX_ProcPtrID_Create_EffectGUI);
}

} // namespace

std::string tarselAAXEffectId(const PluginListEntry& entry)
{
    // Built as com.vendor.name from the entry; a null vendor or name contributes nothing between
    // the dots.
    std::string id =
        std::string("com.") + (entry.vendor ? entry.vendor : "") + "." + (entry.name ? entry.name : "");
    CoreStringToLower(id);
    CoreReplaceAll(id, " ", "_");
    return id;
}

std::vector<std::string> tarselAAXEffectNames(const PluginListEntry& entry)
{
    std::vector<std::string> names;
    // Gives six names in all: the full one, then one for each shortened length.
    std::string name = std::string(entry.name ? entry.name : "") + " (AAX)";
    names.push_back(name);
    for (int32_t length : kShortenedLengths)
    {
        CoreShortenName(name, length);
        names.push_back(name);
    }
    return names;
}

void describeTarselAAXConfiguration(AAX_IComponentDescriptor* component, const PluginListEntry& entry,
                                    int32_t inputStem, int32_t outputStem)
{
    // Every slot from 0 to 8 is declared, with 4 bytes of private data standing in for an absent
    // side chain or MIDI input, so the host's context always matches the nine-pointer layout.
    component->AddAudioIn(kTarselAAXFieldAudioIn);
    component->AddAudioOut(kTarselAAXFieldAudioOut);
    if (entry.hasSidechain)
        component->AddSideChainIn(kTarselAAXFieldSideChain);
    else
        component->AddPrivateData(kTarselAAXFieldSideChain, 4, 0);
    if (takesMidi(entry))
    {
        const std::string nodeName = std::string(entry.name ? entry.name : "") + "Midi In";
        component->AddMIDINode(kTarselAAXFieldMidiInput, AAX_eMIDINodeType_LocalInput, nodeName.c_str(),
                               kAllMidiChannels);
    }
    else
        component->AddPrivateData(kTarselAAXFieldMidiInput, 4, 0);
    component->AddMIDINode(kTarselAAXFieldTransport, AAX_eMIDINodeType_Transport, "Transport",
                           kAllMidiChannels);
    component->AddAudioBufferLength(kTarselAAXFieldBlockLength);
    component->AddSampleRate(kTarselAAXFieldSampleRate);
    component->AddDataInPort(kTarselAAXFieldBypassPort, 4, AAX_eDataInPortType_Unbuffered);
    component->AddPrivateData(kTarselAAXFieldWrapper, 8, 0);

    AAX_IPropertyMap* properties = component->NewPropertyMap();
    // Without a property map the fields stay declared but no process procedure is added.
    if (!properties)
        return;
    AAX_CProcessProc procedure = nullptr;
    int32_t nativeId = entry.uniqueId;
    // A unique id of 1000 gives native ids 1000, 1001 and 1002 for the three configurations; any
    // other stem pair gets properties but no procedure.
    if (inputStem == AAX_eStemFormat_Mono && outputStem == AAX_eStemFormat_Mono)
        procedure = tarselAAXProcessMonoToMono;
    else if (inputStem == AAX_eStemFormat_Mono && outputStem == AAX_eStemFormat_Stereo)
        procedure = tarselAAXProcessMonoToStereo, nativeId += 1;
    else if (inputStem == AAX_eStemFormat_Stereo && outputStem == AAX_eStemFormat_Stereo)
        procedure = tarselAAXProcessStereoToStereo, nativeId += 2;
    addProperties(properties, entry, inputStem, outputStem, nativeId);
    if (procedure)
        component->AddProcessProc_Native(procedure, properties, nullptr, nullptr, nullptr);
}

AAX_Result describeTarselAAXEffects(AAX_ICollection* collection, const Tarsel::PluginList& list,
                                    const TarselAAXProcedures& procedures)
{
    if (!collection)
        return AAX_ERROR_NULL_OBJECT;
    // This name is kept only when the list is empty.
    std::string packageName = kTarselAAXEmptyPackageName;
    AAX_Result result = AAX_SUCCESS;
    bool descriptorMissing = false;
    for (int32_t i = 0; i < list.getCount(); ++i)
    {
        const PluginListEntry& entry = *list.get(i);
        if (i == 0)
            packageName = entry.name ? entry.name : "";
        const std::string id = tarselAAXEffectId(entry);
        AAX_IEffectDescriptor* effect = collection->NewDescriptor();
        if (!effect)
        {
            // A missing effect descriptor ends the loop, while a missing component skips only its
            // own entry.
            descriptorMissing = true;
            break;
        }
        AAX_IComponentDescriptor* component = effect->NewComponentDescriptor();
        if (!component)
        {
            descriptorMissing = true;
            continue;
        }
        describeEffect(effect, component, entry, i, procedures);
        // Each AddEffect overwrites the result, so only the last effect's answer survives.
        result = collection->AddEffect(id.c_str(), effect);
    }
    // A missing descriptor's error stays the answer, whatever later effects gave.
    if (descriptorMissing)
        result = AAX_ERROR_NULL_OBJECT;
    // Manufacturer and package details are set even after a failure.
    collection->SetManufacturerName(kTarselAAXManufacturerName);
    collection->AddPackageName(packageName.c_str());
    collection->SetPackageVersion(kTarselAAXPackageVersion);
    return result;
}
