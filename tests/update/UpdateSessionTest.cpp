/*
 * Tests for CUpdateSession. A session is created, given product data with init, and polled past a
 * start delay. It then asks an update server over HTTP and ends either finished or offered, and an
 * offer leads through a notice and a yes or no answer to an installer download. RecordingListener
 * counts notices, progress, finished and failed downloads. Tests answer either from a local
 * httplib server or from a ScriptedSocketServer that writes raw bytes, which lets them send
 * malformed answers. The fixture's clock and seconds values set the time, while product settings
 * hold the LastUpdateCheck stamp and the update server address. A cache file under the shared
 * folder keeps the product page between sessions.
 */
#include "update/UpdateSession.h"

#include "DownloadTestSupport.h"
#include "UpdateTestSupport.h"
#include "platform/os/ScriptedDialogResponder.h"
#include "update/SimpleHTTPDownloader.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

using Loriv::CUpdateSession;

namespace
{
// Adds two helpers, used by several tests, to the shared update fixture.
class UpdateSessionTest : public UpdateTestBase
{
protected:
    // A new session checks and ends without an offer, the time stamp kept; cacheWritten tells
    // whether the answer was usable enough to be cached.
    void expectCheckWithoutOffer(bool cacheWritten)
    {
        // Clears any cache left by an earlier case, so the file's existence afterwards reflects
        // only this check and cacheWritten can be checked both ways.
        std::filesystem::remove_all(folder / "shared");
        RecordingListener listener;
        CUpdateSession session(1);
        EXPECT_EQ(runCheck(session, &listener), Loriv::kUpdateStateFinished);
        // A poll after the check has finished shows that no notice arrives late.
        session.poll(&listener);
        EXPECT_EQ(listener.notices, 0);
        EXPECT_EQ(session.getUpdateUrl(), "");
        EXPECT_EQ(std::filesystem::exists(folder / "shared/Orlesta/YUF Sidechain/0.cache"), cacheWritten);
        EXPECT_EQ(lastUpdateCheck(), "0");
    }

    // Says yes to the offer and waits until its download has ended, one way or the other.
    bool downloadOffered(CUpdateSession& session, RecordingListener& listener)
    {
        session.answerUpdateQuestion(true, &listener);
        // Returns what waitFor reports, so callers can ASSERT on it and stop before reading the
        // counts of a download that never ended.
        return waitFor([&] { return listener.finished + listener.failed > 0; });
    }
};

// 100000 'i' bytes plus "end", 100003 bytes in all; the tail shows that the whole file arrived and
// not a cut prefix.
const std::string kInstaller = std::string(100000, 'i') + "end";
} // namespace

// Worked limits: a stamp of kNow-79200 lies exactly 79200 s back and is not due, while kNow-79201
// is due. A future stamp holds the check back, and text that gives no usable time makes the check
// due.
TEST_F(UpdateSessionTest, ACheckIsDueOnlyWhenTheStoredTimeLiesMoreThan79200SecondsBack)
{
    struct Case
    {
        // The null case must stay first: later cases write the setting, and a null skips the
        // write, so it would leave the previous case's value in place.
        const char* stored; // null: no value
        int32_t state;
    };
    // All stamps are derived from kNow, the fixture's fixed current second, so the differences are
    // exact.
    const std::string exactly = std::to_string(kNow - 79200);
    const std::string justOver = std::to_string(kNow - 79201);
    const std::string future = std::to_string(kNow + 1000);
    const Case cases[] = {
        {nullptr, Loriv::kUpdateStateStartCheck},
        {"0", Loriv::kUpdateStateStartCheck},
        {exactly.c_str(), Loriv::kUpdateStateFinished},
        {justOver.c_str(), Loriv::kUpdateStateStartCheck},
        {future.c_str(), Loriv::kUpdateStateFinished},
        {"abc", Loriv::kUpdateStateStartCheck},
        {"99999999999999999999999", Loriv::kUpdateStateStartCheck}, // no time of ours
        {"1700000000xyz", Loriv::kUpdateStateFinished},             // its leading digits count
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        if (c.stored)
            Loriv::writeProductSetting(kProduct, "LastUpdateCheck", c.stored);
        RecordingListener listener;
        CUpdateSession session(1);
        session.init(kProduct, kWebId, kVersion, nullptr);
        // The first poll starts the start delay, measured on the fixture's clock.
        session.poll(&listener);
        clock.advance(1000);
        // At 1000 ms the session still waits; one more millisecond, at 1001 ms, lets it decide
        // from the stamp.
        session.poll(&listener); // exactly 1000 ms: still waiting
        EXPECT_EQ(session.getState(), Loriv::kUpdateStateCheckDue);
        clock.advance(1);
        session.poll(&listener);
        EXPECT_EQ(session.getState(), c.state);
        // No case reaches a check, so no notice can appear yet.
        EXPECT_EQ(listener.notices, 0);
    }
    // A time in the future holds until 79200 s after it.
    Loriv::writeProductSetting(kProduct, "LastUpdateCheck", future.c_str());
    // Places "now" 79201 s after the stored future time (kNow+1000), one second past the limit, so
    // the check becomes due again.
    seconds = kNow + 1000 + 79201;
    CUpdateSession later(1);
    later.init(kProduct, kWebId, kVersion, nullptr);
    passStartDelay(later, nullptr);
    later.poll(nullptr);
    EXPECT_EQ(later.getState(), Loriv::kUpdateStateStartCheck);
}

TEST_F(UpdateSessionTest, TheRequestNamesProductVersionAndPlatformAndTheCacheKeepsTheProductPage)
{
    // The reply uses CRLF line ends, and only its PRODUCT_PAGE line should end up in the cache.
    serveReply(200, "PRODUCT_PAGE=http://example.com/duckband\r\nUPDATE=0\r\n");
    startServer();
    RecordingListener listener;
    CUpdateSession session(1);
    EXPECT_EQ(runCheck(session, &listener), Loriv::kUpdateStateFinished);
    EXPECT_EQ(listener.notices, 0);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The query carries the web id, the version, an empty INTERFACE and the platform, in this
    // order.
    EXPECT_EQ(requests[0].target,
              "/update_available.php?WEB_ID=SIDECHAIN&VERSION=3.0.5&INTERFACE=&PLATFORM=LINUX_64");
    EXPECT_EQ(requests[0].get_header_value("Accept"), "*/*");
    EXPECT_EQ(requests[0].get_header_value("User-Agent"), "tobu-qesh/1.0");
    EXPECT_EQ(session.getProductPage(), "http://example.com/duckband");
    // The cache stores only the PRODUCT_PAGE line, ending in a bare line feed even though the
    // reply used CRLF; UPDATE is not kept.
    EXPECT_EQ(TempFolder::readFile(folder / "shared/Orlesta/YUF Sidechain/0.cache"),
              "PRODUCT_PAGE=http://example.com/duckband\n");
    // No update found: the time stamp stays, so the next process asks again.
    EXPECT_EQ(lastUpdateCheck(), "0");

    // The next session starts with the cached page.
    CUpdateSession next(1);
    // init reads the cache before any network check, so the page is available at once.
    next.init(kProduct, kWebId, kVersion, nullptr);
    EXPECT_EQ(next.getProductPage(), "http://example.com/duckband");
}

TEST_F(UpdateSessionTest, RepliesWithoutAnOfferEndTheSessionQuietly)
{
    struct Case
    {
        int status;
        std::string body;
        bool cacheWritten;
    };
    // 200 replies that parse but make no offer (UPDATE=0, no UPDATE, UPDATE=true, binary bytes)
    // are still cached. An empty 200 body, any non-200 status including a redirect, and a body of
    // more than 70000 bytes leave no cache.
    const Case cases[] = {
        {200, "UPDATE=0\nURL=http://x/a.exe", true},
        {200, "PRODUCT_PAGE=p\n", true},
        {200, "UPDATE=true\nURL=http://x/a.exe", true},
        {200, std::string("\x00\xff\x01UPDATE\x02", 8), true},
        {200, "", false},
        {404, "UPDATE=1\nURL=http://x/a.exe", false},
        {500, "UPDATE=1\nURL=http://x/a.exe", false},
        {301, "UPDATE=1\nURL=http://x/a.exe", false},
        {200, "UPDATE=1\nURL=http://x/a.exe\n" + std::string(70000, '#'), false}, // too long for a reply
    };
    // The handler reads cases[index], and the loop advances index only after each check, so every
    // check is answered with its own case.
    int index = 0;
    server.server().Get("/update_available.php",
                        [&](const httplib::Request&, httplib::Response& response)
                        {
                            const Case& c = cases[index];
                            response.status = c.status;
                            // The Location points back at the same path; the case expects no
                            // offer, so the redirect is not followed into an offer.
                            if (c.status == 301)
                                response.set_header("Location", "/update_available.php");
                            response.set_content(c.body, "text/plain");
                        });
    startServer();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(index);
        expectCheckWithoutOffer(c.cacheWritten);
        ++index;
    }
}

namespace
{
// Points the product's update server setting at a local port, so the session asks a scripted
// server instead of the fixture's server.
void nameUpdateServer(int port)
{
    Loriv::writeProductSetting(kProduct, Loriv::kUpdateServerValue,
                               ("127.0.0.1:" + std::to_string(port)).c_str());
}
} // namespace

TEST_F(UpdateSessionTest, HostileUpdateServersEndTheCheckWithoutAnOffer)
{
    const std::string offer = "UPDATE=1\nURL=http://127.0.0.1/a.exe\n";
    const std::string ok = "HTTP/1.0 200 OK\r\n";
    // Each filler line is 10+8000+2 = 8012 bytes; five of them plus the 17-byte status line give a
    // head of 40077 bytes, over 32 KiB.
    std::string largeHead = ok;
    for (int i = 0; i < 5; ++i)
        largeHead += "X-Filler: " + std::string(8000, 'f') + "\r\n";
    struct Case
    {
        const char* name;
        std::string answer;
        std::string repeated; // sent over and over after the answer, until the client goes
    };
    // Each answer carries an offer that must still be refused. The offer is 9+27 = 36 bytes, so
    // "no status line" frames it exactly and fails only for the missing status line. "closed
    // mid-body" promises 100 bytes but sends 36 and closes.
    const Case cases[] = {
        {"endless header lines", ok, "X-Filler: " + std::string(100, 'f') + "\r\n"},
        {"one endless header line", ok + "X-Long: ", std::string(4096, 'l')},
        {"endless body", ok + "\r\n" + offer, std::string(4096, '#')},
        {"a head over 32 KiB", largeHead + "\r\n" + offer, ""},
        {"a line over 8 KiB", ok + "X-Long: " + std::string(9000, 'l') + "\r\n\r\n" + offer, ""},
        {"a length far beyond a reply", ok + "Content-Length: 536870912\r\n\r\n" + offer, ""},
        {"a length that is no number", ok + "Content-Length: many\r\n\r\n" + offer, ""},
        {"closed mid-body", ok + "Content-Length: 100\r\n\r\n" + offer, ""},
        {"closed mid-head", ok + "Content-Le", ""},
        {"closed before the head's end", ok + "Content-Length: 5\r\n", ""},
        {"chunked", ok + "Transfer-Encoding: chunked\r\n\r\n" + offer, ""},
        {"no length, longer than a reply", ok + "\r\n" + offer + std::string(70000, '#'), ""},
        {"no status line", "Content-Length: 36\r\n\r\n" + offer, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // An empty repeated part sends the answer through sendText; otherwise sendWithoutEnd keeps
        // writing the repeated text after the answer.
        ScriptedSocketServer hostile(
            [&](int connection)
            {
                if (c.repeated.empty())
                    ScriptedSocketServer::sendText(connection, c.answer);
                else
                    hostile.sendWithoutEnd(connection, c.answer, c.repeated);
            });
        nameUpdateServer(hostile.port());
        // A refused answer must also leave no cache file.
        expectCheckWithoutOffer(false);
    }
}

TEST_F(UpdateSessionTest, AnswersThatCouldFrameTheirBodyTwoWaysAreRefusedByTheCheckAndTheDownload)
{
    const std::string reply = "PRODUCT_PAGE=p\nUPDATE=1\nURL=http://127.0.0.1/a.exe\n";
    const std::string installer = std::string(3000, 'i') + "end";
    struct Case
    {
        const char* name;
        const char* lines; // {L} stands for the body's length, {S} for half of it
        bool accepted;
    };
    // Accepted are one length, the same length repeated with a different case, and an identity
    // coding alone. Refused are two different lengths in either order, a length combined with any
    // transfer coding, and a chunked coding with a length.
    const Case cases[] = {
        {"one length", "Content-Length: {L}", true},
        {"the same length twice", "Content-Length: {L}\r\ncontent-length: {L}", true},
        {"an identity coding alone", "Transfer-Encoding: identity", true},
        {"two lengths, the whole body's last", "Content-Length: {S}\r\nContent-Length: {L}", false},
        {"two lengths, the whole body's first", "Content-Length: {L}\r\nContent-Length: {S}", false},
        {"a length, then an identity coding", "Content-Length: {L}\r\nTransfer-Encoding: identity", false},
        {"an identity coding, then a length", "Transfer-Encoding: identity\r\nContent-Length: {L}", false},
        {"a chunked coding and a length", "Transfer-Encoding: chunked\r\nContent-Length: {L}", false},
    };
    // Builds a raw answer by filling in the marks. For the 51-byte reply {L} becomes 51 and {S}
    // 25; for the 3003-byte installer they become 3003 and 1501. replace uses 3 because both marks
    // are three characters long, and the search restarts from the front, which ends because digits
    // never form a mark.
    const auto answer = [](const char* status, const char* lines, const std::string& body)
    {
        std::string head = std::string(status) + "\r\n" + lines + "\r\n\r\n";
        for (const auto& [mark, length] : {std::pair{"{L}", body.size()}, std::pair{"{S}", body.size() / 2}})
        {
            for (size_t at = head.find(mark); at != std::string::npos; at = head.find(mark))
                head.replace(at, 3, std::to_string(length));
        }
        return head + body;
    };
    const std::string cache = folder / "shared/Orlesta/YUF Sidechain/0.cache";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The check answer uses HTTP/1.0 and the file answer HTTP/1.1, so both parsers see the
        // same header lines.
        const std::string checkAnswer = answer("HTTP/1.0 200 OK", c.lines, reply);
        ScriptedSocketServer check([&](int connection)
                                   { ScriptedSocketServer::sendText(connection, checkAnswer); });
        nameUpdateServer(check.port());
        if (c.accepted)
        {
            // Starts without a cache so the file read below can only come from this check.
            std::filesystem::remove_all(folder / "shared");
            CUpdateSession session(1);
            EXPECT_EQ(runCheck(session, nullptr), Loriv::kUpdateStateOffered);
            EXPECT_EQ(TempFolder::readFile(cache), "PRODUCT_PAGE=p\n");
        }
        else
        {
            expectCheckWithoutOffer(false);
        }

        const std::string fileAnswer = answer("HTTP/1.1 200 OK", c.lines, installer);
        ScriptedSocketServer files([&](int connection)
                                   { ScriptedSocketServer::sendText(connection, fileAnswer); });
        const std::string downloads = folder.makeFolder("downloads");
        Loriv::CSimpleHTTPDownloader downloader;
        // downloadToFile returns 0 when the file is saved and 1 when the answer is refused. A
        // refusal must leave the folder empty, without even a partial file.
        EXPECT_EQ(downloader.downloadToFile("127.0.0.1", files.port(), "dl/a.exe",
                                            (downloads + "/a.exe").c_str(), nullptr, nullptr),
                  c.accepted ? 0 : 1);
        EXPECT_EQ(entriesIn(downloads),
                  c.accepted ? std::vector<std::string>{"a.exe"} : std::vector<std::string>{});
        if (c.accepted)
        {
            EXPECT_EQ(TempFolder::readFile(downloads + "/a.exe"), installer);
        }
        // Empties the downloads folder so the next case's entry check starts from nothing.
        std::filesystem::remove_all(downloads);
    }
}

// The padding line is 11+8000 = 8011 bytes, under the 8 KiB limit that the 9000-byte hostile case
// exceeds. With no length given, the body runs until the server closes.
TEST_F(UpdateSessionTest, AnAnswerWithLongHeaderLinesAndNoLengthIsHeardToItsEnd)
{
    const std::string answer =
        "HTTP/1.0 200 OK\r\nX-Padding: " + std::string(8000, 'p') +
        "\r\nServer: local\r\n\r\nPRODUCT_PAGE=page\nUPDATE=1\nURL=http://127.0.0.1/a.exe\n";
    ScriptedSocketServer server([&](int connection) { ScriptedSocketServer::sendText(connection, answer); });
    nameUpdateServer(server.port());
    CUpdateSession session(1);
    EXPECT_EQ(runCheck(session, nullptr), Loriv::kUpdateStateOffered);
    // The offered URL is stored without its scheme.
    EXPECT_EQ(session.getUpdateUrl(), "127.0.0.1/a.exe");
    EXPECT_EQ(session.getProductPage(), "page");
    ASSERT_EQ(server.requests().size(), 1u);
    // The raw request is HTTP/1.0 with a Host that includes the port, Accept and User-Agent, and
    // nothing else.
    EXPECT_EQ(server.requests()[0],
              "GET /update_available.php?WEB_ID=SIDECHAIN&VERSION=3.0.5&INTERFACE=&PLATFORM=LINUX_64 "
              "HTTP/1.0\r\nHost: 127.0.0.1:" +
                  std::to_string(server.port()) + "\r\nAccept: */*\r\nUser-Agent: tobu-qesh/1.0\r\n\r\n");
}

TEST_F(UpdateSessionTest, NoServerMeansNoOffer)
{
    // The inner server reserves a port and is destroyed at the scope's end, so nothing listens
    // there when the session connects.
    int port = 0;
    {
        ScriptedSocketServer closed([](int) {});
        port = closed.port();
    }
    Loriv::writeProductSetting(kProduct, Loriv::kUpdateServerValue,
                               ("127.0.0.1:" + std::to_string(port)).c_str());
    CUpdateSession session(1);
    // A refused connection ends the check as finished, without an offer.
    EXPECT_EQ(runCheck(session, nullptr), Loriv::kUpdateStateFinished);
}

TEST_F(UpdateSessionTest, AnOfferShowsTheNoticeAndTheAnswerDownloadsTheInstallerToTheDesktop)
{
    // The installer's path contains a space, which tests both the encoding in the request and the
    // decoding in the saved file name.
    serveReply(200, "PRODUCT_PAGE=page\r\nUPDATE=1\r\nURL=" + serverUrl("dl/new setup.exe") + "\r\n");
    server.server().Get("/dl/new setup.exe", [](const httplib::Request&, httplib::Response& response)
                        { response.set_content(kInstaller, "application/octet-stream"); });
    startServer();
    RecordingListener listener;
    CUpdateSession session(1);
    // runCheck reaches Offered without a notice; the notice is shown only by the next poll.
    EXPECT_EQ(runCheck(session, &listener), Loriv::kUpdateStateOffered);
    EXPECT_EQ(session.getUpdateUrl(), server.address() + "/dl/new setup.exe"); // the scheme is taken off
    EXPECT_EQ(listener.notices, 0);
    session.poll(&listener);
    EXPECT_EQ(listener.notices, 1);
    // After showing the notice the session stays Busy, so later polls do not show it again.
    EXPECT_EQ(session.getState(), Loriv::kUpdateStateBusy);
    session.poll(&listener); // the notice waits for the answer
    EXPECT_EQ(listener.notices, 1);

    // Declining in the listener's own interface changes nothing; the question may come again.
    session.answerUpdateQuestion(false, &listener);
    EXPECT_EQ(session.getState(), Loriv::kUpdateStateBusy);

    session.answerUpdateQuestion(true, &listener);
    // The session counts as done once the answer is given, while the download itself goes on in
    // the background, so the test waits on the listener.
    EXPECT_TRUE(session.isDone());
    ASSERT_TRUE(waitFor([&] { return listener.finished + listener.failed > 0; }));
    EXPECT_EQ(listener.finished, 1);
    EXPECT_EQ(listener.failed, 0);
    EXPECT_GE(listener.progressCalls, 1);
    // The last progress value reported is exactly 1.0.
    EXPECT_EQ(listener.lastProgress, 1.0f);
    // The saved name is the URL's last path segment with the space decoded.
    EXPECT_EQ(TempFolder::readFile(desktop("new setup.exe")), kInstaller);
    // Only a completed download moves the stamp to the current time.
    EXPECT_EQ(lastUpdateCheck(), std::to_string(kNow));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The space is sent as %20 in the download request.
    EXPECT_EQ(requests[1].target, "/dl/new%20setup.exe");
}

TEST_F(UpdateSessionTest, AnInstallerAlreadyOnTheDesktopIsKeptAndTheNewOneGetsAFreeName)
{
    serveReply(200, "UPDATE=1\nURL=" + serverUrl("dl/setup.exe"));
    server.server().Get("/dl/setup.exe", [](const httplib::Request&, httplib::Response& response)
                        { response.set_content("new", "application/octet-stream"); });
    startServer();
    folder.writeFile("Desktop/setup.exe", "old");
    RecordingListener listener;
    CUpdateSession session(1);
    ASSERT_EQ(runCheck(session, &listener), Loriv::kUpdateStateOffered);
    ASSERT_TRUE(downloadOffered(session, listener));
    EXPECT_EQ(listener.finished, 1);
    EXPECT_EQ(TempFolder::readFile(desktop("setup.exe")), "old");
    // The new file gets " (1)" before its extension, and the existing file is left unchanged.
    EXPECT_EQ(TempFolder::readFile(desktop("setup (1).exe")), "new");
}

TEST_F(UpdateSessionTest, DownloadsThatCannotBeMadeFailAndKeepTheTimeStamp)
{
    struct Case
    {
        std::string url;
        bool fetched; // the server saw a download request
    };
    // Only the first URL reaches the server, where the file is missing. An https or ftp scheme,
    // another host, a path with no file name, a ".." segment and an empty URL are all refused
    // before any request is sent.
    const Case cases[] = {
        {serverUrl("dl/missing.exe"), true},
        {"https://" + server.address() + "/dl/a.exe", false},
        {"http://elsewhere.invalid/dl/a.exe", false},
        {"ftp://" + server.address() + "/dl/a.exe", false},
        {serverUrl("dl/"), false},
        {serverUrl("dl/.."), false},
        {"", false},
    };
    size_t index = 0;
    server.server().Get("/update_available.php", [&](const httplib::Request&, httplib::Response& response)
                        { response.set_content("UPDATE=1\nURL=" + cases[index].url + "\n", "text/plain"); });
    startServer();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        RecordingListener listener;
        CUpdateSession session(1);
        ASSERT_EQ(runCheck(session, &listener), Loriv::kUpdateStateOffered);
        // Counted after the check, so the check's own request is not compared below.
        const size_t before = server.requests().size();
        ASSERT_TRUE(downloadOffered(session, listener));
        EXPECT_EQ(listener.failed, 1);
        EXPECT_EQ(listener.finished, 0);
        // The server records a request once it has answered it, maybe after the client saw it.
        if (c.fetched)
        {
            EXPECT_TRUE(waitFor([&] { return server.requests().size() > before; }));
        }
        else
        {
            EXPECT_EQ(server.requests().size(), before);
        }
        // A failed download keeps the stamp at "0", so the next process checks again.
        EXPECT_EQ(lastUpdateCheck(), "0");
        // The desktop must be missing or empty; no partial installer is left behind.
        EXPECT_FALSE(std::filesystem::exists(desktop()) && !std::filesystem::is_empty(desktop()));
        ++index;
    }
}

// Another server on the support server's host, on a port of its own, is not the support server:
// its installer is neither fetched nor saved.
TEST_F(UpdateSessionTest, AnOfferOnAnotherPortOfTheServersHostIsNotFetched)
{
    // This server runs on the same host as the support server; only the port in the offered URL
    // differs.
    LocalHttpServer other;
    other.server().Get("/dl/a.exe", [](const httplib::Request&, httplib::Response& response)
                       { response.set_content("other", "application/octet-stream"); });
    other.start();
    serveReply(200, "UPDATE=1\nURL=http://" + other.address() + "/dl/a.exe\n");
    startServer();
    RecordingListener listener;
    CUpdateSession session(1);
    ASSERT_EQ(runCheck(session, &listener), Loriv::kUpdateStateOffered);
    ASSERT_TRUE(downloadOffered(session, listener));
    EXPECT_EQ(listener.failed, 1);
    EXPECT_TRUE(other.requests().empty());
    EXPECT_FALSE(std::filesystem::exists(desktop()) && !std::filesystem::is_empty(desktop()));
}

TEST_F(UpdateSessionTest, OnlyOneSessionPerProcessEverActs)
{
    // Any state other than CheckDue means the session got past waiting and decided something.
    auto acted = [](CUpdateSession& session) { return session.getState() != Loriv::kUpdateStateCheckDue; };
    auto pollPastStart = [&](CUpdateSession& session)
    {
        session.poll(nullptr);
        clock.advance(1001);
        session.poll(nullptr);
    };
    // Heap sessions let the test destroy the owner partway through.
    auto first = std::make_unique<CUpdateSession>(1);
    auto second = std::make_unique<CUpdateSession>(1);
    first->init(kProduct, kWebId, kVersion, nullptr);
    second->init(kProduct, kWebId, kVersion, nullptr);
    pollPastStart(*second); // the first to poll owns the process
    EXPECT_TRUE(acted(*second));
    pollPastStart(*first);
    EXPECT_FALSE(acted(*first));

    second.reset();
    pollPastStart(*first); // silent until every session is gone
    EXPECT_FALSE(acted(*first));
    CUpdateSession third(1); // never numbered like the owner that went
    third.init(kProduct, kWebId, kVersion, nullptr);
    pollPastStart(third);
    EXPECT_FALSE(acted(third));
    EXPECT_NE(third.getInstanceNumber(), first->getInstanceNumber());
}

TEST_F(UpdateSessionTest, WhenEverySessionIsGoneTheNextOneActs)
{
    {
        // Without init, a single poll is enough for this session to own the process; leaving the
        // scope destroys it and frees ownership.
        CUpdateSession owner(1);
        owner.poll(nullptr);
    }
    CUpdateSession next(1);
    next.init(kProduct, kWebId, kVersion, nullptr);
    passStartDelay(next, nullptr);
    next.poll(nullptr);
    EXPECT_EQ(next.getState(), Loriv::kUpdateStateStartCheck);
}

TEST_F(UpdateSessionTest, ARestartWhileTheCheckRunsWaitsForThatCheck)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    // The handler counts the request and then holds its answer until released, for at most 8 s,
    // which keeps the check running.
    server.server().Get("/update_available.php",
                        [&](const httplib::Request&, httplib::Response& response)
                        {
                            ++updateRequests;
                            std::unique_lock<std::mutex> lock(mutex);
                            changed.wait_for(lock, std::chrono::seconds(8), [&] { return released; });
                            response.set_content("UPDATE=1\nURL=http://127.0.0.1/a.exe\n", "text/plain");
                        });
    startServer();
    RecordingListener listener;
    CUpdateSession session(1);
    session.init(kProduct, kWebId, kVersion, nullptr);
    passStartDelay(session, &listener);
    // The first poll reaches StartCheck and the second sends the request, which leaves the session
    // Busy.
    session.poll(&listener);
    session.poll(&listener);
    ASSERT_TRUE(waitFor([&] { return updateRequests.load() == 1; }));
    EXPECT_EQ(session.getState(), Loriv::kUpdateStateBusy);

    session.restart(); // as a new notification view does
    session.poll(&listener);
    EXPECT_EQ(session.getState(), Loriv::kUpdateStateStartCheck);
    session.poll(&listener);
    // Busy again without a second request: the restarted session attaches to the check that is
    // still running.
    EXPECT_EQ(session.getState(), Loriv::kUpdateStateBusy);
    {
        std::lock_guard<std::mutex> guard(mutex);
        released = true;
    }
    changed.notify_all();
    // Offered is reached by the background check itself, without a poll.
    ASSERT_TRUE(waitFor([&] { return session.getState() == Loriv::kUpdateStateOffered; }));
    session.poll(&listener);
    EXPECT_EQ(listener.notices, 1);
    // Across the restart only one request was ever sent.
    EXPECT_EQ(updateRequests, 1);
}

TEST_F(UpdateSessionTest, ClosingDuringACheckDoesNotWaitForTheServer)
{
    std::atomic<bool> released{false};
    std::atomic<bool> handlerDone{false};
    server.server().Get("/update_available.php",
                        [&](const httplib::Request&, httplib::Response& response)
                        {
                            ++updateRequests;
                            // The wait is capped at 20 s, so the handler ends even if the test
                            // fails early.
                            waitFor([&] { return released.load(); }, std::chrono::seconds(20));
                            response.set_content("UPDATE=0", "text/plain");
                            handlerDone = true;
                        });
    startServer();
    {
        CUpdateSession session(1);
        session.init(kProduct, kWebId, kVersion, nullptr);
        passStartDelay(session, nullptr);
        session.poll(nullptr);
        session.poll(nullptr);
        ASSERT_TRUE(waitFor([&] { return updateRequests.load() == 1; }));
    }
    EXPECT_FALSE(handlerDone); // the session went while the server still held its answer
    // Releasing the handler lets it finish; stop then returns only after the handler is done, as
    // the next line checks.
    released = true;
    server.stop(); // before the handler's flags go
    EXPECT_TRUE(handlerDone);
}

TEST_F(UpdateSessionTest, ClosingDuringADownloadEndsIt)
{
    ScriptedSocketServer files(
        [&](int connection)
        {
            // Requests that offerOwnInstaller does not answer, here the download, get their first
            // bytes and then stall.
            if (!offerOwnInstaller(files, connection))
                files.stallAfterFirstBytes(connection);
        });
    nameScriptedServer(files); // it offers its own installer and serves it
    RecordingListener listener;
    {
        CUpdateSession session(1);
        ASSERT_EQ(runCheck(session, &listener), Loriv::kUpdateStateOffered);
        session.answerUpdateQuestion(true, &listener);
        // Waits for the first progress call, so the download is under way before the session is
        // destroyed.
        ASSERT_TRUE(waitFor([&] { return listener.progressCalls.load() > 0; }));
    }
    // Destroying the session ends the download: nothing finishes, no file is saved and the stamp
    // stays.
    EXPECT_EQ(listener.finished, 0);
    EXPECT_FALSE(std::filesystem::exists(desktop("setup.exe")));
    EXPECT_EQ(lastUpdateCheck(), "0");
}

TEST_F(UpdateSessionTest, ADownloadServerThatNeverEndsItsHeadFailsTheDownload)
{
    ScriptedSocketServer files(
        [&](int connection)
        {
            if (!offerOwnInstaller(files, connection))
                files.sendWithoutEnd(connection, "HTTP/1.1 200 OK\r\n",
                                     "X-Filler: " + std::string(100, 'f') + "\r\n");
        });
    nameScriptedServer(files); // it offers its own installer and serves it
    RecordingListener listener;
    CUpdateSession session(1);
    ASSERT_EQ(runCheck(session, &listener), Loriv::kUpdateStateOffered);
    ASSERT_TRUE(downloadOffered(session, listener));
    EXPECT_EQ(listener.failed, 1);
    EXPECT_EQ(listener.finished, 0);
    // The head never ends, so no body byte arrives and no progress is reported.
    EXPECT_EQ(listener.progressCalls, 0);
    ASSERT_EQ(files.requests().size(), 2u);
    // The second request is the download; rfind from 0 returning 0 means the request starts with
    // that text.
    EXPECT_EQ(files.requests()[1].rfind("GET /dl/setup.exe", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(desktop("setup.exe")));
    EXPECT_EQ(lastUpdateCheck(), "0");
}

TEST_F(UpdateSessionTest, WithoutAnInterfaceOfItsOwnTheListenerGetsTheSessionsQuestion)
{
    serveReply(200, "UPDATE=1\nURL=" + serverUrl("dl/setup.exe"));
    server.server().Get("/dl/setup.exe", [](const httplib::Request&, httplib::Response& response)
                        { response.set_content("installer", "application/octet-stream"); });
    startServer();
    // The scripted responder answers dialogs in queue order: No to the first session and Yes to
    // the second.
    Os::ScriptedDialogResponder dialogs;
    dialogs.queueAnswer(Os::DialogAnswer::No);
    dialogs.queueAnswer(Os::DialogAnswer::Yes);

    // false builds a listener that, as the test name says, has no interface of its own, so the
    // session asks through the system dialog.
    RecordingListener declining(false);
    {
        CUpdateSession session(1);
        ASSERT_EQ(runCheck(session, &declining), Loriv::kUpdateStateOffered);
        // The poll shows the dialog directly, the session is done at once, and the listener gets
        // no notice.
        session.poll(&declining);
        EXPECT_TRUE(session.isDone());
        EXPECT_EQ(declining.notices, 0);
    }
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].caption, "Update Available");
    EXPECT_EQ(dialogs.messages()[0].text,
              "A update for YUF Sidechain is available, should it be downloaded to your desktop?");
    EXPECT_EQ(dialogs.messages()[0].owner, 0x1234u);
    EXPECT_EQ(lastUpdateCheck(), std::to_string(kNow)); // declined: asked again a day later
    EXPECT_FALSE(std::filesystem::exists(desktop("setup.exe")));

    // Resets the stamp so the second session's check is due again.
    Loriv::writeProductSetting(kProduct, "LastUpdateCheck", "0");
    RecordingListener accepting(false);
    CUpdateSession session(1);
    ASSERT_EQ(runCheck(session, &accepting), Loriv::kUpdateStateOffered);
    // The Yes answer starts the download, and the listener receives its result.
    session.poll(&accepting);
    EXPECT_TRUE(session.isDone());
    ASSERT_TRUE(waitFor([&] { return accepting.finished + accepting.failed > 0; }));
    EXPECT_EQ(accepting.finished, 1);
    EXPECT_EQ(TempFolder::readFile(desktop("setup.exe")), "installer");
}

TEST_F(UpdateSessionTest, TheCacheFileIsReadAtEveryInit)
{
    const std::string cache = "shared/Orlesta/YUF Sidechain/0.cache";
    CUpdateSession session(1);
    session.init(kProduct, kWebId, kVersion, nullptr);
    EXPECT_EQ(session.getProductPage(), ""); // no file

    // The trailing CRLF is removed from the cached page.
    folder.writeFile(cache, "PRODUCT_PAGE=http://example.com/p\r\n");
    session.init(kProduct, kWebId, kVersion, nullptr);
    EXPECT_EQ(session.getProductPage(), "http://example.com/p");

    std::filesystem::remove(folder / cache);
    session.init(kProduct, kWebId, kVersion, nullptr);
    EXPECT_EQ(session.getProductPage(), "http://example.com/p"); // a missing file changes nothing

    folder.writeFile(cache, "PRODUCT_PAGE=" + std::string(100000, 'x'));
    session.init(kProduct, kWebId, kVersion, nullptr);
    EXPECT_EQ(session.getProductPage(), "http://example.com/p"); // no cache of ours: ignored

    // Nine bytes: two control bytes, then "garbage", with no PRODUCT_PAGE key.
    folder.writeFile(cache, std::string("\x01\x02garbage", 9));
    session.init(kProduct, kWebId, kVersion, nullptr);
    EXPECT_EQ(session.getProductPage(), ""); // a file without the key empties it
}

TEST_F(UpdateSessionTest, DownloadEventsReachTheListenerOnlyWhenTheLockIsFree)
{
    // A listener whose progress call blocks until released, holding the session's lock.
    class BlockingListener : public RecordingListener
    {
    public:
        // Records the call, signals that it is inside, then blocks until released. The session's
        // lock stays held for the whole call.
        void downloadProgress(float fraction) override
        {
            RecordingListener::downloadProgress(fraction);
            std::unique_lock<std::mutex> lock(mutex);
            inside = true;
            changed.notify_all();
            changed.wait(lock, [this] { return released; });
        }
        std::mutex mutex;
        std::condition_variable changed;
        bool inside = false;
        bool released = false;
    };
    BlockingListener listener;
    CUpdateSession session(1);
    session.init(kProduct, kWebId, kVersion, nullptr);
    // No update address: the download fails at once, and the listener stays set.
    session.answerUpdateQuestion(true, &listener);
    ASSERT_TRUE(waitFor([&] { return listener.failed.load() == 1; }));

    // The holder thread sends the 0.25 progress and blocks inside the listener.
    std::thread holder([&] { CUpdateSession::downloadCallback(&session, kDownloadProgress, 0, 0.25f, 0); });
    {
        std::unique_lock<std::mutex> lock(listener.mutex);
        // Waits until the holder is inside, so the session's lock is certainly taken.
        listener.changed.wait(lock, [&] { return listener.inside; });
    }
    // Busy lock: the event is dropped, not queued and not waited for.
    std::thread dropped([&] { CUpdateSession::downloadCallback(&session, kDownloadProgress, 0, 0.5f, 0); });
    // join returns only because the busy lock makes the callback return at once; if the callback
    // waited, the test would hang here.
    dropped.join();
    // One call means only the holder's 0.25 progress reached the listener.
    EXPECT_EQ(listener.progressCalls, 1);
    // The confirmation is always given.
    EXPECT_EQ(CUpdateSession::downloadCallback(&session, kDownloadConfirm, 0, 0.0f, 0), 1);

    std::atomic<bool> cleared{false};
    std::thread detacher(
        [&]
        {
            session.clearListener();
            cleared = true;
        });
    // Gives the detacher time to reach clearListener and block there.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(cleared); // a listener never detaches while it is being called
    {
        std::lock_guard<std::mutex> guard(listener.mutex);
        listener.released = true;
    }
    listener.changed.notify_all();
    // After the release the holder returns and frees the lock, and clearListener then completes.
    holder.join();
    detacher.join();
    EXPECT_TRUE(cleared);
    // With the listener cleared, this progress reaches nobody, so the count and the last value
    // stay those of the holder.
    CUpdateSession::downloadCallback(&session, kDownloadProgress, 0, 0.75f, 0);
    EXPECT_EQ(listener.progressCalls, 1);
    EXPECT_EQ(listener.lastProgress, 0.25f);
}

TEST_F(UpdateSessionTest, TheUpdatePageOpensOnlyOnTheSupportServer)
{
    struct Case
    {
        std::string url;
        std::string address;
    };
    const Case cases[] = {
        {serverUrl("news"), serverUrl("news")},
        {server.address() + "/news", serverUrl("news")},
        {"https://" + server.address() + "/news", "https://" + server.address() + "/news"},
        {"http://elsewhere.invalid/news", ""},
        {"file:///etc/passwd", ""},
    };
    size_t index = 0;
    server.server().Get("/update_available.php", [&](const httplib::Request&, httplib::Response& response)
                        { response.set_content("UPDATE=1\nURL=" + cases[index].url, "text/plain"); });
    startServer();
    for (const Case& c : cases)
    {
        CUpdateSession session(2);
        ASSERT_EQ(runCheck(session, nullptr), Loriv::kUpdateStateOffered);
        EXPECT_EQ(session.getUpdatePageAddress(), c.address) << c.url;
        ++index;
    }
}
