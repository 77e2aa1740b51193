/*
 * Tests the AAX helpers that pack identifier/value pairs into a controls chunk and read them back,
 * and AAX_CBuiltChunk, which copies bytes it was given into a chunk record supplied by the caller.
 * The reader must reject damaged or truncated input and leave its output vector as it was. The
 * writer must refuse a record that is missing or too small, and must write nothing past the built
 * bytes.
 */
#include "platform/aax/AAXChunkData.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

std::vector<uint8_t> twoValues()
{
    return AAX_BuildControlsChunk({{"MasterBypassID", 1.0}, {"X", 0.25}});
}

TEST(AAXControlsChunk, RoundTrip)
{
    const std::vector<uint8_t> data = twoValues();
    // 8 header bytes, then for each entry 4 bytes, the identifier's characters and 8 bytes. That
    // is 26 for the 14-character "MasterBypassID" and 13 for "X", 47 bytes in all.
    EXPECT_EQ(data.size(), 8u + (4 + 14 + 8) + (4 + 1 + 8));
    std::vector<AAX_ControlValue> values;
    ASSERT_TRUE(AAX_ReadControlsChunk(data.data(), int32_t(data.size()), &values));
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].id, "MasterBypassID");
    EXPECT_EQ(values[0].normalized, 1.0);
    EXPECT_EQ(values[1].id, "X");
    EXPECT_EQ(values[1].normalized, 0.25);
}

TEST(AAXControlsChunk, DamagedChunksApplyNothing)
{
    const std::vector<uint8_t> good = twoValues();
    struct Case
    {
        const char* name;
        std::vector<uint8_t> data;
    };
    std::vector<Case> cases;
    // The damaged cases cut the data short, pad it, or change byte 0 (named as the version), byte
    // 4 (named as the entry count) or byte 8 (named as the first identifier's length).
    cases.push_back({"truncated value", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    cases.push_back({"trailing byte", good});
    cases.back().data.push_back(0);
    cases.push_back({"other version", good});
    cases.back().data[0] = 2;
    cases.push_back({"more entries than bytes", good});
    cases.back().data[4] = 0xFF;
    cases.push_back({"overlong identifier", good});
    cases.back().data[8] = 32;
    cases.push_back({"header only half there", std::vector<uint8_t>(good.begin(), good.begin() + 6)});
    for (const Case& c : cases)
    {
        // The vector is prefilled with one entry; after a failed read the size check confirms it
        // still holds just that one.
        std::vector<AAX_ControlValue> values = {{"untouched", 0.5}};
        EXPECT_FALSE(AAX_ReadControlsChunk(c.data.data(), int32_t(c.data.size()), &values)) << c.name;
        ASSERT_EQ(values.size(), 1u) << c.name;
    }
    std::vector<AAX_ControlValue> values;
    EXPECT_FALSE(AAX_ReadControlsChunk(good.data(), -5, &values));
    EXPECT_FALSE(AAX_ReadControlsChunk(nullptr, 8, &values));
}

TEST(AAXBuiltChunk, WritesOnlyWhatWasBuiltIntoRoomEnough)
{
    // Room for 8 data bytes, filled with 0xAB so that any byte the writer touches shows up.
    std::vector<uint8_t> record(AAX_ChunkRecordSize(8), 0xAB);
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(record.data());
    AAX_CBuiltChunk built;
    chunk->fSize = 8;
    // Writing before anything is built, and again after an empty build, both count as a size error
    // rather than a success.
    EXPECT_EQ(built.Write(chunk, "n"), AAX_ERROR_INCORRECT_CHUNK_SIZE);
    built.Set(nullptr, 0);
    EXPECT_EQ(built.Write(chunk, "n"), AAX_ERROR_INCORRECT_CHUNK_SIZE);
    EXPECT_EQ(built.Write(nullptr, "n"), AAX_ERROR_NULL_OBJECT);

    const uint8_t data[6] = {1, 2, 3, 4, 5, 6};
    built.Set(data, sizeof data);
    chunk->fSize = 5;
    // 5 bytes of room for 6 built bytes is refused, and the data area is left untouched.
    EXPECT_EQ(built.Write(chunk, "n"), AAX_ERROR_INCORRECT_CHUNK_SIZE);
    EXPECT_EQ(chunk->fData[0], char(0xAB));

    chunk->fSize = 8;
    ASSERT_EQ(built.Write(chunk, "A name longer than the thirty-two bytes of the field"), AAX_SUCCESS);
    // On success fSize becomes the built size of 6, not the room of 8. fProductID still holds the
    // fill, so Write does not set it.
    EXPECT_EQ(chunk->fSize, 6);
    EXPECT_EQ(chunk->fVersion, 1);
    EXPECT_EQ(chunk->fProductID, 0xABABABABu);
    // The name is cut to 31 characters plus a terminating zero in the 32-byte field.
    EXPECT_EQ(chunk->fName[30], 't');
    EXPECT_EQ(chunk->fName[31], 0);
    EXPECT_EQ(std::memcmp(chunk->fData, data, 6), 0);
    EXPECT_EQ(chunk->fData[6], char(0xAB));
}

} // namespace
