/*
 * Maps the Core layer's file calls onto POSIX calls. Each call first rewrites the path with
 * nativePath, so '\' works as a separator. FileSearch reads a whole folder at findFirst, works out
 * attributes for each entry, sorts the entries, and hands them out one at a time through findNext
 * until close or the next findFirst.
 */
#include "platform/os/OsFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Os
{

std::string nativePath(const char* path)
{
    std::string native(path ? path : "");
    for (char& c : native)
    {
        if (c == '\\')
            c = '/';
    }
    return native;
}

namespace
{

bool queryStatus(const char* path, bool followLinks, FileStatus& status)
{
    if (!path)
        return false;
    const std::string native = nativePath(path);
    struct stat info;
    // stat follows links and lstat does not; on failure the status is left unchanged.
    if ((followLinks ? ::stat(native.c_str(), &info) : ::lstat(native.c_str(), &info)) != 0)
        return false;
    status.isDirectory = S_ISDIR(info.st_mode);
    status.isSymbolicLink = S_ISLNK(info.st_mode);
    status.size = static_cast<int64_t>(info.st_size);
    status.modifiedTime = static_cast<int64_t>(info.st_mtime);
    return true;
}

} // namespace

bool getFileStatus(const char* path, FileStatus& status)
{
    return queryStatus(path, true, status);
}

bool getLinkStatus(const char* path, FileStatus& status)
{
    return queryStatus(path, false, status);
}

bool isSameFile(const char* first, const char* second)
{
    struct stat a, b;
    // Both paths must exist. The device and inode pair identifies a file, whichever path or link
    // reaches it.
    return first && second && ::stat(nativePath(first).c_str(), &a) == 0 &&
           ::stat(nativePath(second).c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool createDirectory(const char* path)
{
    // The 0777 mode is reduced by the process umask.
    return path && ::mkdir(nativePath(path).c_str(), 0777) == 0;
}

bool removeDirectory(const char* path)
{
    if (!path)
        return false;
    const std::string native = nativePath(path);
    struct stat info;
    // lstat detects a link. A link is removed only if it resolves to a folder; a link to a file,
    // or a broken link, makes this fail and is left in place.
    if (::lstat(native.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
    {
        // A link to a folder goes as a link; what it points at stays.
        struct stat target;
        return ::stat(native.c_str(), &target) == 0 && S_ISDIR(target.st_mode) &&
               ::unlink(native.c_str()) == 0;
    }
    // rmdir fails on a folder that still has entries.
    return ::rmdir(native.c_str()) == 0;
}

bool deleteFile(const char* path)
{
    return path && ::unlink(nativePath(path).c_str()) == 0;
}

bool renameNoReplace(const char* from, const char* to)
{
    if (!from || !to)
        return false;
    const std::string source = nativePath(from);
    const std::string target = nativePath(to);
    // With RENAME_NOREPLACE the kernel refuses an existing target (EEXIST) as part of the rename
    // itself.
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Only "flag unsupported" (EINVAL) and "call unavailable" (ENOSYS) fall back; EEXIST and other
    // errors are reported as failure.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace flag: a hard link fails on an existing target.
    if (::link(source.c_str(), target.c_str()) != 0)
        return false;
    // If the source cannot be unlinked, the new link is removed so both paths are as before.
    if (::unlink(source.c_str()) != 0)
    {
        ::unlink(target.c_str());
        return false;
    }
    return true;
}

bool hasAccess(const char* path, int rights)
{
    if (!path)
        return false;
    // F_OK is zero, so rights 0 only tests that the path exists.
    int mode = F_OK;
    if (rights & kAccessRead)
        mode |= R_OK;
    if (rights & kAccessWrite)
        mode |= W_OK;
    if (rights & kAccessExecute)
        mode |= X_OK;
    // AT_EACCESS checks the effective user and group rather than the real ones.
    return ::faccessat(AT_FDCWD, nativePath(path).c_str(), mode, AT_EACCESS) == 0;
}

namespace
{

uint32_t entryAttributes(int folder, const dirent& entry)
{
    uint32_t attributes = 0;
    const bool special = std::strcmp(entry.d_name, ".") == 0 || std::strcmp(entry.d_name, "..") == 0;
    if (entry.d_name[0] == '.' && !special)
        attributes |= kFileAttributeHidden;

    // Some file systems report DT_UNKNOWN, so the entry is examined with lstat semantics relative
    // to the open folder. Anything that is neither a link nor a folder is then treated as a
    // regular file.
    unsigned char type = entry.d_type;
    struct stat info;
    if (type == DT_UNKNOWN && ::fstatat(folder, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) == 0)
        type = S_ISLNK(info.st_mode) ? DT_LNK : (S_ISDIR(info.st_mode) ? DT_DIR : DT_REG);
    if (type == DT_LNK)
    {
        attributes |= kFileAttributeReparsePoint;
        // The link is followed. A link whose target is not a folder, or cannot be reached, gets
        // the reparse-point bit alone.
        if (::fstatat(folder, entry.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode))
            attributes |= kFileAttributeDirectory;
    }
    else if (type == DT_DIR)
    {
        attributes |= kFileAttributeDirectory;
    }
    return attributes;
}

int compareIgnoringAsciiCase(const std::string& a, const std::string& b)
{
    const auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; };
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i)
    {
        const int x = lower(static_cast<unsigned char>(a[i]));
        const int y = lower(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one name is a prefix of the other, the shorter comes first: "ab" before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool entryBefore(const FindData& a, const FindData& b)
{
    const auto rank = [](const std::string& name) { return name == "." ? 0 : (name == ".." ? 1 : 2); };
    if (rank(a.name) != rank(b.name))
        return rank(a.name) < rank(b.name);
    const int order = compareIgnoringAsciiCase(a.name, b.name);
    // Names equal apart from case are ordered by their bytes, so "A" comes before "a" and the sort
    // has no ties between different names.
    return order != 0 ? order < 0 : a.name < b.name;
}

} // namespace

bool FileSearch::findFirst(const char* pattern, FindData& data)
{
    // Drops any earlier search, so one object can run several searches in turn.
    close();
    const std::string native = nativePath(pattern);
    std::string folder;
    if (native == "*")
        folder = ".";
    else if (native.size() >= 2 && native.compare(native.size() - 2, 2, "/*") == 0)
        folder = native.substr(0, native.size() - 1);
    else
        return false;

    DIR* directory = ::opendir(folder.c_str());
    if (!directory)
        return false;
    while (const dirent* entry = ::readdir(directory))
        m_entries.push_back(FindData{entryAttributes(::dirfd(directory), *entry), entry->d_name});
    ::closedir(directory);
    std::sort(m_entries.begin(), m_entries.end(), entryBefore);

    m_open = true;
    // Hands out entry 0; on an empty list the search stays open but findNext gives false.
    return findNext(data);
}

bool FileSearch::findNext(FindData& data)
{
    if (!m_open || m_next >= m_entries.size())
        return false;
    data = m_entries[m_next++];
    return true;
}

void FileSearch::close()
{
    m_entries.clear();
    m_next = 0;
    m_open = false;
}

} // namespace Os
