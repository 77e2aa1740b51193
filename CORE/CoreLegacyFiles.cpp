/*
 * Older file helpers. Those in Core::Legacy forward to the CoreFileSystem functions and reduce
 * their results to bool. CoreGetStreamSize measures an open stream by reading it through, and
 * CoreReadFile uses it to size a new[] buffer for a whole file, which the caller then owns.
 * CoreCopyFileWithPercent copies through two CoreFastFile streams and reports progress as a
 * percentage, or -1 with flag 1 when it fails.
 */
#include "CORE/CoreLegacyFiles.h"

#include "CORE/CoreFastFile.h"
#include "CORE/CoreFileSystem.h"
#include "platform/os/OsFileSystem.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace Core::Legacy
{

bool CoreFileExists(const char* path)
{
    return ::CoreFileExists(path);
}

bool CoreWriteFile(const char* path, const void* buffer, std::uint32_t size)
{
    return ::CoreWriteFile(path, buffer, size) == 0;
}

void CoreCreateDirectoryTree(const char* path)
{
    // A null or empty path is not passed on, so no folder creation is attempted for it.
    if (path && *path)
        ::CoreCreateDirectoryTree(path);
}

} // namespace Core::Legacy

std::int64_t CoreGetStreamSize(std::FILE* stream)
{
    if (!stream)
        return -1;
    std::size_t scratchSize = 32768;
    void* scratch = nullptr;
    // The scratch size is halved until an allocation succeeds (32768, 16384, and so on); -1 is
    // returned only if even a 1-byte block fails.
    while (scratchSize > 0 && !(scratch = std::malloc(scratchSize)))
        scratchSize /= 2;
    if (!scratch)
        return -1;
    // Counts the bytes from the current position to the end, not from the start of the stream.
    const long start = std::ftell(stream);
    std::int64_t total = 0;
    for (std::size_t n; (n = std::fread(scratch, 1, scratchSize, stream)) > 0;)
        total += static_cast<std::int64_t>(n);
    std::free(scratch);
    // Reading to the end sets the end-of-file flag; it is cleared so the stream can be read again
    // from the restored position.
    std::clearerr(stream);
    std::fseek(stream, start < 0 ? 0 : start, SEEK_SET);
    return total;
}

bool CoreReadFile(const char* path, char** buffer, std::uint32_t* size)
{
    if (buffer)
        *buffer = nullptr;
    if (size)
        *size = 0;
    if (!path || !buffer || !size)
        return false;
    std::FILE* stream = std::fopen(Os::nativePath(path).c_str(), "rb");
    if (!stream)
        return false;
    const std::int64_t length = CoreGetStreamSize(stream);
    bool whole = false;
    // Lengths above the uint32 range cannot be reported through size, so such files are refused.
    if (length >= 0 && length <= std::numeric_limits<std::uint32_t>::max())
    {
        // An empty file gives a zero-length array, and with fread returning 0 the result is true
        // with size 0. A buffer that was handed out is released with delete[].
        char* data = new (std::nothrow) char[static_cast<std::size_t>(length)];
        if (data &&
            std::fread(data, 1, static_cast<std::size_t>(length), stream) == static_cast<std::size_t>(length))
        {
            *buffer = data;
            *size = static_cast<std::uint32_t>(length);
            whole = true;
        }
        else
        {
            delete[] data;
        }
    }
    std::fclose(stream);
    return whole;
}

bool CoreCopyFileWithPercent(const char* source, const char* destination, void* user,
                             CoreCopyProgress progress)
{
    if (!source || !destination)
        return false;
    // The same file under two names would be emptied by opening the destination.
    if (std::strcmp(source, destination) == 0 || Os::isSameFile(source, destination))
        return true;

    auto fail = [&]()
    {
        if (progress)
            progress(-1.0f, user, 1);
        return false;
    };
    Os::FileStatus status;
    if (!Os::getFileStatus(source, status) || status.isDirectory)
        return fail();
    CoreFastFile input;
    CoreFastFile output;
    if (!input.open("%s", kCoreFastFileShareRead, source) ||
        !output.open("%s", kCoreFastFileWrite, destination))
        return fail();

    // The size is taken from the status read before opening, and reads never go past it, so bytes
    // added to the source later are not copied.
    const std::uint64_t size = static_cast<std::uint64_t>(status.size);
    std::uint64_t remaining = size;
    std::vector<unsigned char> chunk(65535);
    while (remaining > 0)
    {
        const std::uint64_t n = input.read(chunk.data(), std::min<std::uint64_t>(remaining, chunk.size()));
        // A source that ends early would otherwise be waited for forever.
        if (n == 0 || output.write(chunk.data(), n) < n)
            return fail();
        remaining -= n;
        if (progress)
            progress(static_cast<float>((1.0 - static_cast<double>(remaining) / static_cast<double>(size)) *
                                        100.0),
                     user, 0);
    }
    return true;
}
