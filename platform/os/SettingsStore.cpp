/*
 * Keeps per-user and machine-wide settings in files of the SettingsFile form. read loads the first
 * existing file of the chosen hive through loadText and looks the value up. write serializes
 * writers with writeMutex and an flock on a lock file beside the user's file, then reloads and
 * parses that file. It applies the change and replaces the file through a renamed temporary.
 * Problems go through report to the installed ProblemReporter or to standard error.
 */
#include "platform/os/SettingsStore.h"

#include "platform/os/SettingsFile.h"
#include "platform/os/SpecialFolders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Os
{
namespace
{

constexpr const char* kRelativeFile = "orlesta/settings.conf";

std::mutex reporterMutex;
SettingsStore::ProblemReporter problemReporter;

void report(const std::string& message)
{
    std::lock_guard<std::mutex> guard(reporterMutex);
    // The reporter runs with reporterMutex held, so it must not call setProblemReporter, and
    // messages from different threads never interleave.
    if (problemReporter)
        problemReporter(message);
    else
        std::fprintf(stderr, "settings: %s\n", message.c_str());
}

enum class LoadResult
{
    Missing,
    Loaded,
    Unreadable,
};

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

LoadResult loadText(const std::string& path, std::string& text)
{
    text.clear();
    FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
    {
        // Only a missing file or folder counts as Missing; any other open failure, such as denied
        // permission, is Unreadable.
        if (errno == ENOENT || errno == ENOTDIR)
            return LoadResult::Missing;
        report("cannot open " + path + ": " + std::strerror(errno));
        return LoadResult::Unreadable;
    }
    struct stat status
    {
    };
    // The size is checked before reading (1 << 20 = 1048576 bytes) and again while reading, since
    // the file may grow between fstat and read.
    if (fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        size_t(status.st_size) > SettingsStore::kMaximumFileSize)
    {
        report(path + " is not a settings file");
        return LoadResult::Unreadable;
    }
    char buffer[8192];
    for (;;)
    {
        const ssize_t count = read(file.get(), buffer, sizeof(buffer));
        if (count == 0)
            break;
        if (count < 0)
        {
            if (errno == EINTR)
                continue;
            report("cannot read " + path + ": " + std::strerror(errno));
            return LoadResult::Unreadable;
        }
        text.append(buffer, size_t(count));
        if (text.size() > SettingsStore::kMaximumFileSize)
        {
            report(path + " is not a settings file");
            return LoadResult::Unreadable;
        }
    }
    return LoadResult::Loaded;
}

void reportDamage(const std::string& path, const SettingsFile& file)
{
    std::string lines;
    for (int line : file.damagedLines())
        lines += (lines.empty() ? "" : ", ") + std::to_string(line);
    report(path + " is damaged; skipped line(s) " + lines);
}

bool writeAll(int fd, const std::string& text)
{
    size_t written = 0;
    while (written < text.size())
    {
        const ssize_t count = ::write(fd, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as failure so the loop cannot spin.
        if (count <= 0)
            return false;
        written += size_t(count);
    }
    return true;
}

// Writes text to a temporary file in the target's folder, then renames it over the target.
bool replaceFile(const std::string& path, const std::string& text)
{
    // mkostemp replaces the XXXXXX. Keeping the temporary in the target's folder keeps rename on
    // one file system, where it swaps the name in one step.
    std::string temporary = path + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // fsync comes before rename so the new name never points at data still held only in memory; on
    // any failure the temporary is removed and the target stays as it was.
    const bool written = writeAll(fd, text) && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (!written || !closed || rename(temporary.c_str(), path.c_str()) != 0)
    {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool createFolders(const std::string& filePath)
{
    const size_t slash = filePath.rfind('/');
    // Example: "/a/b/c.conf" first makes sure "/a" exists, then "/a/b". An existing non-folder on
    // the way fails, and EEXIST covers another process creating the folder meanwhile.
    if (slash == std::string::npos || slash == 0)
        return true;
    const std::string folder = filePath.substr(0, slash);
    struct stat status
    {
    };
    if (stat(folder.c_str(), &status) == 0)
        return S_ISDIR(status.st_mode);
    if (!createFolders(folder))
        return false;
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// Threads of this process take turns here; other processes through the lock file.
std::mutex writeMutex;

} // namespace

SettingsStore SettingsStore::forCurrentUser()
{
    const std::string configHome = configHomeFolder();
    std::string userFile = configHome.empty() ? std::string() : configHome + "/" + kRelativeFile;
    std::vector<std::string> machineFiles;
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    const std::string list = dirs != nullptr && dirs[0] != '\0' ? dirs : "/etc/xdg";
    size_t start = 0;
    // Entries are split on ':' and empty or relative ones are dropped, so "/etc/xdg::rel:/opt/cfg"
    // yields two files in that order.
    while (start <= list.size())
    {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string folder = list.substr(start, end - start);
        if (!folder.empty() && folder[0] == '/') // relative entries are invalid
            machineFiles.push_back(folder + "/" + kRelativeFile);
        start = end + 1;
    }
    return SettingsStore(std::move(userFile), std::move(machineFiles));
}

SettingsStore::SettingsStore(std::string userFile, std::vector<std::string> machineFiles)
    : userFile_(std::move(userFile)), machineFiles_(std::move(machineFiles))
{
}

std::optional<std::string> SettingsStore::read(SettingsHive hive, const std::string& key,
                                               const std::string& name) const
{
    std::vector<std::string> candidates;
    if (hive == SettingsHive::User)
        candidates.push_back(userFile_);
    else
        candidates = machineFiles_;
    // Only the first file that exists is used, even if it lacks the value; an unreadable file ends
    // the search instead of falling through to the next one.
    for (const std::string& path : candidates)
    {
        if (path.empty())
            continue;
        std::string text;
        const LoadResult result = loadText(path, text);
        if (result == LoadResult::Missing)
            continue;
        if (result == LoadResult::Unreadable)
            return std::nullopt;
        const SettingsFile file = SettingsFile::parse(text);
        if (!file.damagedLines().empty())
            reportDamage(path, file);
        return file.find(key, name);
    }
    return std::nullopt;
}

bool SettingsStore::write(const std::string& key, const std::string& name, const std::string& value) const
{
    // An empty user path means there is no user hive: read skips it and write fails.
    if (userFile_.empty())
        return false;
    std::lock_guard<std::mutex> guard(writeMutex);
    if (!createFolders(userFile_))
    {
        report("cannot create the folder of " + userFile_);
        return false;
    }
    // The lock is a separate file because the settings file itself is replaced by rename, and a
    // lock on it would be held on a file no longer under that name.
    FileDescriptor lock(open((userFile_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lock.get() < 0)
    {
        report("cannot open " + userFile_ + ".lock: " + std::strerror(errno));
        return false;
    }
    while (flock(lock.get(), LOCK_EX) != 0)
        if (errno != EINTR)
            return false;

    // The file is read again under the lock, so values that other processes wrote since are kept.
    std::string text;
    const LoadResult result = loadText(userFile_, text);
    if (result == LoadResult::Unreadable)
        return false; // replacing it would lose whatever it holds
    SettingsFile file = SettingsFile::parse(text);
    if (!file.damagedLines().empty())
    {
        reportDamage(userFile_, file);
        // The original stays beside the cleaned file for whoever wants the skipped lines.
        if (!replaceFile(userFile_ + ".damaged", text))
            return false;
    }
    // set fails only for an unusable key, and the settings file is then left untouched.
    if (!file.set(key, name, value))
        return false;
    if (!replaceFile(userFile_, file.format()))
    {
        report("cannot write " + userFile_ + ": " + std::strerror(errno));
        return false;
    }
    return true; // closing the lock file releases the lock
}

void SettingsStore::setProblemReporter(ProblemReporter reporter)
{
    std::lock_guard<std::mutex> guard(reporterMutex);
    problemReporter = std::move(reporter);
}

} // namespace Os
