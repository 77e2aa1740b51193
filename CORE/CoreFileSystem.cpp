/*
 * Whole-file and folder operations on top of the Os layer. CoreGetFileSize and CoreFileExists read
 * the file status, CoreCreateDirectoryTree creates each folder along a path, and
 * CoreDeleteDirectoryTree hands off to the shared tree deletion. CoreVGetFileAccess formats its
 * path first and collects access bits, and CoreWriteFile replaces a file through stdio.
 */
#include "CORE/CoreFileSystem.h"

#include "CORE/CoreDirectoryDeletion.h"
#include "CORE/CoreFormattedPath.h"
#include "platform/os/OsFileSystem.h"

#include <cstdio>
#include <string>

int64_t CoreGetFileSize(const char* path)
{
    Os::FileStatus status;
    if (!Os::getFileStatus(path, status))
        return -1;
    // A folder's size reports as 0 so that callers summing sizes do not count folder entries.
    return status.isDirectory ? 0 : status.size;
}

bool CoreFileExists(const char* path)
{
    Os::FileStatus status;
    return Os::getFileStatus(path, status);
}

int CoreCreateDirectoryTree(const char* folderPath)
{
    if (!folderPath)
        return 0;
    std::string work = Os::nativePath(folderPath);
    if (work.empty() || work.back() != '/')
        work += '/';
    // Every prefix that ends at a '/' is a folder; existing ones (and the root) fail harmlessly.
    for (size_t slash = work.find('/'); slash != std::string::npos; slash = work.find('/', slash + 1))
        Os::createDirectory(work.substr(0, slash + 1).c_str());
    return 1;
}

bool CoreDeleteDirectoryTree(const char* folderPath)
{
    return CoreDeleteFolderTree(folderPath, CoreTreeDeletion::StopAtFirstFailure);
}

int CoreGetFileAccess(int& access, const char* pathFormat, ...)
{
    va_list args;
    va_start(args, pathFormat);
    CoreVGetFileAccess(access, pathFormat, args);
    va_end(args);
    return access;
}

int CoreVGetFileAccess(int& access, const char* pathFormat, va_list args)
{
    access = 0;
    char path[kCoreFormattedPathSize];
    // Mode 0 tests existence only; a missing path or one that does not fit returns 0 before any
    // other bit is tried.
    if (!CoreVFormatPath(path, pathFormat, args) || !Os::hasAccess(path, 0))
        return access;

    access = kCoreFileExists;
    if (Os::hasAccess(path, Os::kAccessExecute))
        access |= kCoreFileExecutable;
    if (Os::hasAccess(path, Os::kAccessWrite))
        access |= kCoreFileWritable;
    if (Os::hasAccess(path, Os::kAccessRead))
        access |= kCoreFileReadable;
    return access;
}

int CoreWriteFile(const char* path, const void* data, uint32_t count)
{
    if (!path)
        return -1;
    std::FILE* file = std::fopen(Os::nativePath(path).c_str(), "wb");
    if (!file)
        return -1;
    // With count 0, fwrite is not called and data is not read: the file is left empty and the
    // result rests on the close alone.
    const size_t written = count > 0 ? std::fwrite(data, 1, count, file) : 0;
    // A full disk often shows only when the buffered bytes are flushed on closing.
    const bool closed = std::fclose(file) == 0;
    return (written == count && closed) ? 0 : -1;
}
