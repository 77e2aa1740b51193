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

// Writes the bytes into a new file at path, which must not exist: never replaces a file and
// never follows a link there. The bytes appear under path whole or not at all.
enum class NewFileResult
{
    Written,
    Exists,
    Failed,
};
NewFileResult writeNewFile(const std::string& path, const void* data, size_t size);

} // namespace Loriv
