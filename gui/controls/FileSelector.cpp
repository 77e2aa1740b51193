/*
 * Runs the system's file dialog for the selector. The file types, title and start folder are
 * gathered into one request, the dialog service returns paths, and the selector keeps them along
 * with the folder of the first. Before each dialog it asks the service whether a dialog can be
 * shown; if not, it reports the reason through the owner frame and returns 0. The folder chooser
 * ignores the title and the file types and returns a single path without a trailing '/'.
 */
#include "gui/controls/FileSelector.h"

#include "CORE/CoreMessageBox.h"
#include "CORE/CorePath.h"
#include "gui/Frame.h"
#include "gui/PlatformFrame.h"
#include "platform/os/Dialogs.h"

#include <utility>

namespace Vesk
{
namespace
{
// What the folder chooser says to the user, whatever title the caller set.
constexpr const char* kFolderTitle = "Select a folder";

Os::NativeWindow ownerWindow(CFrame* frame)
{
    IFrame* window = frame ? frame->getPlatformFrame() : nullptr;
    // A null frame or a frame without a platform window gives 0, and the dialog then opens without
    // an owner.
    return window ? Os::NativeWindow(window->getWindowHandle()) : 0;
}

// A chosen folder comes back without a trailing separator (the root stays "/").
std::string withoutTrailingSeparator(std::string path)
{
    // "/a/b//" becomes "/a/b"; "/" and "//" both become "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}
} // namespace

FileTypeFilter::FileTypeFilter(std::string description, std::string extension, std::string secondListEntry)
    : description(std::move(description)), extensions{std::move(extension)}, secondList{
                                                                                 std::move(secondListEntry)}
{
}

FileTypeFilter::FileTypeFilter(std::string description, int count, const char* const* texts)
    : description(std::move(description))
{
    // Null texts or a count of zero or less leave the extension list empty; a null entry becomes
    // an empty string.
    for (int i = 0; texts && i < count; ++i)
    {
        const std::string text = texts[i] ? texts[i] : "";
        extensions.push_back(text);
        secondList.push_back(text);
    }
}

CFileSelector::CFileSelector(CFrame* owner) : owner_(owner) {}

void CFileSelector::clear()
{
    filters_.clear();
    results_.clear();
}

void CFileSelector::addFileType(FileTypeFilter filter)
{
    filters_.push_back(std::move(filter));
}

void CFileSelector::setTitle(std::string title)
{
    title_ = std::move(title);
}

void CFileSelector::setInitialDirectory(std::string path, bool alwaysUse)
{
    initialDirectory_ = std::move(path);
    alwaysStartInInitialDirectory_ = alwaysUse;
}

bool CFileSelector::canShowDialog(FileSelectorMode mode)
{
    const std::string why = Os::Dialogs::whyNoFileDialog();
    if (why.empty())
        return true;
    // No cancel: the user learns why nothing opened, on the editor's status line and in the host's
    // log.
    const char* title = mode == kFileSelectorFolder ? kFolderTitle : title_.empty() ? "File dialog" : title_.c_str();
    CoreFrameSayWhy(owner_, title, why.c_str());
    return false;
}

int CFileSelector::runDialog(FileSelectorMode mode)
{
    // Results are cleared first, so any early return leaves getSelectedFiles empty.
    results_.clear();
    if (!canShowDialog(mode))
        return 0;
    Os::FileDialogRequest request;
    for (const FileTypeFilter& filter : filters_)
    {
        // A single filter without extensions, such as one built from a null list, stops the whole
        // dialog before it opens.
        if (filter.extensions.empty())
            return 0; // a type the dialog cannot offer
        request.types.push_back(Os::FileTypeChoice{filter.description, filter.extensions});
    }
    request.owner = ownerWindow(owner_);
    request.defaultName = defaultFileName_;
    request.multiSelect = multiSelect_;
    // Without always-use, only the first run, when the current folder is still empty, starts from
    // the initial directory; later runs keep the folder of the last file chosen.
    if (alwaysStartInInitialDirectory_ || currentFolder_.empty())
        currentFolder_ = initialDirectory_;

    if (mode == kFileSelectorFolder)
    {
        // The folder chooser opens on the initial directory and leaves the current folder.
        request.mode = Os::FileDialogMode::Folder;
        request.title = kFolderTitle;
        // The folder chooser starts in the initial directory and leaves the current folder
        // unchanged.
        request.startFolder = initialDirectory_;
        request.types.clear();
        request.multiSelect = false;
        const std::vector<std::string> chosen = Os::Dialogs::chooseFiles(request);
        // An empty answer, or an empty first path, counts as a cancel.
        if (chosen.empty() || chosen.front().empty())
            return 0;
        results_.push_back(withoutTrailingSeparator(chosen.front()));
        return 1;
    }

    request.mode = mode == kFileSelectorSave ? Os::FileDialogMode::Save : Os::FileDialogMode::Open;
    request.title = title_;
    // With no initial directory the start folder is empty, even if an earlier dialog set the
    // current folder.
    request.startFolder = initialDirectory_.empty() ? std::string() : currentFolder_;
    std::vector<std::string> chosen = Os::Dialogs::chooseFiles(request);
    // Empty paths are skipped; without multi-select only the first returned path is looked at, so
    // an empty first path yields 0.
    for (std::string& path : chosen)
    {
        if (!path.empty())
            results_.push_back(std::move(path));
        if (!multiSelect_)
            break;
    }
    if (results_.empty())
        return 0;
    // The next dialog starts in the folder of the first chosen file, unless always-use resets it.
    currentFolder_ = CoreGetFileFolder(results_.front());
    return 1;
}

} // namespace Vesk
