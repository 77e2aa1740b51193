#pragma once
// The effect descriptions a host asks for at registration: one effect per plug-in of the list,
// with its identifier, names, category, processing configurations (the instance context's fields,
// properties and process procedures) and the procedures that create its parameters and GUI
// objects.

#include "framework/PluginList.h"
#include "platform/aax/AAXDescriptions.h"
#include "platform/aax/AAXTypes.h"

#include <string>
#include <vector>

// The create procedures an effect description registers: one per list index (entries past the
// last share it) and the GUI's.
struct TarselAAXProcedures
{
    static constexpr int32_t kCreateProcedures = 10;
    AAX_CreateEffectParametersProc createEffectParameters[kCreateProcedures];
    AAX_CreateEffectGUIProc createEffectGUI;
};

constexpr const char* kTarselAAXManufacturerName = "dunmarrow Audio";
constexpr const char* kTarselAAXEmptyPackageName = "Tarsel_AAX";
constexpr uint32_t kTarselAAXPackageVersion = 1;

// "com." + vendor + "." + name, lower-cased, blanks as '_'.
std::string tarselAAXEffectId(const PluginListEntry& entry);
// The name + " (AAX)", then that text shortened toward 24, 16, 12, 8 and 4 characters, each
// from the one before: six names, longest first.
std::vector<std::string> tarselAAXEffectNames(const PluginListEntry& entry);

// Describes one processing configuration into the component descriptor.
void describeTarselAAXConfiguration(AAX_IComponentDescriptor* component, const PluginListEntry& entry,
                                    int32_t inputStem, int32_t outputStem);

// Describes every entry of the list. Answers the last AddEffect's result, or
// AAX_ERROR_NULL_OBJECT when the collection gave no effect descriptor (the later entries stay
// undescribed) or an effect descriptor gave no component descriptor (that entry is skipped and
// the error kept).
AAX_Result describeTarselAAXEffects(AAX_ICollection* collection, const Tarsel::PluginList& list,
                                    const TarselAAXProcedures& procedures);
