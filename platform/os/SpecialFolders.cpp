/*
 * Resolves per-user folders on Linux. The home folder comes from HOME or the password database.
 * The XDG base folders come from their environment variables or fixed places under home. The
 * desktop and documents folders try an environment variable, then the user-dirs.dirs file in the
 * config folder, then a folder under home. Each result loses its trailing slashes and is empty
 * when no absolute path turns up. modulePath names the object file that holds this code, falling
 * back to the kernel's link for the running executable.
 */
#include "platform/os/SpecialFolders.h"

#include <dlfcn.h>
#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace Os
{
namespace
{

// XDG values must be absolute; anything else counts as unset.
std::string absoluteVariable(const char* name)
{
    const char* value = std::getenv(name);
    // An empty or relative value returns an empty string, which callers treat as unset so that
    // their fallbacks apply.
    if (value == nullptr || value[0] != '/')
        return {};
    return value;
}

std::string withoutTrailingSlashes(std::string path)
{
    // The size check keeps a lone "/" as the root instead of emptying it, while "/home/u//"
    // becomes "/home/u".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string underHome(const char* relative)
{
    const std::string home = homeFolder();
    // With no home the result is empty, never a bare "/Desktop".
    return home.empty() ? std::string() : withoutTrailingSlashes(home) + "/" + relative;
}

// One entry of user-dirs.dirs: NAME="$HOME/sub" or NAME="/absolute", shell-quoted.
std::string userDirectoryFromFile(const std::string& name)
{
    const std::string config = configHomeFolder();
    if (config.empty())
        return {};
    std::ifstream file(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(file, line))
    {
        // Leading blanks are skipped, and the name must be followed at once by =", so a longer
        // name that merely starts with this one is passed over.
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, name.size(), name) != 0)
            continue;
        size_t at = start + name.size();
        if (line.compare(at, 2, "=\"") != 0)
            continue;
        at += 2;
        std::string value;
        // A backslash copies the next character as it is, and copying stops at the first unescaped
        // quote or at the line's end: "$HOME/My \"Docs\"" gives $HOME/My "Docs".
        for (; at < line.size() && line[at] != '"'; ++at)
        {
            if (line[at] == '\\' && at + 1 < line.size())
                ++at;
            value += line[at];
        }
        // Only "$HOME" alone or followed by '/' is expanded; with home "/home/u/",
        // "$HOME/Desktop/" gives "/home/u/Desktop".
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/'))
        {
            const std::string home = homeFolder();
            if (home.empty())
                return {};
            return withoutTrailingSlashes(withoutTrailingSlashes(home) + value.substr(5));
        }
        // The first matching line decides; an empty or relative value gives an empty string
        // instead of searching later lines.
        return value.empty() || value[0] != '/' ? std::string() : withoutTrailingSlashes(value);
    }
    return {};
}

std::string userDirectory(const char* name, const char* fallback)
{
    std::string folder = absoluteVariable(name);
    if (folder.empty())
        folder = userDirectoryFromFile(name);
    if (folder.empty())
        folder = underHome(fallback);
    return withoutTrailingSlashes(folder);
}

std::string baseDirectory(const char* name, const char* fallback)
{
    const std::string folder = absoluteVariable(name);
    return folder.empty() ? underHome(fallback) : withoutTrailingSlashes(folder);
}

} // namespace

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return home;
    // A nonzero result, such as one for a buffer too small for the entry, ends in an empty string.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

std::string desktopFolder()
{
    return userDirectory("XDG_DESKTOP_DIR", "Desktop");
}

std::string documentsFolder()
{
    return userDirectory("XDG_DOCUMENTS_DIR", "Documents");
}

std::string dataHomeFolder()
{
    return baseDirectory("XDG_DATA_HOME", ".local/share");
}

std::string cacheHomeFolder()
{
    return baseDirectory("XDG_CACHE_HOME", ".cache");
}

std::string configHomeFolder()
{
    return baseDirectory("XDG_CONFIG_HOME", ".config");
}

std::string modulePath()
{
    Dl_info info{};
    // Passing this function's own address makes dladdr report the shared library or program that
    // contains it.
    if (dladdr(reinterpret_cast<void*>(&modulePath), &info) != 0 && info.dli_fname != nullptr &&
        info.dli_fname[0] != '\0')
    {
        char resolved[PATH_MAX];
        if (realpath(info.dli_fname, resolved) != nullptr)
            return resolved;
    }
    // The main program reports its name as it was started; ask the kernel instead.
    char exe[PATH_MAX];
    // readlink writes no terminator, so the returned length bounds the string; on failure it
    // returns -1, which gives an empty result.
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    return length > 0 ? std::string(exe, size_t(length)) : std::string();
}

} // namespace Os
