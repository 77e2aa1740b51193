#pragma once

// The Core layer's byte stream over one source at a time: a file, or a memory block the caller
// owns. Around it: whole-file read and write, module resources, an optional scrambling stage
// keyed by the stream position, and zip archives held in any of those sources.

#include "CORE/CoreFormat.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Bits of the flags of CoreFastFile::open.
using CoreFastFileOpenFlags = std::int32_t;
constexpr CoreFastFileOpenFlags kCoreFastFileShareRead = 1;    // others may read meanwhile
constexpr CoreFastFileOpenFlags kCoreFastFileWrite = 2;        // clear: open an existing file to read
constexpr CoreFastFileOpenFlags kCoreFastFileRandomAccess = 4; // clear: sequential-scan hint
constexpr CoreFastFileOpenFlags kCoreFastFileKeepContent = 8;  // with write: no truncation

enum CoreFastFileError : std::int32_t
{
    kCoreFastFileNoError = 0,
    kCoreFastFileOpenFailed = 1,
    kCoreFastFileNoArchive = 2,
};

// One listed archive member. Entries belong to the fast file that listed them and stay valid
// until it closes or opens something else.
struct CoreZipEntry
{
    static constexpr std::size_t kNameCapacity = 2051; // longer names are cut to 2050 bytes

    CoreZipEntry* previous = nullptr;
    CoreZipEntry* next = nullptr;
    std::uint32_t dataOffset = 0; // archive offset of the member's stored bytes
    std::uint32_t packedSize = 0;
    std::uint8_t stored = 0; // 1: stored as is, 0: deflated
    char name[kNameCapacity] = {};
    std::uint32_t unpackedSize = 0;
};

class CoreFastFile
{
public:
    CoreFastFile();
    ~CoreFastFile();
    CoreFastFile(const CoreFastFile&) = delete;
    CoreFastFile& operator=(const CoreFastFile&) = delete;

    // Every opener below first returns the object to empty. Paths and names are printf formats
    // followed by their arguments.
    bool open(const char* pathFormat, CoreFastFileOpenFlags flags, ...) CORE_PRINTF_LIKE(2, 4);
    // Non-zero when an open file was closed; 0 when none was open.
    int close();
    // The block stays the caller's. A read-only block is never written into.
    int attachMemory(void* block, std::uint64_t size);
    int attachMemory(const void* block, std::uint64_t size);

    // Bytes delivered or written; 0 with nothing open. Short transfers are not errors.
    std::uint64_t read(void* destination, std::uint64_t count);
    std::uint64_t write(const void* source, std::uint64_t count);
    // -1 when nothing is open.
    std::int64_t getSize() const;
    std::uint64_t getPosition() const { return m_position; }
    CoreFastFileError getError() const { return m_error; }

    // A malloc'd copy of the whole file with a NUL after its last byte (free it with free), or
    // null when the file cannot be opened or read.
    void* readWholeFile(const char* pathFormat, std::uint64_t* size, ...) CORE_PRINTF_LIKE(2, 4);
    // Replaces the file with `count` bytes; returns the bytes written, 0 when the file cannot be
    // opened. With `freeBuffer` non-zero the buffer is released with free in every case (an int,
    // as the last named argument before the format's arguments must not be promoted).
    std::uint64_t writeFile(const char* pathFormat, const void* buffer, std::uint64_t count, int freeBuffer,
                            ...) CORE_PRINTF_LIKE(2, 6);
    // The bytes of a resource of the module, in place (the module owns them); null when absent.
    // Each module has a resource table of its own, so the handle does not select between them.
    const void* getResource(const void* module, const char* nameFormat, std::uint64_t* size, ...)
        CORE_PRINTF_LIKE(3, 5);

    // Seed 0 turns the stage off; any other seed turns it on. Survives close and open.
    void setScrambleSeed(std::uint32_t seed);
    void setScrambleSeedReversed(std::uint32_t seed);
    // Applies the stage to bytes that sit at `streamPosition` of the stream; its own inverse.
    void scrambleBuffer(void* buffer, std::uint64_t length, std::uint64_t streamPosition) const;

    // Zip archives. The openers list the archive and return its first member, or null.
    CoreZipEntry* openZip(const char* pathFormat, ...) CORE_PRINTF_LIKE(2, 3);
    CoreZipEntry* attachZipMemory(const void* block, std::uint64_t size);
    CoreZipEntry* openZipResource(const void* module, const char* nameFormat, ...) CORE_PRINTF_LIKE(3, 4);
    // Lists what is open by walking its records; on failure the object is emptied (error 2).
    bool scanZip();
    // Lists what is open through minizip's central directory.
    int listWithMinizip();
    CoreZipEntry* firstEntry() const { return m_entries.empty() ? nullptr : m_entries.front().get(); }

    std::uint64_t getTotalUnpackedSize() const;
    // A malloc'd buffer with the member's bytes (no NUL added), or null on any mismatch.
    void* readMember(const CoreZipEntry* entry, std::uint64_t* size);
    // A name beginning with '#' is a pattern for the whole member name (TRexParseException when
    // it does not compile); any other name is compared without regard to ASCII case.
    void* readMemberByName(const char* nameFormat, std::uint64_t* size, ...) CORE_PRINTF_LIKE(2, 4);
    bool hasMember(const char* name) const;
    void listMemberNames(std::vector<std::string>& names, const char* prefix) const;
    // Writes every member whose (flattened) name matches the pattern into the folder; returns
    // how many were written whole. Members whose names would leave the folder are skipped.
    int extractMembers(const char* folder, const char* pattern, bool flatten);
    // 0 on success; -1 no entry or a short write, -2 no archive open, -3 destination not opened
    // or corrupt data, or zlib's own code.
    int extractMemberToFile(const CoreZipEntry* entry, const char* destinationPath,
                            const std::function<void(float)>& progress);

private:
    bool isOpen() const { return m_block || m_fd >= 0; }
    bool openFormatted(const std::string& path, CoreFastFileOpenFlags flags);
    void attach(unsigned char* block, std::uint64_t size, bool writable);
    void fillScrambleTable(std::uint32_t seed);
    // Moves the position as seeking does: origin 0 start, 1 current, 2 end. In memory mode a move
    // never lands on or past the end of the block.
    bool move(std::int64_t offset, int origin);
    bool moveTo(std::uint64_t offset) { return move(static_cast<std::int64_t>(offset), 0); }
    void freeEntries();
    void appendEntry(std::vector<std::unique_ptr<CoreZipEntry>>& list, std::unique_ptr<CoreZipEntry> entry);
    bool readStoredBytes(void* destination, std::uint64_t offset, std::uint64_t count);

    friend struct CoreFastFileZipIo;

    int m_fd = -1;
    unsigned char* m_block = nullptr;
    bool m_blockWritable = false;
    std::uint64_t m_position = 0;
    std::uint64_t m_size = 0;
    bool m_scrambling = false;
    unsigned char m_scrambleTable[128] = {};
    std::vector<std::unique_ptr<CoreZipEntry>> m_entries;
    CoreFastFileError m_error = kCoreFastFileNoError;
};
