/*
 * Holds the bytes built for a chunk until they are written into the host's record, and turns a
 * list of parameter identifiers with normalised values into the controls chunk's bytes and back.
 * Both directions use the local little-endian helpers, so the byte order does not depend on the
 * machine. Identifiers longer than AAX_kMaxParameterIdLength are cut on build, and the reader
 * rejects any that exceed it.
 */
#include "platform/aax/AAXChunkData.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr uint32_t kControlsVersion = 1;

// Appends the low `bytes` bytes of value, least significant first; for example, 0x30005 with four
// bytes gives 05 00 03 00.
void appendLE(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// Reads `bytes` bytes, least significant first; the caller must already have checked that they lie
// inside the buffer.
uint64_t readLE(const uint8_t* at, int bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= uint64_t(at[i]) << (8 * i);
    return value;
}

} // namespace

void AAX_CBuiltChunk::Set(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    // A null data pointer stores an empty buffer whatever size says; the chunk still counts as
    // built, but Write then refuses it as empty.
    data_.assign(bytes, bytes + (bytes ? size : 0));
    built_ = true;
}

void AAX_CBuiltChunk::Clear()
{
    data_.clear();
    built_ = false;
}

AAX_Result AAX_CBuiltChunk::Write(AAX_SPlugInChunk* record, const char* name) const
{
    if (!record)
        return AAX_ERROR_NULL_OBJECT;
    // On entry fSize is the room the host allocated; a negative value is rejected before the cast
    // to size_t, where it would become huge and pass the check.
    if (!built_ || data_.empty() || record->fSize < 0 || size_t(record->fSize) < data_.size())
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    // Reports the size actually used, which may be less than the room offered.
    record->fSize = int32_t(data_.size());
    record->fVersion = 1;
    std::memset(record->fName, 0, sizeof record->fName);
    if (name)
        std::memcpy(record->fName, name, std::min(std::strlen(name), sizeof record->fName - 1));
    std::memcpy(record->fData, data_.data(), data_.size());
    return AAX_SUCCESS;
}

std::vector<uint8_t> AAX_BuildControlsChunk(const std::vector<AAX_ControlValue>& values)
{
    std::vector<uint8_t> out;
    appendLE(out, kControlsVersion, 4);
    // The count is written as four bytes, and the reader takes the same four.
    appendLE(out, values.size(), 4);
    for (const AAX_ControlValue& value : values)
    {
        const size_t length = std::min(value.id.size(), AAX_kMaxParameterIdLength);
        appendLE(out, length, 4);
        out.insert(out.end(), value.id.begin(), value.id.begin() + std::ptrdiff_t(length));
        uint64_t bits;
        // The double's bits are copied rather than converted, so the value round-trips exactly.
        std::memcpy(&bits, &value.normalized, sizeof bits);
        appendLE(out, bits, 8);
    }
    return out;
}

bool AAX_ReadControlsChunk(const void* data, int32_t size, std::vector<AAX_ControlValue>* out)
{
    // Eight bytes are the least a chunk can hold: the version and the count, as for an empty list.
    if (!data || size < 8 || !out)
        return false;
    const auto* at = static_cast<const uint8_t*>(data);
    const uint8_t* end = at + size;
    if (readLE(at, 4) != kControlsVersion)
        return false;
    const uint64_t count = readLE(at + 4, 4);
    at += 8;
    std::vector<AAX_ControlValue> values;
    for (uint64_t i = 0; i < count; ++i)
    {
        if (end - at < 4)
            return false;
        const uint64_t length = readLE(at, 4);
        at += 4;
        // The length is checked against the limit first, so length + 8 cannot overflow; the
        // identifier and its eight value bytes must both fit in what remains.
        if (length > AAX_kMaxParameterIdLength || uint64_t(end - at) < length + 8)
            return false;
        AAX_ControlValue value;
        value.id.assign(reinterpret_cast<const char*>(at), size_t(length));
        const uint64_t bits = readLE(at + length, 8);
        std::memcpy(&value.normalized, &bits, sizeof bits);
        at += length + 8;
        values.push_back(std::move(value));
    }
    // Trailing bytes after the last record make the chunk invalid; out is only replaced once
    // everything has parsed.
    if (at != end)
        return false;
    *out = std::move(values);
    return true;
}
