// A module built like the real one (the same entry points over the same adapters) whose one
// plug-in has the small test editor, so that the test host's editor roads are exercised through
// exported entry points as a host loads them.

#include "common/TestEditor.h"
#include "effect/SamplerEffect.h"
#include "framework/ByteOrder.h"
#include "framework/PluginFactory.h"

namespace
{

constexpr int32_t kCode = int32_t(Tarsel::fourCharCode("TEdt"));
constexpr int32_t kPlainCode = int32_t(Tarsel::fourCharCode("TPln"));

// The second plug-in has no editor: the host's refusal is tested through it.
constexpr PluginListEntry kEntries[] = {
    {kCode, "YUF Editor Test", "Orlesta YUF", "Orlesta", 1, 1, 1, "1.0.0", kPluginKindAudioEffect, 0, 0x10000,
     1},
    {kPlainCode, "YUF Plain Test", "Orlesta YUF", "Orlesta", 1, 1, 1, "1.0.0", kPluginKindAudioEffect, 0, 0x10000,
     1},
};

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
    if (uniqueId == kPlainCode)
        return new Tarsel::TarselOS(host);
    return new testeditor::EditorPlugin(host);
}

Tarsel::PluginList* getTarselPluginListPTR()
{
    Tarsel::PluginList fresh;
    fillPluginList(&fresh);
    moduleList().assign(fresh);
    return &moduleList();
}

ISamplerEffect* getSamplerInterface(Tarsel::TarselOS*)
{
    return nullptr;
}
