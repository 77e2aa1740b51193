/*
 * Reads and writes preset data as whole files, or as program and bank files whose big-endian
 * header holds magics, the plug-in id and, in its last four bytes, the chunk size. A read checks
 * the header, then readChunk mallocs the chunk only after checking that the file holds it in full.
 * The caller frees that buffer with freeData, and a failed read leaves data and size untouched
 * while still returning 0. A write builds the header, then replaceFile writes header and chunk to
 * a new file beside the target and renames it over, so a failed write leaves the old file as it
 * was.
 */
#include "framework/PresetFileFormat.h"

#include "CORE/CorePath.h"
#include "framework/ByteOrder.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Tarsel
{

namespace
{

// These are the single objects behind getPresetFormatFXP and getPresetFormatFXB; constinit makes
// them initialised before any code runs.
constinit CPresetFormatFXP programFormat;
constinit CPresetFormatFXB bankFormat;

constexpr uint32_t kChunkMagic = fourCharCode("CcnK");
constexpr uint32_t kProgramMagic = fourCharCode("FPCh");
constexpr uint32_t kBankMagic = fourCharCode("FBCh");
// Bytes of the header that the byte-size field does not count (magic and the field itself).
constexpr int32_t kByteSizeExcluded = 8;

class File
{
public:
    explicit File(std::FILE* file) : file(file) {}
    ~File()
    {
        if (file != nullptr)
            std::fclose(file);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    std::FILE* get() const { return file; }

private:
    std::FILE* file;
};

bool readExactly(std::FILE* file, void* buffer, size_t size)
{
    return std::fread(buffer, 1, size, file) == size;
}

// Bytes from the current position to the end of a regular file; -1 for anything else.
int64_t bytesLeft(std::FILE* file)
{
    struct stat status;
    // Only a regular file has a size to go by; a pipe or device gives -1, which readChunk refuses.
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode))
        return -1;
    const long position = std::ftell(file);
    return position < 0 ? -1 : int64_t(status.st_size) - position;
}

// Reads `size` bytes into a new buffer handed to the caller; nothing is written on failure.
bool readChunk(std::FILE* file, int64_t size, void** data, int32_t* sizeOut)
{
    // The size is checked against the bytes left before allocating, so a header that claims more
    // than the file holds allocates nothing.
    if (size < 0 || size > std::numeric_limits<int32_t>::max() || bytesLeft(file) < size)
        return false;
    // malloc(0) may return null, so an empty read gets one byte and still succeeds with size 0.
    void* buffer = std::malloc(size > 0 ? size_t(size) : 1);
    if (buffer == nullptr)
        return false;
    if (!readExactly(file, buffer, size_t(size)))
    {
        std::free(buffer);
        return false;
    }
    *data = buffer;
    *sizeOut = int32_t(size);
    return true;
}

// Writes header and data to a new file beside the target, then renames it over the target.
int32_t replaceFile(const char* path, const void* header, size_t headerSize, const void* data, size_t size)
{
    // The process id and the counter make each temporary name distinct across processes and calls.
    static std::atomic<unsigned> counter{0};
    // Replace what a link points at, not the link.
    std::string target = path;
    struct stat status;
    // If realpath fails, the link path stays the target, and the rename then replaces the link
    // itself.
    if (lstat(path, &status) == 0 && S_ISLNK(status.st_mode))
    {
        if (char* resolved = realpath(path, nullptr))
        {
            target = resolved;
            std::free(resolved);
        }
    }
    const std::string temporary =
        target + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
    // O_EXCL refuses a leftover file of the same name instead of writing into it.
    const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return -1;
    std::FILE* file = fdopen(descriptor, "wb");
    if (file == nullptr)
    {
        close(descriptor);
        unlink(temporary.c_str());
        return -1;
    }
    bool written = (headerSize == 0 || std::fwrite(header, 1, headerSize, file) == headerSize) &&
                   (size == 0 || std::fwrite(data, 1, size, file) == size);
    // Flush and close failures count too, since an error from buffered writes may only show there.
    written = std::fflush(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    // On any failure the temporary file is removed and the target is left untouched. On the same
    // file system, rename replaces the target in one step.
    if (!written || std::rename(temporary.c_str(), target.c_str()) != 0)
    {
        unlink(temporary.c_str());
        return -1;
    }
    return 0;
}

// The fields both headers share: magic, byte size, format magic, version, id, plug-in version.
void fillCommonHeader(uint8_t* header, uint32_t formatMagic, int32_t headerSize, int32_t chunkSize,
                      int32_t pluginId)
{
    writeBE32(header, kChunkMagic);
    // The byte size counts every header byte after the first eight, plus the chunk: a 60-byte
    // header with a 100-byte chunk would give 152.
    writeBE32(header + 4, uint32_t(headerSize - kByteSizeExcluded + chunkSize));
    writeBE32(header + 8, formatMagic);
    writeBE32(header + 12, 1);
    writeBE32(header + 16, uint32_t(pluginId));
    writeBE32(header + 20, 1);
    writeBE32(header + 24, 0);
    // The chunk size ends the header, and readPresetFile reads it back from there.
    writeBE32(header + headerSize - 4, uint32_t(chunkSize));
}

bool commonHeaderMatches(const uint8_t* header, uint32_t formatMagic, int32_t pluginId)
{
    // Only the two magics and the id are compared; the byte size and the versions are not.
    return readBE32(header) == kChunkMagic && readBE32(header + 8) == formatMagic &&
           readBE32s(header + 16) == pluginId;
}

// Header tested (magic, kind, plug-in id), then the chunk whose size ends the header. An empty
// chunk, or one the file does not hold in full, is no preset.
void readPresetFile(const char* path, int32_t headerSize, uint32_t formatMagic, int32_t pluginId, void** data,
                    int32_t* size)
{
    if (path == nullptr)
        return;
    File file(std::fopen(path, "rb"));
    if (file.get() == nullptr)
        return;
    // The buffer is sized for the bank header, the larger of the two, so both kinds fit.
    uint8_t header[CPresetFormatFXB::kHeaderSize];
    static_assert(CPresetFormatFXB::kHeaderSize >= CPresetFormatFXP::kHeaderSize);
    if (!readExactly(file.get(), header, size_t(headerSize)) ||
        !commonHeaderMatches(header, formatMagic, pluginId))
        return;
    const int32_t chunkSize = readBE32s(header + headerSize - 4);
    // A zero or negative size reads nothing.
    if (chunkSize > 0)
        readChunk(file.get(), chunkSize, data, size);
}

bool chunkFits(int32_t headerSize, int32_t chunkSize)
{
    // Header and chunk together must fit an int32, so the byte-size field cannot overflow.
    return chunkSize >= 0 && chunkSize <= std::numeric_limits<int32_t>::max() - headerSize;
}

} // namespace

CPresetFormatFXP& getPresetFormatFXP()
{
    return programFormat;
}

CPresetFormatFXB& getPresetFormatFXB()
{
    return bankFormat;
}

int32_t CFileFormat::readFile(const char* path, void** data, int32_t* size)
{
    if (path == nullptr)
        return 0;
    File file(std::fopen(path, "rb"));
    if (file.get() == nullptr)
        return 0;
    // Reads the rest of the file from its start. An irregular file gives -1, which readChunk
    // refuses, and the result is 0 either way.
    readChunk(file.get(), bytesLeft(file.get()), data, size);
    return 0;
}

int32_t CFileFormat::writeFile(const char* path, const void* data, int32_t size)
{
    // A null data pointer is accepted only with size 0.
    if (path == nullptr || size < 0 || (data == nullptr && size > 0))
        return -1;
    return replaceFile(path, nullptr, 0, data, size_t(size));
}

void CFileFormat::freeData(void* data)
{
    std::free(data);
}

int32_t CPresetFormatFXP::readFile(const char* path, void** data, int32_t* size)
{
    readPresetFile(path, kHeaderSize, kProgramMagic, getPluginId(), data, size);
    return 0;
}

int32_t CPresetFormatFXP::writeFile(const char* path, const void* data, int32_t size)
{
    if (path == nullptr || !chunkFits(kHeaderSize, size) || (data == nullptr && size > 0))
        return -1;
    uint8_t header[kHeaderSize] = {};
    fillCommonHeader(header, kProgramMagic, kHeaderSize, size, getPluginId());
    std::vector<char> baseName(std::strlen(path) + 1, 0);
    CoreGetFileBaseName(path, baseName.data());
    // The program name at offset 28 is the path's base name, cut to kNameLength - 1 characters and
    // always zero-terminated.
    std::strncpy(reinterpret_cast<char*>(header + 28), baseName.data(), kNameLength - 1);
    header[28 + kNameLength - 1] = 0;
    return replaceFile(path, header, kHeaderSize, data, size_t(size));
}

int32_t CPresetFormatFXB::readFile(const char* path, void** data, int32_t* size)
{
    readPresetFile(path, kHeaderSize, kBankMagic, getPluginId(), data, size);
    return 0;
}

int32_t CPresetFormatFXB::writeFile(const char* path, const void* data, int32_t size)
{
    if (path == nullptr || !chunkFits(kHeaderSize, size) || (data == nullptr && size > 0))
        return -1;
    uint8_t header[kHeaderSize] = {};
    fillCommonHeader(header, kBankMagic, kHeaderSize, size, getPluginId());
    return replaceFile(path, header, kHeaderSize, data, size_t(size));
}

} // namespace Tarsel
