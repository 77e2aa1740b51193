// Writing archive members out to files.

#include "CORE/CoreFastFile.h"

#include "CORE/CoreFileSystem.h"
#include "CORE/CorePath.h"
#include "platform/trex/TRex.h"

#include <cassert>
#include <cstdlib>
#include <string>
#include <zlib.h>

namespace
{

constexpr std::size_t kExtractChunk = 16384;

// True when `name` names something inside the folder it is written below: not empty, no
// absolute, drive or backslash form, and no ".." step.
bool staysInsideFolder(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        (name.size() >= 2 && name[1] == ':'))
        return false;
    // The loop runs while start <= size so the last segment is checked too. Past the last segment
    // start becomes size + 1 and the loop ends. For "a/../b" the segments are "a", ".." and "b",
    // so the name is rejected; "..x" is a different segment and passes.
    for (std::size_t start = 0; start <= name.size();)
    {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

// Folder members (names ending in '/') get their directory created before the pattern test, so
// unmatched folders are still created. They count as written only when they match and the
// directory exists afterwards.
int CoreFastFile::extractMembers(const char* folder, const char* pattern, bool flatten)
{
    if (!isOpen())
        return 0;
    // A null pattern is compiled as the empty pattern, and a null folder as the empty base.
    const TRexPattern matcher(pattern ? pattern : "");
    std::string base(folder ? folder : "");
    CoreAddTrailingSlash(base);

    int written = 0;
    for (const auto& entry : m_entries)
    {
        std::string target(entry->name);
        // Flattening keeps only the text after the last slash, so "a/b/c.txt" becomes "c.txt". A
        // folder member "a/b/" becomes empty, fails staysInsideFolder and is skipped.
        if (flatten)
        {
            const std::size_t slash = target.rfind('/');
            if (slash != std::string::npos)
                target.erase(0, slash + 1);
        }
        if (!staysInsideFolder(target))
            continue;
        const std::string destination = base + target;
        // staysInsideFolder has rejected empty names, so back() always has a character to read.
        const bool folderMember = target.back() == '/';
        if (folderMember)
            CoreCreateDirectoryTree(destination.c_str());
        if (!matcher.matchesWhole(target))
            continue;
        if (folderMember)
        {
            written += CoreIsDirectory(destination.c_str()) ? 1 : 0;
            continue;
        }
        // Archives need not list the folders their files sit in.
        CoreCreateDirectoryTree(CoreGetFileFolder(destination).c_str());

        std::uint64_t size = 0;
        // readMember's buffer is handed to writeFile with freeBuffer set, which frees it whether
        // or not the write succeeds.
        void* data = readMember(entry.get(), &size);
        if (!data)
            continue;
        CoreFastFile output;
        // A member counts as written only when the bytes on disk equal its listed unpacked size.
        if (output.writeFile("%s", data, size, true, destination.c_str()) == entry->unpackedSize)
            ++written;
    }
    return written;
}

// Streams the member through fixed stack buffers instead of holding it whole. Progress is reported
// after every chunk written.
int CoreFastFile::extractMemberToFile(const CoreZipEntry* entry, const char* destinationPath,
                                      const std::function<void(float)>& progress)
{
    if (!entry)
        return -1;
    if (!isOpen())
        return -2;
    CoreFastFile output;
    if (!destinationPath || !output.open("%s", kCoreFastFileWrite, destinationPath))
        return -3;

    const std::uint64_t unpacked = entry->unpackedSize;
    // Progress is produced / unpacked, so 8192 of 16384 bytes reports 0.5. A member listed with
    // size 0 always reports 1.0.
    auto report = [&](std::uint64_t produced)
    {
        if (progress)
            progress(unpacked
                         ? static_cast<float>(static_cast<double>(produced) / static_cast<double>(unpacked))
                         : 1.0f);
    };
    // The sum is taken in 64 bits so offset plus packed size cannot wrap. The seek is skipped for
    // an empty member because in memory mode a move onto the end of the block fails.
    const std::int64_t archiveSize = getSize();
    if (archiveSize < 0 ||
        std::uint64_t{entry->dataOffset} + entry->packedSize > static_cast<std::uint64_t>(archiveSize) ||
        (entry->packedSize && !moveTo(entry->dataOffset)))
        return -3;

    unsigned char input[kExtractChunk];
    std::uint64_t remaining = entry->packedSize;
    std::uint64_t produced = 0;

    if (entry->stored)
    {
        // Stored bytes go out as they are.
        while (remaining > 0)
        {
            const std::uint64_t n = read(input, std::min<std::uint64_t>(remaining, sizeof input));
            // A source that runs dry before packedSize bytes is a truncated archive, reported as
            // -3.
            if (n == 0)
                return -3;
            if (output.write(input, n) != n)
                return -1;
            remaining -= n;
            produced += n;
            report(produced);
        }
        return produced == unpacked ? 0 : -3;
    }

    z_stream stream{};
    // Negative window bits select raw deflate without a zlib header, the form in which zip members
    // are stored.
    int status = inflateInit2(&stream, -MAX_WBITS);
    if (status != Z_OK)
        return status;
    unsigned char buffer[kExtractChunk];
    int result = -3;
    bool failed = false;
    while (!failed && status != Z_STREAM_END && remaining > 0)
    {
        const std::uint64_t n = read(input, std::min<std::uint64_t>(remaining, sizeof input));
        if (n == 0)
            break;
        remaining -= n;
        stream.next_in = input;
        stream.avail_in = static_cast<uInt>(n);
        // A completely filled output buffer means inflate may hold more output for the same input,
        // so the loop repeats until some room is left.
        do
        {
            stream.next_out = buffer;
            stream.avail_out = sizeof buffer;
            status = inflate(&stream, Z_NO_FLUSH);
            assert(status != Z_STREAM_ERROR);
            if (status == Z_NEED_DICT || status == Z_DATA_ERROR || status == Z_MEM_ERROR)
            {
                // A dictionary request is reported as corrupt data (-3). Data and memory errors
                // return zlib's own negative code.
                result = status == Z_NEED_DICT ? -3 : status;
                failed = true;
                break;
            }
            const std::uint64_t have = sizeof buffer - stream.avail_out;
            // More than the member's size is a corrupt member, not a reason to fill the disk.
            if (produced + have > unpacked)
            {
                failed = true;
                break;
            }
            if (output.write(buffer, have) != have)
            {
                result = -1;
                failed = true;
                break;
            }
            produced += have;
            report(produced);
        } while (stream.avail_out == 0);
    }
    inflateEnd(&stream);
    if (failed)
        return result;
    // If the packed bytes run out before the stream ends, or the byte count differs from the
    // listing, the result is -3.
    return status == Z_STREAM_END && produced == unpacked ? 0 : -3;
}
