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
