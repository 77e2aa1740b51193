/*
 * Tests for the drive helpers, which read a mount table through the Os layer and present its
 * entries as numbered drives. Os::setMountTableFile points the layer at a table written by the
 * test, and an empty path goes back to the system table. Os::listDrives turns the table into Drive
 * records, and CoreGetDriveMask gives one bit per listed drive. CoreGetNextDrive walks a
 * CoreDriveIteration over the set bits. For each drive it fills label, root and size texts and
 * returns the drive's kind.
 */
#include "CORE/CoreDrives.h"

#include "TempFolder.h"
#include "platform/os/Drives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace
{

TEST(CoreDrives, ByteCounts)
{
    struct Case
    {
        std::uint64_t bytes;
        const char* text;
    };
    // Below 1000 the count is shown in whole bytes; from 1000 it is divided by 1024 per unit. So
    // 1000 gives 0.98, shown as "1.0 kB", and 2000000 gives 1.91 MB, shown as "1.9 MB". 146 and
    // 500 show no decimal, while 1.0, 1.5 and 16.0 show one. The largest 64-bit count is just
    // under 16 EB.
    for (const Case& c : {Case{0, "0 b"}, Case{999, "999 b"}, Case{1000, "1.0 kB"}, Case{1500, "1.5 kB"},
                          Case{150000, "146 kB"}, Case{2000000, "1.9 MB"}, Case{536870912000ull, "500 GB"},
                          Case{1099511627776ull, "1.0 TB"}, Case{~0ull, "16.0 EB"}})
        EXPECT_EQ(CoreFormatDriveBytes(c.bytes), c.text) << c.bytes;
}

// A mount table of our own: real folders for the drives, pseudo file systems in between.
class CoreDrivesTable : public testing::Test
{
protected:
    // Beside three real folders, the table holds pseudo file systems, a mount point that does not
    // exist, a line with too few fields and a repeat of the first disk.
    void SetUp() override
    {
        disk = folder.makeFolder("disk");
        // The blank in this name is written to the table as the escape "\040".
        share = folder.makeFolder("my share");
        optical = folder.makeFolder("optical");
        std::ofstream table(folder / "mounts");
        table << "proc /proc proc rw 0 0\n"
              << "/dev/fake1 " << disk << " ext4 rw 0 0\n"
              << "tmpfs " << folder.path() << "/tmp tmpfs rw 0 0\n"
              << "server:/export " << folder.path() << "/my\\040share nfs4 rw 0 0\n"
              << "/dev/fake2 " << optical << " iso9660 ro 0 0\n"
              << "/dev/fake3 " << folder.path() << "/gone vfat rw 0 0\n"
              << "broken line\n"
              << "/dev/fake1 " << disk << " ext4 rw 0 0\n";
        table.close();
        Os::setMountTableFile(folder / "mounts");
    }
    // Resets to the system table so later tests do not read this one.
    void TearDown() override { Os::setMountTableFile(""); }

    TempFolder folder;
    std::string disk, share, optical;
};

TEST_F(CoreDrivesTable, DrivesOfTheMountTable)
{
    const std::vector<Os::Drive> drives = Os::listDrives();
    // Of the eight lines, proc, tmpfs, the broken line and the repeated disk are dropped, leaving
    // four drives, mask bits 0 to 3.
    ASSERT_EQ(drives.size(), 4u);
    EXPECT_EQ(drives[0].mountPoint, disk);
    EXPECT_EQ(drives[1].mountPoint, share) << "escaped blanks are decoded";
    EXPECT_EQ(drives[1].type, Os::DriveType::Network);
    EXPECT_EQ(drives[2].type, Os::DriveType::Optical);
    EXPECT_EQ(CoreGetDriveMask(), 0xFu);
}

TEST_F(CoreDrivesTable, EnumerationWithFullInformation)
{
    // Starts at index 0 with every listed drive's bit set.
    CoreDriveIteration iteration{CoreGetDriveMask(), 0};
    char label[kCoreDriveTextSize];
    char root[kCoreDriveTextSize];
    char size[kCoreDriveTextSize];
    struct Expected
    {
        CoreDriveKind kind;
        std::string label;
        std::string root;
    };
    // The label wording follows the kind and names the mount point, and the root is the mount
    // point with a trailing '/'. The missing "gone" folder is still a fixed drive, but its size
    // text is "No media".
    const Expected expected[] = {
        {kCoreDriveFixed, "Local Drive (" + disk + ")", disk + "/"},
        {kCoreDriveNetwork, "Network Drive (" + share + ")", share + "/"},
        {kCoreDriveOptical, "CD/DVD Drive (" + optical + ")", optical + "/"},
        {kCoreDriveFixed, "Local Drive (" + folder.path() + "/gone)", folder / "gone/"}};
    for (const Expected& e : expected)
    {
        EXPECT_EQ(CoreGetNextDrive(iteration, label, root, size), e.kind);
        EXPECT_EQ(label, e.label);
        EXPECT_EQ(root, e.root);
        if (e.root == folder / "gone/")
        {
            EXPECT_STREQ(size, "No media");
        }
        else
        {
            EXPECT_NE(std::string(size).find(" free of "), std::string::npos) << size;
        }
    }
    EXPECT_EQ(CoreGetNextDrive(iteration, label, root, size), kCoreDriveNone);
    // Each drive visited clears its bit, so the mask ends at zero.
    EXPECT_EQ(iteration.driveMask, 0u);
}

TEST_F(CoreDrivesTable, MaskSelectsTheDrivesInOrder)
{
    // Drives 1 and 3 only (as D and F would be); without a size text only the root is told.
    CoreDriveIteration iteration{(1u << 1) | (1u << 3), 0};
    char label[kCoreDriveTextSize] = "old";
    char root[kCoreDriveTextSize];
    EXPECT_EQ(CoreGetNextDrive(iteration, label, root, nullptr), kCoreDriveOther);
    EXPECT_EQ(root, share + "/");
    // The label is cleared and nextIndex moves one past the bit just used: 1 leads to 2, and 3
    // leads to 4.
    EXPECT_STREQ(label, "");
    EXPECT_EQ(iteration.nextIndex, 2u);
    EXPECT_EQ(CoreGetNextDrive(iteration, label, nullptr, nullptr), kCoreDriveOther);
    EXPECT_EQ(iteration.nextIndex, 4u);
    EXPECT_EQ(CoreGetNextDrive(iteration, label, root, nullptr), kCoreDriveNone);

    // A bit for a drive that no longer exists.
    CoreDriveIteration stale{1u << 20, 0};
    char size[kCoreDriveTextSize];
    // A bit beyond the listed drives still returns kCoreDriveOther, with an empty root even though
    // a size buffer is given.
    EXPECT_EQ(CoreGetNextDrive(stale, label, root, size), kCoreDriveOther);
    EXPECT_STREQ(root, "");
}

TEST(CoreDrives, DisksMountedUnderMediaFoldersAreRemovable)
{
    TempFolder folder;
    {
        std::ofstream table(folder / "mounts");
        // Mount points under /media and /run/media count as removable whatever their file system.
        // The disk elsewhere stays fixed.
        table << "/dev/fake-stick /media/u/STICK vfat rw 0 0\n"
              << "/dev/fake-card /run/media/u/Card exfat rw 0 0\n"
              << "/dev/fake-disk " << folder.path() << "/data ext4 rw 0 0\n";
    }
    Os::setMountTableFile(folder / "mounts");
    const std::vector<Os::Drive> drives = Os::listDrives();
    ASSERT_EQ(drives.size(), 3u);
    EXPECT_EQ(drives[0].type, Os::DriveType::Removable);
    EXPECT_EQ(drives[1].type, Os::DriveType::Removable);
    EXPECT_EQ(drives[2].type, Os::DriveType::Fixed);

    CoreDriveIteration iteration{CoreGetDriveMask(), 0};
    char label[kCoreDriveTextSize];
    char root[kCoreDriveTextSize];
    char size[kCoreDriveTextSize];
    EXPECT_EQ(CoreGetNextDrive(iteration, label, root, size), kCoreDriveRemovable);
    EXPECT_STREQ(label, "Removable Disk (/media/u/STICK)");
    EXPECT_STREQ(root, "/media/u/STICK/");
    // The stick's mount point does not exist here, so its size text is "No media".
    EXPECT_STREQ(size, "No media");
    EXPECT_EQ(CoreGetNextDrive(iteration, label, root, size), kCoreDriveRemovable);
    EXPECT_STREQ(label, "Removable Disk (/run/media/u/Card)");
    Os::setMountTableFile("");
}

TEST(CoreDrives, TheRealTableHasTheRoot)
{
    const std::vector<Os::Drive> drives = Os::listDrives();
    EXPECT_TRUE(
        std::any_of(drives.begin(), drives.end(), [](const Os::Drive& d) { return d.mountPoint == "/"; }));
    // No proc entry in the real table shows pseudo file systems are left out.
    for (const Os::Drive& d : drives)
        EXPECT_NE(d.fileSystem, "proc");
}

} // namespace
