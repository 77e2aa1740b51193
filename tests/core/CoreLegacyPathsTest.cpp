/*
 * Tests the path helpers. The base-name, extension and folder functions return pointers into a
 * buffer kept per thread, valid until the next call on that thread. The slash conversions work in
 * place and accept null. CorePathComponents turns a path into separator-free components stored one
 * after another in a NUL-terminated block.
 */
#include "CORE/CoreLegacyPaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

namespace
{

struct SplitCase
{
    const char* path;
    const char* baseName;
    const char* extension;
    const char* folder;
};

TEST(CoreLegacyPaths, PartsOfAPath)
{
    // The extension starts at the last dot of the last component, so "archive.tar.gz" gives ".gz".
    // A name that starts with a dot is all extension, the folder keeps its trailing separator, and
    // both kinds of slash split.
    for (const SplitCase& c :
         {SplitCase{"D:/Presets/Lead.fxp", "Lead", ".fxp", "D:/Presets/"},
          SplitCase{"C:\\a\\b\\archive.tar.gz", "archive.tar", ".gz", "C:\\a\\b\\"},
          SplitCase{"/home/me/.hidden", "", ".hidden", "/home/me/"}, SplitCase{"folder/", "", "", "folder/"},
          SplitCase{"plain", "plain", "", ""}, SplitCase{"", "", "", ""}})
    {
        EXPECT_STREQ(CoreGetFileBaseName(c.path), c.baseName) << c.path;
        EXPECT_STREQ(CoreGetFileExtension(c.path), c.extension) << c.path;
        EXPECT_STREQ(CoreGetFileFolder(c.path), c.folder) << c.path;
    }
    EXPECT_STREQ(CoreGetFileBaseName(nullptr), "");
}

TEST(CoreLegacyPaths, ResultLivesUntilTheNextCallOnTheSameThread)
{
    const char* first = CoreGetFileBaseName("a/first.txt");
    const std::string kept = first;
    std::string other;
    std::thread([&] { other = CoreGetFileBaseName("b/other.txt"); }).join();
    // The other thread's call did not overwrite this thread's result.
    EXPECT_STREQ(first, "first") << "another thread has a buffer of its own";
    EXPECT_EQ(other, "other");
    const char* second = CoreGetFileBaseName("c/second.txt");
    EXPECT_STREQ(second, "second");
    EXPECT_EQ(kept, "first");
}

TEST(CoreLegacyPaths, SlashConversionInPlace)
{
    char text[] = "a/b\\c/d";
    CoreSlashesToBackslashes(text);
    EXPECT_STREQ(text, "a\\b\\c\\d");
    CoreBackslashesToSlashes(text);
    EXPECT_STREQ(text, "a/b/c/d");
    CoreBackslashesToSlashes(nullptr);
    CoreSlashesToBackslashes(nullptr);
}

std::vector<std::string> components(const CorePathComponents& parts)
{
    std::vector<std::string> out;
    // Components run up to the first of the three closing NULs.
    const char* end = parts.text.data() + parts.text.size() - 3;
    for (const char* p = parts.current; p <= end; p += std::strlen(p) + 1)
        out.emplace_back(p);
    return out;
}

TEST(CorePathComponents, SplitsAtEverySeparator)
{
    // The leading separator is dropped, current points at the first component and last at the
    // final one.
    const CorePathComponents parts("/a/b/c.txt");
    EXPECT_EQ(components(parts), (std::vector<std::string>{"a", "b", "c.txt"}));
    EXPECT_STREQ(parts.last, "c.txt");
    EXPECT_EQ(parts.current, parts.text.data());
    // Three NULs follow the text.
    ASSERT_EQ(parts.text.size(), std::strlen("a/b/c.txt") + 3);
    EXPECT_EQ(parts.text[parts.text.size() - 1], '\0');

    const CorePathComponents mixed("\\x\\y/z");
    EXPECT_EQ(components(mixed), (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_STREQ(mixed.last, "z");

    const CorePathComponents trailing("dir/");
    EXPECT_STREQ(trailing.last, "");
    // A trailing separator leaves an empty last component at offset 4, just after "dir" and its
    // NUL.
    EXPECT_EQ(trailing.last, trailing.text.data() + 4);

    const CorePathComponents single("name");
    EXPECT_EQ(single.last, single.text.data());

    const std::string deep(5000, 'd');
    // A 5000-character component is kept whole, with no length limit on a component.
    const CorePathComponents longPath(("/" + deep + "/end").c_str());
    EXPECT_STREQ(longPath.last, "end");
    EXPECT_EQ(std::string(longPath.current), deep);
}

} // namespace
