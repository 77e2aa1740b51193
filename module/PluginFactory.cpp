// The module's plug-in list and instance creation.

#include "framework/PluginFactory.h"

#include "editor/EditorRegistration.h"
#include "effect/YUF_GQO.h"
#include "effect/YUF_Keyrelay.h"
#include "effect/YUF_Transmitter.h"
#include "framework/ByteOrder.h"
#include "framework/PresetFileFormat.h"

#include <mutex>

namespace
{

constexpr int32_t kEffectCode = int32_t(Tarsel::fourCharCode("OKDL"));
constexpr int32_t kTransmitterCode = int32_t(Tarsel::fourCharCode("OHpw"));
constexpr int32_t kKeyrelayCode = int32_t(Tarsel::fourCharCode("Ognq"));
constexpr int32_t kVersionNumber = 0x30005;

constexpr PluginListEntry kEntries[] = {
    {kEffectCode, "YUF Duckband", "Orlesta YUF", "Orlesta", 1, 1, 32, "3.0.5", kPluginKindMidiAudioEffect, 1,
     kVersionNumber, 1},
    {kTransmitterCode, "YUF Transmitter", "Orlesta YUF", "Orlesta", 1, 1, 1, "3.0.5", kPluginKindAudioEffect,
     0, kVersionNumber, 1},
    {kKeyrelayCode, "YUF Keyrelay", "Orlesta YUF", "Orlesta", 1, 1, 1, "3.0.5", kPluginKindInstrument, 0,
     kVersionNumber, 1},
};

// Built empty at load, cleared at unload.
Tarsel::PluginList& moduleList()
{
    static Tarsel::PluginList list;
    return list;
}

} // namespace

void fillPluginList(Tarsel::PluginList* list)
{
    if (!list)
        return;
    for (const PluginListEntry& entry : kEntries)
        list->append(&entry);
}

Tarsel::TarselOS* createTarselInstance(Tarsel::TarselCallback* host, int32_t uniqueId)
{
    // The plug-ins find their editors' makers from their first instance on.
    registerPluginEditors();
    // Program and bank files always carry the effect's code, whatever plug-in is created.
    Tarsel::getPresetFormatFXP().setPluginId(kEffectCode);
    Tarsel::getPresetFormatFXB().setPluginId(kEffectCode);
    if (uniqueId == kTransmitterCode)
        return new CYUF_Transmitter(host);
    if (uniqueId == kKeyrelayCode)
        return new CYUF_Keyrelay(host);
    return new CYUF_GQO(host);
}

Tarsel::PluginList* getTarselPluginListPTR()
{
    Tarsel::PluginList fresh;
    fillPluginList(&fresh);
    // Two hosts' loader threads asking at once must not free the same entries twice.
    static std::mutex refill;
    std::lock_guard<std::mutex> hold(refill);
    moduleList().assign(fresh);
    return &moduleList();
}
