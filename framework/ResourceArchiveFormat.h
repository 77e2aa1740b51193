#pragma once
// Byte layout of "RESOURCE2" archives and of the scrambling applied to raw members and bundle
// payloads. Integers are 32-bit little-endian.
//
//   header (20)            magic "RESOURCE2\0", 2 reserved, directoryOffset, reserved 8192
//   directory block (20)   reserved, blockSize, directoryRawSize, directoryStoredSize, count
//   directory              zlib stream of count 268-byte entries, or the entries raw (stored -1)
//   members                back to back from directory block + blockSize
//   entry (268)            name[256], rawSize, storedSize (<= 0: raw), offset from the data base

#include <cstddef>
#include <cstdint>

namespace Tarsel
{

inline constexpr char kResourceArchiveMagic[] = "RESOURCE2";
inline constexpr size_t kResourceArchiveMagicCheck = 8; // readers compare "RESOURCE" only
inline constexpr size_t kResourceArchiveHeaderSize = 20;
inline constexpr size_t kResourceDirectoryHeaderSize = 20;
inline constexpr size_t kResourceEntrySize = 268;
inline constexpr size_t kResourceEntryNameSize = 256;
inline constexpr int32_t kResourceArchiveReserved = 8192;

// Field offsets inside the archive header, the directory block and one entry.
inline constexpr size_t kArchiveDirectoryOffsetField = 12;
inline constexpr size_t kArchiveReservedField = 16;
inline constexpr size_t kDirectoryBlockSizeField = 4;
inline constexpr size_t kDirectoryRawSizeField = 8;
inline constexpr size_t kDirectoryStoredSizeField = 12;
inline constexpr size_t kDirectoryCountField = 16;
inline constexpr size_t kEntryRawSizeField = 256;
inline constexpr size_t kEntryStoredSizeField = 260;
inline constexpr size_t kEntryOffsetField = 264;

// The program's two-byte pattern: even positions of a range are XORed with the first byte, odd
// positions with the second. Applying it twice restores the bytes.
inline constexpr uint8_t kResourcePatternEven = 0x5A;
inline constexpr uint8_t kResourcePatternOdd = 0xC3;

inline void applyResourcePattern(void* data, size_t length)
{
    auto* bytes = static_cast<uint8_t*>(data);
    for (size_t i = 0; i < length; ++i)
        bytes[i] ^= (i & 1) ? kResourcePatternOdd : kResourcePatternEven;
}

} // namespace Tarsel
