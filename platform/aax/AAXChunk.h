#pragma once
// The record in which chunks travel between host and module. Its layout crosses the boundary:
// six 32-bit fields, a 32-byte name, then the data.
//
// Before GetChunk the host sets fSize to the room it allocated for fData (the size GetChunkSize
// answered); the module writes the size it used. SetChunk reads fSize bytes of fData.

#include "platform/aax/AAXTypes.h"

#include <cstddef>
#include <cstdint>

struct AAX_SPlugInChunk
{
    int32_t fSize;
    int32_t fVersion;
    AAX_CTypeID fManufacturerID;
    AAX_CTypeID fProductID;
    AAX_CTypeID fPlugInID;
    AAX_CTypeID fChunkID;
    uint8_t fName[32];
    char fData[1]; // fSize bytes
};

static_assert(offsetof(AAX_SPlugInChunk, fName) == 24, "chunk records cross the host boundary");
static_assert(offsetof(AAX_SPlugInChunk, fData) == 56, "chunk records cross the host boundary");

// Bytes a host allocates for a record carrying dataSize bytes.
constexpr size_t AAX_ChunkRecordSize(size_t dataSize)
{
    return offsetof(AAX_SPlugInChunk, fData) + dataSize;
}
