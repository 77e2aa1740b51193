/*
 * Drives CSimpleHTTPDownloader and the lower-level CSocketHTTPClient against ScriptedSocketServer,
 * whose scripts write each reply byte for byte. downloadToFile is checked for its result: 0 for
 * success, 1 for failure and 2 when the destination already exists. Its callback events are
 * checked in order through RecordedEvents, and the fixture's folder is checked so that nothing,
 * not even a hidden partial file, stays behind after a failure. Time limits and stop() from
 * another thread test how a transfer ends. The client tests call step() repeatedly until it
 * reaches a final state.
 */
#include "update/SimpleHTTPDownloader.h"

#include "DownloadTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

using Loriv::CSimpleHTTPDownloader;

TEST_F(DownloaderTest, ABodyInPiecesArrivesWholeWithProgressThenFinished)
{
    // The rest of the body follows once the first half was reported, however late the
    // downloader's thread gets to run.
    ScriptedSocketServer server(
        [this](int connection)
        {
            ScriptedSocketServer::sendText(connection, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n01234");
            // Holding back the second half until a progress event exists guarantees a report
            // between the halves; the 20 s limit only keeps a broken downloader from hanging the
            // test.
            recorded.waitFor(kDownloadProgress, std::chrono::seconds(20));
            ScriptedSocketServer::sendText(connection, "56789");
        });
    CSimpleHTTPDownloader downloader;
    // The trailing argument fills the "%s" format, and the request check below shows that its
    // space is sent as %20.
    const int result = downloader.downloadToFile("127.0.0.1", server.port(), "%s", destination().c_str(),
                                                 &RecordedEvents::callback, &recorded, "dir/my file.exe");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(TempFolder::readFile(destination()), "0123456789");
    ASSERT_EQ(server.requests().size(), 1u);
    // The request must be exactly the GET line plus a Host header carrying the port, with no other
    // headers.
    EXPECT_EQ(server.requests()[0], "GET /dir/my%20file.exe HTTP/1.1\r\nHost: 127.0.0.1:" +
                                        std::to_string(server.port()) + "\r\n\r\n");

    const std::vector<int> events = recorded.list();
    ASSERT_FALSE(events.empty());
    // The confirmation comes before any progress; the callback's default answer of 1 lets the
    // transfer go on.
    EXPECT_EQ(events.front(), kDownloadConfirm);
    EXPECT_EQ(events.back(), kDownloadFinished);
    EXPECT_GE(recorded.count(kDownloadProgress), 1);
    EXPECT_EQ(recorded.count(kDownloadFailed), 0);
    recorded.expectProgressInOrder();
}

TEST_F(DownloaderTest, APercentSignInThePathIsSentAsItStands)
{
    ScriptedSocketServer server(
        [](int connection)
        { ScriptedSocketServer::sendText(connection, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"); });
    CSimpleHTTPDownloader downloader;
    // The path reaches the downloader as an argument to "%s", so its own percent signs are neither
    // taken as format directives nor encoded.
    EXPECT_EQ(downloader.downloadToFile("127.0.0.1", server.port(), "%s", destination().c_str(), nullptr,
                                        nullptr, "dl/100%s%d%n.exe"),
              0);
    ASSERT_EQ(server.requests().size(), 1u);
    // 26 characters cover "GET ", the 17-character path and " HTTP".
    EXPECT_EQ(server.requests()[0].substr(0, 26), "GET /dl/100%s%d%n.exe HTTP");
}

TEST_F(DownloaderTest, AnswersOtherThanSuccessFailAndWriteNothing)
{
    // Each reply fails differently. Some have a status other than 200 or no status line. One body
    // is chunked. Some lengths are negative, not a number or larger than what is sent. In some
    // replies the head breaks off before its blank line.
    const char* const answers[] = {
        "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nnot",
        "HTTP/1.1 301 Moved\r\nLocation: http://127.0.0.1/elsewhere\r\nContent-Length: 0\r\n\r\n",
        "HTTP/1.1 204 No Content\r\n\r\n",
        "HTTP/1.1 500 Error\r\n\r\n",
        "garbage without any status line\r\n\r\nbody",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
        "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n",
        "HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n",
        "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly forty bytes of the hundred promised",
        "HTTP/1.1 200 OK\r\nContent-Length: 536870912\r\n\r\nfar less than announced",
        "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n",
        "HTTP/1.1 200 OK\r\nContent-Le",
        "HTTP/1.1 200 OK\r\nContent-Length: abc\r\n\r\nhello",
    };
    for (const char* answer : answers)
    {
        SCOPED_TRACE(answer);
        // A fresh recorder per reply keeps one case's events out of the next case's checks.
        RecordedEvents events;
        ScriptedSocketServer server([answer](int connection)
                                    { ScriptedSocketServer::sendText(connection, answer); });
        CSimpleHTTPDownloader downloader;
        EXPECT_EQ(downloader.downloadToFile("127.0.0.1", server.port(), "%s", destination().c_str(),
                                            &RecordedEvents::callback, &events, "file.exe"),
                  1);
        // An empty folder also shows that no hidden partial file is left.
        EXPECT_EQ(entries(), std::vector<std::string>{});
        ASSERT_FALSE(events.list().empty());
        EXPECT_EQ(events.list().back(), kDownloadFailed);
        EXPECT_EQ(events.count(kDownloadFinished), 0);
    }
}

TEST_F(DownloaderTest, WithoutALengthTheServersCloseEndsTheBodyUpToTheBuffer)
{
    struct Case
    {
        size_t bodySize;
        int result;
    };
    // 5000 and 65000 bytes fit the buffer and 70000 do not, so the limit lies between the last
    // two.
    for (const Case c : {Case{5000, 0}, Case{65000, 0}, Case{70000, 1}})
    {
        SCOPED_TRACE(c.bodySize);
        const std::string body(c.bodySize, 'x');
        ScriptedSocketServer server(
            [&body](int connection)
            { ScriptedSocketServer::sendText(connection, "HTTP/1.0 200 OK\r\n\r\n" + body); });
        CSimpleHTTPDownloader downloader;
        const std::string path = destination(std::to_string(c.bodySize));
        // The format "x" takes no arguments and is used as the path as it stands.
        EXPECT_EQ(downloader.downloadToFile("127.0.0.1", server.port(), "x", path.c_str(), nullptr, nullptr),
                  c.result);
        if (c.result == 0)
            EXPECT_EQ(TempFolder::readFile(path), body);
        else
            EXPECT_FALSE(std::filesystem::exists(path)); // a cut installer is never saved
    }
}

TEST_F(DownloaderTest, ContentLengthIsKnownInAnyCaseButOnlyWithTheColonAtTheName)
{
    // A known length of 5 makes the ten bytes sent a body too long, which is refused; an unknown
    // header leaves the server's close to end the body.
    struct Case
    {
        const char* header;
        int result;
    };
    // Only the last case puts a space before the colon, so its header is not recognised and all
    // ten bytes are saved.
    for (const Case c : {Case{"Content-Length: 5", 1}, Case{"CONTENT-LENGTH: 5", 1},
                         Case{"content-length:    5", 1}, Case{"Content-Length : 5", 0}})
    {
        SCOPED_TRACE(c.header);
        const std::string answer = std::string("HTTP/1.1 200 OK\r\n") + c.header + "\r\n\r\nhelloEXTRA";
        ScriptedSocketServer server([&answer](int connection)
                                    { ScriptedSocketServer::sendText(connection, answer); });
        CSimpleHTTPDownloader downloader;
        EXPECT_EQ(downloader.downloadToFile("127.0.0.1", server.port(), "f", destination().c_str(), nullptr,
                                            nullptr),
                  c.result);
        EXPECT_EQ(entries(),
                  c.result == 0 ? std::vector<std::string>{"setup.exe"} : std::vector<std::string>{});
        if (c.result == 0)
        {
            EXPECT_EQ(TempFolder::readFile(destination()), "helloEXTRA");
        }
    }
}

TEST_F(DownloaderTest, HeadLinesUpToTheirLimitAreReadAndLongerHeadsFailWithNothingSaved)
{
    struct Case
    {
        size_t lineLength; // of each filler line, its CR LF included
        int lines;
        int result;
    };
    // 4 lines of 8000 bytes plus the status and Content-Length lines stay under the head limit; 5
    // lines, or 900 lines of 40 (36000 bytes), exceed it.
    const Case cases[] = {
        {600, 1, 0},                // longer than a line of the old 512-byte buffer
        {8192, 1, 0},               // the longest line
        {8193, 1, 1}, {8000, 4, 0}, // the head just under 32 KiB
        {8000, 5, 1}, {40, 900, 1}, // many short lines make too large a head as well
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.lines << " lines of " << c.lineLength);
        // 10 bytes of "X-Filler: " plus lineLength - 12 fill bytes plus CR LF make each line
        // exactly lineLength bytes long.
        const std::string line = "X-Filler: " + std::string(c.lineLength - 12, 'f') + "\r\n";
        std::string answer = "HTTP/1.1 200 OK\r\n";
        for (int i = 0; i < c.lines; ++i)
            answer += line;
        answer += "Content-Length: 5\r\n\r\nhello";
        // With a confirmation asked and without: neither takes a cut head for the body.
        for (const bool withCallback : {true, false})
        {
            RecordedEvents events;
            ScriptedSocketServer server([&answer](int connection)
                                        { ScriptedSocketServer::sendText(connection, answer); });
            CSimpleHTTPDownloader downloader;
            // Each case and callback choice writes to its own file, named from the case index and
            // "a" or "b", so one run's file cannot pass another run's check.
            const std::string path = destination(std::to_string(&c - cases) + (withCallback ? "a" : "b"));
            EXPECT_EQ(downloader.downloadToFile("127.0.0.1", server.port(), "f", path.c_str(),
                                                withCallback ? &RecordedEvents::callback : nullptr, &events),
                      c.result);
            if (c.result == 0)
                EXPECT_EQ(TempFolder::readFile(path), "hello");
            else
                EXPECT_FALSE(std::filesystem::exists(path));
        }
    }
}

TEST_F(DownloaderTest, ServersThatNeverEndTheirHeadFail)
{
    const std::string status = "HTTP/1.1 200 OK\r\n";
    struct Case
    {
        const char* name;
        std::string head;
        std::string piece;
    };
    const Case cases[] = {
        {"endless header lines", status, "X-Filler: " + std::string(100, 'f') + "\r\n"},
        {"one endless line", status + "X-Long: ", std::string(4096, 'l')},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordedEvents events;
        // sendWithoutEnd never sends the blank line, so the downloader can only end by refusing a
        // head grown too large.
        ScriptedSocketServer server([&](int connection)
                                    { server.sendWithoutEnd(connection, c.head, c.piece); });
        CSimpleHTTPDownloader downloader;
        EXPECT_EQ(downloader.downloadToFile("127.0.0.1", server.port(), "f", destination().c_str(),
                                            &RecordedEvents::callback, &events),
                  1);
        // The list holds only the failure, so no confirmation is asked for a head that never
        // completed.
        EXPECT_EQ(events.list(), std::vector<int>{kDownloadFailed});
        EXPECT_EQ(entries(), std::vector<std::string>{});
    }
}

TEST_F(DownloaderTest, ATricklingServerMeetsTheDeadline)
{
    struct Case
    {
        const char* name;
        std::string head;
        std::string trickled;
    };
    const Case cases[] = {
        {"head", "HTTP/1.1 200 OK\r\n", std::string(2000, 'h')},
        {"body", "HTTP/1.1 200 OK\r\nContent-Length: 2000\r\n\r\n", std::string(2000, 'b')},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordedEvents events;
        // A byte every 5 ms: each read sees progress, and the whole would take 10 s.
        ScriptedSocketServer server(
            [&](int connection)
            { server.trickle(connection, c.head, c.trickled, std::chrono::milliseconds(5)); });
        CSimpleHTTPDownloader downloader;
        // 300 ms bounds the whole transfer. Each read still gets a byte, so only a limit on the
        // total time ends it.
        downloader.setTimeLimit(std::chrono::milliseconds(300));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(downloader.downloadToFile("127.0.0.1", server.port(), "f", destination().c_str(),
                                            &RecordedEvents::callback, &events),
                  1);
        // Five seconds leaves room above the 300 ms limit while staying far below the 10 s the
        // trickle would need.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(events.list().back(), kDownloadFailed);
        EXPECT_EQ(events.count(kDownloadFinished), 0);
        EXPECT_EQ(entries(), std::vector<std::string>{});
    }
}

TEST_F(DownloaderTest, WaitingForTheConfirmationDoesNotCountTowardsTheDeadline)
{
    ScriptedSocketServer server(
        [&](int connection)
        {
            ScriptedSocketServer::sendText(connection, "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody");
            server.holdOpen(connection);
        });
    // An answer of 0 keeps the downloader asking again, as the stop test below shows by counting
    // repeated confirmations.
    recorded.confirmAnswer = 0;
    std::thread confirmer(
        [&]
        {
            // Asked, and kept waiting for three deadlines' time.
            recorded.waitFor(kDownloadConfirm, std::chrono::seconds(20));
            // 600 ms is three times the 200 ms limit set below, so counting this wait would have
            // failed the transfer.
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            // The callback reads confirmAnswer under this mutex on the downloader's thread, so the
            // change must take it too.
            std::lock_guard<std::mutex> guard(recorded.mutex);
            recorded.confirmAnswer = 1;
        });
    CSimpleHTTPDownloader downloader;
    downloader.setTimeLimit(std::chrono::milliseconds(200));
    EXPECT_EQ(downloader.downloadToFile("127.0.0.1", server.port(), "f", destination().c_str(),
                                        &RecordedEvents::callback, &recorded),
              0);
    confirmer.join();
    EXPECT_EQ(TempFolder::readFile(destination()), "body");
}

TEST_F(DownloaderTest, ALargeBodyArrivesWholeThroughItsGrowingBuffer)
{
    // The size of 1000003 bytes is not a round number, and each byte is computed from its
    // position, so a dropped, repeated or shifted byte changes the file.
    std::string body(1000003, '\0');
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = char(i * 7919 % 251);
    ScriptedSocketServer server(
        [&body](int connection)
        {
            ScriptedSocketServer::sendText(connection, "HTTP/1.1 200 OK\r\nContent-Length: " +
                                                           std::to_string(body.size()) + "\r\n\r\n" + body);
        });
    CSimpleHTTPDownloader downloader;
    EXPECT_EQ(
        downloader.downloadToFile("127.0.0.1", server.port(), "f", destination().c_str(), nullptr, nullptr),
        0);
    // Comparing with == inside EXPECT_TRUE keeps a failure from printing both megabyte strings.
    EXPECT_TRUE(TempFolder::readFile(destination()) == body);
}

TEST_F(DownloaderTest, AnExistingFileIsNeverReplaced)
{
    folder.writeFile("setup.exe", "mine");
    ScriptedSocketServer server(
        [](int connection)
        { ScriptedSocketServer::sendText(connection, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\ntheir"); });
    CSimpleHTTPDownloader downloader;
    // Result 2 marks a destination that exists already; the served body is not written over it.
    EXPECT_EQ(downloader.downloadToFile("127.0.0.1", server.port(), "setup.exe", destination().c_str(),
                                        nullptr, nullptr),
              2);
    EXPECT_EQ(TempFolder::readFile(destination()), "mine");
    // No partial file stays behind.
    EXPECT_EQ(entries(), std::vector<std::string>{"setup.exe"});
}

TEST_F(DownloaderTest, AnUnconfirmedTransferWaitsUntilStopped)
{
    recorded.confirmAnswer = 0;
    ScriptedSocketServer server(
        [&](int connection)
        {
            ScriptedSocketServer::sendText(connection, "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody");
            server.holdOpen(connection);
        });
    CSimpleHTTPDownloader downloader;
    std::thread stopper(
        [&]
        {
            // Five or more confirmation events show the downloader asks again while the answer
            // stays 0; only then does stop() end the wait.
            waitFor([&] { return recorded.count(kDownloadConfirm) >= 5; });
            downloader.stop();
        });
    EXPECT_EQ(downloader.downloadToFile("127.0.0.1", server.port(), "f", destination().c_str(),
                                        &RecordedEvents::callback, &recorded),
              1);
    stopper.join();
    // No byte of the body counts as progress before a confirmation.
    EXPECT_EQ(recorded.count(kDownloadProgress), 0);
    EXPECT_EQ(recorded.list().back(), kDownloadFailed);
    EXPECT_EQ(entries(), std::vector<std::string>{});
    // A stopped downloader takes no further request.
    EXPECT_EQ(
        downloader.downloadToFile("127.0.0.1", server.port(), "f", destination().c_str(), nullptr, nullptr),
        1);
}

TEST_F(DownloaderTest, StopDuringTheBodyEndsAStalledTransferAsFailed)
{
    // The server sends the head and 1000 of the 1000000 announced bytes, then holds the
    // connection.
    ScriptedSocketServer server([&](int connection) { server.stallAfterFirstBytes(connection); });
    CSimpleHTTPDownloader downloader;
    std::thread stopper(
        [&]
        {
            // Waiting for the first progress report makes the stop land during the body rather
            // than the head.
            waitFor([&] { return recorded.count(kDownloadProgress) >= 1; });
            downloader.stop();
        });
    EXPECT_EQ(downloader.downloadToFile("127.0.0.1", server.port(), "f", destination().c_str(),
                                        &RecordedEvents::callback, &recorded),
              1);
    stopper.join();
    EXPECT_EQ(recorded.list().back(), kDownloadFailed);
    EXPECT_EQ(entries(), std::vector<std::string>{});
}

TEST_F(DownloaderTest, ARefusedConnectionFails)
{
    int port = 0;
    {
        // The server binds a port and closes it at the end of this block, so the connection made
        // below is refused.
        ScriptedSocketServer closed([](int) {});
        port = closed.port();
    }
    CSimpleHTTPDownloader downloader;
    EXPECT_EQ(downloader.downloadToFile("127.0.0.1", port, "f", destination().c_str(),
                                        &RecordedEvents::callback, &recorded),
              1);
    // A refused connection reports only the failure, without a confirmation.
    EXPECT_EQ(recorded.list(), std::vector<int>{kDownloadFailed});
}

TEST_F(DownloaderTest, RequestHandsTheBodyToTheCaller)
{
    ScriptedSocketServer server(
        [](int connection)
        { ScriptedSocketServer::sendText(connection, "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc"); });
    CSimpleHTTPDownloader downloader;
    char* body = nullptr;
    int32_t size = 0;
    // "%s/%d" with "x" and 7 builds the path /x/7; the body is allocated for the caller and freed
    // below with std::free.
    EXPECT_EQ(downloader.request("127.0.0.1", server.port(), "%s/%d", &body, &size, nullptr, nullptr, "x", 7),
              0);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(std::string(body, size_t(size)), "abc");
    std::free(body);
    EXPECT_EQ(server.requests()[0].substr(0, 13), "GET /x/7 HTTP");
}

// ---- the client alone ----

namespace
{
// Polls the client as a request thread would, confirming at once.
int32_t runClient(CSocketHTTPClient& client, int port, const char* path, std::string* body)
{
    char* data = nullptr;
    int32_t size = 0;
    // 20000 polls with a 1 ms sleep give the client at least 20 s before -1 reports that no final
    // state came.
    for (int polls = 0; polls < 20000; ++polls)
    {
        const int32_t state = client.step("127.0.0.1", port, &data, &size, true, path);
        // These three states end a request; any other state means it is still under way.
        if (state == CSocketHTTPClient::LIVE_READY || state == CSocketHTTPClient::LIVE_NOT_CONNECTED ||
            state == CSocketHTTPClient::LIVE_NO_UPDATE_NEEDED)
        {
            // On failure data can stay null, so only a returned body is copied.
            if (data)
                body->assign(data, size_t(size));
            std::free(data);
            return state;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
}
} // namespace

TEST(SocketHTTPClientTest, TheBodysMemoryFollowsWhatArrivesNotWhatIsAnnounced)
{
    ScriptedSocketServer server(
        [&](int connection)
        {
            ScriptedSocketServer::sendText(connection,
                                           "HTTP/1.1 200 OK\r\nContent-Length: 536870912\r\n\r\n" +
                                               std::string(100000, 'x'));
            server.holdOpen(connection);
        });
    CSocketHTTPClient client;
    char* data = nullptr;
    int32_t size = 0;
    ASSERT_TRUE(waitFor(
        [&]
        {
            // Each step call advances the client by whatever has arrived; waitFor repeats it until
            // all 100000 bytes are in or the connection fails.
            client.step("127.0.0.1", server.port(), &data, &size, true, "f");
            return client.getReceived() == 100000 ||
                   client.getState() == CSocketHTTPClient::LIVE_NOT_CONNECTED;
        }));
    EXPECT_EQ(client.getState(), CSocketHTTPClient::LIVE_RECEIVING_DATA);
    EXPECT_EQ(client.getTotal(), 536870912); // the progress still speaks of the announced length
    // The capacity holds the bytes received plus one and at most twice that, growing with what
    // came rather than with the 536870912 announced.
    EXPECT_GE(client.getBodyCapacity(), 100001);
    EXPECT_LE(client.getBodyCapacity(), 2 * 100000 + 1);
    // After abort the next step reports LIVE_NOT_CONNECTED, releases the body and sets the
    // capacity back to 0.
    client.abort();
    EXPECT_EQ(client.step("127.0.0.1", server.port(), &data, &size, true, "f"),
              CSocketHTTPClient::LIVE_NOT_CONNECTED);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(client.getBodyCapacity(), 0);
}

TEST(SocketHTTPClientTest, BasicAuthorizationGoesOutInBase64)
{
    ScriptedSocketServer server(
        [](int connection)
        { ScriptedSocketServer::sendText(connection, "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n!"); });
    CSocketHTTPClient client;
    client.setBasicAuthorization("user", "pass");
    std::string body;
    EXPECT_EQ(runClient(client, server.port(), "a", &body), CSocketHTTPClient::LIVE_READY);
    EXPECT_EQ(body, "!");
    EXPECT_NE(server.requests()[0].find("\r\nAuthorization: Basic dXNlcjpwYXNz\r\n"), std::string::npos);

    // Without both parts no header is sent.
    client.setBasicAuthorization("user", nullptr);
    // reset prepares the same client for a new request, which the server records as its second.
    client.reset();
    EXPECT_EQ(runClient(client, server.port(), "a", &body), CSocketHTTPClient::LIVE_READY);
    EXPECT_EQ(server.requests()[1].find("Authorization"), std::string::npos);
}

TEST(SocketHTTPClientTest, FieldsTooLongForTheClientEndTheRequestAtOnce)
{
    CSocketHTTPClient client;
    const std::string longPath(300, 'p');
    std::string body;
    // A 300-byte path is too long for the client, so the run ends as LIVE_NOT_CONNECTED.
    EXPECT_EQ(runClient(client, 1, longPath.c_str(), &body), CSocketHTTPClient::LIVE_NOT_CONNECTED);
    EXPECT_STREQ(CSocketHTTPClient::stateName(client.getState()), "LIVE_NOT_CONNECTED");
    // stateName maps 9 to "LIVE_READY" and gives an empty string for 10, which has no name.
    EXPECT_STREQ(CSocketHTTPClient::stateName(9), "LIVE_READY");
    EXPECT_STREQ(CSocketHTTPClient::stateName(10), "");
}

TEST(SocketHTTPClientTest, Base64FollowsTheStandardTable)
{
    struct Case
    {
        const char* data;
        int lineLength;
        const char* encoded;
    };
    // One or two leftover input bytes give two or one '=' of padding. A line length of 4 puts CR
    // LF after each four output characters but not after the last. Bytes above 0x7F are encoded as
    // unsigned values.
    for (const Case c : {Case{"", 0, ""}, Case{"f", 0, "Zg=="}, Case{"fo", 0, "Zm8="}, Case{"foo", 0, "Zm9v"},
                         Case{"foob", 0, "Zm9vYg=="}, Case{"foobar", 0, "Zm9vYmFy"},
                         Case{"foobar", 4, "Zm9v\r\nYmFy"}, Case{"\xff\xfe", 0, "//4="}})
    {
        char out[64];
        // The encoder returns the count written, and only that many characters of out are
        // compared.
        const size_t length = CSocketHTTPClient::base64Encode(out, c.data, std::strlen(c.data), c.lineLength);
        EXPECT_EQ(std::string(out, length), c.encoded) << c.data;
    }
}
