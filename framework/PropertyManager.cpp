/*
 * Keeps a plug-in's parameters in three lists: ownedProperties owns every property addProperty
 * created, allProperties lists the live ones in creation order, and publicProperties lists the
 * automatable ones. Lookups scan allProperties linearly, so the first match wins. buildChunkOf
 * writes 64-byte entries behind a 48-byte 'ppCh' header into the manager's own buffer, compressed
 * when compress is set. readChunk finds and checks such a chunk, and applyEntries matches its
 * entries back to properties by identifier, optionally after replaceFirstNumber.
 */
#include "framework/PropertyManager.h"

#include "framework/ByteOrder.h"
#include "framework/ZlibPayload.h"

#include <algorithm>
#include <cstring>

namespace Tarsel
{

namespace
{

// sizeof kTag is 5, so the header copy includes the terminating zero that readChunk requires after
// the four tag characters.
constexpr char kTag[] = "ppCh";
// Extra output room for compressLevel9 beyond the raw size, since data that does not shrink can
// come out slightly larger.
constexpr size_t kCompressSlack = 12;
// The identifier is padded to 52 bytes in each entry, and the value float starts right after it at
// byte 52.
constexpr size_t kIdentifierField = 52;
// An entry must hold the identifier field and the value behind it.
constexpr int32_t kSmallestEntry = int32_t(kIdentifierField) + 4;
// The longest identifier replaceFirstNumber works on.
constexpr size_t kIndexedIdentifierLength = 255;

// The characters isspace accepts in the C locale, tested directly so the result does not depend on
// the current locale.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Stops at capacity or at the first zero byte, so a fixed array without a terminator is never read
// past its end.
std::string boundedText(const char* text, size_t capacity)
{
    return std::string(text, strnlen(text, capacity));
}

} // namespace

// Only the first 255 characters are kept, and that truncated text is returned when no number
// qualifies. The replaced span runs from start, so leading blanks and the sign go too: "EQ1GAIN"
// with 3 gives "EQ3GAIN", "BAND-2" with 5 gives "BAND5", "X 12" with 7 gives "X7". In "A00B1" both
// zero runs read as 0 and are passed over, so the result is "A00B" followed by index.
std::string replaceFirstNumber(const std::string& source, int32_t index)
{
    const std::string identifier = source.substr(0, std::min(source.size(), kIndexedIdentifierLength));
    for (size_t start = 0; start < identifier.size(); ++start)
    {
        // Read a decimal integer as strtol would from here: blanks, a sign, digits.
        size_t position = start;
        while (position < identifier.size() && isBlank(identifier[position]))
            ++position;
        if (position < identifier.size() && (identifier[position] == '+' || identifier[position] == '-'))
            ++position;
        const size_t digitsStart = position;
        bool nonZero = false;
        while (position < identifier.size() && identifier[position] >= '0' && identifier[position] <= '9')
        {
            nonZero = nonZero || identifier[position] != '0';
            ++position;
        }
        if (position > digitsStart && nonZero)
            return identifier.substr(0, start) + std::to_string(index) + identifier.substr(position);
    }
    return identifier;
}

CPropertyManager::~CPropertyManager() = default;

ParameterProperty* CPropertyManager::getPropertyByIndex(int32_t position) const
{
    if (position < 0 || size_t(position) >= allProperties.size())
        return nullptr;
    return allProperties[size_t(position)];
}

ParameterProperty* CPropertyManager::getPublicPropertyByIndex(int32_t index) const
{
    if (index < 0 || size_t(index) >= publicProperties.size())
        return nullptr;
    return publicProperties[size_t(index)];
}

// With duplicate ids the earliest-added live property is returned.
ParameterProperty* CPropertyManager::getPropertyById(int32_t id) const
{
    for (ParameterProperty* property : allProperties)
    {
        if (property->getId() == id)
            return property;
    }
    return nullptr;
}

ParameterProperty* CPropertyManager::getPropertyByName(const char* identifier) const
{
    if (identifier == nullptr)
        return nullptr;
    for (ParameterProperty* property : allProperties)
    {
        if (property->getIdentifierString().compare(identifier) == 0)
            return property;
    }
    return nullptr;
}

ParameterProperty* CPropertyManager::findPropertyWithIndex(const char* identifier, int32_t index) const
{
    if (identifier == nullptr)
        return nullptr;
    return getPropertyByName(replaceFirstNumber(identifier, index).c_str());
}

// For an existing identifier the description is ignored entirely. A new automatable property takes
// the current size of publicProperties as its public index, so the first three get 0, 1 and 2; the
// others keep -1.
ParameterProperty* CPropertyManager::addProperty(const ParameterDescription& description)
{
    if (ParameterProperty* existing = getPropertyByName(description.identifier.c_str()))
        return existing;
    auto created = std::make_unique<ParameterProperty>();
    ParameterProperty* property = created.get();
    property->initFromDescription(description);
    ownedProperties.push_back(std::move(created));
    allProperties.push_back(property);
    property->setIndex(-1);
    if (property->isAutomatable())
    {
        property->setIndex(int32_t(publicProperties.size()));
        publicProperties.push_back(property);
    }
    return property;
}

// Each text array passes through boundedText, yielding at most 128 characters even without a
// terminator.
ParameterProperty* CPropertyManager::addPropertyFromRecord(const FixedParameterDescription* record)
{
    if (record == nullptr)
        return nullptr;
    ParameterDescription description;
    description.identifier = boundedText(record->identifier, sizeof record->identifier);
    description.name = boundedText(record->name, sizeof record->name);
    description.shortName = boundedText(record->shortName, sizeof record->shortName);
    description.minimum = record->minimum;
    description.maximum = record->maximum;
    description.initial = record->initial;
    description.defaultValue = record->defaultValue;
    description.isPublic = record->isPublic;
    description.curve = record->curve;
    description.unitKind = record->unitKind;
    description.id = record->id;
    return addProperty(description);
}

// The object stays in ownedProperties, so the pointer remains valid; a later addProperty with the
// same identifier creates a second property.
void CPropertyManager::removeProperty(ParameterProperty* property)
{
    std::erase(allProperties, property);
    std::erase(publicProperties, property);
}

void CPropertyManager::removePropertyByName(const char* identifier)
{
    if (ParameterProperty* property = getPropertyByName(identifier))
        removeProperty(property);
}

void CPropertyManager::muteNotifications()
{
    for (ParameterProperty* property : allProperties)
        property->setNotify(false);
}

void CPropertyManager::unmuteAndNotifyAll()
{
    for (ParameterProperty* property : allProperties)
    {
        property->setNotify(true);
        property->notifyListeners();
    }
}

void CPropertyManager::resetAllToDefaults()
{
    for (ParameterProperty* property : allProperties)
        property->resetToDefault();
}

int32_t CPropertyManager::buildChunk(void** out)
{
    return buildChunkOf(out, allProperties);
}

// Each entry holds the identifier (at most 51 characters, zero padded so it stays terminated),
// then value, minimum and maximum as little-endian floats at bytes 52, 56 and 60. With three
// properties and compression off, rawSize is 192 and the call returns 240.
int32_t CPropertyManager::buildChunkOf(void** out, const std::vector<ParameterProperty*>& properties)
{
    const size_t rawSize = properties.size() * kChunkEntrySize;
    std::vector<uint8_t> entries(rawSize, 0);
    for (size_t i = 0; i < properties.size(); ++i)
    {
        uint8_t* entry = entries.data() + i * kChunkEntrySize;
        const ParameterProperty* property = properties[i];
        const char* identifier = property->getIdentifier();
        std::memcpy(entry, identifier, strnlen(identifier, kChunkIdentifierLength));
        writeLEFloat(entry + 52, property->getValue());
        writeLEFloat(entry + 56, property->getMin());
        writeLEFloat(entry + 60, property->getMax());
    }

    // Header fields: tag at 0, header size 20, version 24, compressed flag 28, stored size 32, raw
    // size 36, entry size 40, entry count 44; the payload follows at byte 48.
    std::vector<uint8_t> built(kChunkHeaderSize + rawSize + kCompressSlack, 0);
    uint8_t* header = built.data();
    std::memcpy(header, kTag, sizeof kTag);
    writeLE32(header + 20, kChunkHeaderSize);
    writeLE32(header + 24, kChunkVersion);
    writeLE32(header + 28, compress ? 1 : 0);
    writeLE32(header + 36, uint32_t(rawSize));
    writeLE32(header + 40, kChunkEntrySize);
    writeLE32(header + 44, uint32_t(properties.size()));
    size_t storedSize = rawSize;
    if (compress)
    {
        // Returning here leaves chunk and *out as they were.
        if (!compressLevel9(entries.data(), rawSize, header + kChunkHeaderSize, rawSize + kCompressSlack,
                            storedSize))
            return 0;
    }
    else if (rawSize > 0)
        std::memcpy(header + kChunkHeaderSize, entries.data(), rawSize);
    writeLE32(header + 32, uint32_t(storedSize));

    // Replacing the buffer invalidates any pointer handed out by the previous build.
    chunk = std::move(built);
    *out = chunk.data();
    return int32_t(storedSize + kChunkHeaderSize);
}

bool CPropertyManager::readChunk(const void* data, int32_t size, std::vector<ChunkEntry>& entries) const
{
    if (data == nullptr || size <= 0)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    const size_t length = size_t(size);
    const size_t tagLength = std::strlen(kTag);

    // The first place where the tag stands as a terminated text.
    size_t start = 0;
    // Scans byte by byte and gives up once fewer than five bytes remain, the tag plus its
    // terminator.
    for (;; ++start)
    {
        if (length - start < tagLength + 1)
            return false;
        if (std::memcmp(bytes + start, kTag, tagLength) == 0 && bytes[start + tagLength] == 0)
            break;
    }
    if (length - start < size_t(kChunkHeaderSize))
        return false;
    const uint8_t* header = bytes + start;
    const int32_t headerSize = readLE32s(header + 20);
    const int32_t version = readLE32s(header + 24);
    const uint32_t compressed = readLE32(header + 28);
    const int32_t storedSize = readLE32s(header + 32);
    const int32_t rawSize = readLE32s(header + 36);
    const int32_t entrySize = readLE32s(header + 40);
    const int32_t entryCount = readLE32s(header + 44);
    if (headerSize < kChunkHeaderSize || storedSize < 0 || rawSize < 0)
        return false;

    // A stored payload starts at the header size, a raw one 48 bytes in; either must lie
    // wholly inside data.
    const size_t payloadOffset = compressed != 0 ? size_t(headerSize) : size_t(kChunkHeaderSize);
    if (payloadOffset + size_t(storedSize) > length - start)
        return false;
    const uint8_t* payload = header + payloadOffset;
    std::vector<uint8_t> restored;
    if (compressed != 0)
    {
        if (!inflateBounded(payload, size_t(storedSize), size_t(rawSize), restored))
            return false;
    }
    else
        restored.assign(payload, payload + storedSize);

    // The default range 0 to 0xFFFFFF accepts the version 4096 that buildChunkOf writes.
    if (checkVersion && (version < minVersion || version > maxVersion))
        return false;
    const int64_t entriesLength = int64_t(entryCount) * int64_t(entrySize);
    // The restored size plus the entries' length must equal twice rawSize: for rawSize 192, a
    // 192-byte payload and three 64-byte entries give 384 and pass.
    if (int64_t(restored.size()) + entriesLength != 2 * int64_t(rawSize))
        return false;
    // A chunk with no entries is refused, and each entry must hold the 52-byte identifier field
    // plus a 4-byte value.
    if (entryCount <= 0 || entrySize < kSmallestEntry || entriesLength > int64_t(restored.size()))
        return false;

    entries.clear();
    entries.reserve(size_t(entryCount));
    for (int32_t i = 0; i < entryCount; ++i)
    {
        // Stepping by the stored entrySize lets longer entries be read; only the identifier and
        // the value at byte 52 are taken.
        const uint8_t* entry = restored.data() + size_t(i) * size_t(entrySize);
        entries.push_back({boundedText(reinterpret_cast<const char*>(entry), kIdentifierField),
                           readLEFloat(entry + kIdentifierField)});
    }
    return true;
}

// Entries matching no property, or whose property id is excluded, are skipped; the rest are set in
// chunk order, so a later entry for the same property wins.
void CPropertyManager::applyEntries(const std::vector<ChunkEntry>& entries, bool withIndex, int32_t index,
                                    const std::vector<int32_t>& excludedIds)
{
    for (const ChunkEntry& entry : entries)
    {
        const std::string identifier =
            withIndex ? replaceFirstNumber(entry.identifier, index) : entry.identifier;
        ParameterProperty* property = getPropertyByName(identifier.c_str());
        if (property == nullptr)
            continue;
        if (std::find(excludedIds.begin(), excludedIds.end(), property->getId()) != excludedIds.end())
            continue;
        property->setValue(entry.value);
    }
}

void CPropertyManager::applyChunk(const void* data, int32_t size, std::vector<int32_t> excludedIds)
{
    std::vector<ChunkEntry> entries;
    if (readChunk(data, size, entries))
        applyEntries(entries, false, 0, excludedIds);
}

bool CPropertyManager::isChunkReadable(const void* data, int32_t size) const
{
    std::vector<ChunkEntry> entries;
    return readChunk(data, size, entries);
}

void CPropertyManager::applyChunkWithIndex(const void* data, int32_t size, int32_t index)
{
    std::vector<ChunkEntry> entries;
    if (readChunk(data, size, entries))
        applyEntries(entries, true, index, {});
}

} // namespace Tarsel
