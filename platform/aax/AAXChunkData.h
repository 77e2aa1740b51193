#pragma once
// Chunk data between GetChunkSize and GetChunk, and the controls chunk 'elck' in which the
// effect-parameters base keeps the values of its unfiltered parameters.
//
// GetChunkSize builds the data once and GetChunk writes exactly that data, so the host receives
// the bytes whose size it was told, however the state moved in between.

#include "platform/aax/AAXChunk.h"
#include "platform/aax/AAXParameterManager.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr AAX_CTypeID AAX_kControlsChunkID = AAX_TypeID("elck");

class AAX_CBuiltChunk
{
public:
    void Set(const void* data, size_t size);
    void Clear();
    bool IsBuilt() const { return built_; }
    size_t Size() const { return data_.size(); }

    // Writes fSize (the data's size), fVersion 1, fName (name, zero-padded to 32 bytes) and the
    // data; the identifier fields stay as the host set them. AAX_ERROR_NULL_OBJECT for a null
    // record; AAX_ERROR_INCORRECT_CHUNK_SIZE when nothing was built, the data is empty or the
    // record's room (its fSize on entry) is too small, and then nothing is written.
    AAX_Result Write(AAX_SPlugInChunk* record, const char* name) const;

private:
    std::vector<uint8_t> data_;
    bool built_ = false;
};

struct AAX_ControlValue
{
    std::string id;
    double normalized;
};

// Layout, little-endian: version 1 (int32), count (int32), then per parameter the identifier's
// length (int32, at most 31), its bytes and the normalised value (float64).
std::vector<uint8_t> AAX_BuildControlsChunk(const std::vector<AAX_ControlValue>& values);
// All or nothing: false (out untouched) for another version, a truncated or overlong record.
bool AAX_ReadControlsChunk(const void* data, int32_t size, std::vector<AAX_ControlValue>* out);
