/*
 * Exercises the core system helpers on Linux: special-folder lookup, the module path, starting
 * processes, opening paths with the desktop, and the tick clock. The special-folder fixture points
 * the XDG variables into a fresh temporary folder through ScopedEnvironment, so every expected
 * path is built from that folder and the variables are restored afterwards. Most process tests
 * install RecordedProcessStarts, which records the argument vector instead of starting a program.
 * The one test that needs a real program runs without the recorder. The tick test swaps the
 * platform tick source and clears it again.
 */
#include "CORE/CoreSystem.h"

#include "core/RecordedProcessStarts.h"
#include "core/ScopedEnvironment.h"
#include "core/TempFolder.h"
#include "platform/os/Processes.h"
#include "platform/os/TickClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

namespace
{

using Arguments = std::vector<std::string>;

class CoreSpecialFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        environment_.set("XDG_DESKTOP_DIR", temp_ / "Desktop");
        // This value already ends with '/', and the expectation for its kind is still "data/", so
        // the lookup must not add a second slash.
        environment_.set("XDG_DATA_HOME", temp_ / "data/");
        environment_.set("XDG_DOCUMENTS_DIR", temp_ / "Documents");
        environment_.set("XDG_CACHE_HOME", temp_ / "cache");
    }
    // temp_ is declared before environment_, so it is built first (SetUp reads it) and destroyed
    // last, after the variables have been put back.
    TempFolder temp_;
    ScopedEnvironment environment_;
};

TEST_F(CoreSpecialFolder, EachKindEndsWithASlashAndTakesASubFolder)
{
    // For the unnamed kinds 4 and -1 the expected text is empty, with or without a sub-folder.
    const struct
    {
        CoreSpecialFolderKind kind;
        const char* subFolder;
        std::string expected;
    } cases[] = {
        {kCoreFolderDesktop, nullptr, temp_ / "Desktop/"},
        {kCoreFolderCommonProgramFilesX86, nullptr, temp_ / "data/"},
        {kCoreFolderCommonProgramFilesX86, "X", temp_ / "data/X"},
        {kCoreFolderCommonDocuments, nullptr, temp_ / "Documents/"},
        {kCoreFolderCommonAppData, nullptr, temp_ / "cache/"},
        {kCoreFolderCommonAppData, "Orlesta/0.cache", temp_ / "cache/Orlesta/0.cache"},
        {4, nullptr, ""},
        {4, "X", ""},
        {-1, "X", ""},
    };
    for (const auto& c : cases)
    {
        char out[4096];
        // Filling with 'x' means the check below passes only if the call writes its own
        // terminator; leftovers from an earlier case cannot match by chance.
        std::memset(out, 'x', sizeof(out));
        EXPECT_EQ(CoreGetSpecialFolder(out, c.kind, c.subFolder), out);
        EXPECT_EQ(std::string(out), c.expected) << c.kind << " " << (c.subFolder ? c.subFolder : "null");
    }
}

TEST_F(CoreSpecialFolder, WithoutABufferTheSharedOneServes)
{
    // With a null buffer the call returns storage of its own. The next check shows both calls
    // return the same pointer, so the first text is copied before the second call overwrites it.
    const char* first = CoreGetSpecialFolder(nullptr, kCoreFolderDesktop, nullptr);
    EXPECT_EQ(std::string(first), temp_ / "Desktop/");
    const char* second = CoreGetSpecialFolder(nullptr, kCoreFolderCommonAppData, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::string(second), temp_ / "cache/");
}

TEST(CoreModulePath, FolderIsThePathUpToItsLastSlash)
{
    char path[kCoreModulePathSize];
    char folder[kCoreModulePathSize];
    CoreGetModulePath(path);
    CoreGetModuleFolder(folder);
    const std::string full = path;
    ASSERT_FALSE(full.empty());
    // The module path is the running test executable, which must be named core_tests. Unlike
    // special folders, the folder form drops the final '/'.
    EXPECT_EQ(full.substr(full.rfind('/') + 1), "core_tests");
    EXPECT_EQ(std::string(folder), full.substr(0, full.rfind('/')));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST(CoreStartProcess, SplitsTheCommandLineIntoArguments)
{
    RecordedProcessStarts starts;
    // The quoted part stays one argument even though it holds a space, and its quotes are removed.
    // The recorder returns true, so the call reports success without starting anything.
    EXPECT_TRUE(CoreStartProcess("xdg-open \"/home/u/My Presets/\""));
    EXPECT_EQ(starts.started, (std::vector<Arguments>{{"xdg-open", "/home/u/My Presets/"}}));
}

TEST(CoreStartProcess, StartsRealProgramsAndReportsFailure)
{
    TempFolder temp;
    const std::string marker = temp / "started marker";
    EXPECT_TRUE(CoreStartProcess(("touch \"" + marker + "\"").c_str()));
    bool made = false;
    // The started program runs on its own, so the marker may not exist yet when the call returns.
    // The loop polls up to 500 times at 10 ms, about five seconds.
    for (int i = 0; i < 500 && !made; ++i)
    {
        made = std::filesystem::exists(marker);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(made);
    // A program that cannot be found, an empty command and a null command must each report false.
    EXPECT_FALSE(CoreStartProcess("no-such-program-here --flag"));
    EXPECT_FALSE(CoreStartProcess(""));
    EXPECT_FALSE(CoreStartProcess(nullptr));
}

TEST(CoreShellOpen, OpensPathsAndWebAddressesWithTheDesktop)
{
    RecordedProcessStarts starts;
    CoreShellOpen("/home/u/Desktop/Installer.run");
    CoreShellOpen("https://example.com/product");
    // Only the plain path and the https address are expected to reach xdg-open; this file: address
    // and the null call start nothing.
    CoreShellOpen("file:///etc/shadow");
    CoreShellOpen(nullptr);
    EXPECT_EQ(starts.started, (std::vector<Arguments>{{"xdg-open", "/home/u/Desktop/Installer.run"},
                                                      {"xdg-open", "https://example.com/product"}}));
}

TEST(CoreGetTickCount, ReadsThePlatformClock)
{
    // The source returns a fixed 123456. It is cleared below; an EXPECT failure does not stop the
    // test, so that line still runs.
    Os::setTickSource([]() -> std::uint32_t { return 123456u; });
    EXPECT_EQ(CoreGetTickCount(), 123456u);
    Os::setTickSource(nullptr);
}

} // namespace
