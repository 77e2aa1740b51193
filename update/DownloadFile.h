#pragma once
// Naming and writing downloaded files. A name taken from a server's reply is outside text: it
// becomes one plain file-name component, and the file is always created new inside the folder.

#include <cstddef>
#include <string>

namespace Loriv
{

// Names are cut to this many bytes, the extension kept.
constexpr size_t kMaxDownloadNameLength = 200;

// The last component of an address's path ('/' and '\' both separate) as a file name: control
// characters dropped, leading dots and blanks and trailing blanks removed. Empty when nothing
// usable is left ("", "..", a path ending in a separator).
std::string safeDownloadFileName(const std::string& path);

// folder (ending in '/') + name when nothing exists there, else "base (n).ext" for the first
// free n from 1 to 99; empty when none is free. name must be a safe file name.
std::string chooseNewFilePath(const std::string& folder, const std::string& name);

enum class NewFileResult
{
    Written,
    Exists,
    Failed,
};

// A new file at a path that must not exist, written in pieces into a hidden partial file beside
// it and moved into place only by commit(): never replaces a file and never follows a link there.
// Whatever does not end in a commit (a failure, a cancel, the writer's end) removes the partial
// file, and nothing appears at the path.
class NewFileWriter
{
public:
    explicit NewFileWriter(std::string path);
    ~NewFileWriter();
    NewFileWriter(const NewFileWriter&) = delete;
    NewFileWriter& operator=(const NewFileWriter&) = delete;

    // Creates the partial file: Written when it is ready for the bytes, Exists when something is
    // at the path already, Failed when the file cannot be made.
    NewFileResult open();
    // Appends the bytes; false (and every later write false) once one failed.
    bool write(const void* data, size_t size);
    bool failed() const { return failed_; }
    // Moves the whole file into place: Written, Exists when something appeared at the path
    // meanwhile, Failed after a failed write. The partial file is gone either way.
    NewFileResult commit();
    // Removes the partial file; nothing appears at the path.
    void discard();

private:
    std::string path_;
    std::string partial_;
    int descriptor_ = -1;
    bool failed_ = false;
};

// Writes the bytes into a new file at path as NewFileWriter does: they appear under path whole
// or not at all.
NewFileResult writeNewFile(const std::string& path, const void* data, size_t size);

} // namespace Loriv
