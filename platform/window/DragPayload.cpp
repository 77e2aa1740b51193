/*
 * Turns a text/uri-list drop payload into local file paths. pathsFromUriList splits the list into
 * lines and keeps only file: URIs that name this machine, then hands the path part to
 * percentDecode. A line that fails any check is dropped, and the remaining lines are still read.
 */
#include "platform/window/DragPayload.h"

#include <charconv>
#include <cstring>
#include <strings.h>

namespace Os
{
namespace
{

// Percent escapes decoded; false for a malformed escape or an escaped NUL.
bool percentDecode(const std::string& in, std::string* out)
{
    out->clear();
    for (std::size_t i = 0; i < in.size(); ++i)
    {
        if (in[i] != '%')
        {
            out->push_back(in[i]);
            continue;
        }
        // An escape needs two characters after the '%'; "ab%4" ends too soon and fails the whole
        // path.
        if (i + 2 >= in.size())
            return false;
        unsigned value = 0;
        const char* digits = in.data() + i + 1;
        const auto [end, error] = std::from_chars(digits, digits + 2, value, 16);
        // from_chars takes upper and lower case hex, so "%2f" and "%2F" both give 0x2F. A value of
        // 0 is refused so that no path holds an embedded NUL.
        if (error != std::errc() || end != digits + 2 || value == 0)
            return false;
        out->push_back(char(value));
        i += 2;
    }
    return true;
}

bool startsWithNoCase(const std::string& text, const char* prefix)
{
    const std::size_t n = std::strlen(prefix);
    return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}

} // namespace

std::vector<std::string> pathsFromUriList(const std::string& uriList)
{
    std::vector<std::string> paths;
    std::size_t start = 0;
    while (start < uriList.size())
    {
        std::size_t end = uriList.find('\n', start);
        if (end == std::string::npos)
            end = uriList.size();
        std::string line = uriList.substr(start, end - start);
        start = end + 1;
        // Trailing CR, spaces and NULs are removed, so CRLF lines and a NUL-terminated payload
        // both parse.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\0'))
            line.pop_back();
        if (line.empty() || line[0] == '#' || !startsWithNoCase(line, "file:"))
            continue;
        std::string rest = line.substr(5);
        if (rest.compare(0, 2, "//") == 0)
        {
            const std::size_t slash = rest.find('/', 2);
            if (slash == std::string::npos)
                continue;
            const std::string host = rest.substr(2, slash - 2);
            if (!host.empty() && strcasecmp(host.c_str(), "localhost") != 0)
                continue;
            rest = rest.substr(slash);
        }
        std::string path;
        // Only absolute paths are kept, so "file:relative" fails here.
        if (rest.empty() || rest[0] != '/' || !percentDecode(rest, &path))
            continue;
        paths.push_back(path);
    }
    return paths;
}

} // namespace Os
