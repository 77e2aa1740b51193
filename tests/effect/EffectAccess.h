#pragma once
// Short ways into the ducking effect for tests: its chunk out and in, a parameter's plain value
// by id, set plainly or as the editor edits it.

#include "effect/YUF_GQO.h"

#include <cstdint>
#include <vector>

inline std::vector<uint8_t> chunkOf(CYUF_GQO& effect)
{
    void* data = nullptr;
    const int32_t size = effect.getChunk(&data);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

// Whether the effect took the chunk.
inline bool load(CYUF_GQO& effect, const std::vector<uint8_t>& chunk)
{
    return effect.setChunk(chunk.data(), int32_t(chunk.size()));
}

inline float value(CYUF_GQO& effect, int32_t id)
{
    return effect.getPropertyById(id)->getValue();
}

// A change as the plug-in itself or a host makes it: that parameter alone.
inline void set(CYUF_GQO& effect, int32_t id, float v)
{
    effect.getPropertyById(id)->setValue(v);
}

// A change as the editor's controls make it, one gesture around it: the envelope links act on it.
inline void edit(CYUF_GQO& effect, int32_t id, float v)
{
    Tarsel::ParameterProperty* parameter = effect.getPropertyById(id);
    effect.beginEdit(parameter);
    parameter->setValue(v);
    effect.automate(parameter);
    effect.endEdit(parameter);
}
