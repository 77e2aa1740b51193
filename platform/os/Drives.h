#pragma once
// The machine's drives: the mount points of the mount table that hold disks, optical media or
// network shares.

#include <cstdint>
#include <string>
#include <vector>

namespace Os
{

enum class DriveType
{
    Removable,
    Fixed,
    Network,
    Optical,
};

struct Drive
{
    std::string mountPoint;
    std::string device;
    std::string fileSystem;
    DriveType type = DriveType::Fixed;
};

// The drives in the mount table's order. Pseudo file systems (proc, tmpfs, cgroup and the like)
// are left out, the root always counts, and a mount point mounted again counts once.
std::vector<Drive> listDrives();

// Reads the mount table from `path` in place of /proc/self/mounts; an empty path restores it.
void setMountTableFile(const std::string& path);

// The label of the drive's file system; empty when it has none or it cannot be told.
std::string volumeLabel(const Drive& drive);

// Free bytes the calling user may use and the total size of the file system at `path`.
bool getDiskSpace(const char* path, std::uint64_t& freeToCaller, std::uint64_t& total);

} // namespace Os
