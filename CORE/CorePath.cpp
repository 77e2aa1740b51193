/*
 * Splits and rewrites paths held as text, taking both '/' and '\' as separators. splitPath finds
 * in one backward scan where the drive, folder, name and extension start; the splitting, extension
 * and name functions copy those ranges into caller buffers through copyRange or return them as new
 * std::strings. The other helpers compare extensions without ASCII case, convert separators, add a
 * trailing slash, strip a base prefix, normalize folder paths and filter file-name characters; of
 * these only CoreIsDirectory asks the file system, through Os::getFileStatus.
 */
#include "CORE/CorePath.h"

#include "CORE/CoreString.h"
#include "platform/os/OsFileSystem.h"

#include <cstring>
#include <string_view>

namespace
{

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Where the parts of a path start. A drive is "X:" at the very front; the rest ends at its first
// ':' (a stream name); the extension starts at the last '.' of the last component and runs to
// the end of the whole text.
struct PathParts
{
    size_t folderStart = 0; // just after the drive
    size_t nameStart = 0;
    size_t extensionStart = 0;
    size_t length = 0;
};

PathParts splitPath(const char* path)
{
    PathParts parts;
    parts.length = std::strlen(path);
    // Only a ':' in second place makes a drive: "C:" gives folderStart 2, "ab:c" gives 0.
    parts.folderStart = (parts.length >= 2 && path[1] == ':') ? 2 : 0;
    // A later ':' ends the scanned part: "C:/d/f.txt:s" has restEnd 10, so the name is "f" and the
    // extension, which runs from the dot to the text's end, is ".txt:s".
    const char* colon = std::strchr(path + parts.folderStart, ':');
    const size_t restEnd = colon ? static_cast<size_t>(colon - path) : parts.length;

    parts.nameStart = parts.folderStart;
    parts.extensionStart = restEnd;
    bool dotFound = false;
    // Scanning back from restEnd, the first '.' met is the last dot of the last component, and the
    // first separator ends the scan; with no separator nameStart stays at folderStart, with no dot
    // extensionStart stays at restEnd, and "/x/.profile" has an empty name and the extension
    // ".profile".
    for (size_t i = restEnd; i > parts.folderStart; --i)
    {
        const char c = path[i - 1];
        if (isSeparator(c))
        {
            parts.nameStart = i;
            break;
        }
        if (c == '.' && !dotFound)
        {
            parts.extensionStart = i - 1;
            dotFound = true;
        }
    }
    return parts;
}

char* copyRange(char* out, const char* path, size_t begin, size_t end)
{
    // A null output is skipped, so callers pass only the parts they want.
    if (!out)
        return out;
    // memmove tolerates an output that overlaps the path.
    std::memmove(out, path + begin, end - begin);
    out[end - begin] = '\0';
    return out;
}

// One leading '.' does not count when extensions are compared.
std::string_view withoutLeadingDot(std::string_view extension)
{
    if (!extension.empty() && extension.front() == '.')
        extension.remove_prefix(1);
    return extension;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

char convertSeparator(int kind, char c)
{
    if (kind == kCoreSlashesToForward)
        return c == '\\' ? '/' : c;
    return c == '/' ? '\\' : c;
}

constexpr std::string_view kInvalidFileNameChars = "^:*.\",/\\[];|=<>";

} // namespace

void CoreSplitPath(const char* path, char* drive, char* folder, char* name, char* extension)
{
    if (!path)
        path = "";
    const PathParts parts = splitPath(path);
    copyRange(drive, path, 0, parts.folderStart);
    // Without a drive output the drive stays at the front of the folder: "C:/a/b.txt" gives the
    // folder "C:/a/".
    copyRange(folder, path, drive ? parts.folderStart : 0, parts.nameStart);
    copyRange(name, path, parts.nameStart, parts.extensionStart);
    copyRange(extension, path, parts.extensionStart, parts.length);
}

char* CoreGetFileFolder(const char* path, char* out)
{
    CoreSplitPath(path, nullptr, out, nullptr, nullptr);
    return out;
}

std::string CoreGetFileFolder(const std::string& path)
{
    // The string forms split at strlen of c_str, so an embedded zero byte ends the path for them.
    const PathParts parts = splitPath(path.c_str());
    return std::string(path.c_str(), parts.nameStart);
}

char* CoreGetFileBaseName(const char* path, char* out)
{
    CoreSplitPath(path, nullptr, nullptr, out, nullptr);
    return out;
}

char* CoreGetFileExtension(const char* path, char* out)
{
    CoreSplitPath(path, nullptr, nullptr, nullptr, out);
    return out;
}

std::string CoreGetFileExtension(const std::string& path)
{
    const PathParts parts = splitPath(path.c_str());
    return std::string(path.c_str() + parts.extensionStart, parts.length - parts.extensionStart);
}

std::string CoreGetFileName(const std::string& path)
{
    const PathParts parts = splitPath(path.c_str());
    return std::string(path.c_str() + parts.nameStart, parts.length - parts.nameStart);
}

bool CoreHasFileExtension(const char* path, const char* extensions)
{
    if (!path || !extensions)
        return false;
    const PathParts parts = splitPath(path);
    const std::string_view own =
        withoutLeadingDot(std::string_view(path + parts.extensionStart, parts.length - parts.extensionStart));
    std::string_view list(extensions);
    for (;;)
    {
        // Each '|'-separated entry is compared without its leading dot and ASCII case: "txt|.JPG"
        // matches "a.jpg", and an empty entry matches a path without extension.
        const size_t bar = list.find('|');
        if (equalsIgnoringAsciiCase(withoutLeadingDot(list.substr(0, bar)), own))
            return true;
        // With no bar left, the entry just compared was the whole rest of the list.
        if (bar == std::string_view::npos)
            return false;
        list.remove_prefix(bar + 1);
    }
}

char* CoreAddTrailingSlash(char* text)
{
    if (!text)
        return text;
    const size_t length = std::strlen(text);
    // The text needs room for two more bytes; an empty text becomes "/".
    if (length == 0 || !isSeparator(text[length - 1]))
    {
        text[length] = '/';
        text[length + 1] = '\0';
    }
    return text;
}

void CoreAddTrailingSlash(std::string& text)
{
    if (text.empty() || !isSeparator(text.back()))
        text += '/';
}

void CoreConvertSlashes(int kind, std::string& text)
{
    for (char& c : text)
        c = convertSeparator(kind, c);
}

char* CoreConvertSlashes(int kind, const char* source, char* out)
{
    // One per thread: plug-ins are made on several threads at once.
    thread_local char sharedBuffer[2048];
    if (!source)
        return nullptr;
    char* target = out ? out : sharedBuffer;
    // The caller's buffer gets the whole source; the shared one gets at most 2047 bytes plus the
    // terminator, and longer texts are cut there.
    const size_t limit = out ? SIZE_MAX : sizeof(sharedBuffer) - 1;
    size_t i = 0;
    for (; source[i] != '\0' && i < limit; ++i)
        target[i] = convertSeparator(kind, source[i]);
    target[i] = '\0';
    // With a null out this is the thread's buffer, which the thread's next such call overwrites.
    return target;
}

const char* CoreGetRelativePath(const char* base, const char* path)
{
    if (!base || !path)
        return path;
    size_t i = 0;
    for (; base[i] != '\0'; ++i)
    {
        // Separators of either kind match each other, but other bytes must match exactly, case
        // included; a base longer than the path fails at the path's terminator.
        const bool same = base[i] == path[i] || (isSeparator(base[i]) && isSeparator(path[i]));
        if (!same)
            return path;
    }
    // Only a whole folder name counts: "C:/Data" is not the base of "C:/Database/x".
    const bool atBoundary = i == 0 || isSeparator(base[i - 1]) || path[i] == '\0' || isSeparator(path[i]);
    // Base "C:/Data/" and path "C:\Data\x" give "x"; base "C:/Data" and path "C:/Data/x" give
    // "/x".
    return atBoundary ? path + i : path;
}

bool CoreIsDirectory(const char* path)
{
    if (!path)
        return false;
    std::string copy(path);
    // "C:/" is tested as "C:"; the root "/" stays as it is.
    if (copy.size() > 1 && isSeparator(copy.back()))
        copy.pop_back();
    Os::FileStatus status;
    // False also when the status cannot be read.
    return Os::getFileStatus(copy.c_str(), status) && status.isDirectory;
}

bool CoreIsValidFileNameChar(char c)
{
    // Every character in the list, '.' included, is refused, so CoreMakeValidFileName turns "a.b"
    // into "ab".
    return kInvalidFileNameChars.find(c) == std::string_view::npos;
}

std::string& CoreMakeValidFileName(std::string& out, const char* name)
{
    out.clear();
    // Refused characters are dropped, not replaced; a null name leaves the output empty.
    for (const char* c = name; c && *c != '\0'; ++c)
    {
        if (CoreIsValidFileNameChar(*c))
            out += *c;
    }
    return out;
}

bool CoreHasExtension(const char* path, const char* extension)
{
    if (!path || !extension)
        return false;
    const PathParts parts = splitPath(path);
    // Unlike CoreHasFileExtension the dot is kept and one extension is given: "a.TXT" matches
    // ".txt" but not "txt".
    return equalsIgnoringAsciiCase(
        std::string_view(path + parts.extensionStart, parts.length - parts.extensionStart), extension);
}

void CoreNormalizeFolderPath(std::string& path)
{
    if (path.empty())
        return;
    CoreConvertSlashes(kCoreSlashesToForward, path);
    // After the conversion, each "//" is replaced by "/" before the ".." pass.
    CoreReplaceAll(path, "//", "/");
    // "/.." is taken with the folder before it, whatever follows it; a "/.." at the very start
    // stays, and so does the first folder of the path.
    for (size_t up = path.find("/.."); up != std::string::npos && up > 0; up = path.find("/.."))
    {
        // For "/a/b/../c": up is 4, head "/a/b" is cut at 2 to "/a", and the path becomes "/a/c",
        // then "/a/c/".
        std::string head = path.substr(0, up);
        const size_t cut = head.rfind('/');
        if (cut != std::string::npos && cut > 0)
            head.resize(cut);
        path = head + path.substr(up + 3);
    }
    // Every non-empty result ends with '/'.
    if (path.back() != '/')
        path += '/';
}
