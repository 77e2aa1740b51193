/*
 * Tests the CoreFileSystem helpers for size, existence, folder creation and removal, access bits
 * and whole-file writes on real files in a temporary folder. Paths may use '\' as well as '/' as a
 * separator. Cases that depend on permissions run their call through runUnprivileged, so the modes
 * set here bind an ordinary user. openToEveryone opens the folders that user must reach.
 */
#include "CORE/CoreFileSystem.h"

#include "core/TempFolder.h"
#include "core/Unprivileged.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace
{

namespace fs = std::filesystem;

// Lets the ordinary user of runUnprivileged reach what the test creates.
void openToEveryone(const std::string& path)
{
    // fs::perms::all grants read, write and execute to owner, group and others.
    fs::permissions(path, fs::perms::all);
}

TEST(CoreFileSystem, FileSizeAndExistence)
{
    TempFolder temp;
    const std::string file = temp.writeFile("dir/data.bin", std::string(1234, 'x'));
    const std::string empty = temp.writeFile("empty");

    EXPECT_EQ(CoreGetFileSize(file.c_str()), 1234);
    // Backslashes in the path resolve to the same file.
    EXPECT_EQ(CoreGetFileSize((temp.path() + "\\dir\\data.bin").c_str()), 1234);
    EXPECT_EQ(CoreGetFileSize(empty.c_str()), 0);
    // -1 means no file; 0 is a real file that is empty.
    EXPECT_EQ(CoreGetFileSize((temp / "missing").c_str()), -1);

    EXPECT_TRUE(CoreFileExists(file.c_str()));
    // Folders count as existing, with or without a trailing separator.
    EXPECT_TRUE(CoreFileExists((temp / "dir").c_str()));
    EXPECT_TRUE(CoreFileExists((temp / "dir/").c_str()));
    EXPECT_FALSE(CoreFileExists((temp / "missing").c_str()));
    EXPECT_FALSE(CoreFileExists(nullptr));
}

TEST(CoreFileSystem, CreateDirectoryTreeMakesEveryLevel)
{
    TempFolder temp;
    struct Case
    {
        std::string path;
        std::string expectedFolder;
    };
    const Case cases[] = {
        {temp / "a/b/c", temp / "a/b/c"}, // no trailing separator: the last level too
        {temp / "d/e/", temp / "d/e"},
        {temp.path() + "\\f\\g", temp / "f/g"}, // '\' separates
        {temp / "h//i", temp / "h/i"},
    };
    // The second field is the folder each path must leave behind once trailing and doubled
    // separators are dropped.
    for (const Case& c : cases)
    {
        EXPECT_EQ(CoreCreateDirectoryTree(c.path.c_str()), 1) << c.path;
        EXPECT_TRUE(fs::is_directory(c.expectedFolder)) << c.path;
    }

    temp.writeFile("a/b/c/keep.txt", "content");
    // Running again over an existing tree leaves its files alone.
    EXPECT_EQ(CoreCreateDirectoryTree((temp / "a/b/c").c_str()), 1);
    EXPECT_EQ(TempFolder::readFile(temp / "a/b/c/keep.txt"), "content");

    // A file in the way cannot be reported: the result stays 1 and callers test the folder.
    temp.writeFile("blocker");
    EXPECT_EQ(CoreCreateDirectoryTree((temp / "blocker/x").c_str()), 1);
    EXPECT_FALSE(fs::exists(temp / "blocker/x"));
}

TEST(CoreFileSystem, DeleteDirectoryTreeRemovesEverything)
{
    TempFolder temp;
    temp.writeFile("tree/a.txt", "a");
    // A name starting with '.' is removed too, or the folder could not go.
    temp.writeFile("tree/.hidden", "h");
    temp.writeFile("tree/sub/b.txt", "b");
    temp.writeFile("tree/sub/deeper/c.txt", "c");
    temp.makeFolder("tree/empty");

    EXPECT_TRUE(CoreDeleteDirectoryTree((temp / "tree").c_str()));
    EXPECT_FALSE(fs::exists(temp / "tree"));

    temp.writeFile("slashed/x.txt");
    EXPECT_TRUE(CoreDeleteDirectoryTree((temp / "slashed/").c_str()));
    EXPECT_FALSE(fs::exists(temp / "slashed"));

    // A missing tree, an empty path and a null path all return false.
    EXPECT_FALSE(CoreDeleteDirectoryTree((temp / "missing").c_str()));
    EXPECT_FALSE(CoreDeleteDirectoryTree(""));
    EXPECT_FALSE(CoreDeleteDirectoryTree(nullptr));
}

TEST(CoreFileSystem, DeleteDirectoryTreeNeverFollowsLinks)
{
    TempFolder temp;
    const std::string outside = temp.writeFile("outside/precious.txt", "keep");
    temp.writeFile("tree/file.txt");
    fs::create_directory_symlink(temp / "outside", temp / "tree/folderLink");
    fs::create_symlink(outside, temp / "tree/fileLink");
    // A link back to the tree itself would loop forever if followed.
    fs::create_directory_symlink(temp / "tree", temp / "tree/loop");

    EXPECT_TRUE(CoreDeleteDirectoryTree((temp / "tree").c_str()));
    EXPECT_FALSE(fs::exists(temp / "tree"));
    EXPECT_EQ(TempFolder::readFile(outside), "keep");

    // A tree given as a link: the link goes, the folder it points at stays.
    fs::create_directory_symlink(temp / "outside", temp / "alias");
    EXPECT_TRUE(CoreDeleteDirectoryTree((temp / "alias/").c_str()));
    // symlink_status looks at the link itself rather than the folder it names.
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp / "alias")));
    EXPECT_EQ(TempFolder::readFile(outside), "keep");
}

TEST(CoreFileSystem, DeleteDirectoryTreeStopsAtFirstUndeletableEntry)
{
    TempFolder temp;
    openToEveryone(temp.path());
    const std::string tree = temp.makeFolder("tree");
    temp.writeFile("tree/a.txt");
    temp.writeFile("tree/locked/inside.txt");
    temp.writeFile("tree/z.txt");
    openToEveryone(tree);
    // The locked folder grants read and execute but no write to its owner and to others, so the
    // unprivileged user can list it but not remove inside.txt.
    fs::permissions(temp / "tree/locked", fs::perms::owner_read | fs::perms::owner_exec |
                                              fs::perms::others_read | fs::perms::others_exec);

    // The call runs as the ordinary user, and its result comes back as 1 or 0.
    const int result = runUnprivileged([&] { return CoreDeleteDirectoryTree(tree.c_str()) ? 1 : 0; });
    EXPECT_EQ(result, 0);
    // Entries go in listing order: a.txt before the locked folder, z.txt after it.
    EXPECT_FALSE(fs::exists(temp / "tree/a.txt"));
    EXPECT_TRUE(fs::exists(temp / "tree/locked/inside.txt"));
    EXPECT_TRUE(fs::exists(temp / "tree/z.txt"));
}

TEST(CoreFileSystem, FileAccessBits)
{
    TempFolder temp;
    openToEveryone(temp.path());
    struct Case
    {
        const char* name;
        fs::perms permissions;
        int expected;
    };
    const Case cases[] = {
        {"readonly", fs::perms::owner_read | fs::perms::others_read, 8 | 4},
        {"readwrite",
         fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read | fs::perms::others_write,
         8 | 4 | 2},
        {"program",
         fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec,
         8 | 4 | 1},
        {"nothing", fs::perms::none, 8},
    };
    for (const Case& c : cases)
    {
        const std::string file = temp.writeFile(c.name, "x");
        fs::permissions(file, c.permissions);
        const int bits = runUnprivileged(
            [&]
            {
                int access = -1;
                const int result = CoreGetFileAccess(access, "%s/%s", temp.path().c_str(), c.name);
                // 100 marks a return value that differs from the bits written to access.
                return result == access ? access : 100;
            });
        EXPECT_EQ(bits, c.expected) << c.name;
    }

    int access = -1;
    EXPECT_EQ(CoreGetFileAccess(access, "%s/missing", temp.path().c_str()), 0);
    // A missing file gives 0 both as the result and in access.
    EXPECT_EQ(access, 0);
    // A format sign inside an argument stays text.
    EXPECT_EQ(CoreGetFileAccess(access, "%s", (temp / "%s%n").c_str()), 0);
    // A formatted path of 260 bytes or more names nothing.
    EXPECT_EQ(CoreGetFileAccess(access, "%s/%0300d", temp.path().c_str(), 0), 0);
}

TEST(CoreFileSystem, WriteFileReplacesTheWholeFile)
{
    TempFolder temp;
    const std::string file = temp.writeFile("out.bin", "a much longer earlier content");
    const char data[] = {'n', 'e', 'w', '\0', 'x'};
    // 0 means success. The five bytes include a zero that must be written through, and the longer
    // earlier content is cut away.
    EXPECT_EQ(CoreWriteFile(file.c_str(), data, sizeof data), 0);
    EXPECT_EQ(TempFolder::readFile(file), std::string(data, sizeof data));

    // A null buffer of length 0 empties the file.
    EXPECT_EQ(CoreWriteFile(file.c_str(), nullptr, 0), 0);
    EXPECT_EQ(TempFolder::readFile(file), "");

    // A missing folder or a folder as the target gives -1.
    EXPECT_EQ(CoreWriteFile((temp / "missing/out.bin").c_str(), data, sizeof data), -1);
    EXPECT_EQ(CoreWriteFile(temp.path().c_str(), data, sizeof data), -1);
}

TEST(CoreFileSystem, WriteFileReportsBytesThatNeverArrived)
{
    // /dev/full accepts the open and refuses every byte.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    const std::string data(100000, 'x');
    // The open succeeds, so -1 here comes from the failed write.
    EXPECT_EQ(CoreWriteFile("/dev/full", data.data(), static_cast<uint32_t>(data.size())), -1);
}

} // namespace
