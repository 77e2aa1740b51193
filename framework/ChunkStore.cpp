#include "framework/ChunkStore.h"

#include "framework/ByteOrder.h"
#include "framework/ZlibPayload.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Tarsel
{

namespace
{

constexpr char kRecordMagic[4] = {'K', 'C', 'n', 'k'};
constexpr const char* kPresetNameRecord = "PresetName";
// Room zlib may need beyond the raw size; the buffer and compression capacity use it.
constexpr size_t kCompressSlack = 12;

// strncpy semantics: NUL-padded, no terminator when the text fills the field.
void copyField(char* field, size_t fieldSize, const char* text)
{
    std::memset(field, 0, fieldSize);
    std::memcpy(field, text, strnlen(text, fieldSize));
}

} // namespace

CChunkStore::CChunkStore()
{
    copyField(tag, sizeof tag, "ppst");
}

void CChunkStore::setTag(const char* newTag)
{
    if (newTag != nullptr)
        copyField(tag, sizeof tag, newTag);
}

std::string CChunkStore::getTag() const
{
    return std::string(tag, strnlen(tag, sizeof tag));
}

void CChunkStore::setPresetName(const char* name)
{
    if (name == nullptr)
        return;
    presetName.assign(name, strnlen(name, kPresetNameLength));
    if (presetName.empty())
        presetName = "NoName";
}

void CChunkStore::addRecord(const char* name, const void* data, int32_t size)
{
    if (data == nullptr || size < 0)
        return;
    appendRecord(name != nullptr ? name : "", data, size);
}

void CChunkStore::addText(const std::string& name, const std::string& value)
{
    // The record holds the text up to its first NUL, and that NUL.
    const char* text = value.c_str();
    addRecord(name.c_str(), text, int32_t(std::strlen(text) + 1));
}

void CChunkStore::appendRecord(const char* name, const void* data, int32_t size)
{
    // Keep the whole container inside the 32-bit sizes of its header.
    const size_t limit = size_t(std::numeric_limits<int32_t>::max()) - kHeaderSize - kCompressSlack;
    if (records.size() + kRecordHeaderSize + size_t(size) > limit)
        return;
    const size_t start = records.size();
    records.resize(start + kRecordHeaderSize + size_t(size), 0);
    uint8_t* header = records.data() + start;
    std::memcpy(header, kRecordMagic, sizeof kRecordMagic);
    copyField(reinterpret_cast<char*>(header + 5), kRecordNameLength, name);
    writeLE32(header + 28, kRecordHeaderSize);
    writeLE32(header + 32, kVersion);
    writeLE32(header + 36, uint32_t(size));
    if (size > 0)
        std::memcpy(header + kRecordHeaderSize, data, size_t(size));
}

int32_t CChunkStore::build(void** out)
{
    if (records.empty())
    {
        *out = nullptr;
        return 0;
    }
    if (!presetName.empty())
        appendRecord(kPresetNameRecord, presetName.c_str(), int32_t(presetName.size() + 1));

    const size_t rawSize = records.size();
    output.assign(kHeaderSize + rawSize + kCompressSlack, 0);
    uint8_t* header = output.data();
    std::memcpy(header, tag, sizeof tag);
    writeLE32(header + 24, kHeaderSize);
    writeLE32(header + 28, kVersion);
    writeLE32(header + 40, uint32_t(rawSize));

    size_t storedSize = 0;
    bool compressed = compress && compressLevel9(records.data(), rawSize, header + kHeaderSize,
                                                 rawSize + kCompressSlack, storedSize);
    if (!compressed)
    {
        storedSize = rawSize;
        std::memcpy(header + kHeaderSize, records.data(), rawSize);
    }
    writeLE32(header + 32, compressed ? 1 : 0);
    writeLE32(header + 36, uint32_t(storedSize));
    *out = output.data();
    return int32_t(storedSize + kHeaderSize);
}

int32_t CChunkStore::parse(const void* data, int32_t size)
{
    // The input may lie inside this store's own buffers (a record holding a nested container):
    // keep them alive until parsing is done.
    const std::vector<uint8_t> previousOutput = std::move(output);
    const std::vector<uint8_t> previousRecords = std::move(records);
    reset();
    if (data == nullptr || size < kHeaderSize)
        return kRejected;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (std::strncmp(reinterpret_cast<const char*>(bytes), tag, kTagLength) != 0)
        return kRejected;
    const int32_t headerSize = readLE32s(bytes + 24);
    const int32_t version = readLE32s(bytes + 28);
    const uint32_t compressed = readLE32(bytes + 32);
    const int32_t storedSize = readLE32s(bytes + 36);
    const int32_t rawSize = readLE32s(bytes + 40);
    if (headerSize < kHeaderSize || storedSize < 0 || rawSize < 0 || version > kVersion)
        return kRejected;
    if (int64_t(headerSize) + storedSize > size)
        return kRejected;
    const uint8_t* payload = bytes + headerSize;

    if (compressed != 0)
    {
        if (!inflateBounded(payload, size_t(storedSize), size_t(rawSize), records))
            return kRejected;
    }
    else
    {
        // A raw payload larger than its stated size is as inconsistent as a short block.
        if (storedSize > rawSize)
            return kRejected;
        records.assign(payload, payload + storedSize);
    }
    indexRecords(records.data(), records.size());
    // build never writes a container without records: one whose payload yields none is
    // damaged, and taking it would read as a state of defaults.
    if (index.empty())
    {
        reset();
        return kRejected;
    }

    const void* nameData = nullptr;
    const int32_t nameSize = findRecord(kPresetNameRecord, &nameData);
    if (nameData != nullptr)
    {
        const char* text = static_cast<const char*>(nameData);
        const size_t length = strnlen(text, size_t(nameSize));
        // A stored name of up to 40 characters is taken, cut to what the field keeps.
        if (length <= size_t(kPresetNameField))
            presetName.assign(text, std::min(length, size_t(kPresetNameLength)));
    }
    return kAccepted;
}

void CChunkStore::indexRecords(const uint8_t* payload, size_t length)
{
    size_t offset = 0;
    while (length - offset >= size_t(kRecordHeaderSize))
    {
        const uint8_t* record = payload + offset;
        if (std::memcmp(record, kRecordMagic, sizeof kRecordMagic) != 0 || record[4] != 0)
            break;
        const int32_t headerSize = readLE32s(record + 28);
        const int32_t version = readLE32s(record + 32);
        const int32_t dataSize = readLE32s(record + 36);
        // The data always starts 40 bytes in, so a shorter header cannot hold a valid record.
        if (headerSize < kRecordHeaderSize || dataSize < 0 || version > kVersion)
            break;
        const size_t step = size_t(headerSize) + size_t(dataSize);
        if (step > length - offset)
            break;
        IndexEntry entry;
        std::memcpy(entry.name, record + 5, sizeof entry.name);
        entry.data = record + kRecordHeaderSize;
        entry.size = dataSize;
        index.push_back(entry);
        offset += step;
    }
}

int32_t CChunkStore::findRecord(const char* name, const void** data) const
{
    *data = nullptr;
    if (name == nullptr)
        return 0;
    for (const IndexEntry& entry : index)
    {
        if (std::strncmp(entry.name, name, kRecordNameLength) == 0)
        {
            *data = entry.data;
            return entry.size;
        }
    }
    return 0;
}

std::string CChunkStore::getText(const std::string& name) const
{
    const void* data = nullptr;
    const int32_t size = findRecord(name.c_str(), &data);
    if (data == nullptr)
        return {};
    const char* text = static_cast<const char*>(data);
    return std::string(text, strnlen(text, size_t(size)));
}

void CChunkStore::reset()
{
    output.clear();
    output.shrink_to_fit();
    index.clear();
    records.clear();
    records.shrink_to_fit();
}

} // namespace Tarsel
