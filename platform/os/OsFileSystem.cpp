#include "platform/os/OsFileSystem.h"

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

bool createDirectory(const char* path)
{
    return path && ::mkdir(nativePath(path).c_str(), 0777) == 0;
}

bool removeDirectory(const char* path)
{
    if (!path)
        return false;
    const std::string native = nativePath(path);
    struct stat info;
    if (::lstat(native.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
    {
        // A link to a folder goes as a link; what it points at stays.
        struct stat target;
        return ::stat(native.c_str(), &target) == 0 && S_ISDIR(target.st_mode) &&
               ::unlink(native.c_str()) == 0;
    }
    return ::rmdir(native.c_str()) == 0;
}

bool deleteFile(const char* path)
{
    return path && ::unlink(nativePath(path).c_str()) == 0;
}

bool hasAccess(const char* path, int rights)
{
    if (!path)
        return false;
    int mode = F_OK;
    if (rights & kAccessRead)
        mode |= R_OK;
    if (rights & kAccessWrite)
        mode |= W_OK;
    if (rights & kAccessExecute)
        mode |= X_OK;
    return ::faccessat(AT_FDCWD, nativePath(path).c_str(), mode, AT_EACCESS) == 0;
}

} // namespace Os
