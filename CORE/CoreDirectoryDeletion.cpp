/*
 * Deletes a folder tree depth-first with CoreDirectoryIterator, showing hidden and system entries
 * so that none is skipped, and removes each folder only after its contents. The mode decides
 * whether a failed entry aborts the walk at once or is passed over, leaving the final removal of
 * the folder to decide the result.
 */
#include "CORE/CoreDirectoryDeletion.h"

#include "CORE/CoreDirectoryIterator.h"
#include "platform/os/OsFileSystem.h"

#include <cstring>
#include <string>

namespace
{

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool deleteContentsAndFolder(const std::string& folder, CoreTreeDeletion mode)
{
    CoreDirectoryIterator iterator(folder.c_str(), false,
                                   CoreDirectoryIterator::kShowHidden | CoreDirectoryIterator::kShowSystem);
    char name[CoreDirectoryIterator::kNameBufferSize];
    while (iterator.next(name))
    {
        if (name[0] == '\0' || std::strcmp(name, "/.") == 0 || std::strcmp(name, "/..") == 0)
            continue;
        bool deleted;
        if (name[0] == '/')
        {
            // Folder names carry their own '/'.
            const std::string subFolder = folder + name;
            // A link to a folder is removed as a link, so the walk never deletes through it into
            // another tree.
            const bool isLink = (iterator.getFindData().attributes & Os::kFileAttributeReparsePoint) != 0;
            deleted =
                isLink ? Os::removeDirectory(subFolder.c_str()) : deleteContentsAndFolder(subFolder, mode);
        }
        else
        {
            std::string file = folder;
            if (!isSeparator(file.back()))
                file += '/';
            deleted = Os::deleteFile((file + name).c_str());
        }
        if (!deleted && mode == CoreTreeDeletion::StopAtFirstFailure)
            return false;
    }
    // The search is closed first, so no listing of the folder remains open while the folder is
    // removed.
    iterator.close();
    return Os::removeDirectory(folder.c_str());
}

} // namespace

bool CoreDeleteFolderTree(const char* folderPath, CoreTreeDeletion mode)
{
    // An empty path would make the listing read the current folder (or, once a separator is
    // added, the root): never delete from there.
    if (!folderPath || folderPath[0] == '\0')
        return false;
    std::string bare = folderPath;
    // Trailing separators are stripped but one character is kept: "a/b//" becomes "a/b" and "/"
    // stays "/". This way the link check looks at the link itself rather than through a trailing
    // separator.
    while (bare.size() > 1 && isSeparator(bare.back()))
        bare.pop_back();
    Os::FileStatus status;
    if (Os::getLinkStatus(bare.c_str(), status) && status.isSymbolicLink)
        return Os::removeDirectory(bare.c_str());
    return deleteContentsAndFolder(folderPath, mode);
}
