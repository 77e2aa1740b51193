// The wrapper's chunks: the base's controls chunk 'elck' at index 0 and the plug-in's state
// 'zNOR' ("TarselOSChunk") after the base's chunks.

#include "framework/aax/TarselAAXWrapper.h"

#include "framework/TarselOS.h"

AAX_Result Tarsel_AAX_Wrapper::GetNumberOfChunks(int32_t* count) const
{
    if (!count)
        return AAX_ERROR_NULL_OBJECT;
    *count = stateChunkIndex + 1;
    return AAX_SUCCESS;
}

AAX_Result Tarsel_AAX_Wrapper::GetChunkIDFromIndex(int32_t index, AAX_CTypeID* id) const
{
    if (index != stateChunkIndex)
        return AAX_CEffectParameters::GetChunkIDFromIndex(index, id);
    if (!id)
        return AAX_ERROR_NULL_OBJECT;
    *id = kStateChunkID;
    return AAX_SUCCESS;
}

AAX_Result Tarsel_AAX_Wrapper::GetChunkSize(AAX_CTypeID id, uint32_t* size)
{
    if (id != kStateChunkID)
        return AAX_CEffectParameters::GetChunkSize(id, size);
    if (!plugin)
        return AAX_ERROR_NULL_OBJECT;
    if (!size)
        return AAX_ERROR_NULL_OBJECT;
    // A copy: the plug-in's buffer lives only until its next getChunk, whoever asks for it.
    void* data = nullptr;
    const int32_t length = plugin->getChunk(&data);
    stateChunk.Set(data, data && length > 0 ? size_t(length) : 0);
    *size = uint32_t(stateChunk.Size());
    return AAX_SUCCESS;
}

AAX_Result Tarsel_AAX_Wrapper::GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk)
{
    if (id != kStateChunkID)
        return AAX_CEffectParameters::GetChunk(id, chunk);
    return stateChunk.Write(chunk, kStateChunkName);
}

AAX_Result Tarsel_AAX_Wrapper::SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk)
{
    if (id != kStateChunkID)
        return AAX_CEffectParameters::SetChunk(id, chunk);
    if (!chunk)
        return AAX_ERROR_NULL_OBJECT;
    if (chunk->fSize < 0)
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    if (!plugin)
        return AAX_ERROR_NULL_OBJECT;
    // A chunk the plug-in refuses changed nothing; the host must not take it as restored.
    return plugin->setChunk(chunk->fData, chunk->fSize) ? AAX_SUCCESS : AAX_ERROR_MALFORMED_CHUNK;
}

AAX_Result Tarsel_AAX_Wrapper::GetNumberOfChanges(int32_t* count)
{
    if (!count)
        return AAX_ERROR_NULL_OBJECT;
    *count = ++changeCount;
    return AAX_SUCCESS;
}
