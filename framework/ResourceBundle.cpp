/*
 * Loads, indexes and writes the older bundle format. load checks the header, copies and
 * unscrambles the payload into payload_, inflates it or cuts it to length, then indexRecords walks
 * the 'Rcnk' records. index_ holds pointers into payload_, so the next load or clear invalidates
 * every pointer that find returned. build does the reverse: it writes the header and the
 * compressed or raw payload into output_ and scrambles the payload. output_ is replaced on each
 * call.
 */
#include "framework/ResourceBundle.h"

#include "framework/ByteOrder.h"
#include "framework/ResourceArchiveFormat.h"
#include "framework/ZlibPayload.h"

#include <algorithm>
#include <cstring>

namespace Tarsel
{
namespace
{
// Ten bytes are written by build, but load compares only the first nine.
constexpr char kBundleTag[10] = {'r', 'e', 's', 'o', 'u', 'r', 'c', 'e', 0, 0};
constexpr size_t kHeaderSizeField = 12;
constexpr size_t kVersionField = 16;
constexpr size_t kCompressedField = 20;
constexpr size_t kStoredSizeField = 24;
constexpr size_t kRawSizeField = 28;

constexpr char kRecordMagic[5] = {'R', 'c', 'n', 'k', 0};
constexpr size_t kRecordNameField = 5;
constexpr size_t kRecordHeaderSizeField = 264;
constexpr size_t kRecordVersionField = 268;
constexpr size_t kRecordDataSizeField = 272;
} // namespace

CResourceBundle::CResourceBundle()
{
    clear();
}

void CResourceBundle::clear()
{
    index_.clear();
    payload_.clear();
    output_.clear();
    compress_ = true;
}

int32_t CResourceBundle::load(const void* data, int32_t size)
{
    clear();
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!bytes || size < int32_t(kResourceBundleHeaderSize))
        return kRejected;
    // The tag is compared as text: "resource" up to its terminator.
    if (std::memcmp(bytes, kBundleTag, 9) != 0)
        return kRejected;
    // Signed values are widened to 64 bits, so headerSize + storedSize cannot overflow. With
    // headerSize 32 and storedSize 100, size must be at least 132.
    const int64_t headerSize = readLE32s(bytes + kHeaderSizeField);
    const int64_t version = readLE32s(bytes + kVersionField);
    const bool compressed = readLE32s(bytes + kCompressedField) != 0;
    const int64_t storedSize = readLE32s(bytes + kStoredSizeField);
    const int64_t rawSize = readLE32s(bytes + kRawSizeField);
    // Older versions pass; only versions above 4096 are refused.
    if (headerSize < int64_t(kResourceBundleHeaderSize) || storedSize < 0 || rawSize < 0 ||
        headerSize + storedSize > size || version > kResourceBundleVersion)
        return kRejected;

    // A copy, so unscrambling never touches the caller's bytes; any bytes between 32 and
    // headerSize are skipped.
    std::vector<uint8_t> stored(bytes + headerSize, bytes + headerSize + storedSize);
    applyResourcePattern(stored.data(), stored.size());
    if (compressed)
    {
        // Inflation is bounded by rawSize. On failure payload_ stays empty and indexRecords is
        // never reached.
        if (!inflateBounded(stored.data(), stored.size(), size_t(rawSize), payload_))
        {
            payload_.clear();
            return kLoaded;
        }
    }
    else
    {
        // The shorter of the two sizes is kept: stored 100 and raw 80 keep 80 bytes, and stored 80
        // and raw 100 also keep 80.
        stored.resize(size_t(std::min(storedSize, rawSize)));
        payload_ = std::move(stored);
    }
    indexRecords();
    return kLoaded;
}

int32_t CResourceBundle::load(IResourceBundleStream& stream, const char* key)
{
    const void* data = nullptr;
    int32_t size = 0;
    // A failed read, a null pointer or a non-positive size still clears the bundle, as a rejected
    // load would.
    if (!stream.read(key, &data, &size) || !data || size <= 0)
    {
        clear();
        return kRejected;
    }
    return load(data, size);
}

void CResourceBundle::indexRecords()
{
    index_.clear();
    size_t position = 0;
    // position never passes the payload's size, because each step is checked against left, so the
    // unsigned subtraction cannot wrap.
    while (payload_.size() - position >= kResourceRecordHeaderSize)
    {
        const uint8_t* record = payload_.data() + position;
        const int64_t left = int64_t(payload_.size() - position);
        const int64_t headerSize = readLE32s(record + kRecordHeaderSizeField);
        const int64_t version = readLE32s(record + kRecordVersionField);
        const int64_t dataSize = readLE32s(record + kRecordDataSizeField);
        // A header shorter than its fixed part would let the walk stand still or run backwards.
        if (std::memcmp(record, kRecordMagic, sizeof kRecordMagic) != 0 ||
            headerSize < int64_t(kResourceRecordHeaderSize) || dataSize < 0 || headerSize + dataSize > left ||
            version > kResourceBundleVersion)
            break;
        const char* name = reinterpret_cast<const char*>(record + kRecordNameField);
        // The name is at most 255 characters even without a terminator. The data pointer points
        // into payload_.
        index_.push_back({std::string(name, strnlen(name, kResourceRecordNameSize)),
                          record + kResourceRecordHeaderSize, int32_t(dataSize)});
        // A record with headerSize 280 and dataSize 20 puts the next record 300 bytes on.
        position += size_t(headerSize + dataSize);
    }
}

int32_t CResourceBundle::find(const char* name, const void** data) const
{
    if (data)
        *data = nullptr;
    if (!name)
        return 0;
    for (const Record& record : index_)
    {
        // With duplicate names the first record wins; names that agree over their first 255
        // characters count as equal.
        if (std::strncmp(record.name.c_str(), name, kResourceRecordNameSize) == 0)
        {
            if (data)
                *data = record.data;
            return record.size;
        }
    }
    return 0;
}

int32_t CResourceBundle::build(void** out)
{
    // Build from a copy: the output buffer is replaced while the payload is read.
    const std::vector<uint8_t> records = payload_;
    return build(out, records.data(), int32_t(records.size()));
}

int32_t CResourceBundle::build(void** out, const void* records, int32_t length)
{
    if (out)
        *out = nullptr;
    if (length < 0 || (!records && length > 0))
        return 0;
    // Twelve bytes over the input leave room for a compressed stream slightly longer than the
    // input. That stream is kept, not swapped for raw.
    const size_t capacity = size_t(length) + 12;
    output_.assign(kResourceBundleHeaderSize + capacity, 0);
    uint8_t* header = output_.data();
    uint8_t* payload = header + kResourceBundleHeaderSize;
    std::memcpy(header, kBundleTag, sizeof kBundleTag);
    writeLE32(header + kHeaderSizeField, uint32_t(kResourceBundleHeaderSize));
    writeLE32(header + kVersionField, uint32_t(kResourceBundleVersion));

    size_t stored = 0;
    // When compression is off or its output does not fit, the records are copied raw.
    bool compressed = compress_ && compressLevel9(static_cast<const uint8_t*>(records), size_t(length),
                                                  payload, capacity, stored);
    if (!compressed)
    {
        stored = size_t(length);
        if (length > 0)
            std::memcpy(payload, records, stored);
    }
    writeLE32(header + kCompressedField, compressed ? 1u : 0u);
    writeLE32(header + kStoredSizeField, uint32_t(stored));
    writeLE32(header + kRawSizeField, uint32_t(length));
    // Only the payload is scrambled; the header stays readable.
    applyResourcePattern(payload, stored);
    // Shrinks to the bytes used: 1000 bytes of records compressing to 300 give 332.
    output_.resize(kResourceBundleHeaderSize + stored);
    if (out)
        *out = output_.data();
    return int32_t(output_.size());
}

bool CResourceBundle::build(IResourceBundleStream& stream, const char* key)
{
    void* out = nullptr;
    const int32_t size = build(&out);
    // The stream gets a pointer into output_, which the bundle still owns.
    return size > 0 && stream.write(key, out, size);
}

} // namespace Tarsel
