// Fuzzes the parameter chunk reader: applied plainly and with an index, to a small set of
// parameters whose identifiers the seeds name.

#include "framework/PropertyManager.h"

#include <cstdint>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > size_t(std::numeric_limits<int32_t>::max()))
        return 0;
    Tarsel::CPropertyManager manager;
    int32_t id = 0;
    for (const char* identifier : {"GAIN", "EQ1GAIN", "EQ3GAIN", "BAND-2", "BAND3", "LEVEL"})
        manager.addProperty({identifier, identifier, identifier, -10.0f, 10.0f, 0.0f, 0.0f, 1, 0.0f, 3, id++});
    manager.applyChunk(data, int32_t(size), {1});
    manager.applyChunkWithIndex(data, int32_t(size), 3);
    for (int32_t i = 0; i < manager.getPropertyCount(); ++i)
    {
        const float value = manager.getPropertyByIndex(i)->getValue();
        if (!(value >= -10.0f && value <= 10.0f))
            __builtin_trap(); // a value left outside its range
    }
    void* out = nullptr;
    manager.buildChunk(&out);
    return 0;
}
