#pragma once
// The framework's state container: named 'KCnk' records behind one tagged header ('ppst' unless
// the owner chooses another tag), compressed as a whole. Plug-ins build one for the host's state
// and for presets, and parse one when state or a preset comes back.

#include <cstdint>
#include <string>
#include <vector>

namespace Tarsel
{

class CChunkStore
{
public:
    static constexpr int32_t kTagLength = 20;
    // The preset name field is 40 bytes and keeps its terminator: at most 39 characters.
    static constexpr int32_t kPresetNameField = 40;
    static constexpr int32_t kPresetNameLength = kPresetNameField - 1;
    static constexpr int32_t kRecordNameLength = 20;
    static constexpr int32_t kHeaderSize = 44;
    static constexpr int32_t kRecordHeaderSize = 40;
    static constexpr int32_t kVersion = 4096;

    // parse results
    static constexpr int32_t kAccepted = 0;
    static constexpr int32_t kRejected = 2;

    CChunkStore();
    ~CChunkStore() = default;
    CChunkStore(const CChunkStore&) = delete;
    CChunkStore& operator=(const CChunkStore&) = delete;

    // At most 20 characters; null is ignored.
    void setTag(const char* tag);
    std::string getTag() const;

    // At most 39 characters; an empty name becomes "NoName"; null is ignored.
    void setPresetName(const char* name);
    const std::string& getPresetName() const { return presetName; }

    void setCompress(bool on) { compress = on; }
    bool getCompress() const { return compress; }

    // Appends a record (name cut to 20 characters, data copied). Null data or a negative size
    // adds nothing; size 0 with data adds an empty record.
    void addRecord(const char* name, const void* data, int32_t size);
    // Appends a record holding the text and its terminating NUL.
    void addText(const std::string& name, const std::string& value);

    // Writes the container; *out stays valid until the next build, parse, reset or destruction.
    // No records: *out is null and the result 0.
    int32_t build(void** out);

    // kAccepted when the header was taken and the payload yields at least one record (a damaged
    // record list keeps the records before the damage); kRejected otherwise, also for a payload
    // that does not inflate. The store keeps no records of a rejected input.
    int32_t parse(const void* data, int32_t size);

    // The first parsed record of that name (compared over 20 characters): its size, and *data
    // pointing into the store. Absent: 0 and null.
    int32_t findRecord(const char* name, const void** data) const;
    // A parsed record read as text up to its first NUL; empty when absent.
    std::string getText(const std::string& name) const;
    int32_t getRecordCount() const { return int32_t(index.size()); }

    // Drops records, index and buffers; tag, preset name and compress flag stay.
    void reset();

private:
    struct IndexEntry
    {
        char name[kRecordNameLength];
        const uint8_t* data;
        int32_t size;
    };

    void appendRecord(const char* name, const void* data, int32_t size);
    void indexRecords(const uint8_t* payload, size_t length);

    char tag[kTagLength];
    std::string presetName;
    std::vector<uint8_t> output;
    std::vector<IndexEntry> index;
    std::vector<uint8_t> records; // records being built, or the restored payload after parse
    bool compress = true;
};

} // namespace Tarsel
