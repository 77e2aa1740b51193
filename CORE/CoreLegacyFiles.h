#pragma once
// The older generation's whole-file operations on stdio streams and the copy with percentage
// progress.

#include <cstdint>
#include <cstdio>

namespace Core::Legacy
{

// The older forms of three operations that CORE/CoreFileSystem.h also offers, kept apart because
// they report success the other way round.

// True when the path exists (file or folder).
bool CoreFileExists(const char* path);
// Replaces the file with `size` bytes; true when every byte reached it.
bool CoreWriteFile(const char* path, const void* buffer, std::uint32_t size);
// Creates every missing folder of the path ('\' read as '/'); an empty path does nothing.
void CoreCreateDirectoryTree(const char* path);

} // namespace Core::Legacy

// Bytes from the stream's position to its end; the position is left where it was. -1 when no
// scratch memory can be had.
std::int64_t CoreGetStreamSize(std::FILE* stream);

// Reads the whole file into a buffer allocated with new[] (the caller frees it with delete[]).
// False, with the outputs null and 0, when the file cannot be opened or read whole, or is 4 GB
// or more.
bool CoreReadFile(const char* path, char** buffer, std::uint32_t* size);

// Told of the copy's progress in percent with the user value; on failure with -1 and failed 1.
using CoreCopyProgress = void (*)(float percent, void* user, std::int32_t failed);

// Copies the source over the destination. True on success, and at once when both texts are equal
// or name the same file; false when either file cannot be opened or a transfer falls short.
bool CoreCopyFileWithPercent(const char* source, const char* destination, void* user,
                             CoreCopyProgress progress);
