/*
 * File operations that first format their path from a printf format and arguments, then act on it.
 * Each public function opens its va_list and passes it once to onFormattedPath, which formats into
 * a fixed array through CoreVFormatPath. onFormattedPath then runs the given operation on the
 * result, or returns the function's failure value when the path does not fit. The operations
 * themselves are Os calls, the local createTree, or the shared folder-tree deletion carrying on
 * past failures.
 */
#include "CORE/CoreFormattedFileOps.h"

#include "CORE/CoreDirectoryDeletion.h"
#include "CORE/CoreFileSystem.h"
#include "CORE/CoreFormattedPath.h"
#include "platform/os/OsFileSystem.h"

#include <cstdarg>
#include <string>

namespace
{

// Formats the path and runs the operation on it; a path that does not fit gives failed.
template <typename Result, typename Operation>
Result onFormattedPath(Result failed, const char* format, va_list args, Operation operation)
    __attribute__((format(printf, 2, 0)));

// The va_list is consumed by the formatting here, so each caller hands over a fresh one and ends
// it after this returns.
template <typename Result, typename Operation>
Result onFormattedPath(Result failed, const char* format, va_list args, Operation operation)
{
    char path[kCoreFormattedPathSize];
    return CoreVFormatPath(path, format, args) ? operation(path) : failed;
}

int createTree(const char* path)
{
    std::string work = Os::nativePath(path);
    // Each folder before a '/': not a drive ("C:/") and not the first of two separators. The
    // pieces are plain paths: a '%' in them is text.
    for (size_t i = 0; i < work.size(); ++i)
    {
        // Tracing "C:/a/b": the '/' after "C:" is skipped as a drive, the next one creates "C:/a",
        // and the full path is created after the loop. A '/' followed by another is skipped, so
        // "//" produces only one folder.
        if (work[i] != '/' || (i > 0 && work[i - 1] == ':') || (i + 1 < work.size() && work[i + 1] == '/'))
            continue;
        // Errors of these intermediate creations are ignored, since most of them already exist;
        // only the last creation decides the result.
        Os::createDirectory(work.substr(0, i).c_str());
    }
    if (!work.empty() && work.back() == '/')
        work.pop_back();
    return Os::createDirectory(work.c_str()) ? 1 : 0;
}

} // namespace

int CoreCreateDirectoryF(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result =
        onFormattedPath(0, format, args, [](const char* path) { return Os::createDirectory(path) ? 1 : 0; });
    va_end(args);
    return result;
}

int CoreCreateDirectoryTreeF(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = onFormattedPath(0, format, args, createTree);
    va_end(args);
    return result;
}

int CoreDeleteFileF(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result =
        onFormattedPath(0, format, args, [](const char* path) { return Os::deleteFile(path) ? 1 : 0; });
    va_end(args);
    return result;
}

int CoreRemoveDirectoryF(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result =
        onFormattedPath(0, format, args, [](const char* path) { return Os::removeDirectory(path) ? 1 : 0; });
    va_end(args);
    return result;
}

int CoreDeleteDirectoryTreeF(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result =
        onFormattedPath(0, format, args,
                        [](const char* path) {
                            // ContinuePastFailures deletes whatever it can, unlike
                            // CoreDeleteDirectoryTree, which stops at the first failure.
                            return CoreDeleteFolderTree(path, CoreTreeDeletion::ContinuePastFailures) ? 1 : 0;
                        });
    va_end(args);
    return result;
}

int CoreGetFileAccessF(const char* format, ...)
{
    // Starts at 0 so the result is 0 even when formatting the path fails.
    int access = 0;
    va_list args;
    va_start(args, format);
    CoreVGetFileAccess(access, format, args);
    va_end(args);
    return access;
}

int64_t CoreGetFileTimeF(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int64_t result =
        onFormattedPath(int64_t{0}, format, args,
                        [](const char* path)
                        {
                            Os::FileStatus status;
                            // A status that cannot be read gives 0, the same as a path that does
                            // not fit.
                            return Os::getFileStatus(path, status) ? status.modifiedTime : int64_t{0};
                        });
    va_end(args);
    return result;
}

int CoreAccessF(const char* format, int mode, ...)
{
    // Only the modes of the run-time library's test: 0, 2, 4 and 6.
    const bool validMode = (mode & ~(Os::kAccessRead | Os::kAccessWrite)) == 0;
    va_list args;
    // mode is the last named parameter, so the variable arguments start after it rather than after
    // format.
    va_start(args, mode);
    const int result = onFormattedPath(-1, format, args,
                                       [mode, validMode](const char* path)
                                       { return validMode && Os::hasAccess(path, mode) ? 0 : -1; });
    va_end(args);
    return result;
}
