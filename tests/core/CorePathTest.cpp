/*
 * Tests the path helpers: splitting into drive, folder, base name and extension, extension
 * matching, adding trailing slashes, converting slashes, relative paths below a base, directory
 * checks, file-name filtering and folder normalisation. The split cases run through a
 * parameterised suite, so the buffer and std::string forms are checked against one expectation per
 * path. Both '/' and '\' act as separators in these cases. A leading letter and colon is taken as
 * the drive.
 */
#include "CORE/CorePath.h"

#include "core/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>

namespace
{

struct SplitCase
{
    const char* path;
    const char* drive;
    const char* folder;          // with a drive buffer given
    const char* folderWithDrive; // without one: the drive stays in front
    const char* name;
    const char* extension;
};

// The extension starts at the last '.' of the final component, so "archive.tar.gz" gives ".gz" and
// a dot in a folder such as "a/b.c/" is ignored. A leading dot makes the whole name the extension,
// as with ".bashrc". With no dot, a ':' starts the extension, as in "file:stream".
const SplitCase kSplitCases[] = {
    {"C:/presets/Bass.gqo", "C:", "/presets/", "C:/presets/", "Bass", ".gqo"},
    {"archive.tar.gz", "", "", "", "archive.tar", ".gz"},
    {"C:\\dir\\sub\\", "C:", "\\dir\\sub\\", "C:\\dir\\sub\\", "", ""},
    {"/home/user/.bashrc", "", "/home/user/", "/home/user/", "", ".bashrc"},
    {"a/b.c/file", "", "a/b.c/", "a/b.c/", "file", ""},
    {"mixed\\dir/name.ext", "", "mixed\\dir/", "mixed\\dir/", "name", ".ext"},
    {"x/file.txt:stream", "", "x/", "x/", "file", ".txt:stream"},
    {"x/file:stream", "", "x/", "x/", "file", ":stream"},
    {"C:name.txt", "C:", "", "C:", "name", ".txt"},
    {"name.", "", "", "", "name", "."},
    {"", "", "", "", "", ""},
};

// Lets gtest name each parameterised case by its path rather than dumping the struct's bytes.
void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << '"' << c.path << '"';
}

class SplitRule : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitRule, BufferFormsGiveEachPart)
{
    const SplitCase& c = GetParam();
    // Every buffer starts as "junk", so the checks prove each requested part is overwritten, even
    // when the part is empty.
    char drive[64] = "junk", folder[64] = "junk", name[64] = "junk", extension[64] = "junk";
    CoreSplitPath(c.path, drive, folder, name, extension);
    EXPECT_STREQ(drive, c.drive);
    EXPECT_STREQ(folder, c.folder);
    EXPECT_STREQ(name, c.name);
    EXPECT_STREQ(extension, c.extension);

    // Without a drive buffer the drive is kept at the front of the folder; for example,
    // "C:name.txt" gives the folder "C:".
    CoreSplitPath(c.path, nullptr, folder, nullptr, nullptr);
    EXPECT_STREQ(folder, c.folderWithDrive);

    char out[64];
    // Each getter writes into the shared out buffer and returns it, so every result is compared
    // before the next call overwrites it.
    EXPECT_STREQ(CoreGetFileFolder(c.path, out), c.folderWithDrive);
    EXPECT_STREQ(CoreGetFileBaseName(c.path, out), c.name);
    EXPECT_STREQ(CoreGetFileExtension(c.path, out), c.extension);
}

TEST_P(SplitRule, StringFormsAgreeWithBufferForms)
{
    const SplitCase& c = GetParam();
    EXPECT_EQ(CoreGetFileFolder(std::string(c.path)), c.folderWithDrive);
    EXPECT_EQ(CoreGetFileExtension(std::string(c.path)), c.extension);
    // CoreGetFileName yields the base name followed by the extension, e.g. "Bass" + ".gqo".
    EXPECT_EQ(CoreGetFileName(c.path), std::string(c.name) + c.extension);
}

INSTANTIATE_TEST_SUITE_P(Paths, SplitRule, ::testing::ValuesIn(kSplitCases));

TEST(CorePath, SplitLeavesMissingBuffersAlone)
{
    char name[16];
    CoreSplitPath("dir/file.txt", nullptr, nullptr, name, nullptr);
    EXPECT_STREQ(name, "file");
    // With a null output buffer the getter returns null instead of a result.
    EXPECT_EQ(CoreGetFileBaseName("dir/file.txt", nullptr), nullptr);
}

TEST(CorePath, HasFileExtensionTestsEachListedPiece)
{
    struct Case
    {
        const char* path;
        const char* list;
        bool expected;
    };
    // The list is split at '|', and each piece matches case-insensitively with or without its
    // leading dot. Only the last extension of the final component counts, so "archive.tar.gz" does
    // not match "tar", and "a.fxpp" does not match "fxp".
    const Case cases[] = {
        {"x.FXP", "fxp|.fxb", true},      {"x.fxb", "fxp|.fxb", true},
        {"x", "fxp|.fxb", false},         {"Bank.fxb", ".FXB", true},
        {"a.fx", "fxp", false},           {"a.fxpp", "fxp", false},
        {"dir.fxp/file", "fxp", false},   {"C:\\dir\\preset.Gqo", "wav|gqo|aif", true},
        {"archive.tar.gz", "tar", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CoreHasFileExtension(c.path, c.list), c.expected) << c.path << " in " << c.list;
}

TEST(CorePath, AddTrailingSlashAppendsOnlyWhenMissing)
{
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\dir\\", "C:\\dir\\"}, {"C:/dir", "C:/dir/"}, {"C:/dir/", "C:/dir/"}, {"", "/"}};
    for (const auto& [input, expected] : cases)
    {
        char buffer[32];
        std::strcpy(buffer, input);
        EXPECT_STREQ(CoreAddTrailingSlash(buffer), expected);
        std::string text = input;
        CoreAddTrailingSlash(text);
        EXPECT_EQ(text, expected);
    }
}

TEST(CorePath, ConvertSlashesByKind)
{
    std::string text = "C:\\a/b\\c";
    CoreConvertSlashes(kCoreSlashesToForward, text);
    EXPECT_EQ(text, "C:/a/b/c");
    CoreConvertSlashes(kCoreSlashesToBackward, text);
    EXPECT_EQ(text, "C:\\a\\b\\c");
    CoreConvertSlashes(0, text); // every kind but 2 turns '/' into '\'
    EXPECT_EQ(text, "C:\\a\\b\\c");

    char buffer[16] = "x\\y/z";
    // Passing the same pointer as source and destination converts in place and returns that
    // pointer.
    EXPECT_EQ(CoreConvertSlashes(kCoreSlashesToForward, buffer, buffer), buffer); // in place
    EXPECT_STREQ(buffer, "x/y/z");
    char out[16];
    EXPECT_STREQ(CoreConvertSlashes(kCoreSlashesToBackward, "x\\y/z", out), "x\\y\\z");
    // A null source yields null.
    EXPECT_EQ(CoreConvertSlashes(kCoreSlashesToForward, nullptr, out), nullptr);
}

TEST(CorePath, ConvertSlashesSharedBufferIsReusedAndBounded)
{
    // With a null destination the result goes into one shared buffer. The second call returns the
    // same pointer and overwrites the first result, so callers must copy a result before
    // converting again.
    const char* first = CoreConvertSlashes(kCoreSlashesToForward, "a\\b", nullptr);
    EXPECT_STREQ(first, "a/b");
    const char* second = CoreConvertSlashes(kCoreSlashesToForward, "c\\d", nullptr);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(second, "c/d");

    const std::string longText(5000, '\\');
    const char* cut = CoreConvertSlashes(kCoreSlashesToForward, longText.c_str(), nullptr);
    // Input longer than the shared buffer is cut to 2047 characters plus a terminator, so a
    // 5000-byte input still yields a terminated string.
    EXPECT_EQ(std::strlen(cut), 2047u);
    EXPECT_EQ(std::string(cut), std::string(2047, '/'));
}

TEST(CorePath, RelativePathBelowBaseFolder)
{
    struct Case
    {
        const char* base;
        const char* path;
        const char* expected;
    };
    // The base must match case-sensitively as a folder prefix, with either slash kind. The result
    // starts right after the matched base, so "C:\Data" leaves "/x.gqo" while "C:/Data/" leaves
    // "sub\x.gqo". When the base is not a folder prefix, as with "C:/Database", the whole path
    // comes back.
    const Case cases[] = {
        {"C:\\Data", "C:/Data/x.gqo", "/x.gqo"},
        {"D:/Data", "C:/Data/x.gqo", "C:/Data/x.gqo"},
        {"C:/Data/", "C:\\Data\\sub\\x.gqo", "sub\\x.gqo"},
        {"C:/data", "C:/Data/x.gqo", "C:/Data/x.gqo"}, // case counts
        {"C:/Data", "C:/Data", ""},
        {"C:/Data", "C:/Database/x.gqo", "C:/Database/x.gqo"}, // not below the base
    };
    for (const Case& c : cases)
    {
        const char* result = CoreGetRelativePath(c.base, c.path);
        EXPECT_STREQ(result, c.expected) << c.base << " / " << c.path;
        // The result always points into the path as given.
        EXPECT_GE(result, c.path);
        EXPECT_LE(result, c.path + std::strlen(c.path));
    }
}

TEST(CorePath, IsDirectoryOnRealFolders)
{
    TempFolder temp;
    const std::string folder = temp.makeFolder("sub");
    const std::string file = temp.writeFile("file.txt", "x");
    // The symlink must count as a directory too, so the check follows links.
    std::filesystem::create_directory_symlink(folder, temp / "link");

    EXPECT_TRUE(CoreIsDirectory(folder.c_str()));
    EXPECT_TRUE(CoreIsDirectory((folder + "/").c_str()));
    EXPECT_TRUE(CoreIsDirectory((folder + "\\").c_str()));
    EXPECT_TRUE(CoreIsDirectory((temp.path() + "\\sub").c_str())); // '\' separates too
    EXPECT_TRUE(CoreIsDirectory((temp / "link").c_str()));
    EXPECT_TRUE(CoreIsDirectory("/"));
    EXPECT_FALSE(CoreIsDirectory(file.c_str()));
    EXPECT_FALSE(CoreIsDirectory((temp / "missing").c_str()));
    // Empty and null paths are rejected rather than taken as the current folder.
    EXPECT_FALSE(CoreIsDirectory(""));
    EXPECT_FALSE(CoreIsDirectory(nullptr));
}

TEST(CorePath, InvalidFileNameCharacters)
{
    // The rejected set includes '.', so filtered names lose their dots, as "1.0" becoming "10"
    // shows below. '?' stays valid.
    for (char c : std::string("^:*.\",/\\[];|=<>"))
        EXPECT_FALSE(CoreIsValidFileNameChar(c)) << c;
    for (char c : std::string("?- aZ09_()!&'"))
        EXPECT_TRUE(CoreIsValidFileNameChar(c)) << c;
}

TEST(CorePath, MakeValidFileNameDropsInvalidCharacters)
{
    std::string out = "old content";
    // The old content of the output string is replaced, and the result is also returned.
    EXPECT_EQ(CoreMakeValidFileName(out, "My: Preset 1.0"), "My Preset 10");
    EXPECT_EQ(out, "My Preset 10");
    EXPECT_EQ(CoreMakeValidFileName(out, "a/b\\c<d>e|f?"), "abcdef?");
    EXPECT_EQ(CoreMakeValidFileName(out, ""), "");
}


TEST(CorePath, HasExtensionComparesTheWholeExtension)
{
    struct Case
    {
        const char* path;
        const char* extension;
        bool expected;
    };
    // The extension argument includes its dot and must match the whole last extension, ignoring
    // case. An empty extension matches a name that has none.
    const Case cases[] = {
        {"x/Bank.FXB", ".fxb", true}, {"x/Bank", ".fxb", false},      {"x/Bank.fxb", "fxb", false},
        {"a.tar.gz", ".gz", true},    {"a.tar.gz", ".tar.gz", false}, {"dir.fxb/file", ".fxb", false},
        {"x/Bank", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CoreHasExtension(c.path, c.extension), c.expected) << c.path << " " << c.extension;
    EXPECT_FALSE(CoreHasExtension(nullptr, ".fxb"));
}

TEST(CorePath, NormalizeFolderPath)
{
    // Backslashes become '/', repeated separators collapse, and a non-empty path gains a trailing
    // '/'. Each "/.." removes the folder before it, but the first folder is never removed.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"x", "x/"},
        {"a\\b/../c//d", "a/c/d/"},
        {"a/../b", "a/b/"}, // the first folder is never taken away
        {"a/b/c/../../d", "a/d/"},
        {"C:\\Presets\\\\Bass\\", "C:/Presets/Bass/"},
        {"/home/u/x/..", "/home/u/"},
        {"/..", "/../"},    // a "/.." at the very start stays
        {"a/b/..c", "ac/"}, // "/.." counts whatever follows it
    };
    for (const auto& [input, expected] : cases)
    {
        std::string path = input;
        CoreNormalizeFolderPath(path);
        EXPECT_EQ(path, expected) << input;
    }
}

} // namespace
