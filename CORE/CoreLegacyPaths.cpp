/*
 * Gives the older path helpers results they own by running the buffer forms of CorePath into one
 * thread_local string per operation, and cuts a path into NUL-ended components in place. A
 * returned pointer stays valid until the same operation runs again on the same thread, which
 * reassigns that string.
 */
#include "CORE/CoreLegacyPaths.h"

#include "CORE/CorePath.h"
#include "CORE/CoreString.h"

#include <cstring>
#include <string>

namespace
{

// Runs one of the buffer forms into a per-thread buffer as long as the path, which always holds
// the result.
template <typename Split> const char* intoThreadBuffer(std::string& buffer, const char* path, Split split)
{
    if (!path)
        path = "";
    // Each buffer form copies a part of the path, so strlen(path) + 1 bytes always hold it with
    // its terminator; "a/b.txt" gets 8 bytes.
    buffer.assign(std::strlen(path) + 1, '\0');
    split(path, buffer.data());
    return buffer.c_str();
}

} // namespace

const char* CoreGetFileBaseName(const char* path)
{
    thread_local std::string buffer;
    return intoThreadBuffer(buffer, path, [](const char* p, char* out) { CoreGetFileBaseName(p, out); });
}

const char* CoreGetFileExtension(const char* path)
{
    thread_local std::string buffer;
    return intoThreadBuffer(buffer, path, [](const char* p, char* out) { CoreGetFileExtension(p, out); });
}

const char* CoreGetFileFolder(const char* path)
{
    thread_local std::string buffer;
    return intoThreadBuffer(buffer, path, [](const char* p, char* out) { CoreGetFileFolder(p, out); });
}

void CoreBackslashesToSlashes(char* text)
{
    CoreReplaceChar(text, '\\', '/');
}

void CoreSlashesToBackslashes(char* text)
{
    CoreReplaceChar(text, '/', '\\');
}

CorePathComponents::CorePathComponents(const char* path)
{
    if (!path)
        path = "";
    if (*path == '/' || *path == '\\')
        ++path;
    const std::size_t length = std::strlen(path);
    text.assign(path, path + length);
    // Padding after the copied text; the last component's terminator is the first of these bytes.
    text.insert(text.end(), 3, '\0');
    std::size_t lastStart = 0;
    for (std::size_t i = 0; i < length; ++i)
    {
        if (text[i] == '/' || text[i] == '\\')
        {
            // Each separator becomes a terminator: "a/b/c" is held as a\0b\0c\0\0\0 and lastStart
            // ends at 4.
            text[i] = '\0';
            lastStart = i + 1;
        }
    }
    last = text.data() + lastStart;
    current = text.data();
}
