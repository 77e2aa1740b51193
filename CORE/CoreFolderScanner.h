#pragma once
// Folder scanners of the older generation: one folder's matching files and its sub-folders, or
// every matching file of a folder tree. Hidden entries (dot files) are never taken.

#include <cstdint>
#include <string>
#include <vector>

// Flag bit: store file names without their extension.
constexpr std::int32_t kCoreScanWithoutExtension = 1;

// The pattern is "*.*" for every file, or anything ending in the extension to take ("*.fxp"),
// compared without regard to ASCII case.
class CoreFolderListing
{
public:
    CoreFolderListing(const std::string& folder, const std::string& pattern, std::int32_t flags);
    void rescan();

    const std::string& folder() const { return m_folder; }
    const std::string& extension() const { return m_extension; }
    bool allFiles() const { return m_allFiles; }
    // File names in the folder's order; sub-folder names without a '/' mark.
    const std::vector<std::string>& files() const { return m_files; }
    const std::vector<std::string>& folders() const { return m_folders; }

private:
    std::string m_folder;
    std::string m_pattern;
    std::string m_extension;
    bool m_allFiles = false;
    std::vector<std::string> m_files;
    std::vector<std::string> m_folders;
    std::int32_t m_flags = 0;
};

// Full paths of the matching files of the tree below a root, folder by folder. Links to folders
// are not entered, so the walk stays inside the tree and ends.
class CoreFileSearch
{
public:
    CoreFileSearch(const std::string& root, const std::string& pattern, std::int32_t flags);
    void rescan();

    const std::string& root() const { return m_root; }
    const std::vector<std::string>& files() const { return m_files; }

private:
    void scanFolder(const std::string& folder);

    std::string m_root;
    std::string m_pattern;
    std::string m_extension;
    bool m_allFiles = false;
    std::vector<std::string> m_files;
    std::int32_t m_flags = 0;
};
