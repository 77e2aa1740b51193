/*
 * Tests for the directory iterator and the two listing helpers built on it, run against real
 * folders made by TempFolder. The iterator is opened with a folder, a create flag and filter bits.
 * It is then stepped with next() into a kNameBufferSize buffer until it returns false. Folder
 * entries come back with a leading '/', so callers can tell them from files. Entries the filter
 * hides still take a step but give an empty name. The expected lists fix the order: the dot
 * entries first, then names in order without regard to case.
 */
#include "CORE/CoreDirectoryIterator.h"

#include "core/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

using Names = std::vector<std::string>;

// Every step's name until the iterator reports the end.
Names stepAll(CoreDirectoryIterator& iterator)
{
    // The same buffer is reused for each step, and each name is copied into the vector.
    Names names;
    char name[CoreDirectoryIterator::kNameBufferSize];
    while (iterator.next(name))
        names.push_back(name);
    return names;
}

TEST(CoreDirectoryIterator, SearchPatternDropsOneTrailingSeparator)
{
    struct Case
    {
        const char* folder;
        const char* pattern;
        const char* folderPath;
    };
    const Case cases[] = {
        {"C:/dir/", "C:/dir/*", "C:/dir/"},
        {"C:\\dir\\", "C:\\dir/*", "C:\\dir\\"},
        {"C:/dir", "C:/dir/*", "C:/dir/"},
        {nullptr, "*", ""},
    };
    for (const Case& c : cases)
    {
        CoreDirectoryIterator iterator(c.folder, false, 0);
        EXPECT_EQ(iterator.getSearchPattern(), c.pattern);
        EXPECT_EQ(iterator.getFolderPath(), c.folderPath);
    }
}

TEST(CoreDirectoryIterator, FoldersCarryALeadingSlash)
{
    TempFolder temp;
    temp.writeFile("b.txt");
    temp.makeFolder("Sub");
    temp.writeFile("A.gqo");
    temp.writeFile("Pr\xC3\xA4set.gqo");

    // The bare folder and both trailing-separator spellings must list the same entries.
    for (const std::string& folder : {temp.path(), temp.path() + "/", temp.path() + "\\"})
    {
        CoreDirectoryIterator iterator(folder.c_str(), false, 0);
        EXPECT_EQ(stepAll(iterator), (Names{"/.", "/..", "A.gqo", "b.txt", "Pr\xC3\xA4set.gqo", "/Sub"}))
            << folder;
    }
}

TEST(CoreDirectoryIterator, FilterDecidesWhetherHiddenEntriesAreNamed)
{
    TempFolder temp;
    temp.writeFile(".hidden");
    temp.makeFolder(".config");
    temp.writeFile("shown");

    CoreDirectoryIterator plain(temp.path().c_str(), false, 0);
    // With no filter bits, the hidden file and folder still take a step each, as empty names,
    // while "." and ".." are named.
    EXPECT_EQ(stepAll(plain), (Names{"/.", "/..", "", "", "shown"}));

    CoreDirectoryIterator withHidden(temp.path().c_str(), false, CoreDirectoryIterator::kShowHidden);
    // With kShowHidden, the hidden folder gets its '/' like any other folder.
    EXPECT_EQ(stepAll(withHidden), (Names{"/.", "/..", "/.config", ".hidden", "shown"}));
}

TEST(CoreDirectoryIterator, MissingFolderEndsAtOnceUnlessCreated)
{
    TempFolder temp;
    const std::string missing = temp / "new";
    char name[CoreDirectoryIterator::kNameBufferSize];

    // Without the create flag, a missing folder ends at once and is not made.
    CoreDirectoryIterator iterator(missing.c_str(), false, 3);
    EXPECT_FALSE(iterator.next(name));
    EXPECT_FALSE(std::filesystem::exists(missing));

    // open() reuses the same object; with create set, the folder is made even when given with a
    // trailing separator, and a new folder holds only the dot entries.
    iterator.open((missing + "/").c_str(), true, 3);
    EXPECT_TRUE(std::filesystem::is_directory(missing));
    EXPECT_EQ(stepAll(iterator), (Names{"/.", "/.."}));
}

TEST(CoreDirectoryIterator, ClosedIteratorStartsOver)
{
    TempFolder temp;
    temp.writeFile("only");
    CoreDirectoryIterator iterator(temp.path().c_str(), false, 0);
    char name[CoreDirectoryIterator::kNameBufferSize];
    // These two steps use up "/." and "/..", so the list after close() shows iteration restarting
    // from the top.
    ASSERT_TRUE(iterator.next(name));
    ASSERT_TRUE(iterator.next(name));
    iterator.close();
    iterator.close(); // a second close does nothing
    EXPECT_EQ(stepAll(iterator), (Names{"/.", "/..", "only"}));
}

TEST(CoreListDirectory, ListsEveryEntryAfterWhatTheVectorHeld)
{
    TempFolder temp;
    temp.writeFile("two.txt");
    temp.writeFile("one.txt");
    temp.writeFile(".dot");
    Names names{"kept"};
    // Entries are appended after what the vector held, and hidden names are listed in full here.
    CoreListDirectory(temp.path(), names);
    EXPECT_EQ(names, (Names{"kept", "/.", "/..", ".dot", "one.txt", "two.txt"}));

    // A missing folder adds nothing.
    CoreListDirectory(temp / "missing", names);
    EXPECT_EQ(names.size(), 6u);
}

// x.txt and sub/ at the top; sub/ holds y.txt and deep/, deep/ holds z.txt.
class CoreListDirectoryRecursive : public ::testing::Test
{
protected:
    // Writing into "sub/deep/" makes the intermediate folders.
    void SetUp() override
    {
        temp.writeFile("x.txt");
        temp.writeFile("sub/y.txt");
        temp.writeFile("sub/deep/z.txt");
    }
    Names list(int maxDepth)
    {
        Names names;
        ::CoreListDirectoryRecursive(temp.path(), names, maxDepth);
        return names;
    }
    TempFolder temp;
};

TEST_F(CoreListDirectoryRecursive, DepthLimitsHowFarItGoes)
{
    // Depth 0 names the top folder's entries without entering "sub". Each level deeper puts the
    // relative folder before the entry, so the folder "deep" inside "sub" appears as "/sub//deep".
    // Depth -1 has no limit, and 5 reaches past the deepest folder.
    EXPECT_EQ(list(0), (Names{"/sub", "x.txt"}));
    EXPECT_EQ(list(1), (Names{"/sub", "/sub//deep", "/sub/y.txt", "x.txt"}));
    const Names whole{"/sub", "/sub//deep", "/sub/deep/z.txt", "/sub/y.txt", "x.txt"};
    EXPECT_EQ(list(-1), whole);
    EXPECT_EQ(list(5), whole);
}

TEST_F(CoreListDirectoryRecursive, LinkedFoldersAreListedButNeverEntered)
{
    // A link back to the top would loop for ever if it were followed.
    std::filesystem::create_directory_symlink(temp.path(), temp / "sub/loop");
    // The symlinked folder is named with its '/' but nothing below it appears.
    EXPECT_EQ(list(-1),
              (Names{"/sub", "/sub//deep", "/sub/deep/z.txt", "/sub//loop", "/sub/y.txt", "x.txt"}));
}

TEST_F(CoreListDirectoryRecursive, TopFolderMayEndWithASeparator)
{
    Names names;
    ::CoreListDirectoryRecursive(temp.path() + "/", names, 1);
    EXPECT_EQ(names, (Names{"/sub", "/sub//deep", "/sub/y.txt", "x.txt"}));
}

} // namespace
