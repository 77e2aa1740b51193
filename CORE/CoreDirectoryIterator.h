#pragma once
// One folder's entries, one at a time. A folder's name is handed out with a leading '/'
// ("/." and "/.." included), any other entry's name as it is. Entries filtered out come back as
// empty names, which callers skip.

#include "platform/os/OsFileSystem.h"

#include <string>
#include <vector>

class CoreDirectoryIterator
{
public:
    // Filter bits: which entries are handed out rather than given as empty names.
    static constexpr int kShowHidden = 1;
    static constexpr int kShowSystem = 2;
    // The name buffer of next() holds at least this many bytes.
    static constexpr size_t kNameBufferSize = 259;

    CoreDirectoryIterator() = default;
    // The same as open().
    CoreDirectoryIterator(const char* folder, bool create, int filter);
    ~CoreDirectoryIterator();
    CoreDirectoryIterator(const CoreDirectoryIterator&) = delete;
    CoreDirectoryIterator& operator=(const CoreDirectoryIterator&) = delete;

    // Prepares a search of the folder (null or empty: the current folder); with `create` the
    // folder is created first when missing (one level). No search starts yet.
    void open(const char* folder, bool create, int filter);
    // Steps to the next entry and writes its name (at least kNameBufferSize bytes); false at the
    // end or when the folder cannot be read. After close() the next step starts over.
    bool next(char* name);
    // Ends a running search; harmless when none runs.
    void close();

    // The folder as given, with '/' appended when it ends in no separator.
    const std::string& getFolderPath() const { return m_folderPath; }
    // The folder without one trailing separator, followed by "/*"; "*" without a folder.
    const std::string& getSearchPattern() const { return m_searchPattern; }
    // The entry found last.
    const Os::FindData& getFindData() const { return m_findData; }

private:
    std::string m_folderPath;
    std::string m_searchPattern = "*";
    int m_filter = 0;
    Os::FindData m_findData;
    Os::FileSearch m_search;
};

// Appends the names of one folder's entries, hidden ones, "/." and "/.." included.
void CoreListDirectory(const std::string& folder, std::vector<std::string>& names);

// Appends the names of a folder tree down to maxDepth (0: the top folder only; negative: the
// whole tree). Entries below the top carry the path of their folder in front ("/sub/y.txt"),
// each folder's contents follow its own entry, "." and ".." are left out, and links to folders
// are listed but never entered.
void CoreListDirectoryRecursive(const std::string& folder, std::vector<std::string>& names, int maxDepth);
