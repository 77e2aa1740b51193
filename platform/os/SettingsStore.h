#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Os
{

enum class SettingsHive
{
    User,    // the current user's settings; the only hive that is written
    Machine, // settings an administrator laid out for every user
};

// The settings store that stands in for the registry: one file per hive in the SettingsFile
// form. Writes hold an exclusive lock on a lock file beside the user's file (so processes and
// threads take turns), read the file afresh, and replace it whole by a temporary file renamed
// over it, so that a reader sees the old or the new file and never half of one. A damaged file
// is reported, its readable values are kept and the original is saved beside it before it is
// replaced; a file that cannot be read at all is reported and never overwritten.
class SettingsStore
{
public:
    // The store in its usual place: $XDG_CONFIG_HOME/orlesta/settings.conf for the user, the
    // same name in the first folder of $XDG_CONFIG_DIRS (default /etc/xdg) that holds one for
    // the machine.
    static SettingsStore forCurrentUser();

    SettingsStore(std::string userFile, std::vector<std::string> machineFiles);

    std::optional<std::string> read(SettingsHive hive, const std::string& key, const std::string& name) const;
    // Stores the value in the user's hive, creating its folder and file when needed.
    bool write(const std::string& key, const std::string& name, const std::string& value) const;

    const std::string& userFile() const { return userFile_; }

    // Where reports of unreadable or damaged files go; the standard error stream by default.
    using ProblemReporter = std::function<void(const std::string& message)>;
    static void setProblemReporter(ProblemReporter reporter);

    // Files larger than this are not settings files and are left alone.
    static constexpr size_t kMaximumFileSize = 1 << 20;

private:
    std::string userFile_;
    std::vector<std::string> machineFiles_;
};

} // namespace Os
