#pragma once
// The older resource store: a "resource" header over a payload of 'Rcnk' records, compressed or
// raw, scrambled with the resource pattern. All integers 32-bit little-endian.
//
//   header (32)    tag "resource\0\0", 2 reserved, headerSize 32, version 4096, compressed,
//                  storedSize, rawSize
//   record (280+)  "Rcnk", 0, name[255], reserved, headerSize 280, version, dataSize, reserved,
//                  then dataSize bytes; the next record starts headerSize + dataSize later

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Tarsel
{

inline constexpr size_t kResourceBundleHeaderSize = 32;
inline constexpr size_t kResourceRecordHeaderSize = 280;
inline constexpr size_t kResourceRecordNameSize = 255;
inline constexpr int32_t kResourceBundleVersion = 4096;

// Where a bundle is kept under a key (no store in the module uses one).
class IResourceBundleStream
{
public:
    virtual ~IResourceBundleStream() = default;
    virtual bool write(const char* key, const void* data, int32_t size) = 0;
    // The stream keeps what it hands out; the bundle copies it.
    virtual bool read(const char* key, const void** data, int32_t* size) = 0;
};

class CResourceBundle
{
public:
    enum : int32_t
    {
        kLoaded = 0,
        kRejected = 2,
    };

    CResourceBundle();
    CResourceBundle(const CResourceBundle&) = delete;
    CResourceBundle& operator=(const CResourceBundle&) = delete;

    // Drops records and buffers; tag "resource" and compression on again.
    void clear();

    // 0, or 2 when the header is rejected (the bundle then has no records). A payload that does
    // not restore also leaves no records but answers 0.
    int32_t load(const void* data, int32_t size);
    int32_t load(IResourceBundleStream& stream, const char* key);

    // Size of the named record's data (names compared over 255 characters), pointing *data at it;
    // 0 and null when absent. Valid until the next load or clear.
    int32_t find(const char* name, const void** data) const;

    // The bundle bytes of the loaded records, or of a given record block; the output belongs to
    // the bundle until the next build, load or clear.
    int32_t build(void** out);
    int32_t build(void** out, const void* records, int32_t length);
    bool build(IResourceBundleStream& stream, const char* key);

    void setCompress(bool compress) { compress_ = compress; }
    size_t recordCount() const { return index_.size(); }

private:
    struct Record
    {
        std::string name;
        const uint8_t* data;
        int32_t size;
    };

    void indexRecords();

    std::vector<Record> index_;
    std::vector<uint8_t> payload_;
    std::vector<uint8_t> output_;
    bool compress_ = true;
};

} // namespace Tarsel
