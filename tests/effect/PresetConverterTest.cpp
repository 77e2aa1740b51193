/*
 * Tests the converter that turns old preset data into the current program chunk format and keeps
 * the results in numbered slots. convert feeds one piece of data through addChunk. slot reads a
 * slot back through getChunk and wraps it in a ProgramChunkProbe, which exposes the name, the
 * parameter values and the text records. Inputs come from the Legacy builders: raw 180-byte
 * records in blob or bank form, tagged program and bank chunks, and deliberately broken headers.
 * The tests also cover isLegacyChunk, storage of data that needs no conversion, and slot indexing.
 */
#include "effect/PresetConverter.h"

#include "effect/LegacyChunkBuilder.h"
#include "effect/ProgramChunkProbe.h"
#include "framework/ByteOrder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{

using Legacy::Bytes;

// Converts data in a fresh converter; the converter is returned for its slots.
std::unique_ptr<CPresetConverter_V2> convert(const Bytes& data)
{
    // Each call uses a new converter, so slots filled by earlier data cannot leak into a test.
    auto converter = std::make_unique<CPresetConverter_V2>();
    converter->addChunk(data.data(), int32_t(data.size()));
    return converter;
}

ProgramChunkProbe slot(const CPresetConverter_V2& converter, int32_t index)
{
    const void* data = nullptr;
    // An empty slot gives size 0 and a null pointer, as SlotsOfOtherData checks, and the probe is
    // built from them as they are.
    const int32_t size = converter.getChunk(index, &data);
    return ProgramChunkProbe(data, size);
}

// The plain value a "YUFGQOCNK" chunk holds for parameter id.
float chunkValue(const Bytes& chunk, int32_t id)
{
    // Records start at 604 and are 60 bytes each, with the big-endian value 52 bytes in. Parameter
    // 2, for example, is read at 604 + 120 + 52 = 776.
    return Tarsel::readBEFloat(chunk.data() + 604 + 60 * id + 52);
}

std::vector<float> halves()
{
    // The old layout has 29 normalised values, and 0.5 is the centre of each range.
    return std::vector<float>(29, 0.5f);
}

TEST(PresetConverter, BlobOfHalvesGivesTheWorkedExample)
{
    // The record's tempo is 0, and the expected tempo text below is 128.00000. A zero tempo is
    // therefore replaced rather than kept.
    const auto converter = convert(Legacy::programBlob(Legacy::record(halves(), "Halves", 0.0f)));
    ASSERT_EQ(converter->getChunkCount(), 1);
    const ProgramChunkProbe program = slot(*converter, 0);
    ASSERT_TRUE(program.accepted);
    ASSERT_TRUE(program.hasParameters);
    EXPECT_EQ(program.name, "Halves");
    EXPECT_EQ(program.text(YUF_GQO_Chunk::kTempo), "128.00000");

    // Linear ranges scale the value: split frequency is 0.5 x 22500 = 11250, and trigger
    // sensitivity is half of the 1.4125376 that ValueConversions expects at 1.0.
    const std::vector<std::pair<int32_t, float>> expected{
        {kParamSplitFreq, 11250.0f},   {kParamTriggerSense, 0.7062688f}, {kParamAttackTime, 150.0f},
        {kParamAttackTimeHi, 150.0f},  {kParamReleaseTime, 250.0f},      {kParamReleaseTimeHi, 250.0f},
        {kParamHoldTime, 100.0f},      {kParamHoldTimeHi, 100.0f},       {kParamAttackCurve, -1.0f},
        {kParamReleaseCurve, -1.0f},   {kParamAttackCurveHi, -1.0f},     {kParamReleaseCurveHi, -1.0f},
        {kParamLockTime, 400.0f},      {kParamFilterType, 1.0f},         {kParamInputGain, 1.0f},
        {kParamOutputGain, 1.0f},      {kParamEq1Freq, 9000.0f},         {kParamEq2Freq, 9000.0f},
        {kParamEq1Gain, 0.0f},         {kParamEq2Gain, 0.0f},            {kParamEq1Width, 0.875f},
        {kParamEq2Width, 0.875f},      {kParamTriggerMode, 2.0f},        {kParamListenTo, 2.0f},
        {kParamStrength, 0.5f},        {kParamStrengthHi, 0.5f},         {kParamBypass, 0.5f},
        {kParamLowBandVolume, 0.5f},   {kParamHighBandVolume, 0.5f},
    };
    for (const auto& [id, value] : expected)
        EXPECT_FLOAT_EQ(program[id], value) << ParameterTable::getRow(id)->identifier;
    // Parameters the old layout did not have keep their initial values.
    for (int32_t id = 29; id < kParamCount; ++id)
    {
        // The expected value is the table's initial value clamped into its minimum and maximum.
        const Tarsel::ParameterDescription* row = ParameterTable::getRow(id);
        EXPECT_FLOAT_EQ(program[id], std::clamp(row->initial, row->minimum, row->maximum)) << row->identifier;
    }
}

TEST(PresetConverter, ValueConversions)
{
    struct Case
    {
        int32_t id;
        float normalised;
        float plain;
    };
    // Curve values step at 0.5: 0.4999 gives about 1.0014 while 0.5 gives -1, and the ends give 8
    // and -8. Trigger mode is stepped too, giving 0 at 0.1666 and 2 at 0.5. Input gain doubles the
    // value, so 0.25 gives 0.5.
    const std::vector<Case> cases{
        {kParamAttackCurve, 0.0f, 8.0f},     {kParamAttackCurve, 0.4999f, 1.0014f},
        {kParamReleaseCurve, 0.5f, -1.0f},   {kParamReleaseCurveHi, 1.0f, -8.0f},
        {kParamTriggerMode, 0.5f, 2.0f},     {kParamTriggerMode, 0.1666f, 0.0f},
        {kParamListenTo, 1.0f, 3.0f},        {kParamEq1Gain, 1.0f, 20.0f},
        {kParamSplitFreq, 1.0f, 22500.0f},   {kParamTriggerSense, 1.0f, 1.4125376f},
        {kParamInputGain, 0.25f, 0.5f},      {kParamStrength, 0.3f, 0.3f},
    };
    for (const Case& c : cases)
    {
        // All other values stay at 0.5, so only the parameter under test changes.
        std::vector<float> values = halves();
        values[size_t(c.id)] = c.normalised;
        // convertLegacyProgram reads the 180-byte record through a raw pointer and returns a whole
        // program chunk holding plain values.
        const Bytes chunk = CPresetConverter_V2::convertLegacyProgram(Legacy::record(values, "", 0.0f).data());
        // The tolerance of 1e-4 is needed for the curve near 0.5, where the plain value is not a
        // round number.
        EXPECT_NEAR(chunkValue(chunk, c.id), c.plain, 1e-4f) << c.id << " at " << c.normalised;
    }
}

TEST(PresetConverter, ProgramChunkLayoutOfAConvertedRecord)
{
    std::vector<float> values = halves();
    values[0] = 0.3f;
    const Bytes chunk = CPresetConverter_V2::convertLegacyProgram(Legacy::record(values, "Old Name", 120.0f).data());
    // 604 + 29 x 60 = 2344 bytes of header and records, padded up to the minimum of 3304.
    ASSERT_EQ(chunk.size(), 3304u);
    EXPECT_STREQ(reinterpret_cast<const char*>(chunk.data()), "YUFGQOCNK");
    EXPECT_EQ(Tarsel::readBE32(chunk.data() + 12), 604u);
    EXPECT_EQ(Tarsel::readBE32(chunk.data() + 16), 8192u);
    EXPECT_EQ(Tarsel::readBE32(chunk.data() + 532), 512u);
    EXPECT_EQ(Tarsel::readBE32(chunk.data() + 536), 29u);
    EXPECT_EQ(Tarsel::readBE32(chunk.data() + 544), 60u);
    // The name field holds a terminated string here, so it is compared as C text.
    EXPECT_STREQ(reinterpret_cast<const char*>(chunk.data() + 552), "Old Name");
    for (int32_t id = 0; id < 29; ++id)
    {
        const uint8_t* r = chunk.data() + 604 + 60 * id;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r)), ParameterTable::getRow(id)->identifier);
        // The record's tempo of 120 is copied into every parameter record.
        EXPECT_EQ(Tarsel::readBEFloat(r + 56), 120.0f);
    }
    // Parameter 0 is the split frequency: 0.3 x 22500 = 6750.
    EXPECT_FLOAT_EQ(chunkValue(chunk, 0), 0.3f * 22500.0f);
    // Everything after the 29th record, from 2344 to 3304, must be zero padding.
    for (size_t i = 2344; i < chunk.size(); ++i)
        ASSERT_EQ(chunk[i], 0) << i;
}

TEST(PresetConverter, BigEndianRecordsAreRecognisedByTheirValues)
{
    std::vector<float> values = halves();
    values[kParamStrength] = 0.3f; // read little-endian, a negative number
    values[kParamEq1Gain] = 0.7f;
    // The same values are written once in each byte order.
    const Bytes little = CPresetConverter_V2::convertLegacyProgram(Legacy::record(values, "Both", 140.0f).data());
    const Bytes big =
        CPresetConverter_V2::convertLegacyProgram(Legacy::record(values, "Both", 140.0f, true).data());
    // The whole chunks are compared, so names, tempo and every value must match.
    EXPECT_EQ(little, big);

    // Values such as 0.5, 1 and 0 read little-endian as tiny numbers within 0..1: taken as they
    // read.
    std::vector<float> simple(29, 0.5f);
    simple[3] = 1.0f;
    simple[4] = 0.0f;
    const Bytes taken = CPresetConverter_V2::convertLegacyProgram(Legacy::record(simple, "", 0.0f, true).data());
    float tiny;
    const uint32_t swapped = 0x0000003F; // 0.5 big-endian, read little-endian
    // memcpy reinterprets the bytes as a float without breaking aliasing rules.
    std::memcpy(&tiny, &swapped, 4);
    // No value here reads outside 0..1 in little-endian order, so nothing reveals the big-endian
    // order. The split frequency is then the tiny value times 22500.
    EXPECT_FLOAT_EQ(chunkValue(taken, kParamSplitFreq), tiny * 22500.0f);
}

TEST(PresetConverter, BankBlobsFillThirtyTwoSlots)
{
    // Both bank sizes are run: 6860 bytes holding 180-byte records and 6728 bytes holding 176-byte
    // records.
    for (bool shortRecords : {false, true})
    {
        std::vector<Bytes> records;
        for (int i = 0; i < 32; ++i)
            records.push_back(Legacy::record(halves(), "Prog " + std::to_string(i), 100.0f + float(i), i % 2 == 1));
        // A big-endian record needs a value that gives it away.
        for (int i = 1; i < 32; i += 2)
        {
            std::vector<float> values = halves();
            // In little-endian order the bytes of 0.3 read as a negative number, outside 0..1,
            // which marks the record as big-endian. Slots checked below expect 0.3 on
            // kParamStrength for these records.
            values[7] = 0.3f;
            records[size_t(i)] = Legacy::record(values, "Prog " + std::to_string(i), 100.0f + float(i), true);
        }
        // bankBlob copies only the stride of each record, so 176-byte records lose their last 4
        // bytes, which hold the tempo.
        const auto converter = convert(Legacy::bankBlob(records, shortRecords));
        ASSERT_EQ(converter->getChunkCount(), 32) << shortRecords;
        for (int32_t i = 0; i < 32; ++i)
        {
            const ProgramChunkProbe program = slot(*converter, i);
            ASSERT_TRUE(program.hasParameters) << i;
            EXPECT_EQ(program.name, "Prog " + std::to_string(i));
            // Short records carry no tempo, so they get 128.00000, the same as a zero tempo.
            const std::string tempo = shortRecords ? "128.00000" : std::to_string(100 + i) + ".00000";
            EXPECT_EQ(program.text(YUF_GQO_Chunk::kTempo), tempo) << i << " " << shortRecords;
            EXPECT_FLOAT_EQ(program[kParamStrength], i % 2 == 1 ? 0.3f : 0.5f);
        }
        // Filling the slots from a bank leaves the current preset at slot 0.
        EXPECT_EQ(converter->getCurrentPreset(), 0);
    }
}

TEST(PresetConverter, TaggedProgramChunk)
{
    // The three records are a known identifier, an unknown one and a value of 9999, which lies
    // above the release time's range.
    const Bytes chunk = Legacy::programChunk(
        {{"SPLIT_FREQ", 1200.0f, 125.0f}, {"NO_SUCH_PARAMETER", 5.0f, 99.0f}, {"RELEASTIME", 9999.0f, 126.0f}},
        "Tagged");
    const auto converter = convert(chunk);
    ASSERT_EQ(converter->getChunkCount(), 1);
    const ProgramChunkProbe program = slot(*converter, 0);
    EXPECT_EQ(program.name, "Tagged");
    EXPECT_FLOAT_EQ(program[kParamSplitFreq], 1200.0f);
    EXPECT_FLOAT_EQ(program[kParamReleaseTime], 500.0f); // clamped
    EXPECT_FLOAT_EQ(program[kParamHoldTime], 20.0f);     // initial
    // An unknown identifier leaves the tempo as the record before gave it.
    EXPECT_EQ(program.text(YUF_GQO_Chunk::kTempo), "126.00000");

    // Version 8191 is one below the builder's default of 8192. Such a chunk's records are ignored:
    // split frequency keeps its initial 3041, tempo reads 10.00000, and no PresetName record is
    // written.
    const auto old = convert(Legacy::programChunk({{"SPLIT_FREQ", 1200.0f, 125.0f}}, "Old", 8191));
    ASSERT_EQ(old->getChunkCount(), 1);
    const ProgramChunkProbe initial = slot(*old, 0);
    EXPECT_FLOAT_EQ(initial[kParamSplitFreq], 3041.0f);
    EXPECT_EQ(initial.text(YUF_GQO_Chunk::kTempo), "10.00000");
    EXPECT_FALSE(initial.has("PresetName"));
}

TEST(PresetConverter, TaggedBankChunk)
{
    // 50 characters, more than the 40 that count.
    const std::string longName(50, 'n');
    // A program size of 68 + 60 x 2 = 188 gives each program its 68-byte header and room for two
    // records. Each program here uses one.
    const Bytes bank = Legacy::bankChunk({{"Kick", {{"STRENGTH", 0.25f, 130.0f}}},
                                          {longName, {{"HOLDTIME", 80.0f, 131.0f}}},
                                          {"Old", {{"HOLDTIME", 80.0f, 131.0f}}, 4096}},
                                         68 + 60 * 2);
    const auto converter = convert(bank);
    ASSERT_EQ(converter->getChunkCount(), 3);
    EXPECT_EQ(converter->getCurrentPreset(), 0);
    const ProgramChunkProbe kick = slot(*converter, 0);
    EXPECT_EQ(kick.name, "Kick");
    EXPECT_FLOAT_EQ(kick[kParamStrength], 0.25f);
    EXPECT_EQ(kick.text(YUF_GQO_Chunk::kTempo), "130.00000");
    // At most 40 characters of a bank program's name count; the store keeps 39.
    EXPECT_EQ(slot(*converter, 1).name, std::string(39, 'n'));
    EXPECT_FLOAT_EQ(slot(*converter, 1)[kParamHoldTime], 80.0f);
    const ProgramChunkProbe old = slot(*converter, 2);
    // This program's version of 4096 makes its record ignored, so hold time keeps its initial 20
    // and tempo is 10.00000, yet it still fills a slot.
    EXPECT_FLOAT_EQ(old[kParamHoldTime], 20.0f);
    EXPECT_EQ(old.text(YUF_GQO_Chunk::kTempo), "10.00000");

    // A whole bank with version 8191 gives no slots at all.
    EXPECT_EQ(convert(Legacy::bankChunk({{"Kick", {}}}, 68, 8191))->getChunkCount(), 0);
}

TEST(PresetConverter, DamagedHeadersConvertNothing)
{
    Bytes shortProgram = Legacy::programChunk({}, "x");
    // 603 bytes is one short of the 604-byte header.
    shortProgram.resize(603);

    Bytes smallRecords = Legacy::programChunk({{"HOLDTIME", 50.0f, 120.0f}}, "x");
    // A record size of 59 is below the 60 bytes each record needs.
    Tarsel::writeBE32(smallRecords.data() + 544, 59);

    Bytes hugeCount = Legacy::programChunk({{"HOLDTIME", 50.0f, 120.0f}}, "x");
    // This count would need far more bytes than the chunk holds.
    Tarsel::writeBE32(hugeCount.data() + 536, 0x7FFFFFFF);

    Bytes negativeCount = Legacy::programChunk({{"HOLDTIME", 50.0f, 120.0f}}, "x");
    // Read as a signed 32-bit count, 0xFFFFFFFF is -1.
    Tarsel::writeBE32(negativeCount.data() + 536, 0xFFFFFFFF);

    Bytes wrappingCount = Legacy::programChunk({{"HOLDTIME", 50.0f, 120.0f}}, "x");
    // 0x04444445 x 60 is 0x10000002C, which leaves 44 in 32 bits. 604 + 44 would fit in the 3304
    // bytes if the product were not checked.
    Tarsel::writeBE32(wrappingCount.data() + 536, 0x04444445); // x 60 wraps 32 bits to a small number

    Bytes shortBank = Legacy::bankChunk({}, 68);
    // 543 bytes is one short of the 544-byte bank header.
    shortBank.resize(543);

    Bytes bankBeyondData = Legacy::bankChunk({{"a", {}}, {"b", {}}}, 68);
    // Three programs of 68 bytes need 544 + 204 = 748 bytes, but only 680 exist.
    Tarsel::writeBE32(bankBeyondData.data() + 536, 3);

    Bytes bankTinyPrograms = Legacy::bankChunk({{"a", {}}}, 68);
    // A program size of 67 is smaller than the 68-byte program header.
    Tarsel::writeBE32(bankTinyPrograms.data() + 16, 67);

    Bytes bankHugeProgramSize = Legacy::bankChunk({{"a", {}}}, 68);
    Tarsel::writeBE32(bankHugeProgramSize.data() + 16, 0x7FFFFFFF);

    // Each damaged input must give no slots, not a partial conversion.
    for (const Bytes* data : {&shortProgram, &smallRecords, &hugeCount, &negativeCount, &wrappingCount, &shortBank,
                              &bankBeyondData, &bankTinyPrograms, &bankHugeProgramSize})
        EXPECT_EQ(convert(*data)->getChunkCount(), 0) << data->size();
}

TEST(PresetConverter, BankProgramWhoseRecordsOverflowIsSkipped)
{
    // A program size of 128 leaves room for exactly one 60-byte record after the header.
    Bytes bank = Legacy::bankChunk({{"a", {{"HOLDTIME", 50.0f, 120.0f}}}, {"b", {{"HOLDTIME", 60.0f, 120.0f}}}},
                                   68 + 60);
    // Offset 8 of the first program holds its record count, and 2 x 60 overruns its 60 bytes of
    // room.
    Tarsel::writeBE32(bank.data() + 544 + 8, 2); // two records in room for one
    const auto converter = convert(bank);
    // The damaged program still takes slot 0, left empty, and the next program converts normally.
    ASSERT_EQ(converter->getChunkCount(), 2);
    const void* data = nullptr;
    EXPECT_EQ(converter->getChunk(0, &data), 0);
    EXPECT_EQ(data, nullptr);
    EXPECT_FLOAT_EQ(slot(*converter, 1)[kParamHoldTime], 60.0f);
}

TEST(PresetConverter, UnterminatedNamesStayInTheirField)
{
    // The 28-character name fills its whole field with no terminating zero.
    const Bytes chunk = Legacy::programChunk({}, std::string(28, 'x'));
    Bytes withTail = chunk;
    std::memset(withTail.data() + 580, 'y', 24); // the reserved bytes after the name
    // The name stops at its 28-byte field even though the bytes after it are not zero.
    EXPECT_EQ(slot(*convert(withTail), 0).name, std::string(28, 'x'));
}

TEST(LegacyChunk, Recognition)
{
    // A current-format program chunk, built uncompressed and sized to the 184 bytes of an old
    // blob, checks that size alone does not mark data as legacy.
    Tarsel::CChunkStore current;
    current.setTag(YUF_GQO_Chunk::kProgramTag);
    current.setCompress(false);
    const Bytes filler(100, 7); // 44 + 40 + 100 = 184 bytes
    current.addRecord("X", filler.data(), int32_t(filler.size()));
    void* built = nullptr;
    const int32_t builtSize = current.build(&built);
    // The size must come out at exactly 184, or the case below would not test what it claims.
    ASSERT_EQ(builtSize, 184);

    struct Case
    {
        Bytes data;
        bool legacy;
        const char* what;
    };
    auto text = [](const std::string& s, size_t size) {
        Bytes out(size, 0);
        std::memcpy(out.data(), s.data(), std::min(s.size(), size));
        return out;
    };
    // Blobs are recognised by their sizes of 184, 6728 and 6860. Tagged chunks are recognised by
    // their tag or by a prefix of it, but not by a longer tag. A size of 185 is not recognised.
    const std::vector<Case> cases{
        {Bytes(184, 0x55), true, "184 bytes"},
        {Bytes(6728, 0), true, "6728 bytes"},
        {Bytes(6860, 0), true, "6860 bytes"},
        {Bytes(static_cast<uint8_t*>(built), static_cast<uint8_t*>(built) + builtSize), false, "current of 184"},
        {text("YUF_GQO_BANK", 6860), false, "current bank of 6860"},
        {text("YUFGQOCNK", 700), true, "tagged program"},
        {text("YUFGQOBNK", 700), true, "tagged bank"},
        {text("YUFGQO", 6), true, "prefix of a tag"},
        {text("YUFGQOCNKX", 700), false, "longer tag"},
        {text("YUF_GQO_PRESET", 700), false, "current program"},
        {Bytes(185, 0), false, "185 bytes"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isLegacyChunk(c.data.data(), int32_t(c.data.size())), c.legacy) << c.what;
    // Null data is refused even at a legacy size.
    EXPECT_FALSE(isLegacyChunk(nullptr, 184));

    // The converter stores such a current chunk unconverted.
    CPresetConverter_V2 converter;
    // Data that is not legacy is stored byte for byte.
    converter.addChunk(built, builtSize);
    const void* stored = nullptr;
    ASSERT_EQ(converter.getChunk(0, &stored), 184);
    EXPECT_EQ(std::memcmp(stored, built, 184), 0);
}

TEST(PresetConverter, SlotsOfOtherData)
{
    CPresetConverter_V2 converter;
    const Bytes first(20, 1);
    const Bytes second(30, 2);
    converter.addChunk(first.data(), 20);
    // Without a new preset index, the next chunk goes to the same slot.
    converter.addChunk(second.data(), 30); // replaces slot 0
    // Index 3 sends the next chunk to slot 3, so the count becomes 4 and slots 1 and 2 stay empty.
    converter.setPresetIndex(3);
    converter.addChunk(first.data(), 20);
    ASSERT_EQ(converter.getChunkCount(), 4);
    const void* data = nullptr;
    EXPECT_EQ(converter.getChunk(0, &data), 30);
    EXPECT_EQ(converter.getChunk(1, &data), 0);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(converter.getChunk(3, &data), 20);
    // Both an index below 0 and one equal to the count give size 0 and a null pointer.
    for (int32_t index : {-1, 4})
    {
        EXPECT_EQ(converter.getChunk(index, &data), 0);
        EXPECT_EQ(data, nullptr);
    }
    // clearChunks empties the slots but keeps their count of 4.
    converter.clearChunks();
    EXPECT_EQ(converter.getChunkCount(), 4);
    EXPECT_EQ(converter.getChunk(3, &data), 0);
}

} // namespace
