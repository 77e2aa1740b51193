/*
 * Checks the updater's address and file helpers, each by running a table of inputs through one
 * function and comparing every result. The helpers parse a server as a host with an optional port,
 * split an update URL into scheme, host, port and path, and decide whether a URL names the
 * configured server. Others reduce a URL path to one plain file name, choose a path where nothing
 * exists yet, and write new files directly or through a hidden partial file. The file tests work
 * in a fresh TempFolder, so its listing shows every file a helper left behind.
 */
#include "update/DownloadFile.h"
#include "update/UpdateServer.h"

#include "core/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using Loriv::ServerAddress;
using Loriv::UpdateUrl;

// Without a port the host gets 80. Port 0, port 65536, an empty port and a port with trailing
// letters are rejected, as are a scheme, a path, a user part, a space and a line break.
TEST(UpdateAddressTest, ServerAddressesAreHostsWithAnOptionalPort)
{
    struct Case
    {
        const char* text;
        bool valid;
        const char* host;
        int port;
    };
    const Case cases[] = {
        {"support.example.com", true, "support.example.com", 80},
        {"127.0.0.1:8080", true, "127.0.0.1", 8080},
        {"h:65535", true, "h", 65535},
        {"", false, "", 0},
        {"h:", false, "", 0},
        {"h:0", false, "", 0},
        {"h:65536", false, "", 0},
        {"h:80x", false, "", 0},
        {"http://h", false, "", 0},
        {"h/path", false, "", 0},
        {"user@h", false, "", 0},
        {"h h", false, "", 0},
        {"h\r\nX: y", false, "", 0},
    };
    for (const Case& c : cases)
    {
        // The output starts with a sentinel host, so the invalid cases can show that a rejected
        // parse writes nothing into it.
        ServerAddress address{"unchanged", 1};
        EXPECT_EQ(Loriv::parseServerAddress(c.text, &address), c.valid) << c.text;
        if (c.valid)
        {
            EXPECT_EQ(address.host, c.host);
            EXPECT_EQ(address.port, c.port);
        }
        else
        {
            EXPECT_EQ(address.host, "unchanged") << c.text;
        }
    }
}

TEST(UpdateAddressTest, UpdateUrlsSplitIntoSchemeHostPortAndPath)
{
    struct Case
    {
        const char* url;
        bool valid;
        bool secure;
        const char* host;
        int port;
        const char* path;
    };
    const Case cases[] = {
        {"http://host/dl/new setup.exe", true, false, "host", 80, "dl/new setup.exe"},
        {"host/dl/a.exe", true, false, "host", 80, "dl/a.exe"},
        {"host:8080/a.exe", true, false, "host", 8080, "a.exe"},
        {"https://host/a.exe", true, true, "host", 443, "a.exe"},
        {"https://host:8443/a.exe", true, true, "host", 8443, "a.exe"},
        {"host", true, false, "host", 80, ""},
        {"ftp://host/a.exe", false, false, "", 0, ""},
        {"HTTP://host/a.exe", false, false, "", 0, ""}, // the scheme is taken off only in lower case
        {"javascript:alert(1)", false, false, "", 0, ""},
        {"http://user@host/a.exe", false, false, "", 0, ""},
        {"http://host/a\r\nX: y", false, false, "", 0, ""},
        {"http:///a.exe", false, false, "", 0, ""},
    };
    for (const Case& c : cases)
    {
        UpdateUrl url;
        // Rejected URLs skip the field checks, so nothing is asserted about what parseUpdateUrl
        // leaves in url on failure.
        EXPECT_EQ(Loriv::parseUpdateUrl(c.url, &url), c.valid) << c.url;
        if (!c.valid)
            continue;
        EXPECT_EQ(url.secure, c.secure) << c.url;
        EXPECT_EQ(url.server.host, c.host) << c.url;
        EXPECT_EQ(url.server.port, c.port) << c.url;
        EXPECT_EQ(url.path, c.path) << c.url;
    }
}

// Host naming ignores letter case ("HOST.example.com" matches "host.EXAMPLE.com"). Being on the
// server also needs the same port: 81 against 80 and 8080 against 80 both fail. The https URL
// defaults to 443, so it differs from the server's 80 at least by port.
TEST(UpdateAddressTest, OnlyTheServersHostAndPortAreTheServer)
{
    struct Case
    {
        const char* url;
        ServerAddress server;
        bool host; // names the server's host
        bool on;   // is the server itself
    };
    const Case cases[] = {
        {"HOST.example.com:81/x", {"host.EXAMPLE.com", 81}, true, true},
        {"HOST.example.com:81/x", {"host.EXAMPLE.com", 80}, true, false},
        {"host.example.com/x", {"host.example.com", 80}, true, true},
        {"http://host.example.com:8080/x", {"host.example.com", 80}, true, false},
        {"https://host.example.com/x", {"host.example.com", 80}, true, false},
        {"host.example.com:81/x", {"other.example.com", 81}, false, false},
    };
    for (const Case& c : cases)
    {
        UpdateUrl url;
        ASSERT_TRUE(Loriv::parseUpdateUrl(c.url, &url)) << c.url;
        EXPECT_EQ(Loriv::namesServerHost(url, c.server), c.host) << c.url;
        EXPECT_EQ(Loriv::isOnServer(url, c.server), c.on) << c.url << " on port " << c.server.port;
    }
}

// Only the last segment survives, split at either kind of slash, so "../../../etc/passwd" gives
// "passwd". Leading dots and spaces, trailing spaces and control bytes are removed, and the names
// ".", ".." and "" come out empty. The literal with explicit length 16 also carries its
// terminating zero byte, which is dropped with the other control bytes. Query characters such as
// "?" and "=" stay.
TEST(DownloadFileTest, NamesFromAnAddressBecomeOnePlainFileName)
{
    struct Case
    {
        std::string path;
        std::string name;
    };
    const Case cases[] = {
        {"dl/new setup.exe", "new setup.exe"},
        {"setup.exe", "setup.exe"},
        {"../../../etc/passwd", "passwd"},
        {"dl\\..\\evil.exe", "evil.exe"},
        {"dl/.bashrc", "bashrc"},
        {"dl/ . .hidden.exe  ", "hidden.exe"},
        {std::string("dl/se\x01tu\x7fp\n.exe", 16), "setup.exe"},
        {"dl/..", ""},
        {"dl/.", ""},
        {"dl/", ""},
        {"", ""},
        {"get.php?file=a.exe", "get.php?file=a.exe"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Loriv::safeDownloadFileName(c.path), c.name) << c.path;

    // Long names keep their extension and never end inside a character.
    const std::string longName = Loriv::safeDownloadFileName("dl/" + std::string(150, 'a') + "\xc3\xa9" +
                                                             std::string(150, 'b') + ".exe");
    // The input name is 150 + 2 + 150 + 4 = 306 bytes, so it must be shortened while keeping
    // ".exe".
    EXPECT_LE(longName.size(), Loriv::kMaxDownloadNameLength);
    EXPECT_EQ(longName.substr(longName.size() - 4), ".exe");
    const std::string cutAtAccent =
        Loriv::safeDownloadFileName("dl/" + std::string(195, 'a') + "\xc3\xa9" + "tail.exe");
    // The cut falls in or just after the two-byte character, and the stem goes back to the last
    // whole character: 195 'a' then ".exe", with no half character and no "tail".
    EXPECT_EQ(cutAtAccent, std::string(195, 'a') + ".exe");
}

// chooseNewFilePath returns base + name when nothing is there, otherwise it puts " (n)" before the
// extension, counting from 1. A name without an extension takes the number at its end.
TEST(DownloadFileTest, ANewPathNeverNamesSomethingThatExists)
{
    TempFolder folder;
    const std::string base = folder.path() + "/";
    EXPECT_EQ(Loriv::chooseNewFilePath(base, "setup.exe"), base + "setup.exe");
    folder.writeFile("setup.exe", "1");
    folder.writeFile("setup (1).exe", "2");
    EXPECT_EQ(Loriv::chooseNewFilePath(base, "setup.exe"), base + "setup (2).exe");
    // A link counts as taken even when it points nowhere.
    ASSERT_EQ(::symlink((folder / "nowhere").c_str(), (folder / "readme").c_str()), 0);
    // The dangling link makes "readme" taken, so existence is judged on the link itself, not on
    // what it points to.
    EXPECT_EQ(Loriv::chooseNewFilePath(base, "readme"), base + "readme (1)");
    EXPECT_EQ(Loriv::chooseNewFilePath(base, ""), "");
    // With "setup.exe" and every suffix from (1) through (99) present, no candidate is left, and
    // the empty string stands for failure.
    for (int n = 2; n <= 99; ++n)
        folder.writeFile("setup (" + std::to_string(n) + ").exe", "x");
    EXPECT_EQ(Loriv::chooseNewFilePath(base, "setup.exe"), "");
}

// writeNewFile only ever creates. An existing file, or a link at the name, gives Exists and keeps
// the old bytes and the link's target. A missing parent folder gives Failed, and zero bytes still
// create an empty file. The final count of 4 is a.bin, target, link.exe and empty.bin.
TEST(DownloadFileTest, NewFilesAreWrittenWholeAndNothingThereIsTouched)
{
    TempFolder folder;
    EXPECT_EQ(Loriv::writeNewFile(folder / "a.bin", "abc", 3), Loriv::NewFileResult::Written);
    EXPECT_EQ(TempFolder::readFile(folder / "a.bin"), "abc");
    EXPECT_EQ(Loriv::writeNewFile(folder / "a.bin", "xyz", 3), Loriv::NewFileResult::Exists);
    EXPECT_EQ(TempFolder::readFile(folder / "a.bin"), "abc");

    // A link planted at the name is neither followed nor replaced.
    const std::string target = folder.writeFile("target", "keep");
    ASSERT_EQ(::symlink(target.c_str(), (folder / "link.exe").c_str()), 0);
    EXPECT_EQ(Loriv::writeNewFile(folder / "link.exe", "evil", 4), Loriv::NewFileResult::Exists);
    EXPECT_EQ(TempFolder::readFile(target), "keep");

    EXPECT_EQ(Loriv::writeNewFile(folder / "missing/b.bin", "abc", 3), Loriv::NewFileResult::Failed);
    EXPECT_EQ(Loriv::writeNewFile(folder / "empty.bin", "", 0), Loriv::NewFileResult::Written);
    EXPECT_TRUE(std::filesystem::exists(folder / "empty.bin"));
    // Only the files named above: no partial file is left anywhere.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 4);
}

// NewFileWriter writes into a hidden ".<name>.part-" file beside the path. commit moves the bytes
// to the path, and ending the writer without commit removes the partial file. If the path was
// taken in the meantime, commit reports Exists and leaves what is there.
TEST(DownloadFileTest, AWriterKeepsItsBytesHiddenBesideThePathUntilCommitted)
{
    enum Ending
    {
        kCommitted,
        kDropped,
        kPathTakenMeanwhile,
    };
    for (const Ending ending : {kCommitted, kDropped, kPathTakenMeanwhile})
    {
        SCOPED_TRACE(ending);
        TempFolder folder;
        const std::string target = folder.writeFile("target", "keep");
        {
            Loriv::NewFileWriter file(folder / "a.bin");
            ASSERT_EQ(file.open(), Loriv::NewFileResult::Written);
            EXPECT_TRUE(file.write("ab", 2));
            EXPECT_TRUE(file.write("c", 1));
            // Only a hidden partial file holds the bytes so far.
            std::vector<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
                names.push_back(entry.path().filename().string());
            ASSERT_EQ(names.size(), 2u);
            const std::string partial = names[0] == "target" ? names[1] : names[0];
            EXPECT_EQ(partial.rfind(".a.bin.part-", 0), 0u) << partial;
            EXPECT_EQ(TempFolder::readFile(folder / partial), "abc");
            // umask can only be read by setting it, so it is set to 0 and then put straight back
            // before the expected 0644-minus-mask permissions are computed.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            EXPECT_EQ(std::filesystem::status(folder / partial).permissions(),
                      std::filesystem::perms(0644 & ~mask));
            if (ending == kCommitted)
            {
                EXPECT_EQ(file.commit(), Loriv::NewFileResult::Written);
            }
            if (ending == kPathTakenMeanwhile)
            {
                // A link planted at the name while the bytes arrive is neither followed nor replaced.
                ASSERT_EQ(::symlink(target.c_str(), (folder / "a.bin").c_str()), 0);
                EXPECT_EQ(file.commit(), Loriv::NewFileResult::Exists);
            }
        }
        EXPECT_EQ(TempFolder::readFile(target), "keep");
        // Dropped leaves only "target"; committed leaves "target" and "a.bin"; taken meanwhile
        // leaves "target" and the link. In every ending the partial file is gone.
        const size_t expected = ending == kDropped ? 1 : 2;
        EXPECT_EQ(size_t(std::distance(std::filesystem::directory_iterator(folder.path()), {})), expected);
        if (ending == kCommitted)
        {
            EXPECT_EQ(TempFolder::readFile(folder / "a.bin"), "abc");
        }
        if (ending == kPathTakenMeanwhile)
        {
            EXPECT_TRUE(std::filesystem::is_symlink(folder / "a.bin"));
        }
    }
}
