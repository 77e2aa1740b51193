#pragma once
// Enumerating the machine's drives with their kinds, labels and free space. Drives are the mount
// points that hold disks, optical media or network shares; bit n of a drive mask stands for the
// n-th of them (at most 32), in the order of the mount table.

#include <cstddef>
#include <cstdint>
#include <string>

enum CoreDriveKind : std::int32_t
{
    kCoreDriveNone = 0,  // no drive left
    kCoreDriveOther = 1, // visited without the full information, or of no known kind
    kCoreDriveRemovable = 3,
    kCoreDriveFixed = 4,
    kCoreDriveNetwork = 5,
    kCoreDriveOptical = 6,
};

struct CoreDriveIteration
{
    std::uint32_t driveMask = 0; // the drives still to visit
    std::uint32_t nextIndex = 0; // the first bit to look at
};

// The label, root and size-text buffers of CoreGetNextDrive hold this many bytes; longer texts
// are cut.
constexpr std::size_t kCoreDriveTextSize = 260;

// One bit for each drive there is now.
std::uint32_t CoreGetDriveMask();

// Visits the next drive of the mask and clears its bit. The root is the mount point with a
// trailing '/'. Without a size-text buffer only the root is written and the result is 1;
// otherwise the label is the file system's label, or the kind's name when it has none, followed
// by " (mount point)", and the size text reads "1.9 MB free of 500 GB", or "No media" when the
// space cannot be read.
CoreDriveKind CoreGetNextDrive(CoreDriveIteration& iteration, char* label, char* root, char* sizeText);

// A byte count as the size texts show it: "999 b", "1.5 kB", "146 kB", "1.9 MB", "500 GB".
std::string CoreFormatDriveBytes(std::uint64_t bytes);
