/*
 * Wraps the platform's file search so that a folder is read lazily, one entry per next() call,
 * with names copied into a caller's fixed buffer. open() builds the search pattern and may create
 * the folder. The first next() starts the search with findFirst, later calls continue it with
 * findNext, and close() ends it so the following next() starts over. The listing helpers drive an
 * iterator with hidden and system entries shown, and the recursive one opens a fresh iterator for
 * each sub-folder it enters.
 */
#include "CORE/CoreDirectoryIterator.h"

#include "CORE/CorePath.h"

#include <cstring>

namespace
{

// Room for a name after a folder's '/': 258 bytes with the terminator.
constexpr size_t kMaxNameBytes = 257;

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Copies at most kMaxNameBytes bytes of the name, never cutting a UTF-8 sequence in two.
void copyName(char* out, const std::string& name)
{
    size_t length = name.size();
    if (length > kMaxNameBytes)
    {
        length = kMaxNameBytes;
        // name[length] is the first byte dropped. While it is a continuation byte (10xxxxxx) the
        // cut moves back, so the cut lands just before the lead byte of the split sequence.
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(out, name.data(), length);
    out[length] = '\0';
}

bool isSpecialFolderEntry(const char* name)
{
    // The iterator names folders "/x": "/." and anything starting "/.." are never walked.
    return std::strcmp(name, "/.") == 0 || std::strncmp(name, "/..", 3) == 0;
}

void listLevel(const std::string& folder, const std::string& prefix, int depth, int maxDepth,
               std::vector<std::string>& names)
{
    CoreDirectoryIterator iterator(folder.c_str(), false,
                                   CoreDirectoryIterator::kShowHidden | CoreDirectoryIterator::kShowSystem);
    char name[CoreDirectoryIterator::kNameBufferSize];
    while (iterator.next(name))
    {
        if (name[0] == '\0' || isSpecialFolderEntry(name))
            continue;
        std::string entry;
        // Top-level entries stand alone. Deeper ones get their folder's path and a '/' in front:
        // prefix "/sub" and name "y.txt" give "/sub/y.txt".
        if (depth > 0)
        {
            entry = prefix;
            CoreAddTrailingSlash(entry);
        }
        entry += name;
        names.push_back(entry);

        const bool isFolder = name[0] == '/';
        const bool isLink = (iterator.getFindData().attributes & Os::kFileAttributeReparsePoint) != 0;
        // With maxDepth 0 the test depth < 0 fails at once, so nothing is entered. A negative
        // maxDepth never stops the descent.
        if (isFolder && !isLink && (maxDepth < 0 || depth < maxDepth))
            listLevel(iterator.getFolderPath() + (name + 1), prefix + name, depth + 1, maxDepth, names);
    }
}

} // namespace

CoreDirectoryIterator::CoreDirectoryIterator(const char* folder, bool create, int filter)
{
    open(folder, create, filter);
}

CoreDirectoryIterator::~CoreDirectoryIterator()
{
    close();
}

void CoreDirectoryIterator::open(const char* folder, bool create, int filter)
{
    close();
    m_filter = filter;
    m_searchPattern = "*";
    m_folderPath.clear();
    if (folder && folder[0] != '\0')
    {
        m_searchPattern = folder;
        if (isSeparator(m_searchPattern.back()))
            m_searchPattern.pop_back();
        if (create)
            Os::createDirectory(folder);
        m_searchPattern += "/*";
        m_folderPath = folder;
        CoreAddTrailingSlash(m_folderPath);
    }
    m_findData = Os::FindData();
}

bool CoreDirectoryIterator::next(char* name)
{
    const bool found = m_search.isOpen() ? m_search.findNext(m_findData)
                                         : m_search.findFirst(m_searchPattern.c_str(), m_findData);
    if (!found)
        return false;

    name[0] = '\0';
    const uint32_t attributes = m_findData.attributes;
    // A filtered entry still returns true, with an empty name, so the walk goes on past it.
    if (((attributes & Os::kFileAttributeHidden) && !(m_filter & kShowHidden)) ||
        ((attributes & Os::kFileAttributeSystem) && !(m_filter & kShowSystem)))
        return true;
    if (attributes & Os::kFileAttributeDirectory)
    {
        name[0] = '/';
        copyName(name + 1, m_findData.name);
    }
    else
    {
        copyName(name, m_findData.name);
    }
    return true;
}

void CoreDirectoryIterator::close()
{
    m_search.close();
}

void CoreListDirectory(const std::string& folder, std::vector<std::string>& names)
{
    CoreDirectoryIterator iterator(folder.c_str(), false,
                                   CoreDirectoryIterator::kShowHidden | CoreDirectoryIterator::kShowSystem);
    char name[CoreDirectoryIterator::kNameBufferSize];
    // Both show bits are set, so no entry comes back as an empty name here.
    while (iterator.next(name))
        names.push_back(name);
}

void CoreListDirectoryRecursive(const std::string& folder, std::vector<std::string>& names, int maxDepth)
{
    listLevel(folder, std::string(), 0, maxDepth, names);
}
