/*
 * Tests the Os process helpers. These cover Windows-style command-line splitting, starting
 * programs from PATH by argument list with no shell in between, reaping ended children, running a
 * program to collect its output and exit status, looking programs up on the path, and handing
 * paths or web addresses to xdg-open. The open tests use RecordedProcessStarts and ProgramsOnPath,
 * so they check the argument lists recorded for each start and which programs are visible for each
 * case. The reaping test reads /proc to find this process's zombie children, so it needs Linux.
 */
#include "platform/os/Processes.h"

#include "core/ProgramsOnPath.h"
#include "core/RecordedProcessStarts.h"
#include "core/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

namespace
{

using Arguments = std::vector<std::string>;

TEST(Processes, SplitsCommandLinesAsWindowsProgramsDo)
{
    // Each case pairs a raw line with the arguments it must split into.
    const struct
    {
        const char* line;
        Arguments arguments;
    } cases[] = {
        {"explorer \"/home/u/My Presets/\"", {"explorer", "/home/u/My Presets/"}},
        {"  a\t b  ", {"a", "b"}},
        {"\"\"", {""}},
        {"a\"b c\"d", {"ab cd"}},
        {"a\\\\b", {"a\\\\b"}},        // backslashes not before a quote stay
        {"\"a\\\\\" b", {"a\\", "b"}}, // 2n backslashes + quote: n, and the quote closes
        {"a\\\"b", {"a\"b"}},          // 2n+1 backslashes + quote: n and a literal quote
        {"\"a \"\"quoted\"\" b\"", {"a \"quoted\" b"}},
        {"", {}},
        {"; rm -rf / && `x` $(y)", {";", "rm", "-rf", "/", "&&", "`x`", "$(y)"}},
    };
    // An empty pair of quotes still yields one empty argument, while the empty line yields none.
    // Shell syntax such as ;, && and backticks is split only at blanks, like any other text.
    for (const auto& c : cases)
        EXPECT_EQ(Os::splitCommandLine(c.line), c.arguments) << c.line;
}

// Polls up to 500 times at 10 ms, about five seconds, since the started child may not have run yet
// when startProcess returns.
bool waitForFile(const std::string& path)
{
    for (int i = 0; i < 500; ++i)
    {
        if (std::filesystem::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(Processes, StartsProgramsFromPathWithoutAShell)
{
    TempFolder temp;
    // Shell syntax in an argument is only text: the file gets exactly this name.
    const std::string marker = temp / "made by touch; $(echo no) `x`";
    // The whole marker path reaches touch as one argument, so its quoting and $() are never
    // interpreted.
    ASSERT_TRUE(Os::startProcess({"touch", marker}));
    EXPECT_TRUE(waitForFile(marker));
    // A program that is not on the path and an empty argument list both make startProcess fail.
    EXPECT_FALSE(Os::startProcess({"no-such-program-here"}));
    EXPECT_FALSE(Os::startProcess({}));
}

// The children of this process that have ended and wait to be reaped.
std::set<int> zombieChildren()
{
    std::set<int> zombies;
    // Walks every /proc entry; entries that are not processes have no readable stat file and are
    // skipped by the failed getline.
    for (const auto& entry : std::filesystem::directory_iterator("/proc"))
    {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and parentheses.
        const size_t nameEnd = line.rfind(')');
        // The state sits two characters after the last ')' and the parent pid starts four after
        // it. For example, in "12 (a) Z 34" the ')' is at 5, the state at 7 and the parent at 9,
        // and the size check keeps these reads inside the line.
        if (nameEnd == std::string::npos || nameEnd + 4 >= line.size())
            continue;
        const char state = line[nameEnd + 2];
        const int parent = std::atoi(line.c_str() + nameEnd + 4);
        // atoi on the start of the line reads the leading pid.
        if (state == 'Z' && parent == getpid())
            zombies.insert(std::atoi(line.c_str()));
    }
    return zombies;
}

TEST(Processes, EndedChildrenAreReapedAtTheNextStart)
{
    ASSERT_TRUE(Os::startProcess({"true"}));
    std::set<int> ended = zombieChildren();
    // Polls up to about five seconds until the "true" child has exited and shows up as a zombie.
    for (int i = 0; i < 500 && ended.empty(); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ended = zombieChildren();
    }
    ASSERT_EQ(ended.size(), 1u);
    ASSERT_TRUE(Os::startProcess({"true"}));
    // Every zombie seen before the second start must be gone after it. The new child may itself be
    // a zombie by now, which is why only the earlier ones are checked.
    for (int pid : zombieChildren())
        EXPECT_EQ(ended.count(pid), 0u) << "child " << pid << " was never reaped";
}

TEST(Processes, RunCollectsOutputAndExitStatus)
{
    std::string output;
    // printf reuses its format for each remaining argument, so "a b" arrives as one argument and
    // the output is "a b|c|".
    EXPECT_EQ(Os::runProcess({"printf", "%s|", "a b", "c"}, &output), 0);
    EXPECT_EQ(output, "a b|c|");
    // The result is the child's exit status, 1 for false; a null output pointer is accepted.
    EXPECT_EQ(Os::runProcess({"false"}, nullptr), 1);
    // -1 marks a program that could not be started at all, apart from any exit status.
    EXPECT_EQ(Os::runProcess({"no-such-program-here"}, &output), -1);
}

TEST(Processes, FindsProgramsOnThePath)
{
    EXPECT_TRUE(Os::programExists("touch"));
    // An absolute path counts when it names an executable; /etc/passwd exists but is not
    // executable.
    EXPECT_TRUE(Os::programExists("/bin/sh"));
    EXPECT_FALSE(Os::programExists("no-such-program-here"));
    EXPECT_FALSE(Os::programExists("/etc/passwd"));
    EXPECT_FALSE(Os::programExists(""));
}

TEST(Processes, OpensPathsAndWebAddressesOnly)
{
    // The working folder is needed because relative targets are made absolute against it.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    // Only http and https addresses, in any letter case, go to xdg-open unchanged. Any other
    // target that is accepted is treated as a path, and a relative one gets the working folder in
    // front, so "-rf" or "C:/Presets" begins with '/'. Other schemes and the empty target start
    // nothing.
    const struct
    {
        const char* target;
        bool opened;
        std::string argument;
    } cases[] = {
        {"https://example.com/page?a=1&b=2", true, "https://example.com/page?a=1&b=2"},
        {"HTTP://example.com", true, "HTTP://example.com"},
        {"/home/u/My Presets/", true, "/home/u/My Presets/"},
        {"relative/folder", true, std::string(cwd) + "/relative/folder"},
        {"-rf", true, std::string(cwd) + "/-rf"},
        {"C:/Presets", true, std::string(cwd) + "/C:/Presets"},
        {"file:///etc/passwd", false, ""},
        {"javascript:alert(1)", false, ""},
        {"smb://server/share", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases)
    {
        // A fresh recorder for each case, so starts do not carry over between cases.
        RecordedProcessStarts starts;
        EXPECT_EQ(Os::openWithDesktop(c.target), c.opened) << c.target;
        if (c.opened)
            EXPECT_EQ(starts.started, (std::vector<Arguments>{{"xdg-open", c.argument}})) << c.target;
        else
            EXPECT_TRUE(starts.started.empty()) << c.target;
    }
}

TEST(Processes, TellWhyNothingOpensWithoutXdgOpen)
{
    // The message depends only on whether xdg-open is on the path and on whether the target is a
    // web address, in any letter case. Other programs such as zenity do not help, and with
    // xdg-open present the reason is empty.
    const struct
    {
        std::vector<std::string> programs;
        const char* target;
        const char* why;
    } cases[] = {
        {{}, "/home/u/My Presets/", "Nothing opens folders here: install xdg-utils"},
        {{}, "https://example.com/page", "Nothing opens web pages here: install xdg-utils"},
        {{}, "HTTP://example.com", "Nothing opens web pages here: install xdg-utils"},
        {{"zenity", "kdialog"}, "/home/u/My Presets/", "Nothing opens folders here: install xdg-utils"},
        {{"xdg-open"}, "/home/u/My Presets/", ""},
        {{"xdg-open"}, "https://example.com/page", ""},
    };
    for (const auto& c : cases)
    {
        // Scoped to one case, so each case sees only its own list of programs.
        ProgramsOnPath path(c.programs);
        EXPECT_EQ(Os::whyNothingOpens(c.target), c.why) << c.target << " " << c.programs.size();
    }
}

} // namespace
