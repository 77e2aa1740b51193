#include "framework/aax/TarselAAXModule.h"

#include "framework/PluginFactory.h"
#include "framework/aax/TarselAAXDescriptions.h"
#include "framework/aax/TarselAAXEditorWrapper.h"
#include "framework/aax/TarselAAXWrapper.h"

#include <new>
#include <utility>

namespace
{

// The create procedure of list entry Index: the wrapper over createTarselInstance; null when the
// list has no such entry or the wrapper cannot be allocated.
template <int32_t Index> AAX_IEffectParameters* createTarselAAXInstance()
{
    try
    {
        Tarsel::PluginList list;
        fillPluginList(&list);
        const PluginListEntry* entry = list.get(Index);
        if (!entry)
            return nullptr;
        return new Tarsel_AAX_Wrapper(*entry, &createTarselInstance);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

template <int32_t... Index>
constexpr TarselAAXProcedures moduleProcedures(std::integer_sequence<int32_t, Index...>)
{
    return TarselAAXProcedures{{&createTarselAAXInstance<Index>...}, &createTarselAAXEditor};
}

constexpr TarselAAXProcedures kProcedures =
    moduleProcedures(std::make_integer_sequence<int32_t, TarselAAXProcedures::kCreateProcedures>());

} // namespace

AAX_Result GetEffectDescriptions(AAX_ICollection* collection)
{
    Tarsel::PluginList list;
    fillPluginList(&list);
    return describeTarselAAXEffects(collection, list, kProcedures);
}
