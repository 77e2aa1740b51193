/*
 * Tests that an effect's controls chunk captures parameter values, compares them with the live
 * state and restores them, while a parameter passed to FilterParameterIDOnSave is left out of both
 * the save and the restore. TwoParameterEffect registers two float parameters and serialises the
 * controls chunk by asking for its size, allocating a record of that size and filling it. A second
 * test checks the error codes for unknown chunk IDs, parameter IDs and indexes, and that each
 * value update adds one to the change count.
 */
#include "platform/aax/AAXEffectParameters.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// An effect with two parameters, one of them kept out of the controls chunk.
class TwoParameterEffect : public AAX_CEffectParameters
{
public:
    // Both parameters start at 0.5 on a linear 0 to 1 taper, and only "Filtered" is excluded from
    // the saved chunk.
    TwoParameterEffect()
    {
        for (const char* id : {"Kept", "Filtered"})
            ParameterManager().AddParameter(new AAX_CParameter<float>(
                id, id, 0.5f, AAX_CLinearTaperDelegate(0.0f, 1.0f), AAX_CNumberDisplayDelegate(2), true));
        FilterParameterIDOnSave("Filtered");
    }

    // The size must be known before GetChunk, because the record is sized with
    // AAX_ChunkRecordSize(size) and fSize tells GetChunk how much room the data has.
    std::vector<uint8_t> chunk()
    {
        uint32_t size = 0;
        EXPECT_EQ(GetChunkSize(AAX_kControlsChunkID, &size), AAX_SUCCESS);
        record.assign(AAX_ChunkRecordSize(size), 0);
        auto* out = reinterpret_cast<AAX_SPlugInChunk*>(record.data());
        out->fSize = int32_t(size);
        EXPECT_EQ(GetChunk(AAX_kControlsChunkID, out), AAX_SUCCESS);
        return record;
    }

    // Starts at -1, so a lookup that writes nothing shows up as -1 rather than as a plausible
    // value.
    double value(const char* id)
    {
        double normalized = -1.0;
        GetParameterNormalizedValue(id, &normalized);
        return normalized;
    }

    // Reused by every chunk() call; chunk() returns a copy, so an earlier saved record is not
    // changed by a later save.
    std::vector<uint8_t> record;
};

TEST(AAXEffectParameters, ControlsChunkRestoresUnfilteredParameters)
{
    auto effect = std::make_unique<TwoParameterEffect>();
    effect->UpdateParameterNormalizedValue("Kept", 0.25, AAX_eUpdateSource_Parameter);
    // "Filtered" is also set to 0.25, but the chunk will not hold it, which is what the last check
    // relies on.
    effect->UpdateParameterNormalizedValue("Filtered", 0.25, AAX_eUpdateSource_Parameter);
    const std::vector<uint8_t> saved = effect->chunk();
    const auto* record = reinterpret_cast<const AAX_SPlugInChunk*>(saved.data());
    EXPECT_EQ(record->fChunkID, AAX_kControlsChunkID);

    AAX_CBoolean equal = 0;
    // Nothing has changed since the save, so the comparison reports equal.
    EXPECT_EQ(effect->CompareActiveChunk(record, &equal), AAX_SUCCESS);
    EXPECT_EQ(equal, 1);
    // Without an automation delegate a set value settles at once.
    effect->SetParameterNormalizedValue("Kept", 0.75);
    effect->SetParameterNormalizedValue("Filtered", 0.75);
    EXPECT_EQ(effect->value("Kept"), 0.75);
    // "Kept" is now 0.75 against the saved 0.25, so the chunk no longer matches.
    EXPECT_EQ(effect->CompareActiveChunk(record, &equal), AAX_SUCCESS);
    EXPECT_EQ(equal, 0);

    EXPECT_EQ(effect->SetChunk(AAX_kControlsChunkID, record), AAX_SUCCESS);
    EXPECT_EQ(effect->value("Kept"), 0.25);
    // SetChunk restores "Kept" to 0.25, but "Filtered" stays at 0.75 because its value was never
    // written to the chunk.
    EXPECT_EQ(effect->value("Filtered"), 0.75);
}

TEST(AAXEffectParameters, UnknownChunksAndParameters)
{
    auto effect = std::make_unique<TwoParameterEffect>();
    uint32_t size = 0;
    // "abcd" is not the controls chunk ID, so both size and restore are refused before the null
    // record is used.
    EXPECT_EQ(effect->GetChunkSize(AAX_TypeID("abcd"), &size), AAX_ERROR_INVALID_CHUNK_ID);
    EXPECT_EQ(effect->SetChunk(AAX_TypeID("abcd"), nullptr), AAX_ERROR_INVALID_CHUNK_ID);
    EXPECT_EQ(effect->UpdateParameterNormalizedValue("none", 0.5, AAX_eUpdateSource_Parameter),
              AAX_ERROR_INVALID_PARAMETER_ID);
    AAX_CString id;
    // With two parameters only indexes 0 and 1 exist.
    EXPECT_EQ(effect->GetParameterIDFromIndex(2, &id), AAX_ERROR_INVALID_PARAMETER_INDEX);
    int32_t changes = -1;
    // A fresh effect reports no changes; the single update at the next step raises the count to
    // exactly 1.
    effect->GetNumberOfChanges(&changes);
    EXPECT_EQ(changes, 0);
    effect->UpdateParameterNormalizedValue("Kept", 0.5, AAX_eUpdateSource_Parameter);
    effect->GetNumberOfChanges(&changes);
    EXPECT_EQ(changes, 1);
}

} // namespace
