/*
 * Reads the mount table, one line per mount, and turns the lines that name disks, optical media or
 * network shares into Drive records. Other entries are dropped, except the root. The table's path
 * is shared state, kept under a lock, so that setMountTableFile can point every later listDrives
 * call at another file. volumeLabel and getDiskSpace take a Drive or path that a caller already
 * holds; they look up the label links under /dev/disk/by-label and the file system's block counts.
 */
#include "platform/os/Drives.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/statvfs.h>

namespace Os
{
namespace
{

// Guards gMountTableFile, which setMountTableFile writes and every listDrives call reads, possibly
// from different threads.
std::mutex gMountTableLock;
std::string gMountTableFile;

std::string mountTableFile()
{
    std::lock_guard<std::mutex> guard(gMountTableLock);
    // Returns a copy taken under the lock; an empty setting means the system's own table.
    return gMountTableFile.empty() ? std::string("/proc/self/mounts") : gMountTableFile;
}

bool isOctal(char c)
{
    return c >= '0' && c <= '7';
}

// The mount table writes blanks, tabs, line breaks and backslashes in names as "\ooo".
std::string decodeMountField(const std::string& field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i)
    {
        // An escape needs a backslash and exactly three octal digits, and i + 3 < size keeps index
        // i + 3 in range; a shorter or non-octal tail is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) && isOctal(field[i + 2]) &&
            isOctal(field[i + 3]))
        {
            // Builds the byte from three octal digits, e.g. "\040" gives (0<<6)|(4<<3)|0 = 32, a
            // blank, so "My\040Disk" becomes "My Disk".
            out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                                     (field[i + 3] - '0'));
            i += 3;
        }
        else
        {
            out += field[i];
        }
    }
    return out;
}

bool isOneOf(const std::string& value, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* name) { return value == name; });
}

bool isNetworkFileSystem(const std::string& type)
{
    return isOneOf(type, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph", "glusterfs", "9p",
                          "fuse.sshfs", "fuse.davfs2", "davfs", "fuse.rclone"});
}

bool isDiskFileSystem(const std::string& type)
{
    return isOneOf(type, {"ext2",     "ext3",  "ext4",     "xfs",    "btrfs",   "f2fs",  "jfs",
                          "reiserfs", "zfs",   "bcachefs", "nilfs2", "vfat",    "msdos", "exfat",
                          "ntfs",     "ntfs3", "fuseblk",  "hfs",    "hfsplus", "ufs"});
}

std::string readFirstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

bool isRemovable(const Drive& drive)
{
    // Mount points under the desktop's media folders count as removable without asking sysfs.
    if (drive.mountPoint.rfind("/media/", 0) == 0 || drive.mountPoint.rfind("/run/media/", 0) == 0)
        return true;
    // A device that is not a /dev path cannot be looked up in sysfs, so it counts as not
    // removable.
    if (drive.device.rfind("/dev/", 0) != 0)
        return false;
    // The kernel's block name, e.g. "/dev/sdb1" gives "sdb1".
    const std::string name = drive.device.substr(drive.device.rfind('/') + 1);
    // A partition has no flag of its own: its disk, one folder up, has it.
    char resolved[PATH_MAX];
    // The sysfs entry is a link; resolving it gives the device's own folder, whose parent is the
    // disk for a partition. If it cannot be resolved the drive counts as not removable.
    if (!::realpath(("/sys/class/block/" + name).c_str(), resolved))
        return false;
    const std::string block(resolved);
    // A flag file that cannot be read gives an empty line, which is not "1".
    return readFirstLine(block + "/removable") == "1" ||
           readFirstLine(block.substr(0, block.rfind('/')) + "/removable") == "1";
}

// Labels are kept as links named after the label ("\x20" for a blank) to the device.
std::string decodeLabel(const std::string& name)
{
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i)
    {
        // Needs "\x" and two hex digits; compare() stops at the string's end, so a short tail is
        // copied as it stands.
        if (name.compare(i, 2, "\\x") == 0 && i + 3 < name.size() &&
            std::isxdigit(static_cast<unsigned char>(name[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(name[i + 3])))
        {
            out += static_cast<char>(std::strtol(name.substr(i + 2, 2).c_str(), nullptr, 16));
            // Together with the loop's ++i this consumes all four characters of the escape; "\x41"
            // becomes 0x41.
            i += 3;
        }
        else
        {
            out += name[i];
        }
    }
    return out;
}

} // namespace

void setMountTableFile(const std::string& path)
{
    std::lock_guard<std::mutex> guard(gMountTableLock);
    gMountTableFile = path;
}

std::vector<Drive> listDrives()
{
    std::vector<Drive> drives;
    std::ifstream table(mountTableFile());
    std::string line;
    while (std::getline(table, line))
    {
        std::istringstream fields(line);
        std::string device, mountPoint, type;
        // Lines with fewer than three fields are skipped.
        if (!(fields >> device >> mountPoint >> type))
            continue;
        // Fields fill mountPoint, device, fileSystem and type in that order; only the two path
        // fields are decoded, and the type starts as Fixed.
        Drive drive{decodeMountField(mountPoint), decodeMountField(device), type, DriveType::Fixed};
        // The checks run in this order. A type that matches none of them is skipped, except on
        // "/", which is kept as Fixed whatever its type.
        if (isNetworkFileSystem(type))
            drive.type = DriveType::Network;
        else if (type == "iso9660" || type == "udf")
            drive.type = DriveType::Optical;
        else if (isDiskFileSystem(type))
            drive.type = isRemovable(drive) ? DriveType::Removable : DriveType::Fixed;
        else if (drive.mountPoint != "/")
            continue;
        // The first entry for a mount point wins; a later entry for the same point is dropped even
        // if its type differs.
        const bool known = std::any_of(drives.begin(), drives.end(),
                                       [&](const Drive& d) { return d.mountPoint == drive.mountPoint; });
        if (!known)
            drives.push_back(std::move(drive));
    }
    return drives;
}

std::string volumeLabel(const Drive& drive)
{
    char device[PATH_MAX];
    // The resolved device path is compared with each resolved label link, so "/dev/mapper/..."
    // links also match.
    if (drive.device.rfind("/dev/", 0) != 0 || !::realpath(drive.device.c_str(), device))
        return std::string();
    const std::string folder = "/dev/disk/by-label";
    DIR* labels = ::opendir(folder.c_str());
    if (!labels)
        return std::string();
    std::string label;
    while (const dirent* entry = ::readdir(labels))
    {
        char target[PATH_MAX];
        // Skips entries whose names start with '.' and links that cannot be resolved.
        if (entry->d_name[0] == '.' || !::realpath((folder + "/" + entry->d_name).c_str(), target))
            continue;
        if (std::string(target) == device)
        {
            label = decodeLabel(entry->d_name);
            break;
        }
    }
    ::closedir(labels);
    // Stays empty when no label link points at the device.
    return label;
}

bool getDiskSpace(const char* path, std::uint64_t& freeToCaller, std::uint64_t& total)
{
    struct statvfs info;
    // On failure the outputs are left as they were.
    if (!path || ::statvfs(path, &info) != 0)
        return false;
    // f_bavail counts the blocks open to unprivileged users. The cast to 64 bits comes before the
    // multiplication by the fragment size, so the product is formed in 64 bits.
    freeToCaller = static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
    total = static_cast<std::uint64_t>(info.f_blocks) * info.f_frsize;
    return true;
}

} // namespace Os
