#include "effect/YUF_GQO_ProgramChunk.h"

#include "CORE/CoreFormat.h"
#include "effect/YUF_GQO_ChunkTags.h"

#include <cstring>

namespace YUF_GQO_Chunk
{

void beginProgram(Tarsel::CChunkStore& store, const char* name)
{
    store.reset();
    store.setTag(kProgramTag);
    store.setPresetName(name);
}

void addProgramHead(Tarsel::CChunkStore& store, const char* name, Tarsel::CPropertyManager& properties)
{
    store.addRecord(kSinglePreset, name, int32_t(std::strlen(name) + 1));
    void* parameters = nullptr;
    const int32_t size = properties.buildChunk(&parameters);
    if (parameters != nullptr && size > 0)
        store.addRecord(kParameters, parameters, size);
}

void addTimeAdjust(Tarsel::CChunkStore& store, float multiplier)
{
    store.addText(kTimeAdjust, CoreFormatString("%.8f", double(multiplier)));
}

} // namespace YUF_GQO_Chunk
