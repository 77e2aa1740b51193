/*
 * Keeps copies of plug-in entries in a heap array of entry pointers that grows five slots at a
 * time. append copies the caller's entry, so the list owns and deletes every entry it holds.
 */
#include "framework/PluginList.h"

namespace Tarsel
{

PluginList::PluginList() : items(new PluginListEntry*[kGrowth]()), capacity(kGrowth) {}

PluginList::PluginList(const PluginList& other)
{
    assign(other);
}

PluginList::~PluginList()
{
    clear();
}

void PluginList::append(const PluginListEntry* entry)
{
    if (!entry)
        return;
    if (count >= capacity)
    {
        // The pointers move to the grown array; the entries themselves stay where they are.
        auto** grown = new PluginListEntry*[size_t(capacity + kGrowth)]();
        for (int32_t i = 0; i < count; ++i)
            grown[i] = items[i];
        delete[] items;
        items = grown;
        capacity += kGrowth;
    }
    items[count++] = new PluginListEntry(*entry);
}

PluginListEntry* PluginList::get(int32_t index) const
{
    return index >= 0 && index < count ? items[index] : nullptr;
}

void PluginList::clear()
{
    for (int32_t i = 0; i < count; ++i)
        delete items[i];
    delete[] items;
    items = nullptr;
    count = 0;
    capacity = 0;
}

void PluginList::assign(const PluginList& other)
{
    if (&other == this)
        return;
    // After clear the array is gone and capacity is 0, so the first append allocates a new array.
    clear();
    for (int32_t i = 0; i < other.count; ++i)
        append(other.items[i]);
}

} // namespace Tarsel
