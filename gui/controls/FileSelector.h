#pragma once
// The library's modal file dialog: the caller adds file types, a title and a start folder, runs
// it as a save dialog, an open dialog or a folder chooser, and reads back the chosen paths. It
// goes through the system's dialog service; a selector kept between dialogs starts each later
// dialog in the folder of the file chosen last. Paths keep '/' as their separator.

#include <cstdint>
#include <string>
#include <vector>

namespace Vesk
{

class CFrame;

// One file type the dialog offers: extensions without the dot, "*" for every file.
struct FileTypeFilter
{
    FileTypeFilter(std::string description, std::string extension, std::string secondListEntry);
    FileTypeFilter(std::string description, int count, const char* const* extensions);

    std::string description;
    std::vector<std::string> extensions;
    std::vector<std::string> secondList; // the same values; no dialog reads it
};

enum FileSelectorMode : int32_t
{
    kFileSelectorSave = 0,
    kFileSelectorOpen = 1, // also any value other than 0 and 2
    kFileSelectorFolder = 2,
};

class CFileSelector
{
public:
    // The owner's window owns the dialogs; null shows them without one.
    explicit CFileSelector(CFrame* owner);
    virtual ~CFileSelector() = default;
    CFileSelector(const CFileSelector&) = delete;
    CFileSelector& operator=(const CFileSelector&) = delete;

    // Removes the file types and the results.
    void clear();
    void addFileType(FileTypeFilter filter);
    void setTitle(std::string title);
    // alwaysUse: every dialog starts there; otherwise only the first, later ones start in the
    // folder of the file chosen last.
    void setInitialDirectory(std::string path, bool alwaysUse);
    const char* getInitialDirectory() const { return initialDirectory_.c_str(); }
    void setMultiSelect(bool on) { multiSelect_ = on; }
    // 1 when something was chosen; 0 on cancel, failure, or a file type without extensions.
    // Where no dialog can be shown, the owner's status line and the standard error stream say
    // why, and the answer is 0.
    int runDialog(FileSelectorMode mode);
    std::vector<std::string> getSelectedFiles() const { return results_; }

    const std::string& getCurrentFolder() const { return currentFolder_; }

private:
    bool canShowDialog(FileSelectorMode mode);

    CFrame* owner_;
    std::vector<FileTypeFilter> filters_;
    std::vector<std::string> results_;
    std::string currentFolder_;
    std::string defaultFileName_;
    std::string initialDirectory_;
    std::string title_;
    bool alwaysStartInInitialDirectory_ = true;
    bool multiSelect_ = false;
};

} // namespace Vesk
