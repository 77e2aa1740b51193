/*
 * Turns user text into a single file-name component and joins it to a folder, and refuses any
 * result that would land outside that folder. The component is sanitised first. The join then
 * checks that the lexically normalised path still names exactly that file directly inside the
 * given folder.
 */
#include "gui/controls/preset/PresetFileName.h"

#include <filesystem>

namespace
{

bool isRefused(unsigned char c)
{
    // Control characters, DEL and the path and wildcard characters listed below are refused, and
    // each becomes '_'.
    if (c < 0x20 || c == 0x7F)
        return true;
    switch (c)
    {
    case '/':
    case '\\':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
        return true;
    default:
        return false;
    }
}

} // namespace

std::string makePresetFileNameComponent(const char* name)
{
    // A null name is treated as empty and ends up as "_".
    std::string component = name != nullptr ? name : "";
    for (char& c : component)
    {
        if (isRefused(static_cast<unsigned char>(c)))
            c = '_';
    }
    // A leading dot hides the file, and "." or ".." would name a folder.
    for (char& c : component)
    {
        // Only the leading run of dots is replaced: "..a.b" becomes "__a.b".
        if (c != '.')
            break;
        c = '_';
    }
    if (component.empty())
        component.push_back('_');
    return component;
}

std::string makePresetPathInFolder(const std::string& folder, const std::string& component,
                                   const std::string& extension)
{
    // An empty string is the refusal result, here and at each check below.
    if (folder.empty() || component.empty())
        return {};
    std::string path = folder;
    // Adds a separator unless the folder already ends with one; for example "/p" with "x" and
    // ".txt" gives "/p/x.txt".
    if (path.back() != '/')
        path += '/';
    path += component;
    path += extension;
    // The name must be the last component, and its folder the given one.
    const std::filesystem::path resolved = std::filesystem::path(path).lexically_normal();
    const std::filesystem::path base = std::filesystem::path(folder + "/").lexically_normal();
    // A component or extension that normalisation would change, such as one holding separators or
    // dot segments, fails this comparison.
    if (resolved.filename().string() != component + extension)
        return {};
    // Appending "" gives the parent a trailing separator, so it compares in the same form as base.
    if (resolved.parent_path().lexically_normal() / "" != base)
        return {};
    return path;
}
