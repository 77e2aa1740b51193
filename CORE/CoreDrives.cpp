/*
 * Turns the platform's drive list into a bit mask and a resumable walk over it, writing texts cut
 * to kCoreDriveTextSize. The list is fetched anew on every CoreGetNextDrive call, so the mask
 * fixes only indices. Each drive is looked up by its position at the moment it is visited.
 */
#include "CORE/CoreDrives.h"

#include "CORE/CoreFormat.h"
#include "platform/os/Drives.h"

#include <algorithm>
#include <vector>

namespace
{

constexpr std::size_t kMaxDrives = 32;

CoreDriveKind kindOf(Os::DriveType type)
{
    switch (type)
    {
    case Os::DriveType::Removable:
        return kCoreDriveRemovable;
    case Os::DriveType::Fixed:
        return kCoreDriveFixed;
    case Os::DriveType::Network:
        return kCoreDriveNetwork;
    case Os::DriveType::Optical:
        return kCoreDriveOptical;
    }
    // Any drive type the switch does not name comes out as kCoreDriveOther.
    return kCoreDriveOther;
}

const char* kindName(CoreDriveKind kind)
{
    switch (kind)
    {
    case kCoreDriveRemovable:
        return "Removable Disk";
    case kCoreDriveFixed:
        return "Local Drive";
    case kCoreDriveNetwork:
        return "Network Drive";
    case kCoreDriveOptical:
        return "CD/DVD Drive";
    default:
        return "";
    }
}

void writeText(char* buffer, const std::string& text)
{
    if (buffer)
        CoreFormatToBuffer(buffer, kCoreDriveTextSize, "%s", text.c_str());
}

} // namespace

std::uint32_t CoreGetDriveMask()
{
    const std::size_t count = std::min(Os::listDrives().size(), kMaxDrives);
    // Shifting a 32-bit value by 32 is undefined, so 32 drives get all bits directly. Three drives
    // give (1 << 3) - 1 = 7.
    return count == kMaxDrives ? 0xFFFFFFFFu : (1u << count) - 1u;
}

std::string CoreFormatDriveBytes(std::uint64_t bytes)
{
    if (bytes < 1000)
        return CoreFormatString("%lld b", static_cast<long long>(bytes));
    static const char* const kUnits[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
    int divisions = 0;
    // Divides by 1024 while the count is at least 1048576, so the final division into value lands
    // below 1024 units. Each step truncates: 2,000,000 becomes 1953, which prints "1.9 MB". The
    // largest 64-bit count needs five steps, reaching the last unit, "EB".
    while (bytes >= 1048576)
    {
        bytes /= 1024;
        ++divisions;
    }
    const double value = static_cast<double>(bytes) / 1024.0;
    // From 100 upward the decimal is dropped: 150,000 bytes give 146.48 and print "146 kB".
    return CoreFormatString(value >= 100 ? "%.0f %s" : "%.1f %s", value, kUnits[divisions]);
}

CoreDriveKind CoreGetNextDrive(CoreDriveIteration& iteration, char* label, char* root, char* sizeText)
{
    if (iteration.driveMask == 0)
        return kCoreDriveNone;
    std::uint32_t n = iteration.nextIndex;
    // Bits are searched from nextIndex upward, so no drive already passed is visited again, even
    // if its bit were set once more.
    while (n < kMaxDrives && !(iteration.driveMask & (1u << n)))
        ++n;
    if (n >= kMaxDrives)
    {
        iteration.driveMask = 0;
        return kCoreDriveNone;
    }
    iteration.driveMask &= ~(1u << n);
    iteration.nextIndex = n + 1;

    const std::vector<Os::Drive> drives = Os::listDrives();
    // A drive that went away since the mask was taken is visited as one of no known kind.
    const Os::Drive* drive = n < drives.size() ? &drives[n] : nullptr;
    std::string mountRoot = drive ? drive->mountPoint : std::string();
    if (drive && mountRoot.back() != '/')
        mountRoot += '/';
    // Label and root are written before the size-text check, so a call without a size-text buffer
    // still clears the label and fills the root.
    writeText(label, "");
    writeText(root, mountRoot);
    if (!sizeText)
        return kCoreDriveOther;
    writeText(sizeText, "");
    if (!drive)
        return kCoreDriveOther;

    const CoreDriveKind kind = kindOf(drive->type);
    std::string name = Os::volumeLabel(*drive);
    if (name.empty())
        name = kindName(kind);
    writeText(label, name + " (" + drive->mountPoint + ")");

    std::uint64_t freeBytes = 0;
    std::uint64_t totalBytes = 0;
    if (Os::getDiskSpace(drive->mountPoint.c_str(), freeBytes, totalBytes))
        writeText(sizeText, CoreFormatDriveBytes(freeBytes) + " free of " + CoreFormatDriveBytes(totalBytes));
    else
        writeText(sizeText, "No media");
    return kind;
}
