/*
 * Lists files whose extension matches a pattern, either in one folder (CoreFolderListing, which
 * also gathers sub-folder names) or through a whole tree (CoreFileSearch). Both derive an
 * extension and an all-files flag from the pattern once, in the constructor, and then run rescan,
 * which can be called again to refresh. Each scan builds a FileRule from those fields, decides
 * with it whether to take a file and in what form to store its name. Folder entries from
 * CoreDirectoryIterator start with '/'; hidden entries come back as empty names and are skipped.
 */
#include "CORE/CoreFolderScanner.h"

#include "CORE/CoreDirectoryIterator.h"
#include "CORE/CorePath.h"
#include "CORE/CoreString.h"

#include <memory>
#include <string_view>

namespace
{

struct FileRule
{
    // A reference to the owner's m_extension, so a FileRule must not outlive the scan that built
    // it.
    const std::string& extension;
    bool allFiles;
    std::int32_t flags;

    bool takes(const char* name) const
    {
        // Both sides are lowercased results of the same extension function, so "a.FXP" is taken
        // under the pattern "*.fxp".
        return allFiles || CoreStringLowerCopy(CoreGetFileExtension(std::string(name))) == extension;
    }
    std::string stored(const char* name) const
    {
        if (!(flags & kCoreScanWithoutExtension))
            return name;
        // The buffer is one byte longer than name, which leaves room for the base name and its
        // terminator; returning c_str() cuts the string at the first zero byte.
        std::string base(std::char_traits<char>::length(name) + 1, '\0');
        CoreGetFileBaseName(name, base.data());
        return base.c_str();
    }
};

void deriveRule(const std::string& pattern, std::string& extension, bool& allFiles)
{
    extension = CoreStringLowerCopy(CoreGetFileExtension(pattern));
    // Only the exact text "*.*" takes every file; any other pattern filters by its extension.
    allFiles = pattern == "*.*";
}

// Paths here keep '/' separators; a '\' from a caller is read as one.
std::string withSlashes(const std::string& path)
{
    std::string converted = path;
    CoreConvertSlashes(kCoreSlashesToForward, converted);
    return converted;
}

} // namespace

CoreFolderListing::CoreFolderListing(const std::string& folder, const std::string& pattern,
                                     std::int32_t flags)
    : m_folder(folder), m_pattern(pattern), m_flags(flags)
{
    deriveRule(m_pattern, m_extension, m_allFiles);
    rescan();
}

void CoreFolderListing::rescan()
{
    m_files.clear();
    m_folders.clear();
    // The folder is normalised on each rescan, so folder() afterwards returns it with '/'
    // separators.
    m_folder = withSlashes(m_folder);
    const FileRule rule{m_extension, m_allFiles, m_flags};
    // Filter 0: hidden entries come out as empty names.
    CoreDirectoryIterator iterator(m_folder.c_str(), false, 0);
    char name[CoreDirectoryIterator::kNameBufferSize];
    while (iterator.next(name))
    {
        if (name[0] == '\0')
            continue;
        if (name[0] == '/')
        {
            // The '/' mark is dropped from the stored name, and folders whose names start with '.'
            // (".", ".." and hidden ones) are left out.
            if (name[1] != '.')
                m_folders.emplace_back(name + 1);
        }
        else if (rule.takes(name))
        {
            m_files.push_back(rule.stored(name));
        }
    }
    iterator.close();
}

CoreFileSearch::CoreFileSearch(const std::string& root, const std::string& pattern, std::int32_t flags)
    : m_root(root), m_pattern(pattern), m_flags(flags)
{
    deriveRule(m_pattern, m_extension, m_allFiles);
    rescan();
}

void CoreFileSearch::rescan()
{
    m_files.clear();
    // A single trailing separator is dropped because sub-folder entries already start with '/':
    // "x/" + "/sub" would otherwise become "x//sub".
    if (!m_root.empty() && (m_root.back() == '/' || m_root.back() == '\\'))
        m_root.pop_back();
    scanFolder(withSlashes(m_root));
}

void CoreFileSearch::scanFolder(const std::string& top)
{
    const FileRule rule{m_extension, m_allFiles, m_flags};
    // Depth first, a folder's contents at the place of its entry; the open folders live on a
    // stack of our own rather than the thread's, whatever the depth of the tree.
    struct Level
    {
        std::string folder;
        std::unique_ptr<CoreDirectoryIterator> iterator;
    };
    std::vector<Level> levels;
    levels.push_back({top, std::make_unique<CoreDirectoryIterator>(top.c_str(), false, 0)});
    char name[CoreDirectoryIterator::kNameBufferSize];
    while (!levels.empty())
    {
        Level& level = levels.back();
        if (!level.iterator->next(name))
        {
            levels.pop_back();
            continue;
        }
        // The "." and ".." entries would lead back into the same folder or up out of the tree.
        if (name[0] == '\0' || std::string_view(name) == "/." || std::string_view(name) == "/..")
            continue;
        if (name[0] == '/')
        {
            const bool isLink =
                (level.iterator->getFindData().attributes & Os::kFileAttributeReparsePoint) != 0;
            if (!isLink)
            {
                std::string sub = level.folder + name;
                auto iterator = std::make_unique<CoreDirectoryIterator>(sub.c_str(), false, 0);
                // This push_back can move the vector's elements, so level is not used again in
                // this pass; the next pass fetches back() afresh.
                levels.push_back({std::move(sub), std::move(iterator)});
            }
        }
        else if (rule.takes(name))
        {
            // The full path is the folder, a '/' and the stored name, so with
            // kCoreScanWithoutExtension the path lacks the extension as well.
            m_files.push_back(level.folder + '/' + rule.stored(name));
        }
    }
}
