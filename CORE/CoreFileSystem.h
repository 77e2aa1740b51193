#pragma once
// Whole-file and folder operations on UTF-8 paths in which '/' and '\' both separate.
// Separator conversion and the other pure path-text operations are in CORE/CorePath.h.

#include "CORE/CoreFormat.h"

#include <cstdint>
#include <functional>

// Size in bytes of the file; 0 for a folder, -1 when the path cannot be examined.
int64_t CoreGetFileSize(const char* path);

// True when the path names an existing file or folder.
bool CoreFileExists(const char* path);

// Creates the folder and every missing folder above it; a missing trailing separator is added.
// Returns 1 (0 only for a null path); it cannot report a folder it failed to create, so callers
// that must know test the folder afterwards.
int CoreCreateDirectoryTree(const char* folderPath);

// Deletes the folder with everything in it. Stops at the first entry it cannot delete and
// leaves the rest in place; true when the folder itself is gone. Links inside the tree are
// removed, never followed; a folder path that is itself a link loses only the link. An empty
// path is refused.
bool CoreDeleteDirectoryTree(const char* folderPath);

// Access bits of a path, for the calling process.
constexpr int kCoreFileExists = 8;
constexpr int kCoreFileReadable = 4;
constexpr int kCoreFileWritable = 2;
constexpr int kCoreFileExecutable = 1;
// Stores the access bits of the formatted path (0 when it does not exist or the path does not
// fit) in access and returns them.
int CoreGetFileAccess(int& access, const char* pathFormat, ...) CORE_PRINTF_LIKE(2, 3);
int CoreVGetFileAccess(int& access, const char* pathFormat, va_list args) CORE_PRINTF_LIKE(2, 0);

// Replaces the file with count bytes of data. 0 when every byte was written, -1 when the file
// could not be opened or not all of the data reached it.
int CoreWriteFile(const char* path, const void* data, uint32_t count);

// Copies source over target, 512 bytes at a time; the target afterwards holds the copied bytes
// only. False when either file cannot be opened (also when both name the same file, which is
// never truncated), or when the target took fewer bytes than the source holds.
bool CoreCopyFile(const char* source, const char* target);

// The same, calling progress (when set) with the fraction copied after each chunk and keepGoing
// (when set) after it: when keepGoing answers false the copy stops there, and with
// deleteOnCancel the target is deleted and the result is false; without it the partial target
// stays and the result is true.
bool CoreCopyFileCancellable(const char* source, const char* target, std::function<bool()> keepGoing,
                             std::function<void(float)> progress, bool deleteOnCancel);
