#pragma once
// The plug-ins a module offers: one entry per plug-in, read by every host adapter and handed as
// is to in-house hosts through getTarselPluginListPTR, so the entry and list layouts are part of
// the module's interface.

#include <cstddef>
#include <cstdint>

enum PluginKind : int32_t
{
    kPluginKindAudioEffect = 1000,     // no MIDI input
    kPluginKindMidiAudioEffect = 1001, // with MIDI input
    kPluginKindInstrument = 1002,      // instrument class, with MIDI input
};

struct PluginListEntry
{
    int32_t uniqueId; // four-character code
    const char* name;
    const char* suiteName;
    const char* vendor;
    int32_t numInputPairs; // main input, without a side chain
    int32_t numOutputPairs;
    int32_t numPrograms;
    const char* versionText;
    int32_t kind; // PluginKind
    uint8_t hasSidechain;
    int32_t versionNumber; // 0xMMmmpp
    int32_t numMidiInputChannels;
};
static_assert(sizeof(void*) != 8 || sizeof(PluginListEntry) == 72, "the entry layout crosses modules");
static_assert(offsetof(PluginListEntry, versionNumber) == 64 || sizeof(void*) != 8, "entry layout");

namespace Tarsel
{

// A growable array of owned entry copies, in steps of five.
class PluginList
{
public:
    static constexpr int32_t kGrowth = 5;

    // Capacity 5, no entries.
    PluginList();
    // Copies of every entry of other.
    PluginList(const PluginList& other);
    PluginList& operator=(const PluginList&) = delete;
    ~PluginList();

    // Appends a copy of the entry; null is ignored.
    void append(const PluginListEntry* entry);
    // The entry at index; null outside 0 .. count - 1.
    PluginListEntry* get(int32_t index) const;
    // Deletes every entry and the array; the next append makes a new one.
    void clear();
    // clear, then copies of every entry of other.
    void assign(const PluginList& other);

    int32_t getCount() const { return count; }
    int32_t getCapacity() const { return capacity; }

private:
    PluginListEntry** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};
static_assert(sizeof(void*) != 8 || sizeof(PluginList) == 16, "the list layout crosses modules");

} // namespace Tarsel
