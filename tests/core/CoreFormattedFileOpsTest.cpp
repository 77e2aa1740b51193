/*
 * Tests the printf-style file operations, which format a path from a pattern and arguments and
 * then act on it. Create, delete and remove report 1 or 0, CoreAccessF returns 0 or -1,
 * CoreGetFileAccessF returns bit flags, and CoreGetFileTimeF returns a modification time or 0.
 * Paths too long to format act on nothing. Checks that depend on permissions run through
 * runUnprivileged, since a privileged process would pass them regardless.
 */
#include "CORE/CoreFormattedFileOps.h"

#include "CORE/CoreFileSystem.h"
#include "core/TempFolder.h"
#include "core/Unprivileged.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <utime.h>

namespace
{

namespace fs = std::filesystem;

TEST(CoreFormattedFileOps, CreateDirectoryTreeReportsTheLastFolder)
{
    TempFolder temp;
    const std::string data = temp / "Data";
    // 1 means the final folder was newly made, and a second call on the same path returns 0.
    EXPECT_EQ(CoreCreateDirectoryTreeF("%s/%s", data.c_str(), "Presets"), 1);
    EXPECT_TRUE(fs::is_directory(temp / "Data/Presets"));
    EXPECT_EQ(CoreCreateDirectoryTreeF("%s/%s", data.c_str(), "Presets"), 0); // existed

    // With a final separator the last folder is made on the way, so the result is 0.
    const std::string other = temp / "Other";
    EXPECT_EQ(CoreCreateDirectoryTreeF("%s/%s", other.c_str(), "Presets/"), 0);
    EXPECT_TRUE(fs::is_directory(temp / "Other/Presets"));

    // Backslashes count as separators and a doubled one collapses, so "a\b\\c" makes a/b/c.
    EXPECT_EQ(CoreCreateDirectoryTreeF("%s\\b\\\\c", (temp / "a").c_str()), 1);
    EXPECT_TRUE(fs::is_directory(temp / "a/b/c"));
}

TEST(CoreFormattedFileOps, PercentSignsInArgumentsStayText)
{
    TempFolder temp;
    // Percent sequences inside the arguments stay literal in the formatted path for both creating
    // and deleting.
    const std::string tricky = temp / "100%s%n/x%d";
    EXPECT_EQ(CoreCreateDirectoryTreeF("%s", tricky.c_str()), 1);
    EXPECT_TRUE(fs::is_directory(tricky));
    temp.writeFile("100%s%n/file%s.txt");
    EXPECT_EQ(CoreDeleteDirectoryTreeF("%s/%s", temp.path().c_str(), "100%s%n"), 1);
    EXPECT_FALSE(fs::exists(temp / "100%s%n"));
}

TEST(CoreFormattedFileOps, OverlongPathsActOnNothing)
{
    TempFolder temp;
    const std::string longName(300, 'n');
    // A 300-character name makes the formatted path too long, so each call here reports its
    // failure value instead of acting on a shortened path.
    EXPECT_EQ(CoreCreateDirectoryTreeF("%s/%s", temp.path().c_str(), longName.c_str()), 0);
    EXPECT_EQ(CoreCreateDirectoryF("%s/%s", temp.path().c_str(), longName.c_str()), 0);
    EXPECT_TRUE(fs::is_empty(temp.path())); // no folder under a cut name either

    temp.writeFile("keep");
    EXPECT_EQ(CoreDeleteDirectoryTreeF("%s/%s", temp.path().c_str(), longName.c_str()), 0);
    EXPECT_EQ(CoreAccessF("%s/%s", 0, temp.path().c_str(), longName.c_str()), -1);
    EXPECT_EQ(CoreGetFileAccessF("%s/%s", temp.path().c_str(), longName.c_str()), 0);
    EXPECT_EQ(CoreGetFileTimeF("%s/%s", temp.path().c_str(), longName.c_str()), 0);
    EXPECT_TRUE(fs::exists(temp / "keep"));
}

TEST(CoreFormattedFileOps, SingleFolderAndFileOperations)
{
    TempFolder temp;
    const char* base = temp.path().c_str();
    EXPECT_EQ(CoreCreateDirectoryF("%s/new", base), 1);
    EXPECT_EQ(CoreCreateDirectoryF("%s/new", base), 0);
    // No parents are made: a missing "missing" folder gives 0.
    EXPECT_EQ(CoreCreateDirectoryF("%s/missing/new", base), 0);

    temp.writeFile("new/file.txt");
    EXPECT_EQ(CoreRemoveDirectoryF("%s/new", base), 0); // not empty
    EXPECT_EQ(CoreDeleteFileF("%s/new", base), 0);      // a folder is no file
    EXPECT_EQ(CoreDeleteFileF("%s/new/file.txt", base), 1);
    EXPECT_EQ(CoreDeleteFileF("%s/new/file.txt", base), 0);
    // A trailing separator is accepted once the folder is empty.
    EXPECT_EQ(CoreRemoveDirectoryF("%s/new/", base), 1);
    EXPECT_FALSE(fs::exists(temp / "new"));
}

TEST(CoreFormattedFileOps, FileTime)
{
    TempFolder temp;
    const std::string file = temp.writeFile("dated.txt", "x");
    // utimbuf holds the access time first and the modification time second. The expected value
    // shows that the modification time is the one reported.
    const struct utimbuf times = {1000000000, 1234567890};
    ASSERT_EQ(::utime(file.c_str(), &times), 0);
    EXPECT_EQ(CoreGetFileTimeF("%s/%s", temp.path().c_str(), "dated.txt"), 1234567890);
    EXPECT_EQ(CoreGetFileTimeF("%s/%s", temp.path().c_str(), "missing.txt"), 0);
}

TEST(CoreFormattedFileOps, AccessTestsByMode)
{
    TempFolder temp;
    // Opening the temp folder to everyone lets the unprivileged run reach the files.
    fs::permissions(temp.path(), fs::perms::all);
    const std::string readOnly = temp.writeFile("readonly", "x");
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::others_read);
    const std::string writeOnly = temp.writeFile("writeonly", "x");
    fs::permissions(writeOnly, fs::perms::owner_write | fs::perms::others_write);

    struct Case
    {
        const char* name;
        int mode;
        int expected;
    };
    // Modes follow access(): 0 tests existence, 4 read, 2 write and 1 execute. 6 asks for read and
    // write together, so it fails on the read-only file, as does 1, since no execute bit is set.
    const Case cases[] = {
        {"readonly", 0, 0},  {"readonly", 4, 0},   {"readonly", 2, -1}, {"readonly", 6, -1},
        {"writeonly", 2, 0}, {"writeonly", 4, -1}, {"missing", 0, -1},  {"readonly", 1, -1},
    };
    for (const Case& c : cases)
    {
        // The +1 here and the -1 below carry each result through runUnprivileged as 0 or 1 instead
        // of -1 or 0.
        const int result =
            runUnprivileged([&] { return CoreAccessF("%s/%s", c.mode, temp.path().c_str(), c.name) + 1; });
        EXPECT_EQ(result - 1, c.expected) << c.name << " mode " << c.mode;
    }

    const int bits = runUnprivileged([&] { return CoreGetFileAccessF("%s/readonly", temp.path().c_str()); });
    // The read-only file reports existence and readability but no write flag.
    EXPECT_EQ(bits, kCoreFileExists | kCoreFileReadable);
    EXPECT_EQ(CoreGetFileAccessF("%s/missing", temp.path().c_str()), 0);
}

TEST(CoreFormattedFileOps, DeleteDirectoryTreeCarriesOnPastFailures)
{
    TempFolder temp;
    fs::permissions(temp.path(), fs::perms::all);
    const std::string tree = temp.makeFolder("tree");
    temp.writeFile("tree/a.txt");
    temp.writeFile("tree/locked/inside.txt");
    temp.writeFile("tree/z.txt");
    temp.writeFile("tree/sub/deep.txt");
    fs::permissions(tree, fs::perms::all);
    fs::permissions(temp / "tree/sub", fs::perms::all);
    // "locked" keeps read and execute bits but loses write, so the unprivileged delete cannot
    // remove inside.txt.
    fs::permissions(temp / "tree/locked", fs::perms::owner_read | fs::perms::owner_exec |
                                              fs::perms::others_read | fs::perms::others_exec);

    const int result = runUnprivileged([&] { return CoreDeleteDirectoryTreeF("%s", tree.c_str()); });
    // The result is 0 because "locked" stayed. Yet a.txt and z.txt, on either side of it by name,
    // and "sub" are all gone, so the walk went on past the failure.
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(fs::exists(temp / "tree/locked/inside.txt"));
    EXPECT_FALSE(fs::exists(temp / "tree/a.txt"));
    EXPECT_FALSE(fs::exists(temp / "tree/z.txt"));
    EXPECT_FALSE(fs::exists(temp / "tree/sub"));

    // Once write is given back, the same call removes the whole tree and returns 1.
    fs::permissions(temp / "tree/locked", fs::perms::owner_all);
    EXPECT_EQ(CoreDeleteDirectoryTreeF("%s", tree.c_str()), 1);
    EXPECT_FALSE(fs::exists(tree));
}

} // namespace
