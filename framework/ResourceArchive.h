#pragma once
// Reader of "RESOURCE2" archives: a directory of named members over a block of bytes that the
// caller keeps alive. Every lookup hands out a fresh private copy of the member's plain bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace Tarsel
{

// What the last open or find of an archive found. Anything but ok or notFound means the
// archive's bytes are damaged; lookups then answer null, never read outside the block.
enum class ResourceArchiveStatus
{
    empty,                // nothing opened
    ok,                   // the last operation succeeded
    notAnArchive,         // shorter than a header, or not starting with "RESOURCE"
    directoryOutOfBounds, // the directory lies (partly) outside the block
    directoryCorrupt,     // the directory does not decompress or holds fewer entries than counted
    notFound,             // no member of that exact name
    memberOutOfBounds,    // the member's bytes lie (partly) outside the block
    memberCorrupt,        // the member's zlib stream does not decompress
};

const char* describe(ResourceArchiveStatus status);

struct ResourceDirectoryEntry
{
    std::string name;
    int32_t rawSize = 0;
    int32_t storedSize = 0; // <= 0: stored raw (scrambled)
    int32_t offset = 0;     // from the data base
};

class CResourceArchive
{
public:
    CResourceArchive() = default;
    CResourceArchive(const CResourceArchive&) = delete;
    CResourceArchive& operator=(const CResourceArchive&) = delete;

    // Reads the directory of the block; the block is not copied and must outlive the archive.
    void open(const void* data, int32_t size);

    // A new copy of the named member (exact, case-sensitive match), or null with size 0.
    // Without a readable directory: null, size untouched. The copy stays valid until release
    // or the archive's destruction.
    const char* find(const char* name, uint32_t* size);

    // Frees a copy this archive handed out; any other pointer is ignored.
    bool release(const char* copy);
    bool owns(const char* copy) const;

    const std::vector<ResourceDirectoryEntry>& directory() const { return directory_; }
    ResourceArchiveStatus status() const { return status_; }
    size_t copiesHandedOut() const { return copies_.size(); }

private:
    const char* fail(ResourceArchiveStatus status, uint32_t* size);
    std::vector<std::vector<uint8_t>>::const_iterator findCopy(const char* copy) const;

    std::vector<ResourceDirectoryEntry> directory_;
    const uint8_t* dataBase_ = nullptr; // null while no directory was read
    size_t dataBaseSize_ = 0;           // bytes from the data base to the block's end
    const uint8_t* data_ = nullptr;
    int32_t size_ = 0;
    std::vector<std::vector<uint8_t>> copies_;
    ResourceArchiveStatus status_ = ResourceArchiveStatus::empty;
};

} // namespace Tarsel
