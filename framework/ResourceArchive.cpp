/*
 * Reads resource members out of a caller's data block: open checks the header and directory and
 * copies each entry's name, sizes and offset, and find copies one member into a buffer the archive
 * keeps. Member offsets count from dataBase_, the first byte after the directory block. find
 * returns nothing until an open succeeds, and the data block must stay valid while find is used.
 * Copies stay in copies_ until release hands one back.
 */
#include "framework/ResourceArchive.h"

#include "framework/ByteOrder.h"
#include "framework/ResourceArchiveFormat.h"
#include "framework/ZlibPayload.h"

#include <algorithm>
#include <cstring>

namespace Tarsel
{

// A value outside the enum gets the final fallback text.
const char* describe(ResourceArchiveStatus status)
{
    switch (status)
    {
    case ResourceArchiveStatus::empty:
        return "no archive opened";
    case ResourceArchiveStatus::ok:
        return "ok";
    case ResourceArchiveStatus::notAnArchive:
        return "data is not a resource archive";
    case ResourceArchiveStatus::directoryOutOfBounds:
        return "archive directory lies outside the data";
    case ResourceArchiveStatus::directoryCorrupt:
        return "archive directory is corrupt";
    case ResourceArchiveStatus::notFound:
        return "no archive member of that name";
    case ResourceArchiveStatus::memberOutOfBounds:
        return "archive member lies outside the data";
    case ResourceArchiveStatus::memberCorrupt:
        return "archive member does not decompress";
    }
    return "unknown archive status";
}

// Clearing first means a failed open leaves dataBase_ null, so find then returns null.
void CResourceArchive::open(const void* data, int32_t size)
{
    directory_.clear();
    dataBase_ = nullptr;
    dataBaseSize_ = 0;
    data_ = static_cast<const uint8_t*>(data);
    size_ = size;

    // Every offset and size read below is checked against the block before it is used.
    const int64_t total = data_ ? size : 0;
    // A null data pointer counts as zero bytes and is reported as notAnArchive.
    if (total < int64_t(kResourceArchiveHeaderSize) ||
        std::memcmp(data_, kResourceArchiveMagic, kResourceArchiveMagicCheck) != 0)
    {
        status_ = ResourceArchiveStatus::notAnArchive;
        return;
    }
    const int64_t directoryOffset = readLE32s(data_ + kArchiveDirectoryOffsetField);
    // The offset must leave room for the whole directory header inside the data.
    if (directoryOffset < 0 || directoryOffset > total - int64_t(kResourceDirectoryHeaderSize))
    {
        status_ = ResourceArchiveStatus::directoryOutOfBounds;
        return;
    }
    const uint8_t* block = data_ + directoryOffset;
    const int64_t blockAvailable = total - directoryOffset;
    const int64_t blockSize = readLE32s(block + kDirectoryBlockSizeField);
    const int64_t rawSize = readLE32s(block + kDirectoryRawSizeField);
    const int64_t storedSize = readLE32s(block + kDirectoryStoredSizeField);
    const int64_t count = readLE32s(block + kDirectoryCountField);
    const uint8_t* stored = block + kResourceDirectoryHeaderSize;
    const int64_t storedAvailable = blockAvailable - int64_t(kResourceDirectoryHeaderSize);

    if (count < 0 || rawSize < 0)
    {
        status_ = ResourceArchiveStatus::directoryCorrupt;
        return;
    }
    // In 64 bits this product cannot overflow for any 32-bit count.
    const int64_t entryBytes = count * int64_t(kResourceEntrySize);

    std::vector<uint8_t> restored;
    const uint8_t* entries = nullptr;
    // A positive storedSize marks compressed entries; zero or less means they follow the header
    // raw.
    if (storedSize > 0)
    {
        if (storedSize > storedAvailable)
        {
            status_ = ResourceArchiveStatus::directoryOutOfBounds;
            return;
        }
        // Inflation is capped at rawSize plus 100 bytes, and the result must cover all count
        // entries.
        if (!inflateBounded(stored, size_t(storedSize), size_t(rawSize) + 100, restored) ||
            int64_t(restored.size()) < entryBytes)
        {
            status_ = ResourceArchiveStatus::directoryCorrupt;
            return;
        }
        entries = restored.data();
    }
    else
    {
        // The writer keeps the entries raw when they do not compress.
        if (entryBytes > storedAvailable)
        {
            status_ = ResourceArchiveStatus::directoryOutOfBounds;
            return;
        }
        entries = stored;
    }
    // blockSize places the member data, so it must end inside the data.
    if (blockSize < 0 || blockSize > blockAvailable)
    {
        status_ = ResourceArchiveStatus::directoryOutOfBounds;
        return;
    }

    directory_.reserve(size_t(count));
    for (int64_t i = 0; i < count; ++i)
    {
        const uint8_t* at = entries + i * int64_t(kResourceEntrySize);
        ResourceDirectoryEntry entry;
        const char* name = reinterpret_cast<const char*>(at);
        // Names keep at most kResourceEntryNameSize - 1 characters even when the field has no
        // terminator.
        entry.name.assign(name, strnlen(name, kResourceEntryNameSize - 1));
        entry.rawSize = readLE32s(at + kEntryRawSizeField);
        entry.storedSize = readLE32s(at + kEntryStoredSizeField);
        entry.offset = readLE32s(at + kEntryOffsetField);
        directory_.push_back(std::move(entry));
    }
    dataBase_ = block + blockSize;
    dataBaseSize_ = size_t(blockAvailable - blockSize);
    status_ = ResourceArchiveStatus::ok;
}

const char* CResourceArchive::fail(ResourceArchiveStatus status, uint32_t* size)
{
    status_ = status;
    if (size)
        *size = 0;
    return nullptr;
}

// No open archive or a null name returns null with status_ and *size unchanged; with duplicate
// names the first entry is used.
const char* CResourceArchive::find(const char* name, uint32_t* size)
{
    if (!dataBase_ || !name)
        return nullptr;
    const auto it = std::find_if(directory_.begin(), directory_.end(),
                                 [name](const ResourceDirectoryEntry& e) { return e.name == name; });
    if (it == directory_.end())
        return fail(ResourceArchiveStatus::notFound, size);

    const ResourceDirectoryEntry& entry = *it;
    // As in the directory, a stored size of zero or less marks a raw member whose stored length is
    // rawSize.
    const bool raw = entry.storedSize <= 0;
    const int64_t storedLength = raw ? entry.rawSize : entry.storedSize;
    if (entry.rawSize < 0 || entry.offset < 0 ||
        int64_t(entry.offset) + storedLength > int64_t(dataBaseSize_))
        return fail(ResourceArchiveStatus::memberOutOfBounds, size);

    const uint8_t* source = dataBase_ + entry.offset;
    std::vector<uint8_t> copy;
    if (raw)
    {
        copy.assign(source, source + entry.rawSize);
        // applyResourcePattern works on the copy, so the data block is not modified.
        applyResourcePattern(copy.data(), copy.size());
    }
    else if (!inflateBounded(source, size_t(entry.storedSize), size_t(entry.rawSize) + 20, copy))
    {
        return fail(ResourceArchiveStatus::memberCorrupt, size);
    }
    const uint32_t length = uint32_t(copy.size());
    if (copy.empty())
        copy.push_back(0); // an empty member is still found: hand out a real pointer
    // Each call adds a new copy, so finding a member twice gives two buffers; a moved inner vector
    // keeps its buffer, so earlier pointers stay valid.
    copies_.push_back(std::move(copy));
    status_ = ResourceArchiveStatus::ok;
    if (size)
        *size = length;
    return reinterpret_cast<const char*>(copies_.back().data());
}

std::vector<std::vector<uint8_t>>::const_iterator CResourceArchive::findCopy(const char* copy) const
{
    return std::find_if(copies_.begin(), copies_.end(),
                        [copy](const std::vector<uint8_t>& c)
                        { return reinterpret_cast<const char*>(c.data()) == copy; });
}

bool CResourceArchive::owns(const char* copy) const
{
    return copy && findCopy(copy) != copies_.end();
}

// Matches only the exact pointer find returned; null or an already released copy gives false.
bool CResourceArchive::release(const char* copy)
{
    if (!owns(copy))
        return false;
    copies_.erase(findCopy(copy));
    return true;
}

} // namespace Tarsel
