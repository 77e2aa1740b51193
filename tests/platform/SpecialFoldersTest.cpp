/*
 * Tests how Os finds the user's folders from HOME, the XDG variables and the user-dirs.dirs file.
 * It also checks the path of the running program and the 32-bit tick clock with an injectable
 * source. Each folder test sets the variables it relies on through a ScopedEnvironment.
 */
#include "platform/os/SpecialFolders.h"
#include "platform/os/TickClock.h"

#include "core/ScopedEnvironment.h"
#include "core/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{

TEST(SpecialFolders, DefaultsLieUnderHome)
{
    TempFolder temp;
    ScopedEnvironment environment;
    // HOME ends in a slash: homeFolder returns it as given, while derived folders are joined
    // without doubling the slash.
    environment.set("HOME", temp.path() + "/");
    for (const char* name : {"XDG_DESKTOP_DIR", "XDG_DOCUMENTS_DIR", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        environment.unset(name);
    // A relative XDG_CONFIG_HOME is ignored and the HOME default is used.
    environment.set("XDG_CONFIG_HOME", "relative/is/ignored");
    EXPECT_EQ(Os::homeFolder(), temp.path() + "/");
    EXPECT_EQ(Os::configHomeFolder(), temp / ".config");
    EXPECT_EQ(Os::desktopFolder(), temp / "Desktop");
    EXPECT_EQ(Os::documentsFolder(), temp / "Documents");
    EXPECT_EQ(Os::dataHomeFolder(), temp / ".local/share");
    EXPECT_EQ(Os::cacheHomeFolder(), temp / ".cache");
}

TEST(SpecialFolders, UserDirectoriesFileNamesDesktopAndDocuments)
{
    TempFolder temp;
    ScopedEnvironment environment;
    environment.set("HOME", temp.path());
    environment.set("XDG_CONFIG_HOME", temp / "config");
    environment.unset("XDG_DESKTOP_DIR");
    environment.unset("XDG_DOCUMENTS_DIR");
    // Values in the file may begin with $HOME, which is replaced, and may escape quotes with
    // backslashes; a trailing slash is dropped.
    temp.writeFile("config/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                            "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                            "XDG_DOCUMENTS_DIR=\"/srv/docs/\\\"quoted\\\"/\"\n");
    EXPECT_EQ(Os::desktopFolder(), temp / "Schreibtisch");
    EXPECT_EQ(Os::documentsFolder(), "/srv/docs/\"quoted\"");
}

TEST(SpecialFolders, EnvironmentOverridesEveryKind)
{
    TempFolder temp;
    ScopedEnvironment environment;
    environment.set("XDG_CONFIG_HOME", temp / "config");
    temp.writeFile("config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/FromFile\"\n");
    // The environment variable wins over the file entry, and trailing slashes, even doubled, are
    // stripped.
    environment.set("XDG_DESKTOP_DIR", temp / "desk/");
    environment.set("XDG_DOCUMENTS_DIR", temp / "docs");
    environment.set("XDG_DATA_HOME", temp / "data");
    environment.set("XDG_CACHE_HOME", temp / "cache//");
    EXPECT_EQ(Os::desktopFolder(), temp / "desk");
    EXPECT_EQ(Os::documentsFolder(), temp / "docs");
    EXPECT_EQ(Os::dataHomeFolder(), temp / "data");
    EXPECT_EQ(Os::cacheHomeFolder(), temp / "cache");
}

TEST(SpecialFolders, ModulePathNamesThisProgram)
{
    const std::string path = Os::modulePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path[0], '/');
    // Relies on the test binary's name.
    EXPECT_NE(path.find("platform_tests"), std::string::npos) << path;
}

std::atomic<std::uint32_t> fakeNow{0};

TEST(TickClock, InjectedClockReplacesTheSystemsAndWraps)
{
    const std::uint32_t first = Os::tickCount();
    const std::uint32_t second = Os::tickCount();
    // Two reads in a row differ by less than a second; the unsigned difference stays right even
    // across a wrap.
    EXPECT_LT(std::uint32_t(second - first), 1000u) << "monotonic, modulo the wrap";

    Os::setTickSource([] { return fakeNow.load(); });
    // This is 16 ticks before the 32-bit counter wraps, so adding 0x20 lands at 0x10.
    fakeNow = 0xFFFFFFF0u;
    const std::uint32_t before = Os::tickCount();
    fakeNow += 0x20u;
    EXPECT_EQ(Os::tickCount(), 0x10u);
    EXPECT_EQ(std::uint32_t(Os::tickCount() - before), 0x20u) << "differences survive the wrap";
    Os::setTickSource(nullptr);
    // Passing nullptr brings back the system clock.
    EXPECT_NE(Os::tickCount(), 0x10u);
}

} // namespace
