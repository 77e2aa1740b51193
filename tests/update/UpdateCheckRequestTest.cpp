/*
 * Runs CUpdateCheckRequest against scripted local socket servers. The tests check that its overall
 * time limit ends an answer that trickles in byte by byte, that the body is cut at Content-Length,
 * that the request path is percent-escaped, and that a cancel from another thread makes get return
 * false with an empty body.
 */
#include "update/UpdateCheckRequest.h"

#include "LocalServers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using Loriv::CUpdateCheckRequest;

// At 5 ms a byte, the 2000 trickled bytes would take 10 s. With a 300 ms limit, get must fail well
// inside the 5 s bound whether the trickle is in the head, in a counted body or in an uncounted
// one. The third body begins with a valid "UPDATE=0" line, yet body must stay empty.
TEST(UpdateCheckRequestTest, ATricklingServerMeetsTheDeadline)
{
    struct Case
    {
        const char* name;
        std::string head;
        std::string trickled;
    };
    const Case cases[] = {
        {"head", "HTTP/1.0 200 OK\r\n", std::string(2000, 'h')},
        {"body with a length", "HTTP/1.0 200 OK\r\nContent-Length: 2000\r\n\r\n", std::string(2000, 'b')},
        {"body without one", "HTTP/1.0 200 OK\r\n\r\n", "UPDATE=0\n" + std::string(2000, 'b')},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A byte every 5 ms: each read sees progress, and the whole would take 10 s.
        ScriptedSocketServer server(
            [&](int connection) { server.trickle(connection, c.head, c.trickled, std::chrono::milliseconds(5)); });
        CUpdateCheckRequest request;
        request.setTimeLimit(std::chrono::milliseconds(300));
        std::string body;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(request.get({"127.0.0.1", server.port()}, "/update_available.php", &body));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(body, "");
    }
}

TEST(UpdateCheckRequestTest, AnAnswerReadsUpToItsLengthAndRequestBytesAreEscaped)
{
    ScriptedSocketServer server(
        [](int connection)
        { ScriptedSocketServer::sendText(connection, "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\nUPDATE=0 and more"); });
    CUpdateCheckRequest request;
    std::string body;
    // The space, CR, LF and the two non-ASCII bytes become upper-case %XX escapes while "?" and
    // "=" pass unchanged. The 17-byte body after the head is cut to the announced 8 bytes.
    EXPECT_TRUE(request.get({"127.0.0.1", server.port()}, "/a b\r\n\xC3\xA9?x=1", &body));
    EXPECT_EQ(body, "UPDATE=0");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].substr(0, 35), "GET /a%20b%0D%0A%C3%A9?x=1 HTTP/1.0");
}

TEST(UpdateCheckRequestTest, ACancelledRequestNeverAnswers)
{
    ScriptedSocketServer server(
        [&](int connection)
        {
            ScriptedSocketServer::sendText(connection, "HTTP/1.0 200 OK\r\n\r\nUPDATE=0\n");
            server.holdOpen(connection);
        });
    CUpdateCheckRequest request;
    std::string body;
    std::thread canceller(
        [&]
        {
            // The canceller waits until the server has seen the request, then gives the answer 50
            // ms to start arriving before cancel.
            waitFor([&] { return !server.requests().empty(); });
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            request.cancel();
        });
    // The body so far ends with the cancel's shutdown, which must not read as the server's close.
    EXPECT_FALSE(request.get({"127.0.0.1", server.port()}, "/update_available.php", &body));
    canceller.join();
    EXPECT_EQ(body, "");
    // A second get on the same cancelled request also fails.
    EXPECT_FALSE(request.get({"127.0.0.1", server.port()}, "/update_available.php", &body));
}
