/*
 * Moves bytes between the caller and either a POSIX file descriptor or an attached memory block;
 * read, write, move and getSize test for a block first. Every transfer passes through
 * scrambleBuffer, which XORs each byte with a key byte picked by its stream offset modulo 128, so
 * one seed both scrambles and unscrambles. Writes scramble before bytes leave, reads unscramble
 * after they arrive, and m_position supplies the offset. close() leaves the scramble table and its
 * on/off state untouched, so a seed set once applies to every later open, attach or whole-file
 * call.
 */
#include "CORE/CoreFastFile.h"

#include "CORE/CoreFormattedPath.h"

#include "platform/os/ModuleResources.h"
#include "platform/os/OsFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// A path or resource name that does not fit the formatted-path limit names nothing (empty).
std::string formatPath(const char* format, va_list arguments)
{
    char path[kCoreFormattedPathSize];
    return CoreVFormatPath(path, format, arguments) ? std::string(path) : std::string();
}

// Reads until `count` bytes arrived or the file ends; -1 on a read error.
std::int64_t readFully(int fd, unsigned char* destination, std::uint64_t count)
{
    std::uint64_t done = 0;
    while (done < count)
    {
        // Each call asks for at most 2^30 bytes. A single read may deliver fewer, and the loop
        // absorbs that.
        const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(count - done, 1u << 30));
        const ssize_t n = ::read(fd, destination + done, chunk);
        if (n < 0)
        {
            // An interrupted call is retried. Other errors end the loop and report the bytes
            // already read if there are any, so -1 means nothing arrived.
            if (errno == EINTR)
                continue;
            return done ? static_cast<std::int64_t>(done) : -1;
        }
        // Zero means end of file; a short total is not an error.
        if (n == 0)
            break;
        done += static_cast<std::uint64_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

std::uint64_t writeFully(int fd, const unsigned char* source, std::uint64_t count)
{
    std::uint64_t done = 0;
    while (done < count)
    {
        const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(count - done, 1u << 30));
        const ssize_t n = ::write(fd, source + done, chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // An error or a zero-byte write stops the loop. The result is the count that made it out,
        // so callers compare it with count.
        if (n <= 0)
            break;
        done += static_cast<std::uint64_t>(n);
    }
    return done;
}

std::int64_t fileSize(int fd)
{
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return -1;
    return static_cast<std::int64_t>(status.st_size);
}

} // namespace

CoreFastFile::CoreFastFile() = default;

CoreFastFile::~CoreFastFile()
{
    close();
}

int CoreFastFile::close()
{
    freeEntries();
    m_block = nullptr;
    m_blockWritable = false;
    m_size = 0;
    m_position = 0;
    int result = 0;
    if (m_fd >= 0)
    {
        // The result is 1 only when a descriptor closed cleanly, and 0 when none was open or
        // closing failed.
        result = ::close(m_fd) == 0 ? 1 : 0;
        m_fd = -1;
    }
    // close() clears the error too, which is why openFormatted sets kCoreFastFileOpenFailed only
    // after its own close().
    m_error = kCoreFastFileNoError;
    return result;
}

bool CoreFastFile::open(const char* pathFormat, CoreFastFileOpenFlags flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const std::string path = formatPath(pathFormat, arguments);
    va_end(arguments);
    return openFormatted(path, flags);
}

bool CoreFastFile::openFormatted(const std::string& path, CoreFastFileOpenFlags flags)
{
    // Closing first means a failed open leaves no earlier file or block attached.
    close();
    // Linux has no share modes: bit 1 is satisfied as it is. Descriptors never leak into
    // processes the host starts, and a named pipe chosen by mistake never blocks the caller
    // (regular files ignore the non-blocking flag).
    int openFlags = O_CLOEXEC | O_NONBLOCK;
    if (flags & kCoreFastFileWrite)
        openFlags |= O_WRONLY | O_CREAT | ((flags & kCoreFastFileKeepContent) ? 0 : O_TRUNC);
    else
        openFlags |= O_RDONLY;

    const std::string native = Os::nativePath(path.c_str());
    int fd = -1;
    if (!native.empty())
    {
        do
            fd = ::open(native.c_str(), openFlags, 0666);
        while (fd < 0 && errno == EINTR);
    }
    if (fd >= 0)
    {
        // Reading opens folders without complaint; a folder is never a file to transfer.
        struct stat status;
        if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode))
        {
            ::close(fd);
            fd = -1;
        }
        else
        {
            ::posix_fadvise(fd, 0, 0,
                            (flags & kCoreFastFileRandomAccess) ? POSIX_FADV_RANDOM : POSIX_FADV_SEQUENTIAL);
            m_fd = fd;
            // The size is taken once, at open; getSize asks the descriptor again each time.
            m_size = static_cast<std::uint64_t>(status.st_size);
            return true;
        }
    }
    m_size = std::numeric_limits<std::uint64_t>::max();
    m_error = kCoreFastFileOpenFailed;
    return false;
}

void CoreFastFile::attach(unsigned char* block, std::uint64_t size, bool writable)
{
    close();
    m_block = block;
    m_blockWritable = writable;
    // With a null block the size is 0. close() has left no descriptor, so reads and writes
    // transfer nothing.
    m_size = block ? size : 0;
}

int CoreFastFile::attachMemory(void* block, std::uint64_t size)
{
    attach(static_cast<unsigned char*>(block), size, true);
    return 1;
}

int CoreFastFile::attachMemory(const void* block, std::uint64_t size)
{
    // The block is marked read-only, so write returns 0 before touching it. Read scrambles only
    // the caller's copy.
    attach(static_cast<unsigned char*>(const_cast<void*>(block)), size, false);
    return 1;
}

std::uint64_t CoreFastFile::read(void* destination, std::uint64_t count)
{
    const std::uint64_t start = m_position;
    std::uint64_t n = 0;
    if (m_block)
    {
        // Reads stop at the block's end: with m_size 10 and m_position 8, a request for 5 copies
        // 2.
        n = start < m_size ? std::min(m_size - start, count) : 0;
        if (n)
            std::memcpy(destination, m_block + start, static_cast<std::size_t>(n));
    }
    else if (m_fd >= 0)
    {
        const std::int64_t delivered = readFully(m_fd, static_cast<unsigned char*>(destination), count);
        // A read error with nothing read counts as 0 bytes, the same as end of file, and the
        // position stays put.
        n = delivered > 0 ? static_cast<std::uint64_t>(delivered) : 0;
    }
    if (n)
        scrambleBuffer(destination, n, start);
    m_position += n;
    return n;
}

std::uint64_t CoreFastFile::write(const void* source, std::uint64_t count)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(source);
    const std::uint64_t start = m_position;
    std::uint64_t n = 0;
    if (m_block)
    {
        if (!m_blockWritable)
            return 0;
        n = start < m_size ? std::min(m_size - start, count) : 0;
        if (n)
        {
            std::memcpy(m_block + start, bytes, static_cast<std::size_t>(n));
            // The block keeps the scrambled form, the same bytes a file would receive.
            scrambleBuffer(m_block + start, n, start);
        }
    }
    else if (m_fd >= 0)
    {
        if (!m_scrambling)
        {
            n = writeFully(m_fd, bytes, count);
        }
        else
        {
            // Scrambled through a small chunk of our own: the caller's bytes are never touched.
            unsigned char chunk[4096];
            while (n < count)
            {
                const std::uint64_t part = std::min<std::uint64_t>(count - n, sizeof chunk);
                std::memcpy(chunk, bytes + n, static_cast<std::size_t>(part));
                scrambleBuffer(chunk, part, start + n);
                const std::uint64_t written = writeFully(m_fd, chunk, part);
                n += written;
                // A short write ends the loop; n then counts only the bytes the descriptor
                // accepted.
                if (written < part)
                    break;
            }
        }
    }
    m_position += n;
    return n;
}

std::int64_t CoreFastFile::getSize() const
{
    if (m_block)
        return static_cast<std::int64_t>(m_size);
    if (m_fd >= 0)
        return fileSize(m_fd);
    return -1;
}

bool CoreFastFile::move(std::int64_t offset, int origin)
{
    if (m_fd >= 0 && !m_block)
    {
        static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
        // Origins 0, 1 and 2 mean start, current position and end; any other origin fails.
        if (origin < 0 || origin > 2)
            return false;
        const off_t result = ::lseek(m_fd, static_cast<off_t>(offset), kWhence[origin]);
        if (result < 0)
            return false;
        m_position = static_cast<std::uint64_t>(result);
        return true;
    }
    if (!m_block)
        return false;
    // A zero move from the current position keeps m_position even at m_size after a full read,
    // where the general path would clamp it to m_size-1.
    if (origin == 1 && offset == 0)
        return true;
    std::uint64_t base = 0;
    if (origin == 1)
        base = m_position;
    else if (origin == 2)
        base = m_size;
    else if (origin != 0)
        return false;
    // Offsets are added as unsigned, so a negative one wraps, and any target at or past the end is
    // clamped. In a 10-byte block, origin 2 with -3 gives 7, origin 2 with 0 gives 9, and origin 0
    // with -20 wraps and gives 0.
    const std::uint64_t target = base + static_cast<std::uint64_t>(offset);
    if (target >= m_size)
        m_position = (offset < 0 || m_size == 0) ? 0 : m_size - 1;
    else
        m_position = target;
    return true;
}

void* CoreFastFile::readWholeFile(const char* pathFormat, std::uint64_t* size, ...)
{
    if (size)
        *size = 0;
    va_list arguments;
    va_start(arguments, size);
    const std::string path = formatPath(pathFormat, arguments);
    va_end(arguments);
    if (!openFormatted(path, kCoreFastFileShareRead))
        return nullptr;

    const std::int64_t length = fileSize(m_fd);
    // The extra byte holds a terminator, so text files come back as C strings. The buffer comes
    // from malloc and is released with free.
    unsigned char* buffer =
        length >= 0 ? static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(length) + 1))
                    : nullptr;
    const std::int64_t delivered = buffer ? readFully(m_fd, buffer, static_cast<std::uint64_t>(length)) : -1;
    if (delivered < 0)
    {
        // A read error is not a short file: hand out nothing rather than unread bytes.
        std::free(buffer);
        close();
        return nullptr;
    }
    // A file that shrank meanwhile yields what it holds now.
    const std::uint64_t n = static_cast<std::uint64_t>(delivered);
    // Offset 0, because the whole file is read from its start.
    scrambleBuffer(buffer, n, 0);
    m_position += n;
    buffer[n] = 0;
    if (size)
        *size = n;
    // The file is closed on every path; only the buffer outlives the call.
    close();
    return buffer;
}

std::uint64_t CoreFastFile::writeFile(const char* pathFormat, const void* buffer, std::uint64_t count,
                                      int freeBuffer, ...)
{
    va_list arguments;
    va_start(arguments, freeBuffer);
    const std::string path = formatPath(pathFormat, arguments);
    va_end(arguments);
    std::uint64_t written = 0;
    // Opening for writing without kCoreFastFileKeepContent truncates an existing file. The bytes
    // are scrambled as in write().
    if (openFormatted(path, kCoreFastFileWrite))
    {
        written = write(buffer, count);
        close();
    }
    // The buffer is freed even when the file could not be opened, so with freeBuffer set it must
    // come from malloc.
    if (freeBuffer)
        std::free(const_cast<void*>(buffer));
    return written;
}

const void* CoreFastFile::getResource(const void* /*module*/, const char* nameFormat, std::uint64_t* size,
                                      ...)
{
    va_list arguments;
    va_start(arguments, size);
    const std::string name = formatPath(nameFormat, arguments);
    va_end(arguments);
    // A resource lookup closes whatever this object had open.
    close();
    if (size)
        *size = 0;
    std::size_t length = 0;
    const void* data = Os::findModuleResource(name.c_str(), &length);
    // size stays 0 when no resource of that name exists.
    if (data && size)
        *size = length;
    return data;
}

void CoreFastFile::setScrambleSeed(std::uint32_t seed)
{
    fillScrambleTable(seed);
}

void CoreFastFile::setScrambleSeedReversed(std::uint32_t seed)
{
    // The seed's byte order is reversed first: 0x11223344 builds the table as 0x44332211.
    fillScrambleTable(((seed & 0xFFu) << 24) | ((seed & 0xFF00u) << 8) | ((seed >> 8) & 0xFF00u) |
                      (seed >> 24));
}

void CoreFastFile::fillScrambleTable(std::uint32_t seed)
{
    // A zero seed turns scrambling off and leaves the table as it was.
    m_scrambling = seed != 0;
    if (!m_scrambling)
        return;
    // xorshift32 never reaches 0 from a non-zero seed, so every table is a usable key.
    std::uint32_t state = seed;
    for (unsigned char& entry : m_scrambleTable)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Each entry takes the top byte of the next state. The sequence depends only on the seed,
        // so the same seed rebuilds the same table.
        entry = static_cast<unsigned char>(state >> 24);
    }
}

void CoreFastFile::scrambleBuffer(void* buffer, std::uint64_t length, std::uint64_t streamPosition) const
{
    if (!m_scrambling || !buffer)
        return;
    unsigned char* bytes = static_cast<unsigned char*>(buffer);
    for (std::uint64_t i = 0; i < length; ++i)
        bytes[i] ^= m_scrambleTable[(streamPosition + i) & 127u];
}
