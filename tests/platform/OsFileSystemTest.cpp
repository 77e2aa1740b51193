/*
 * Checks the Os file-system layer against real files in a throwaway TempFolder. It covers path
 * conversion, status queries that do or do not follow symbolic links, creating and removing files
 * and folders, access checks, a rename that refuses to overwrite, and a folder search that hands
 * back one entry per call. Each test builds its own tree, so the tests share no state. The search
 * tests expect "." and ".." first, then the other names in sorted order.
 */
#include "platform/os/OsFileSystem.h"

#include "core/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

namespace
{

TEST(OsFileSystem, NativePathTurnsBackslashesIntoSlashes)
{
    EXPECT_EQ(Os::nativePath("a\\b/c\\"), "a/b/c/");
    // A null pointer yields an empty string.
    EXPECT_EQ(Os::nativePath(nullptr), "");
}

TEST(OsFileSystem, StatusReportsFilesFoldersAndLinks)
{
    TempFolder temp;
    const std::string file = temp.writeFile("f.bin", "12345");
    // A directory link to the temp folder itself, so getFileStatus must follow it to see a folder
    // while getLinkStatus must not.
    std::filesystem::create_directory_symlink(temp.path(), temp / "link");

    Os::FileStatus status;
    ASSERT_TRUE(Os::getFileStatus(file.c_str(), status));
    EXPECT_FALSE(status.isDirectory);
    // Five bytes were written, so size counts the bytes of the file's content.
    EXPECT_EQ(status.size, 5);
    EXPECT_GT(status.modifiedTime, 0);

    ASSERT_TRUE(Os::getFileStatus((temp / "link").c_str(), status));
    EXPECT_TRUE(status.isDirectory);
    // getFileStatus follows the link, so its link flag stays clear; only getLinkStatus reports the
    // link itself.
    EXPECT_FALSE(status.isSymbolicLink);
    ASSERT_TRUE(Os::getLinkStatus((temp / "link").c_str(), status));
    EXPECT_TRUE(status.isSymbolicLink);
    EXPECT_FALSE(Os::getFileStatus((temp / "missing").c_str(), status));
}

TEST(OsFileSystem, RemovingALinkedFolderRemovesOnlyTheLink)
{
    TempFolder temp;
    const std::string target = temp.makeFolder("target");
    temp.writeFile("target/keep.txt", "x");
    const std::string link = temp / "link";
    std::filesystem::create_directory_symlink(target, link);

    // On a link to a folder, removeDirectory deletes the link entry and leaves the folder it
    // points at.
    EXPECT_TRUE(Os::removeDirectory(link.c_str()));
    // symlink_status looks at the entry itself, so a leftover link would count even if its target
    // were gone.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
    EXPECT_TRUE(std::filesystem::exists(temp / "target/keep.txt"));
    // removeDirectory does not empty a folder first, so the target, still holding keep.txt, stays.
    EXPECT_FALSE(Os::removeDirectory(target.c_str())); // not empty
}

TEST(OsFileSystem, CreateDeleteAndAccess)
{
    TempFolder temp;
    const std::string folder = temp / "new";
    EXPECT_TRUE(Os::createDirectory(folder.c_str()));
    EXPECT_FALSE(Os::createDirectory(folder.c_str())); // exists already
    EXPECT_FALSE(Os::deleteFile(folder.c_str()));      // never a folder
    // Mode 0 asks only whether the path exists; the flags ask for all three permissions at once.
    EXPECT_TRUE(Os::hasAccess(folder.c_str(), 0));
    EXPECT_TRUE(Os::hasAccess(folder.c_str(), Os::kAccessRead | Os::kAccessWrite | Os::kAccessExecute));
    EXPECT_TRUE(Os::removeDirectory(folder.c_str()));
    // After removal the same existence check fails.
    EXPECT_FALSE(Os::hasAccess(folder.c_str(), 0));

    const std::string file = temp.writeFile("f.txt");
    EXPECT_TRUE(Os::deleteFile(file.c_str()));
    // A second delete of the same file fails.
    EXPECT_FALSE(Os::deleteFile(file.c_str()));
}


TEST(OsFileSystem, RenameNeverReplacesAnExistingFile)
{
    TempFolder temp;
    const std::string a = temp.writeFile("a", "first");
    const std::string b = temp.writeFile("b", "second");
    // The target b exists, so the rename fails and both files keep their contents.
    EXPECT_FALSE(Os::renameNoReplace(a.c_str(), b.c_str()));
    EXPECT_EQ(TempFolder::readFile(a), "first");
    EXPECT_EQ(TempFolder::readFile(b), "second");
    EXPECT_TRUE(Os::renameNoReplace(a.c_str(), (temp / "c").c_str()));
    EXPECT_FALSE(std::filesystem::exists(a));
    EXPECT_EQ(TempFolder::readFile(temp / "c"), "first");
    EXPECT_FALSE(Os::renameNoReplace((temp / "missing").c_str(), (temp / "d").c_str()));
    EXPECT_FALSE(Os::renameNoReplace(nullptr, b.c_str()));
}

TEST(OsFileSearch, TakesOnlyFolderPatterns)
{
    TempFolder temp;
    temp.writeFile("abc");
    Os::FileSearch search;
    Os::FindData data;
    EXPECT_FALSE(search.findFirst((temp / "a*").c_str(), data));
    EXPECT_FALSE(search.findFirst(temp.path().c_str(), data));
    EXPECT_FALSE(search.findFirst((temp / "missing/*").c_str(), data));
    EXPECT_FALSE(search.isOpen());

    ASSERT_TRUE(search.findFirst((temp / "*").c_str(), data));
    // The listing starts with "." and "..", each flagged only as a directory.
    EXPECT_EQ(data.name, ".");
    EXPECT_EQ(data.attributes, Os::kFileAttributeDirectory);
    ASSERT_TRUE(search.findNext(data));
    EXPECT_EQ(data.name, "..");
    ASSERT_TRUE(search.findNext(data));
    EXPECT_EQ(data.name, "abc");
    // A plain file carries no attribute bits at all.
    EXPECT_EQ(data.attributes, 0u);
    // findNext returns false once the last entry has been delivered.
    EXPECT_FALSE(search.findNext(data));
}

TEST(OsFileSearch, MarksLinksAndHiddenEntries)
{
    TempFolder temp;
    temp.makeFolder("dir");
    temp.writeFile(".hidden");
    // A link to a folder and a link to a missing target, so the search must report link entries
    // even when they cannot be followed.
    std::filesystem::create_directory_symlink(temp / "dir", temp / "dirlink");
    std::filesystem::create_symlink(temp / "nowhere", temp / "dangling");

    Os::FileSearch search;
    Os::FindData data;
    std::vector<std::pair<std::string, uint32_t>> found;
    for (bool more = search.findFirst((temp / "*").c_str(), data); more; more = search.findNext(data))
        found.emplace_back(data.name, data.attributes);
    // A leading dot sets the hidden bit, and every symbolic link carries the reparse-point bit. A
    // link to a folder also carries the directory bit, while the dangling link does not.
    const std::vector<std::pair<std::string, uint32_t>> expected = {
        {".", Os::kFileAttributeDirectory},
        {"..", Os::kFileAttributeDirectory},
        {".hidden", Os::kFileAttributeHidden},
        {"dangling", Os::kFileAttributeReparsePoint},
        {"dir", Os::kFileAttributeDirectory},
        {"dirlink", Os::kFileAttributeDirectory | Os::kFileAttributeReparsePoint},
    };
    EXPECT_EQ(found, expected);
}

} // namespace
