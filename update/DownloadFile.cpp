/*
 * Turns a name from a server reply into one file-name component, then picks a free path for it in
 * a folder, adding " (n)" when the name is taken. NewFileWriter writes to a hidden partial file
 * next to the target, which is created exclusively and never through a link. commit renames it
 * into place without replacing anything, and every other outcome deletes it. The expected call
 * order is open, write as often as needed, then commit; discard, or the destructor, cleans up
 * whatever is left.
 */
#include "update/DownloadFile.h"

#include "CORE/CoreFormat.h"
#include "platform/os/OsFileSystem.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Loriv
{
namespace
{

bool isControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

// Cuts text to at most length bytes without splitting a UTF-8 sequence.
void cutUtf8(std::string& text, size_t length)
{
    if (text.size() <= length)
        return;
    // A byte of the form 10xxxxxx continues a sequence, so the cut backs up to a sequence start.
    // Example: "aé" is 61 C3 A9; cutting to 2 lands on A9, so the cut moves back to 1 and the
    // result is "a".
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    text.resize(length);
}

bool pathIsFree(const std::string& path)
{
    struct stat status;
    // Any lstat error other than ENOENT, such as a permission error, counts as taken. Because
    // lstat does not follow links, a dangling link also counts as taken.
    return ::lstat(path.c_str(), &status) != 0 && errno == ENOENT;
}

} // namespace

std::string safeDownloadFileName(const std::string& path)
{
    const size_t separator = path.find_last_of("/\\");
    const std::string last = separator == std::string::npos ? path : path.substr(separator + 1);
    std::string name;
    for (const char c : last)
    {
        if (!isControl(static_cast<unsigned char>(c)))
            name += c;
    }
    // Control characters are already gone here. For example, "..\t report.pdf  " becomes
    // "report.pdf".
    const size_t first = name.find_first_not_of(". ");
    if (first == std::string::npos)
        return {};
    name.erase(0, first);
    // The leading trim left a first character that is neither dot nor blank, so find_last_not_of
    // cannot return npos here.
    name.erase(name.find_last_not_of(' ') + 1);
    if (name.size() > kMaxDownloadNameLength)
    {
        const size_t dot = name.rfind('.');
        // The extension length includes its dot. A 210-byte "x….tar" has an extension of 4, so the
        // base is cut to 196 and the name comes out at 200 bytes.
        const size_t extensionLength = dot == std::string::npos ? 0 : name.size() - dot;
        if (extensionLength > 0 && extensionLength <= 16)
        {
            std::string base = name.substr(0, dot);
            cutUtf8(base, kMaxDownloadNameLength - extensionLength);
            name = base + name.substr(dot);
        }
        else
        {
            cutUtf8(name, kMaxDownloadNameLength);
        }
    }
    return name;
}

std::string chooseNewFilePath(const std::string& folder, const std::string& name)
{
    if (name.empty())
        return {};
    if (pathIsFree(folder + name))
        return folder + name;
    const size_t dot = name.rfind('.');
    // A leading dot (".profile") is not an extension, so it becomes ".profile (1)". "a.txt"
    // becomes "a (1).txt".
    const std::string base = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string extension = base.size() == name.size() ? std::string() : name.substr(dot);
    for (int number = 1; number <= 99; ++number)
    {
        const std::string candidate = folder + base + CoreFormatString(" (%d)", number) + extension;
        if (pathIsFree(candidate))
            return candidate;
    }
    return {};
}

NewFileWriter::NewFileWriter(std::string path) : path_(std::move(path)) {}

NewFileWriter::~NewFileWriter()
{
    discard();
}

NewFileResult NewFileWriter::open()
{
    // Reopening drops any earlier partial file and clears the sticky failure.
    discard();
    failed_ = false;
    if (!pathIsFree(path_))
        return NewFileResult::Exists;
    // The pid separates processes and the atomic counter separates writers in one process. An
    // example result is "dir/.name.part-412-0".
    static std::atomic<unsigned> counter{0};
    // Hidden beside the target, so that the move into place stays on one file system.
    const size_t slash = path_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    const std::string partial =
        folder + "." + name + CoreFormatString(".part-%d-%u", int(::getpid()), counter.fetch_add(1));
    // O_EXCL and O_NOFOLLOW make creation fail if anything, including a link, already sits at the
    // partial name.
    descriptor_ = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor_ < 0)
        return NewFileResult::Failed;
    partial_ = partial;
    return NewFileResult::Written;
}

bool NewFileWriter::write(const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    size_t written = 0;
    // Short writes are resumed from where they stopped, and EINTR retries. A zero count or any
    // other error sets failed_, which every later call keeps returning.
    while (!failed_ && written < size)
    {
        const ssize_t count = descriptor_ < 0 ? -1 : ::write(descriptor_, bytes + written, size - written);
        if (count > 0)
            written += size_t(count);
        else if (count < 0 && errno == EINTR)
            continue;
        else
            failed_ = true;
    }
    return !failed_;
}

NewFileResult NewFileWriter::commit()
{
    if (descriptor_ < 0)
        return NewFileResult::Failed;
    // A failed close counts as a failed write, so the file is not moved into place.
    const bool closed = ::close(descriptor_) == 0;
    descriptor_ = -1;
    const bool ok = closed && !failed_;
    if (ok && Os::renameNoReplace(partial_.c_str(), path_.c_str()))
    {
        partial_.clear();
        return NewFileResult::Written;
    }
    // Exists is reported only when the bytes were good and something now occupies the path, for
    // example a file created after open's check.
    const bool exists = !pathIsFree(path_);
    discard();
    return ok && exists ? NewFileResult::Exists : NewFileResult::Failed;
}

void NewFileWriter::discard()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
    if (!partial_.empty())
        ::unlink(partial_.c_str());
    partial_.clear();
}

NewFileResult writeNewFile(const std::string& path, const void* data, size_t size)
{
    NewFileWriter file(path);
    const NewFileResult opened = file.open();
    if (opened != NewFileResult::Written)
        return opened;
    // The write result is not needed here, because commit checks failed_ and reports Failed
    // itself.
    file.write(data, size);
    return file.commit();
}

} // namespace Loriv
