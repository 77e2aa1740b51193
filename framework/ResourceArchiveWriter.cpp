/*
 * Packs files into an archive image in memory and writes it out. addFile reads each file and keeps
 * it either zlib-compressed or raw and scrambled in members_. build lays out the header, the
 * directory block, the directory and the members back to back. writeArchive writes that image as
 * bytes or, through writeBytesAsText, as C++ source text, then empties members_.
 */
#include "framework/ResourceArchiveWriter.h"

#include "framework/ByteOrder.h"
#include "framework/ResourceArchiveFormat.h"
#include "framework/ZlibPayload.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

namespace Tarsel
{
namespace
{
// Larger files are refused, so rawSize and storedSize still fit the signed 32-bit fields of an
// entry.
constexpr size_t kMaxMemberSize = size_t(std::numeric_limits<int32_t>::max()) - 256;

bool readWholeFile(const char* path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reaching end of file is normal here; only a stream error counts as a failed read.
    return !in.bad();
}

std::string fileNameOf(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    // Only '/' is taken as a separator; without one the whole path becomes the name.
    return slash ? slash + 1 : path;
}

} // namespace

bool CResourceArchiveWriter::addFile(const char* path, const char* name)
{
    if (!path)
        return false;
    Member member;
    member.name = (name && *name) ? name : fileNameOf(path);
    // Under 256 characters, so the zero-filled entry leaves a terminator after the name.
    if (member.name.empty() || member.name.size() >= kResourceEntryNameSize)
        return false;
    std::vector<uint8_t> content;
    if (!readWholeFile(path, content) || content.size() > kMaxMemberSize)
        return false;

    member.rawSize = int32_t(content.size());
    // Compressed bytes are kept only when strictly shorter. A 100-byte file that compresses to 120
    // bytes is stored raw instead.
    std::vector<uint8_t> compressed(content.size() + 200);
    size_t compressedSize = 0;
    if (compressLevel9(content.data(), content.size(), compressed.data(), compressed.size(),
                       compressedSize) &&
        compressedSize < content.size())
    {
        compressed.resize(compressedSize);
        member.storedSize = int32_t(compressedSize);
        member.bytes = std::move(compressed);
    }
    else
    {
        applyResourcePattern(content.data(), content.size());
        // -1 tells a reader to unscramble the bytes rather than inflate them.
        member.storedSize = -1;
        member.bytes = std::move(content);
    }
    members_.push_back(std::move(member));
    return true;
}

std::vector<uint8_t> CResourceArchiveWriter::build() const
{
    // Directory entries, offsets running over the stored lengths of the members before.
    std::vector<uint8_t> entries(members_.size() * kResourceEntrySize, 0);
    // Offsets are relative to the data base. Members of 30 and 50 stored bytes get offsets 0 and
    // 30, and offset ends as the total, 80.
    uint32_t offset = 0;
    for (size_t i = 0; i < members_.size(); ++i)
    {
        const Member& member = members_[i];
        uint8_t* entry = entries.data() + i * kResourceEntrySize;
        // No terminator is copied; the zeroed entry supplies it.
        std::memcpy(entry, member.name.data(), member.name.size());
        writeLE32(entry + kEntryRawSizeField, uint32_t(member.rawSize));
        writeLE32(entry + kEntryStoredSizeField, uint32_t(member.storedSize));
        writeLE32(entry + kEntryOffsetField, offset);
        offset += uint32_t(member.bytes.size());
    }

    // The directory is compressed into the space the entries take, else kept raw.
    std::vector<uint8_t> directory(entries.size());
    size_t directorySize = 0;
    int32_t directoryStoredSize = -1;
    // The output buffer is only as large as the entries, so a directory that does not shrink fails
    // to compress and is kept raw with stored size -1. No members also leaves it raw and empty.
    if (!entries.empty() &&
        compressLevel9(entries.data(), entries.size(), directory.data(), directory.size(), directorySize))
    {
        directory.resize(directorySize);
        directoryStoredSize = int32_t(directorySize);
    }
    else
    {
        directory = entries;
    }

    std::vector<uint8_t> out(kResourceArchiveHeaderSize + kResourceDirectoryHeaderSize, 0);
    // sizeof includes the terminator, so ten bytes are written; bytes 10 and 11 stay zero as the
    // reserved pair.
    std::memcpy(out.data(), kResourceArchiveMagic, sizeof kResourceArchiveMagic);
    writeLE32(&out[kArchiveDirectoryOffsetField], uint32_t(kResourceArchiveHeaderSize));
    writeLE32(&out[kArchiveReservedField], uint32_t(kResourceArchiveReserved));
    uint8_t* block = &out[kResourceArchiveHeaderSize];
    // Members start blockSize bytes after the directory block. A 150-byte directory gives
    // blockSize 170, so the first member sits at 20 + 170 = 190.
    writeLE32(block + kDirectoryBlockSizeField, uint32_t(kResourceDirectoryHeaderSize + directory.size()));
    writeLE32(block + kDirectoryRawSizeField, uint32_t(entries.size()));
    writeLE32(block + kDirectoryStoredSizeField, uint32_t(directoryStoredSize));
    writeLE32(block + kDirectoryCountField, uint32_t(members_.size()));
    size_t at = out.size();
    // One resize to the final length, after which append only copies into place.
    out.resize(at + directory.size() + offset);
    const auto append = [&out, &at](const std::vector<uint8_t>& bytes)
    {
        // Empty vectors are skipped, so &out[at] is never taken at the end of out.
        if (!bytes.empty())
            std::memcpy(&out[at], bytes.data(), bytes.size());
        at += bytes.size();
    };
    append(directory);
    for (const Member& member : members_)
        append(member.bytes);
    return out;
}

bool CResourceArchiveWriter::writeArchive(const char* path, bool asSourceText)
{
    if (!path)
        return false;
    const std::vector<uint8_t> archive = build();
    std::string text;
    if (asSourceText)
        writeBytesAsText(text, archive.data(), archive.size());
    // Source text is opened in text mode, bytes in binary mode.
    std::FILE* target = std::fopen(path, asSourceText ? "w" : "wb");
    if (!target)
        return false;
    const void* data = asSourceText ? static_cast<const void*>(text.data()) : archive.data();
    const size_t size = asSourceText ? text.size() : archive.size();
    const bool written = std::fwrite(data, 1, size, target) == size;
    const bool closed = std::fclose(target) == 0;
    // Runs whenever the target opened, even if writing failed; a failed open keeps the members.
    members_.clear();
    return written && closed;
}

void CResourceArchiveWriter::writeBytesAsText(std::string& out, const uint8_t* data, size_t size)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += "unsigned char kResource[] = {\n";
    // At most five characters per byte ("0xff,") plus one newline per 15 bytes.
    out.reserve(out.size() + size * 5 + size / 15 + 64);
    for (size_t i = 0; i < size; ++i)
    {
        // printf's "%#0x,": "0" for zero, otherwise 0x and the hex digits without leading zeros.
        const uint8_t byte = data[i];
        // Examples: 0 becomes "0,", 5 becomes "0x5,", 160 becomes "0xa0,".
        if (byte == 0)
            out += '0';
        else
        {
            out += "0x";
            if (byte >= 16)
                out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
        out += ',';
        // Breaks the line after every 15th byte.
        if ((i + 1) % 15 == 0)
            out += '\n';
    }
    out += "};\n";
    out += "unsigned int kResource_size = " + std::to_string(size) + ";\n";
}

} // namespace Tarsel
