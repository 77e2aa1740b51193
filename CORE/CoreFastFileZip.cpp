// Zip archives held in a fast file: the record scanner and member reads.

#include "CORE/CoreFastFile.h"

#include "CORE/CoreFormat.h"
#include "CORE/CoreFormattedPath.h"
#include "CORE/CoreString.h"

#include "platform/trex/TRex.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <zlib.h>

namespace
{

// Record signatures, compared with the little-endian value readU32 takes from the start of each
// record.
constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kDataDescriptor = 0x08074b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kEndRecord = 0x06054b50;

// Deflate cannot shrink data by more than about 1032:1; a larger claim is not a real member.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

} // namespace

// Destroying the entries invalidates every CoreZipEntry pointer handed out before, including their
// previous/next links.
void CoreFastFile::freeEntries()
{
    m_entries.clear();
}

// Links each entry to its neighbour so callers can walk the list from firstEntry. The links
// survive vector growth because each entry lives in its own heap allocation.
void CoreFastFile::appendEntry(std::vector<std::unique_ptr<CoreZipEntry>>& list,
                               std::unique_ptr<CoreZipEntry> entry)
{
    if (!list.empty())
    {
        entry->previous = list.back().get();
        list.back()->next = entry.get();
    }
    list.push_back(std::move(entry));
}

// The record scanner is tried first. Only when it finds no end record is the archive reopened and
// listed from minizip's central directory.
CoreZipEntry* CoreFastFile::openZip(const char* pathFormat, ...)
{
    va_list arguments;
    va_start(arguments, pathFormat);
    char path[kCoreFormattedPathSize];
    CoreVFormatPath(path, pathFormat, arguments);
    va_end(arguments);
    const CoreFastFileOpenFlags flags = kCoreFastFileShareRead | kCoreFastFileRandomAccess;
    if (!openFormatted(path, flags))
        return nullptr;
    if (scanZip())
        return firstEntry();
    // scanZip closed the source on failure, so it must be opened again before minizip can read it.
    if (!openFormatted(path, flags))
        return nullptr;
    // listWithMinizip returns 1 either way, so an empty listing is the only sign of failure.
    listWithMinizip();
    if (m_entries.empty())
    {
        close();
        m_error = kCoreFastFileNoArchive;
    }
    return firstEntry();
}

CoreZipEntry* CoreFastFile::attachZipMemory(const void* block, std::uint64_t size)
{
    attachMemory(block, size);
    return scanZip() ? firstEntry() : nullptr;
}

CoreZipEntry* CoreFastFile::openZipResource(const void* module, const char* nameFormat, ...)
{
    va_list arguments;
    va_start(arguments, nameFormat);
    char name[kCoreFormattedPathSize];
    CoreVFormatPath(name, nameFormat, arguments);
    va_end(arguments);
    std::uint64_t size = 0;
    // The name is already formatted; passing it through "%s" keeps a '%' in it from being read as
    // a format again.
    const void* data = getResource(module, "%s", &size, name);
    if (!data)
        return nullptr;
    return attachZipMemory(data, size);
}

// Walks the records one after another from offset 0 instead of reading the central directory.
// Success depends only on seeing an end record, so an archive with no usable members still returns
// true with an empty listing.
bool CoreFastFile::scanZip()
{
    freeEntries();
    const std::int64_t total = getSize();
    bool endSeen = false;
    if (total > 0 && moveTo(0))
    {
        const std::uint64_t size = static_cast<std::uint64_t>(total);
        auto readU16 = [this](std::uint32_t& value)
        {
            unsigned char b[2];
            if (read(b, 2) != 2)
                return false;
            value = b[0] | (b[1] << 8);
            return true;
        };
        auto readU32 = [this](std::uint32_t& value)
        {
            unsigned char b[4];
            if (read(b, 4) != 4)
                return false;
            // b[3] is widened before the 24-bit shift so a high bit set does not overflow a signed
            // int.
            value = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
            return true;
        };
        // Each round reads at least a signature, so the walk always ends; a record cut short ends it.
        for (std::uint32_t signature = 0; m_position < size && readU32(signature);)
        {
            if (signature == kLocalHeader)
            {
                std::uint32_t version, flags, method, packed, unpacked, nameLength, extraLength;
                // move(8, 1) skips the modification time, date and CRC between the method and the
                // sizes.
                if (!readU16(version) || !readU16(flags) || !readU16(method) || !move(8, 1) ||
                    !readU32(packed) || !readU32(unpacked) || !readU16(nameLength) || !readU16(extraLength))
                    break;
                // Members that need version above 20, are encrypted (flag bit 0) or use a method
                // other than stored or deflate are jumped over whole. The 64-bit sum keeps a large
                // packed size from wrapping.
                if (version > 20 || (flags & 1) != 0 || (method != 0 && method != 8))
                {
                    if (!move(static_cast<std::int64_t>(nameLength) + extraLength + packed, 1))
                        break;
                    continue;
                }
                auto entry = std::make_unique<CoreZipEntry>();
                entry->packedSize = packed;
                entry->unpackedSize = unpacked;
                entry->stored = method == 0 ? 1 : 0;
                // Names longer than the field are cut; the rest of the name is passed over.
                const std::uint32_t kept =
                    std::min<std::uint32_t>(nameLength, CoreZipEntry::kNameCapacity - 1);
                if (read(entry->name, kept) != kept || !move(nameLength - kept + extraLength, 1))
                    break;
                // Data offsets must fit the entry's 32-bit field; a larger offset ends the walk.
                if (m_position > std::numeric_limits<std::uint32_t>::max())
                    break;
                entry->dataOffset = static_cast<std::uint32_t>(m_position);
                appendEntry(m_entries, std::move(entry));
                if (!move(packed, 1))
                    break;
            }
            else if (signature == kDataDescriptor)
            {
                // A data descriptor's CRC and two sizes (12 bytes) follow its signature.
                if (!move(12, 1))
                    break;
            }
            else if (signature == kCentralHeader)
            {
                std::uint32_t nameLength, extraLength, commentLength;
                // 24 bytes lead to the three length fields, and 12 fixed bytes come before the
                // variable-length name, extra and comment.
                if (!move(24, 1) || !readU16(nameLength) || !readU16(extraLength) ||
                    !readU16(commentLength) ||
                    !move(12 + static_cast<std::int64_t>(nameLength) + extraLength + commentLength, 1))
                    break;
            }
            else if (signature == kEndRecord)
            {
                std::uint32_t commentLength;
                // 16 bytes lead from the signature to the comment length.
                if (!move(16, 1) || !readU16(commentLength))
                    break;
                endSeen = true;
                if (!move(commentLength, 1))
                    break;
            }
            else
            {
                // Any unknown signature ends the walk; whether an end record was seen decides the
                // result.
                break;
            }
        }
    }
    if (!endSeen)
    {
        close();
        m_error = kCoreFastFileNoArchive;
        return false;
    }
    return true;
}

// The 32-bit sizes are summed in 64 bits, so many large members cannot overflow the total.
std::uint64_t CoreFastFile::getTotalUnpackedSize() const
{
    std::uint64_t total = 0;
    if (isOpen())
    {
        for (const auto& entry : m_entries)
            total += entry->unpackedSize;
    }
    return total;
}

// Checks offset first so size - offset cannot underflow, then count against what remains. The
// position test confirms that the move landed where asked.
bool CoreFastFile::readStoredBytes(void* destination, std::uint64_t offset, std::uint64_t count)
{
    const std::int64_t size = getSize();
    if (size < 0 || offset > static_cast<std::uint64_t>(size) ||
        count > static_cast<std::uint64_t>(size) - offset)
        return false;
    // An empty read succeeds without moving, since a move onto the end of a memory block would
    // fail.
    if (count == 0)
        return true;
    return moveTo(offset) && m_position == offset && read(destination, count) == count;
}

void* CoreFastFile::readMember(const CoreZipEntry* entry, std::uint64_t* size)
{
    if (size)
        *size = 0;
    if (!isOpen() || !entry)
        return nullptr;
    const std::uint32_t unpacked = entry->unpackedSize;
    // The sizes come from the archive: they must fit the data before they size anything.
    if (entry->stored ? unpacked != entry->packedSize
                      : unpacked > static_cast<std::uint64_t>(entry->packedSize) * kMaxDeflateRatio + 64)
        return nullptr;
    // The stored bytes must lie within the source before any buffer is filled from them.
    const std::int64_t archiveSize = getSize();
    if (archiveSize < 0 || static_cast<std::uint64_t>(entry->dataOffset) + entry->packedSize >
                               static_cast<std::uint64_t>(archiveSize))
        return nullptr;

    // One byte more so that an empty member still has a buffer to hand out.
    unsigned char* output = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(unpacked) + 1));
    if (!output)
        return nullptr;
    if (entry->stored)
    {
        if (!readStoredBytes(output, entry->dataOffset, unpacked))
        {
            std::free(output);
            return nullptr;
        }
    }
    else
    {
        // The extra byte keeps the malloc size non-zero even when packedSize is 0.
        unsigned char* input =
            static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(entry->packedSize) + 1));
        if (!input || !readStoredBytes(input, entry->dataOffset, entry->packedSize))
        {
            std::free(input);
            std::free(output);
            return nullptr;
        }
        z_stream stream{};
        int result = inflateInit2(&stream, -MAX_WBITS);
        if (result == Z_OK)
        {
            stream.next_in = input;
            stream.avail_in = entry->packedSize;
            stream.next_out = output;
            stream.avail_out = unpacked;
            // Input and an output buffer of exactly the listed size are both present, so one
            // Z_FINISH call must reach the stream end; too little room gives Z_BUF_ERROR and the
            // read fails.
            result = inflate(&stream, Z_FINISH);
            // A stream that ends with fewer bytes than listed is treated as corrupt.
            if (result == Z_STREAM_END && stream.total_out != unpacked)
                result = Z_DATA_ERROR;
            inflateEnd(&stream);
        }
        std::free(input);
        if (result != Z_STREAM_END)
        {
            std::free(output);
            return nullptr;
        }
    }
    if (size)
        *size = unpacked;
    return output;
}

// Returns the first member in listing order that matches; null when none does.
void* CoreFastFile::readMemberByName(const char* nameFormat, std::uint64_t* size, ...)
{
    if (size)
        *size = 0;
    if (!isOpen() || m_entries.empty())
        return nullptr;
    va_list arguments;
    va_start(arguments, size);
    const std::string name = CoreVFormatString(nameFormat, arguments);
    va_end(arguments);

    const CoreZipEntry* found = nullptr;
    if (!name.empty() && name.front() == '#')
    {
        // Only the text after '#' is compiled, and it must match the entire member name.
        const TRexPattern pattern(std::string_view(name).substr(1));
        for (const auto& entry : m_entries)
        {
            if (pattern.matchesWhole(entry->name))
            {
                found = entry.get();
                break;
            }
        }
    }
    else
    {
        for (const auto& entry : m_entries)
        {
            if (CoreStringCompareNoCase(entry->name, name) == 0)
            {
                found = entry.get();
                break;
            }
        }
    }
    return found ? readMember(found, size) : nullptr;
}

// Unlike readMemberByName the comparison is exact and case-sensitive. One leading slash is
// dropped, so "/a.txt" finds "a.txt".
bool CoreFastFile::hasMember(const char* name) const
{
    if (!name || !isOpen())
        return false;
    if (*name == '/')
        ++name;
    for (const auto& entry : m_entries)
    {
        if (std::strcmp(entry->name, name) == 0)
            return true;
    }
    return false;
}

// Appends to `names` without clearing it and leaves out members whose unpacked size is 0. A name
// shorter than the prefix yields a shorter substring, so it never matches.
void CoreFastFile::listMemberNames(std::vector<std::string>& names, const char* prefix) const
{
    if (!isOpen())
        return;
    std::string_view start(prefix ? prefix : "");
    if (!start.empty() && start.front() == '/')
        start.remove_prefix(1);
    for (const auto& entry : m_entries)
    {
        const std::string_view name(entry->name);
        if (entry->unpackedSize != 0 && name.substr(0, start.size()) == start)
            names.emplace_back(name);
    }
}
