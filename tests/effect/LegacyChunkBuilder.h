#pragma once
// Legacy programs and banks built from their byte layouts, for the converter's tests.

#include "framework/ByteOrder.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Legacy
{

using Bytes = std::vector<uint8_t>;

inline void putFloat(uint8_t* at, float value, bool bigEndian)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    bigEndian ? Tarsel::writeBE32(at, bits) : Tarsel::writeLE32(at, bits);
}

inline void putText(uint8_t* at, const std::string& text, size_t field)
{
    std::memcpy(at, text.data(), std::min(text.size(), field));
}

// A 180-byte record: 29 normalised values, 32 unread bytes, a 28-byte name, the tempo.
inline Bytes record(const std::vector<float>& values, const std::string& name, float tempo,
                    bool bigEndian = false)
{
    Bytes out(180, 0);
    for (size_t i = 0; i < 29; ++i)
        putFloat(out.data() + 4 * i, i < values.size() ? values[i] : 0.5f, bigEndian);
    std::memset(out.data() + 116, 0xEE, 32);
    putText(out.data() + 148, name, 28);
    putFloat(out.data() + 176, tempo, bigEndian);
    return out;
}

// The 184-byte blob of one record: 4 unread bytes, the tempo, the record's first 176 bytes.
inline Bytes programBlob(const Bytes& record)
{
    Bytes out(184, 0);
    std::memcpy(out.data() + 4, record.data() + 176, 4);
    std::memcpy(out.data() + 8, record.data(), 176);
    return out;
}

// A bank blob of 32 records: 6860 bytes of 180-byte records, or 6728 of 176-byte ones.
inline Bytes bankBlob(const std::vector<Bytes>& records, bool shortRecords)
{
    const size_t stride = shortRecords ? 176 : 180;
    Bytes out(shortRecords ? 6728 : 6860, 0);
    for (size_t i = 0; i < records.size() && i < 32; ++i)
        std::memcpy(out.data() + 8 + i * stride, records[i].data(), stride);
    return out;
}

struct ParameterRecord
{
    std::string identifier;
    float value;
    float tempo;
};

inline void putParameterRecords(uint8_t* at, const std::vector<ParameterRecord>& records, int32_t size)
{
    for (size_t i = 0; i < records.size(); ++i)
    {
        uint8_t* r = at + i * size_t(size);
        putText(r, records[i].identifier, 51);
        putFloat(r + 52, records[i].value, true);
        putFloat(r + 56, records[i].tempo, true);
    }
}

// A "YUFGQOCNK" program chunk: 604-byte header, the records, padding to at least 3304 bytes.
inline Bytes programChunk(const std::vector<ParameterRecord>& records, const std::string& name,
                          int32_t version = 8192)
{
    const size_t end = 604 + 60 * records.size();
    Bytes out(std::max<size_t>(3304, end), 0);
    std::memcpy(out.data(), "YUFGQOCNK", 10);
    Tarsel::writeBE32(out.data() + 12, 604);
    Tarsel::writeBE32(out.data() + 16, uint32_t(version));
    Tarsel::writeBE32(out.data() + 532, 512);
    Tarsel::writeBE32(out.data() + 536, uint32_t(records.size()));
    Tarsel::writeBE32(out.data() + 544, 60);
    putText(out.data() + 552, name, 28);
    putParameterRecords(out.data() + 604, records, 60);
    return out;
}

struct BankProgram
{
    std::string name;
    std::vector<ParameterRecord> records;
    int32_t version = 8192;
};

// A "YUFGQOBNK" bank chunk of programs of programSize bytes each.
inline Bytes bankChunk(const std::vector<BankProgram>& programs, int32_t programSize, int32_t version = 8192)
{
    Bytes out(544 + programs.size() * size_t(programSize), 0);
    std::memcpy(out.data(), "YUFGQOBNK", 10);
    Tarsel::writeBE32(out.data() + 12, uint32_t(version));
    Tarsel::writeBE32(out.data() + 16, uint32_t(programSize));
    Tarsel::writeBE32(out.data() + 536, uint32_t(programs.size()));
    for (size_t i = 0; i < programs.size(); ++i)
    {
        uint8_t* p = out.data() + 544 + i * size_t(programSize);
        Tarsel::writeBE32(p + 4, uint32_t(programs[i].version));
        Tarsel::writeBE32(p + 8, uint32_t(programs[i].records.size()));
        Tarsel::writeBE32(p + 12, 60);
        putText(p + 16, programs[i].name, 52);
        putParameterRecords(p + 68, programs[i].records, 60);
    }
    return out;
}

} // namespace Legacy
