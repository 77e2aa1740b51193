#pragma once
// The file-system calls the Core layer makes, on POSIX. Like the calls they stand in for, they
// take UTF-8 paths in which '/' and '\' both separate.

#include <cstdint>
#include <string>
#include <vector>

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

// True when both paths name the same existing file (links followed), however they are spelt.
bool isSameFile(const char* first, const char* second);

// Creates one folder; false when it could not be created (also when it exists).
bool createDirectory(const char* path);
// Removes an empty folder, or a link that stands for a folder.
bool removeDirectory(const char* path);
// Deletes a file or a link; never a folder.
bool deleteFile(const char* path);
// Gives a file a new path, never replacing what exists there (a plain rename would, silently);
// false when the target exists or the move fails, and nothing has changed then.
bool renameNoReplace(const char* from, const char* to);

// Access rights of the calling process's effective user, as bits that may be combined.
constexpr int kAccessRead = 4;
constexpr int kAccessWrite = 2;
constexpr int kAccessExecute = 1;
// True when the path exists (rights 0) or grants every right asked for.
bool hasAccess(const char* path, int rights);

// Entry attributes, with the numbers of the find-file records they stand in for. Hidden entries
// are those whose names start with '.' ("." and ".." aside); no entry is a system entry.
constexpr uint32_t kFileAttributeHidden = 0x2;
constexpr uint32_t kFileAttributeSystem = 0x4;
constexpr uint32_t kFileAttributeDirectory = 0x10;
constexpr uint32_t kFileAttributeReparsePoint = 0x400; // a symbolic link

struct FindData
{
    uint32_t attributes = 0;
    std::string name;
};

// One search through a folder's entries. The folder is read whole when the search starts, so
// changes made while stepping do not disturb it; entries come out in a fixed order: "." and
// ".." first, then by name with ASCII case ignored. A link to a folder counts as a folder and
// is marked as a reparse point.
class FileSearch
{
public:
    FileSearch() = default;
    ~FileSearch() = default;
    FileSearch(const FileSearch&) = delete;
    FileSearch& operator=(const FileSearch&) = delete;

    // Starts a search with a pattern "folder/*" ("*" alone: the current folder) and gives the
    // first entry; false when the folder cannot be read or the pattern is of another form.
    bool findFirst(const char* pattern, FindData& data);
    // The next entry; false at the end.
    bool findNext(FindData& data);
    void close();
    bool isOpen() const { return m_open; }

private:
    std::vector<FindData> m_entries;
    size_t m_next = 0;
    bool m_open = false;
};

} // namespace Os
