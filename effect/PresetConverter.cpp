/*
 * Recognises the effect's older preset layouts and rebuilds each as a current program chunk,
 * handing every result to a CPresetConverterCallback. Bare records are first rewritten as a legacy
 * "YUFGQOCNK" chunk by convertLegacyProgram and passed back through the callback's addChunk, which
 * routes tagged chunks to convertProgramChunk or convertBankChunk. Both of those reach
 * readProgram, which checks the header against the data, and then emitProgram, which applies the
 * records to a fresh parameter set and builds the current chunk. Bank conversions call
 * setPresetIndex before each program so that the converter's store puts it in the matching slot.
 * Anything that is not legacy is stored as it is.
 */
#include "effect/PresetConverter.h"

#include "CORE/CoreFormat.h"
#include "effect/YUF_GQO_ChunkTags.h"
#include "effect/YUF_GQO_Parameters.h"
#include "framework/ByteOrder.h"
#include "framework/ChunkStore.h"

#include <cmath>
#include <cstring>
#include <string>

namespace
{

using Tarsel::readBE32s;
using Tarsel::readBEFloat;

// Only the first kTagBytes bytes of these are compared or copied, so the NUL after the nine
// letters is part of the match and of the written header.
constexpr char kProgramChunkTag[] = "YUFGQOCNK";
constexpr char kBankChunkTag[] = "YUFGQOBNK";
constexpr int32_t kTagBytes = 10; // the tag and its NUL

// Record layout of a bare program: 29 values, 32 unread bytes, the name, the tempo.
constexpr int32_t kRecordNameOffset = 148;
constexpr int32_t kRecordNameSize = 28;
constexpr int32_t kRecordTempoOffset = 176;
constexpr float kDefaultRecordTempo = 128.0f;

// "YUFGQOCNK" header fields.
constexpr int32_t kChunkVersionOffset = 16;
constexpr int32_t kChunkReservedLengthOffset = 532;
constexpr int32_t kChunkCountOffset = 536;
constexpr int32_t kChunkRecordSizeOffset = 544;
constexpr int32_t kChunkNameOffset = 552;
constexpr int32_t kChunkNameSize = 28;

// "YUFGQOBNK" header fields and a bank program's.
constexpr int32_t kBankVersionOffset = 12;
constexpr int32_t kBankProgramSizeOffset = 16;
constexpr int32_t kBankCountOffset = 536;
constexpr int32_t kProgramVersionOffset = 4;
constexpr int32_t kProgramCountOffset = 8;
constexpr int32_t kProgramRecordSizeOffset = 12;
constexpr int32_t kProgramNameOffset = 16;
constexpr int32_t kProgramNameUsed = 40;

// A parameter record: identifier text, plain value, tempo.
constexpr int32_t kIdentifierField = 52;
constexpr int32_t kValueOffset = 52;
constexpr int32_t kTempoOffset = 56;

// The tempo a converted program carries when its records give none.
constexpr float kUnknownTempo = 10.0f;

// Compares at most the tag's ten bytes, or fewer when size is smaller, so data shorter than the
// tag matches when its bytes equal the tag's first bytes. strncmp also stops at the first NUL.
bool beginsWithTag(const void* data, int32_t size, const char* tag)
{
    const size_t length = size_t(std::min(size, kTagBytes));
    return std::strncmp(static_cast<const char*>(data), tag, length) == 0;
}

// The three lengths that bare records come in: one program, or one of two bank variants.
bool isBlobSize(int32_t size)
{
    return size == CPresetConverter_V2::kBlobProgramSize || size == CPresetConverter_V2::kBlobBankSize ||
           size == CPresetConverter_V2::kBlobShortBankSize;
}

// Reads up to the first NUL but never beyond fieldSize bytes, so an unterminated field yields
// exactly fieldSize characters.
std::string boundedText(const uint8_t* field, size_t fieldSize)
{
    const char* text = reinterpret_cast<const char*>(field);
    return std::string(text, strnlen(text, fieldSize));
}

// Whether count records of recordSize bytes, starting at offset, lie inside size bytes.
bool recordsFit(int32_t offset, int32_t count, int32_t recordSize, int32_t size)
{
    // A negative count, or records shorter than one 60-byte parameter record, is accepted only
    // when there are none to read. The sum is formed in 64 bits so large declared counts cannot
    // wrap. Example: offset 604 with 29 records of 60 bytes needs size to be at least 2344.
    if (count < 0 || recordSize < CPresetConverter_V2::kParameterRecordSize)
        return count == 0;
    return int64_t(offset) + int64_t(count) * int64_t(recordSize) <= int64_t(size);
}

// The normalised value of an old record as the plain value of parameter id (float arithmetic).
float plainValueOf(int32_t id, float v)
{
    switch (id)
    {
    case kParamSplitFreq:
        return v * 22500.0f;
    case kParamTriggerSense:
        return v * 1.4125376f; // +3 dB as a gain
    case kParamAttackTime:
    case kParamAttackTimeHi:
        return v * 300.0f;
    case kParamReleaseTime:
    case kParamReleaseTimeHi:
        return v * 500.0f;
    case kParamHoldTime:
    case kParamHoldTimeHi:
        return v * 200.0f;
    case kParamAttackCurve:
    case kParamReleaseCurve:
    case kParamAttackCurveHi:
    case kParamReleaseCurveHi:
    {
        // Maps 0..1 onto curve values that skip the span around zero. Example: v = 0.25 gives d =
        // -3.5 and -(-3.5 - 1) = 4.5, while v = 0.75 gives d = 3.5 and -4.5. v = 0.5 takes the
        // second branch and gives -1.
        const float d = (v * 2.0f - 1.0f) * 7.0f;
        return v < 0.5f ? -(d - 1.0f) : -(d + 1.0f);
    }
    case kParamLockTime:
        return v * 800.0f;
    case kParamFilterType:
    case kParamInputGain:
    case kParamOutputGain:
        return v + v;
    case kParamEq1Freq:
    case kParamEq2Freq:
        return v * 18000.0f;
    case kParamEq1Gain:
    case kParamEq2Gain:
        return v * 40.0f - 20.0f;
    case kParamEq1Width:
    case kParamEq2Width:
        return v * 1.75f;
    case kParamTriggerMode:
    case kParamListenTo:
        // Truncated toward zero as a whole number; out-of-range values stay out of range (and
        // are clamped when read) rather than overflowing an integer.
        return float(std::trunc(double(v * 3.0f) + 0.5));
    default:
        return v;
    }
}

// Records were written little-endian; one whose values do not all read as 0..1 that way came
// from a big-endian machine.
bool recordIsLittleEndian(const uint8_t* record)
{
    // Every one of the 29 values must pass. A NaN fails the comparison, so a record holding one is
    // treated as big-endian.
    for (int32_t i = 0; i < CPresetConverter_V2::kRecordValueCount; ++i)
    {
        const float v = Tarsel::readLEFloat(record + 4 * i);
        if (!(v >= 0.0f && v <= 1.0f))
            return false;
    }
    return true;
}

// The parts of one legacy program that make a current program.
struct LegacyProgram
{
    // When readRecords is false, the other fields stay empty and the program is emitted with
    // default parameter values and no name.
    bool readRecords = false; // version 8192 or later
    std::string name;
    const uint8_t* records = nullptr;
    int32_t count = 0;
    int32_t recordSize = 0;
};

// Applies the program's records to a fresh set of parameters and hands the current chunk on.
void emitProgram(const LegacyProgram& program, CPresetConverterCallback* callback)
{
    // The parameter set starts at the table's initial values, so any parameter that no record
    // names keeps its default.
    Tarsel::CChunkStore store;
    store.setTag(YUF_GQO_Chunk::kProgramTag);
    Tarsel::CPropertyManager properties;
    addEffectParameters(properties);
    float tempo = kUnknownTempo;
    if (program.readRecords)
    {
        store.setPresetName(program.name.c_str());
        for (int32_t i = 0; i < program.count; ++i)
        {
            const uint8_t* record = program.records + size_t(i) * size_t(program.recordSize);
            const std::string identifier = boundedText(record, kIdentifierField);
            // Records are matched by identifier name, not by position. A record with an unknown
            // identifier is skipped, and its tempo is skipped with it.
            Tarsel::ParameterProperty* property = properties.getPropertyByName(identifier.c_str());
            if (property == nullptr)
                continue;
            property->setValue(readBEFloat(record + kValueOffset));
            // Each matched record overwrites the tempo, so the last matched record decides it.
            // With no match the program carries kUnknownTempo.
            tempo = readBEFloat(record + kTempoOffset);
        }
    }
    // The tempo is stored as text with five decimals; for example, 128 becomes "128.00000".
    store.addText(YUF_GQO_Chunk::kTempo, CoreFormatString("%.5f", double(tempo)));
    void* parameters = nullptr;
    const int32_t parametersSize = properties.buildChunk(&parameters);
    // An empty parameter chunk is left out rather than added with size 0.
    if (parametersSize > 0)
        store.addRecord(YUF_GQO_Chunk::kParameters, parameters, parametersSize);
    void* built = nullptr;
    const int32_t builtSize = store.build(&built);
    // Nothing is handed on when the store fails to build.
    if (built != nullptr && builtSize > 0)
        callback->addChunk(built, builtSize);
}

// Where the fields of a legacy program's header lie.
struct ProgramLayout
{
    int32_t headerSize;
    int32_t versionOffset;
    int32_t countOffset;
    int32_t recordSizeOffset;
    int32_t nameOffset;
    int32_t nameField;
};

// One legacy program of size bytes, checked against its header, as a current program.
void readProgram(const uint8_t* bytes, int32_t size, const ProgramLayout& layout,
                 CPresetConverterCallback* callback)
{
    // Data shorter than the layout's header yields no program at all, not even a default one.
    if (size < layout.headerSize)
        return;
    LegacyProgram program;
    // Versions older than kFirstReadVersion are read no further: no count, record size or name is
    // taken from them.
    program.readRecords = readBE32s(bytes + layout.versionOffset) >= CPresetConverter_V2::kFirstReadVersion;
    if (program.readRecords)
    {
        program.count = readBE32s(bytes + layout.countOffset);
        program.recordSize = readBE32s(bytes + layout.recordSizeOffset);
        // Records are counted from the end of the fixed header, and the program is dropped when
        // they would run past size.
        if (!recordsFit(layout.headerSize, program.count, program.recordSize, size))
            return;
        program.name = boundedText(bytes + layout.nameOffset, size_t(layout.nameField));
        program.records = bytes + layout.headerSize;
    }
    emitProgram(program, callback);
}

} // namespace

bool isCurrentEffectContainer(const void* data, int32_t size)
{
    // A full container header is required before comparing, so short data is never read past its
    // end.
    if (data == nullptr || size < Tarsel::CChunkStore::kHeaderSize)
        return false;
    const char* text = static_cast<const char*>(data);
    for (const char* tag : {YUF_GQO_Chunk::kProgramTag, YUF_GQO_Chunk::kBankTag})
    {
        if (std::strncmp(text, tag, Tarsel::CChunkStore::kTagLength) == 0)
            return true;
    }
    return false;
}

bool isLegacyChunk(const void* data, int32_t size)
{
    if (data == nullptr || size <= 0)
        return false;
    // A blob-sized buffer is legacy unless it starts like a current container. The legacy tags are
    // checked only for other sizes.
    if (isBlobSize(size))
        return !isCurrentEffectContainer(data, size);
    return beginsWithTag(data, size, kBankChunkTag) || beginsWithTag(data, size, kProgramChunkTag);
}

void addEffectParameters(Tarsel::CPropertyManager& properties)
{
    for (int32_t id = 0; id < kParamCount; ++id)
        properties.addProperty(*ParameterTable::getRow(id));
}

void CPresetConverter_V2::addChunk(const void* data, int32_t size)
{
    if (data == nullptr || size <= 0)
        return;
    // The blob test comes first, so a bare record whose bytes happen to begin with a tag is still
    // read as records. Converted chunks re-enter here through the callback.
    if (isBlobSize(size) && !isCurrentEffectContainer(data, size))
        convertLegacyRecords(data, size, size == kBlobProgramSize, this);
    else if (beginsWithTag(data, size, kBankChunkTag))
        convertBankChunk(data, size, this);
    else if (beginsWithTag(data, size, kProgramChunkTag))
        convertProgramChunk(data, size, this);
    else
        store(data, size);
}

void CPresetConverter_V2::store(const void* data, int32_t size)
{
    // A negative index drops the chunk. Slots grow to index + 1, leaving any skipped slots empty,
    // and a chunk already in the slot is replaced.
    if (presetIndex < 0)
        return;
    if (slots.size() < size_t(presetIndex) + 1)
        slots.resize(size_t(presetIndex) + 1);
    const auto* bytes = static_cast<const uint8_t*>(data);
    slots[size_t(presetIndex)].assign(bytes, bytes + size);
}

void CPresetConverter_V2::clearChunks()
{
    // shrink_to_fit asks each slot to release its memory while the number of slots stays the same,
    // so getChunkCount does not change.
    for (std::vector<uint8_t>& slot : slots)
    {
        slot.clear();
        slot.shrink_to_fit();
    }
}

int32_t CPresetConverter_V2::getChunk(int32_t index, const void** data) const
{
    *data = nullptr;
    if (index < 0 || index >= getChunkCount() || slots[size_t(index)].empty())
        return 0;
    *data = slots[size_t(index)].data();
    return int32_t(slots[size_t(index)].size());
}

int32_t CPresetConverter_V2::convertLegacyRecords(const void* data, int32_t size, bool single,
                                                  CPresetConverterCallback* callback)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint8_t record[kRecordSize];
    // A single program is read only from a full 184-byte blob. Shorter data with single set still
    // returns 1 but hands nothing on.
    if (single || size == kBlobProgramSize)
    {
        if (size < kBlobProgramSize)
            return 1;
        // The tempo leads the blob; the record's other bytes follow it.
        std::memcpy(record, bytes + 8, kRecordTempoOffset);
        std::memcpy(record + kRecordTempoOffset, bytes + 4, 4);
        const std::vector<uint8_t> chunk = convertLegacyProgram(record);
        callback->addChunk(chunk.data(), int32_t(chunk.size()));
        return 1;
    }
    const bool shortRecords = size == kBlobShortBankSize;
    const int32_t stride = shortRecords ? kShortRecordSize : kRecordSize;
    // Reads at most 32 records, and only whole ones. A 6860-byte bank of 180-byte records holds
    // all 32 (8 + 32 × 180 = 5768), and so does a 6728-byte bank of 176-byte records (8 + 32 × 176
    // = 5640).
    for (int32_t i = 0; i < 32 && 8 + int64_t(i + 1) * stride <= size; ++i)
    {
        // Short records copy only 176 bytes, so the tempo slot is written below before the record
        // is converted.
        std::memcpy(record, bytes + 8 + size_t(i) * size_t(stride), size_t(stride));
        // The missing tempo is written in the record's own byte order.
        if (shortRecords && recordIsLittleEndian(record))
            Tarsel::writeLEFloat(record + kRecordTempoOffset, kDefaultRecordTempo);
        else if (shortRecords)
            Tarsel::writeBEFloat(record + kRecordTempoOffset, kDefaultRecordTempo);
        const std::vector<uint8_t> chunk = convertLegacyProgram(record);
        // The slot is set before each chunk so that program i lands in slot i.
        callback->setPresetIndex(i);
        callback->addChunk(chunk.data(), int32_t(chunk.size()));
    }
    return 1;
}

std::vector<uint8_t> CPresetConverter_V2::convertLegacyProgram(const uint8_t* record)
{
    // The chunk starts zeroed, so identifier fields stay NUL-terminated and every byte after the
    // 29 filled parameter records stays zero.
    std::vector<uint8_t> chunk(kProgramChunkSize, 0);
    uint8_t* out = chunk.data();
    std::memcpy(out, kProgramChunkTag, kTagBytes);
    Tarsel::writeBE32(out + 12, kProgramChunkHeaderSize);
    // Writing kFirstReadVersion makes readProgram read the records back when this chunk returns
    // through addChunk.
    Tarsel::writeBE32(out + kChunkVersionOffset, kFirstReadVersion);
    Tarsel::writeBE32(out + kChunkReservedLengthOffset, 512);
    Tarsel::writeBE32(out + kChunkCountOffset, kRecordValueCount);
    Tarsel::writeBE32(out + kChunkRecordSizeOffset, kParameterRecordSize);

    // The name is bytes in either byte order.
    const bool littleEndian = recordIsLittleEndian(record);
    auto readWord = [&](int32_t offset) {
        return littleEndian ? Tarsel::readLEFloat(record + offset) : readBEFloat(record + offset);
    };
    float tempo = readWord(kRecordTempoOffset);
    // A zero tempo, in either byte order, becomes the default of 128.
    if (tempo == 0.0f)
        tempo = kDefaultRecordTempo;

    for (int32_t id = 0; id < kRecordValueCount; ++id)
    {
        uint8_t* parameter = out + kProgramChunkHeaderSize + id * kParameterRecordSize;
        const std::string& identifier = ParameterTable::getRow(id)->identifier;
        // At most 51 identifier bytes are copied, which keeps a NUL inside the 52-byte field.
        std::memcpy(parameter, identifier.c_str(), std::min<size_t>(identifier.size(), kIdentifierField - 1));
        // Value id is read from record byte 4 × id and converted from normalised to plain by
        // plainValueOf. Every parameter record carries the same tempo.
        Tarsel::writeBEFloat(parameter + kValueOffset, plainValueOf(id, readWord(4 * id)));
        Tarsel::writeBEFloat(parameter + kTempoOffset, tempo);
    }
    // The 28-byte name moves from record offset 148 to the chunk's name field at 552, where
    // readProgram takes it as the program name.
    std::memcpy(out + kChunkNameOffset, record + kRecordNameOffset, kRecordNameSize);
    return chunk;
}

void CPresetConverter_V2::convertProgramChunk(const void* data, int32_t size, CPresetConverterCallback* callback)
{
    // The records always start right after the header, whatever its offset field says.
    const ProgramLayout layout{kProgramChunkHeaderSize, kChunkVersionOffset, kChunkCountOffset,
                               kChunkRecordSizeOffset, kChunkNameOffset, kChunkNameSize};
    readProgram(static_cast<const uint8_t*>(data), size, layout, callback);
}

void CPresetConverter_V2::convertBankChunk(const void* data, int32_t size, CPresetConverterCallback* callback)
{
    if (size < kBankChunkHeaderSize)
        return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Banks older than kFirstReadVersion give no program at all. An old single program chunk, by
    // contrast, still gives a default one.
    if (readBE32s(bytes + kBankVersionOffset) < kFirstReadVersion)
        return;
    const int32_t programSize = readBE32s(bytes + kBankProgramSizeOffset);
    const int32_t count = readBE32s(bytes + kBankCountOffset);
    // A non-empty bank needs each program to be at least as large as its 68-byte header.
    if (count < 0 || (count > 0 && programSize < kBankProgramHeaderSize))
        return;
    // Checked in 64 bits before any program is read: the whole declared bank must fit within size.
    if (int64_t(kBankChunkHeaderSize) + int64_t(count) * int64_t(programSize) > int64_t(size))
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        callback->setPresetIndex(i);
        // Each program is given exactly programSize bytes, so readProgram checks its records
        // against that stride rather than against the whole bank.
        convertBankProgram(bytes + kBankChunkHeaderSize + size_t(i) * size_t(programSize), programSize, callback);
    }
}

void CPresetConverter_V2::convertBankProgram(const uint8_t* bytes, int32_t size, CPresetConverterCallback* callback)
{
    const ProgramLayout layout{kBankProgramHeaderSize, kProgramVersionOffset, kProgramCountOffset,
                               kProgramRecordSizeOffset, kProgramNameOffset, kProgramNameUsed};
    readProgram(bytes, size, layout, callback);
}
