#pragma once
// The parameters of one plug-in instance, found by position, public index (the hosts'
// numbering), id or identifier; and the parameter chunk 'ppCh' that stores every parameter's
// identifier, value and range, matched back by identifier so that chunks survive parameters
// being added, removed or reordered.

#include "framework/ParameterProperty.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tarsel
{

// The fixed-array form of a table row.
struct FixedParameterDescription
{
    char identifier[128];
    char name[128];
    char shortName[128];
    float minimum;
    float maximum;
    float initial;
    float defaultValue;
    uint8_t isPublic;
    float curve;
    int32_t unitKind;
    int32_t id;
};

class CPropertyManager
{
public:
    static constexpr int32_t kChunkHeaderSize = 48;
    static constexpr int32_t kChunkEntrySize = 64;
    static constexpr int32_t kChunkVersion = 4096;
    // Characters of an identifier a chunk entry keeps (the value follows at byte 52).
    static constexpr int32_t kChunkIdentifierLength = 51;

    CPropertyManager() = default;
    virtual ~CPropertyManager();
    CPropertyManager(const CPropertyManager&) = delete;
    CPropertyManager& operator=(const CPropertyManager&) = delete;

    // Lookups; null when nothing matches. Read-only, so any thread may call them once the set
    // is built.
    ParameterProperty* getPropertyByIndex(int32_t position) const;
    ParameterProperty* getPublicPropertyByIndex(int32_t index) const;
    int32_t getPublicPropertyCount() const { return int32_t(publicProperties.size()); }
    int32_t getPropertyCount() const { return int32_t(allProperties.size()); }
    ParameterProperty* getPropertyById(int32_t id) const;
    // Identifiers compare over at most 63 characters.
    ParameterProperty* getPropertyByName(const char* identifier) const;
    // The property named by identifier with its first non-zero number replaced by index.
    ParameterProperty* findPropertyWithIndex(const char* identifier, int32_t index) const;

    // Creates the row's property unless one of that identifier exists (which is returned
    // unchanged); an automatable one gets the next public index.
    ParameterProperty* addProperty(const ParameterDescription& description);
    ParameterProperty* addPropertyFromRecord(const FixedParameterDescription* record);
    // Takes the property out of both lists; it is not deleted and stays owned. Public indexes of
    // the others are not renumbered.
    void removeProperty(ParameterProperty* property);
    void removePropertyByName(const char* identifier);

    void muteNotifications();
    // Turns notification on again and tells each property's listeners once.
    void unmuteAndNotifyAll();
    void resetAllToDefaults();

    // The chunk of all properties (or of the given ones, in their order). *out points into the
    // manager, valid until the next build or its destruction. 0 when compression fails, *out
    // and the previous chunk left as they were.
    int32_t buildChunk(void** out);
    int32_t buildChunkOf(void** out, const std::vector<ParameterProperty*>& properties);
    // Applies the first 'ppCh' chunk found in data to the properties not excluded: each entry's
    // stored value goes through setValue; stored ranges are ignored; entries without a property
    // are skipped. A chunk that is damaged, does not fit into data or has another version
    // applies nothing at all.
    void applyChunk(const void* data, int32_t size, std::vector<int32_t> excludedIds);
    // The same with the first non-zero number in each entry's identifier replaced by index.
    void applyChunkWithIndex(const void* data, int32_t size, int32_t index);
    // Whether data holds a chunk that applyChunk would take (rather than apply nothing).
    bool isChunkReadable(const void* data, int32_t size) const;

    void setCompress(bool on) { compress = on; }
    void setCheckVersion(bool on) { checkVersion = on; }
    void setVersionRange(int32_t lowest, int32_t highest)
    {
        minVersion = lowest;
        maxVersion = highest;
    }

private:
    struct ChunkEntry
    {
        std::string identifier;
        float value;
    };
    bool readChunk(const void* data, int32_t size, std::vector<ChunkEntry>& entries) const;
    void applyEntries(const std::vector<ChunkEntry>& entries, bool withIndex, int32_t index,
                      const std::vector<int32_t>& excludedIds);

    std::vector<ParameterProperty*> allProperties;
    std::vector<ParameterProperty*> publicProperties;
    std::vector<std::unique_ptr<ParameterProperty>> ownedProperties;
    std::vector<uint8_t> chunk;
    bool compress = true;
    bool checkVersion = true;
    int32_t minVersion = 0;
    int32_t maxVersion = 0xFFFFFF;
};

// The identifier with its first non-zero decimal number (optional sign; "EQ1GAIN", "BAND-2")
// replaced by index; unchanged when it holds none. Numbers that read as 0 do not count.
std::string replaceFirstNumber(const std::string& identifier, int32_t index);

} // namespace Tarsel
