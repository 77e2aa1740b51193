// Fuzzes the state container reader: parse, then read every record it indexed.

#include "framework/ChunkStore.h"

#include <cstdint>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Larger inputs are skipped, because parse takes an int32_t size.
    if (size > size_t(std::numeric_limits<int32_t>::max()))
        return 0;
    Tarsel::CChunkStore store;
    if (store.parse(data, int32_t(size)) != Tarsel::CChunkStore::kAccepted)
        return 0;
    volatile uint32_t sum = 0;
    // Each record found is read byte by byte into a volatile sum, so every read really happens. A
    // size of zero or less reads nothing.
    for (const char* name : {"A", "B", "PresetName", "PPDATA", "SystemData"})
    {
        const void* record = nullptr;
        const int32_t recordSize = store.findRecord(name, &record);
        for (int32_t i = 0; i < recordSize; ++i)
            sum = sum + static_cast<const uint8_t*>(record)[i];
        sum = sum + uint32_t(store.getText(name).size());
    }
    // A parsed store builds again.
    void* out = nullptr;
    // A text record is added before rebuilding, so build runs over parsed content that has just
    // been changed.
    store.addText("B", store.getPresetName());
    store.build(&out);
    return 0;
}
