/*
 * Tests how CoreFolderListing lists one folder and how CoreFileSearch walks a whole tree, both
 * driven by a wildcard pattern and a flags word. Each test builds its files in a TempFolder and
 * compares the reported names. Listings can be read again with rescan after the folder changes.
 * Searches report full paths under the root and should not leave the tree through links.
 */
#include "CORE/CoreFolderScanner.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace
{

// Takes the vector by value and returns a sorted copy, so the checks do not depend on the order in
// which the directory yields its entries.
std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CoreFolderListing, PatternExtensionIgnoresCase)
{
    TempFolder folder;
    for (const char* name : {"a.fxp", "B.FxP", "c.fxb", "d.fxp.bak", "noext"})
        folder.writeFile(name, "x");
    folder.makeFolder("Sub.fxp");
    // "*.FXP" matches "a.fxp" and "B.FxP" but not "d.fxp.bak", because the pattern's extension
    // must be the last one, and not "noext". extension() reports the pattern's extension in lower
    // case, while the folder "Sub.fxp" shows up only in folders().
    const CoreFolderListing listing(folder.path(), "*.FXP", 0);
    EXPECT_EQ(sorted(listing.files()), (std::vector<std::string>{"B.FxP", "a.fxp"}));
    EXPECT_EQ(listing.extension(), ".fxp");
    EXPECT_FALSE(listing.allFiles());
    EXPECT_EQ(listing.folders(), (std::vector<std::string>{"Sub.fxp"}));
}

TEST(CoreFolderListing, AllFilesWithoutExtensionsAndNoHiddenEntries)
{
    TempFolder folder;
    for (const char* name : {"one.gqo", "two.txt", ".hidden", "plain"})
        folder.writeFile(name, "x");
    folder.makeFolder("presets");
    folder.makeFolder(".cache");
    // The trailing "/" is accepted, "*.*" sets allFiles(), and kCoreScanWithoutExtension strips
    // the extension so "one.gqo" is listed as "one". Names starting with a dot are left out of
    // both the file list and the folder list.
    CoreFolderListing listing(folder.path() + "/", "*.*", kCoreScanWithoutExtension);
    EXPECT_TRUE(listing.allFiles());
    EXPECT_EQ(sorted(listing.files()), (std::vector<std::string>{"one", "plain", "two"}));
    EXPECT_EQ(listing.folders(), (std::vector<std::string>{"presets"}));

    folder.writeFile("three.txt", "x");
    std::filesystem::remove(folder / "one.gqo");
    // rescan reads the folder again, so the added "three" appears and the removed "one" is gone.
    listing.rescan();
    EXPECT_EQ(sorted(listing.files()), (std::vector<std::string>{"plain", "three", "two"}));
}

TEST(CoreFolderListing, MissingFolderGivesEmptyLists)
{
    TempFolder folder;
    // A folder that does not exist yields two empty lists.
    const CoreFolderListing listing(folder / "missing", "*.*", 0);
    EXPECT_TRUE(listing.files().empty());
    EXPECT_TRUE(listing.folders().empty());
}

TEST(CoreFileSearch, FindsMatchesAtEveryLevel)
{
    TempFolder folder;
    for (const char* name : {"top.fxp", "skip.txt", "l1/one.fxp", "l1/l2/two.FXP", "l1/l2/l3/three.fxp",
                             "l1/.hidden/secret.fxp", "other/four.fxp"})
        folder.writeFile(name, "x");
    // The match ignores case ("two.FXP"), "skip.txt" is filtered out, and "secret.fxp" is skipped
    // because it sits under a dot folder. root() is reported without the trailing "/".
    const CoreFileSearch search(folder.path() + "/", "*.fxp", 0);
    const std::string root = folder.path();
    EXPECT_EQ(sorted(search.files()),
              sorted({root + "/top.fxp", root + "/l1/one.fxp", root + "/l1/l2/two.FXP",
                      root + "/l1/l2/l3/three.fxp", root + "/other/four.fxp"}));
    EXPECT_EQ(search.root(), root);

    const CoreFileSearch bare(root, "*.*", kCoreScanWithoutExtension);
    // Six files: top, skip, one, two, three and four. Only the hidden secret is missing, and each
    // path loses its extension.
    EXPECT_EQ(bare.files().size(), 6u);
    EXPECT_NE(std::find(bare.files().begin(), bare.files().end(), root + "/l1/l2/l3/three"),
              bare.files().end());
}

TEST(CoreFileSearch, DoesNotFollowLinksOutOfTheTreeOrRoundInCycles)
{
    TempFolder outside;
    outside.writeFile("foreign.fxp", "x");
    TempFolder folder;
    folder.writeFile("a/inside.fxp", "x");
    // One link points outside the tree and one points back at the root. Neither is followed, so
    // the only match is the real file.
    std::filesystem::create_directory_symlink(outside.path(), folder / "a/out");
    std::filesystem::create_directory_symlink(folder.path(), folder / "a/loop");
    const CoreFileSearch search(folder.path(), "*.fxp", 0);
    EXPECT_EQ(search.files(), (std::vector<std::string>{folder.path() + "/a/inside.fxp"}));
}

TEST(CoreFileSearch, DeepTreesAreWalkedToTheBottom)
{
    TempFolder folder;
    std::string relative;
    // 120 nested levels, deep enough that the walk must not stop at some small depth.
    for (int i = 0; i < 120; ++i)
        relative += "d/";
    folder.writeFile(relative + "deep.fxp", "x");
    const CoreFileSearch search(folder.path(), "*.fxp", 0);
    EXPECT_EQ(search.files(), (std::vector<std::string>{folder / (relative + "deep.fxp")}));
}

} // namespace
