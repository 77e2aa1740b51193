#pragma once
// The file-system calls the Core layer makes, on POSIX. Like the calls they stand in for, they
// take UTF-8 paths in which '/' and '\' both separate.

#include <cstdint>
#include <string>

namespace Os
{

// The path as the system takes it: every '\' turned into '/'.
std::string nativePath(const char* path);

struct FileStatus
{
    bool isDirectory = false;
    bool isSymbolicLink = false;
    int64_t size = 0;
    int64_t modifiedTime = 0; // seconds since 1970-01-01 UTC
};

// Status of what the path names, following links; false when it cannot be examined.
bool getFileStatus(const char* path, FileStatus& status);
// Status of the path itself: a link is reported as a link, not followed.
bool getLinkStatus(const char* path, FileStatus& status);

// Creates one folder; false when it could not be created (also when it exists).
bool createDirectory(const char* path);
// Removes an empty folder, or a link that stands for a folder.
bool removeDirectory(const char* path);
// Deletes a file or a link; never a folder.
bool deleteFile(const char* path);

// Access rights of the calling process's effective user, as bits that may be combined.
constexpr int kAccessRead = 4;
constexpr int kAccessWrite = 2;
constexpr int kAccessExecute = 1;
// True when the path exists (rights 0) or grants every right asked for.
bool hasAccess(const char* path, int rights);

} // namespace Os
