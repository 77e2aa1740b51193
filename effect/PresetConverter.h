#pragma once
// Programs and banks of the effect's older layouts: bare records of normalised values (blobs of
// 184, 6728 or 6860 bytes), the tagged program chunk "YUFGQOCNK" and the tagged bank chunk
// "YUFGQOBNK". The converter turns each into a current program chunk ("YUF_GQO_PRESET" with a
// "PPDATA" parameter chunk) and keeps the results in numbered slots. Bare records take two hops
// (record -> "YUFGQOCNK" -> current chunk), tagged chunks one.
//
// Legacy chunks use big-endian fields. Every header is checked against the data before anything
// is read: a chunk whose declared records do not fit converts to nothing.

#include "framework/PropertyManager.h"

#include <cstdint>
#include <vector>

// True for the older layouts: the three blob sizes (unless the data is a current container that
// happens to have that size), or data beginning with "YUFGQOBNK" or "YUFGQOCNK" and its NUL,
// compared over at most size bytes.
bool isLegacyChunk(const void* data, int32_t size);

// True when the data begins with the header of the effect's own program or bank container.
bool isCurrentEffectContainer(const void* data, int32_t size);

// Adds the effect's 45 parameters in row order, at their initial values.
void addEffectParameters(Tarsel::CPropertyManager& properties);

// Where converted chunks go.
class CPresetConverterCallback
{
public:
    virtual ~CPresetConverterCallback() = default;
    // The slot the next stored chunk goes to.
    virtual void setPresetIndex(int32_t index) = 0;
    // Converts legacy data, stores anything else.
    virtual void addChunk(const void* data, int32_t size) = 0;
    virtual void setCurrentPreset(int32_t index) = 0;
};

class CPresetConverter_V2 : public CPresetConverterCallback
{
public:
    // The sizes of the layouts.
    static constexpr int32_t kBlobProgramSize = 184;
    static constexpr int32_t kBlobBankSize = 6860;
    static constexpr int32_t kBlobShortBankSize = 6728;
    static constexpr int32_t kRecordSize = 180;
    static constexpr int32_t kShortRecordSize = 176;
    static constexpr int32_t kRecordValueCount = 29;
    static constexpr int32_t kProgramChunkSize = 3304;
    static constexpr int32_t kProgramChunkHeaderSize = 604;
    static constexpr int32_t kBankChunkHeaderSize = 544;
    static constexpr int32_t kBankProgramHeaderSize = 68;
    static constexpr int32_t kParameterRecordSize = 60;
    static constexpr int32_t kFirstReadVersion = 8192;

    CPresetConverter_V2() = default;
    CPresetConverter_V2(const CPresetConverter_V2&) = delete;
    CPresetConverter_V2& operator=(const CPresetConverter_V2&) = delete;

    void setPresetIndex(int32_t index) override { presetIndex = index; }
    void addChunk(const void* data, int32_t size) override;
    // Nothing in the system calls it; the current preset stays 0.
    void setCurrentPreset(int32_t index) override { currentPreset = index; }

    // Frees every stored chunk and keeps the (now empty) slots.
    void clearChunks();
    int32_t getChunkCount() const { return int32_t(slots.size()); }
    // The slot's chunk (owned by the converter); null and 0 for an empty slot or an index
    // outside 0..count-1.
    int32_t getChunk(int32_t index, const void** data) const;
    int32_t getCurrentPreset() const { return currentPreset; }

    // Blobs: each record becomes a "YUFGQOCNK" chunk handed to the callback (a single program
    // to its current slot, a bank's records to slots 0 to 31). Returns 1.
    static int32_t convertLegacyRecords(const void* data, int32_t size, bool single,
                                        CPresetConverterCallback* callback);
    // One 180-byte record (values, name, tempo) as a 3304-byte "YUFGQOCNK" chunk.
    static std::vector<uint8_t> convertLegacyProgram(const uint8_t* record);
    // "YUFGQOCNK" -> a current program chunk in the callback's current slot.
    static void convertProgramChunk(const void* data, int32_t size, CPresetConverterCallback* callback);
    // "YUFGQOBNK" -> one current program chunk per program, in slots 0, 1, ...
    static void convertBankChunk(const void* data, int32_t size, CPresetConverterCallback* callback);
    // One program of a bank (its bytes, as far as the bank holds them).
    static void convertBankProgram(const uint8_t* program, int32_t size, CPresetConverterCallback* callback);

private:
    void store(const void* data, int32_t size);

    int32_t presetIndex = 0;
    int32_t currentPreset = 0;
    std::vector<std::vector<uint8_t>> slots;
};
