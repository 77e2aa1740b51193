/*
 * Lets tests read back a program chunk: the constructor parses it into the store under a tag,
 * keeps whether the store accepted it and its preset name, then applies the parameters record to a
 * freshly built parameter set and copies each value out by id. The store is kept as a member so
 * that text and has can look up further records afterwards. recordNames walks a container's raw
 * bytes on its own, without the store.
 */
#pragma once
// Reads a current program chunk back for tests: its records, its name and the parameter values
// its "PPDATA" gives a fresh set of the effect's parameters.

#include "effect/PresetConverter.h"
#include "effect/YUF_GQO_ChunkTags.h"
#include "effect/YUF_GQO_Parameters.h"
#include "framework/ChunkStore.h"
#include "framework/PropertyManager.h"

#include <array>
#include <cstdint>
#include <string>

struct ProgramChunkProbe
{
    bool accepted = false;
    std::string name;
    bool hasParameters = false;
    std::array<float, kParamCount> values{};
    Tarsel::CChunkStore store;

    ProgramChunkProbe(const void* data, int32_t size, const char* tag = YUF_GQO_Chunk::kProgramTag)
    {
        store.setTag(tag);
        accepted = store.parse(data, size) == Tarsel::CChunkStore::kAccepted;
        name = store.getPresetName();
        Tarsel::CPropertyManager properties;
        addEffectParameters(properties);
        const void* parameters = nullptr;
        const int32_t parametersSize = store.findRecord(YUF_GQO_Chunk::kParameters, &parameters);
        // hasParameters is true only when the record was found; applyChunk is called either way.
        hasParameters = parameters != nullptr;
        properties.applyChunk(parameters, parametersSize, {});
        for (int32_t id = 0; id < kParamCount; ++id)
            values[size_t(id)] = properties.getPropertyById(id)->getValue();
    }

    std::string text(const char* record) const { return store.getText(record); }
    bool has(const char* record) const
    {
        const void* data = nullptr;
        store.findRecord(record, &data);
        return data != nullptr;
    }
    float operator[](int32_t id) const { return values[size_t(id)]; }
};

#include "framework/ByteOrder.h"
#include "framework/ZlibPayload.h"

#include <vector>

// The names of a container's records in their stored order (empty when it does not restore).
inline std::vector<std::string> recordNames(const void* data, int32_t size)
{
    std::vector<std::string> names;
    if (data == nullptr || size < Tarsel::CChunkStore::kHeaderSize)
        return names;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The records start headerSize bytes in. A nonzero compressed word means the stored bytes are
    // inflated, given stored and raw; otherwise the stored bytes are copied as they are.
    const uint32_t headerSize = Tarsel::readLE32(bytes + 24);
    const uint32_t compressed = Tarsel::readLE32(bytes + 32);
    const uint32_t stored = Tarsel::readLE32(bytes + 36);
    const uint32_t raw = Tarsel::readLE32(bytes + 40);
    std::vector<uint8_t> records;
    if (compressed != 0)
        Tarsel::inflateBounded(bytes + headerSize, stored, raw, records);
    else
        records.assign(bytes + headerSize, bytes + headerSize + stored);
    // Each record takes at least 40 bytes and holds a name of up to 20 characters at offset 5. The
    // walk moves on by the sum of the 32-bit little-endian values at offsets 28 and 36.
    for (size_t at = 0; at + 40 <= records.size();)
    {
        const char* name = reinterpret_cast<const char*>(records.data() + at + 5);
        names.emplace_back(name, strnlen(name, 20));
        at += Tarsel::readLE32(records.data() + at + 28) + Tarsel::readLE32(records.data() + at + 36);
    }
    return names;
}
