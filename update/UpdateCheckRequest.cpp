/*
 * Fetches a small reply over a blocking HTTP/1.0 GET whose steps another thread can cancel. get()
 * bounds the whole exchange by one deadline, connect() tries each resolved address in turn, and
 * exchange() sends the request and reads the head through the shared receiveResponseHead and
 * readHeadLine helpers. Only status 200 is accepted before receiveReply reads the body.
 * activeSocket_ and cancelled_, both under lock_, name the socket in use so cancel() can shut it
 * down and wake a blocked call, and release() clears it before closing.
 */
#include "update/UpdateCheckRequest.h"

#include "update/HTTPExchange.h"

#include <algorithm>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Loriv
{
namespace
{

constexpr size_t kReplyPieceSize = 4096;

// The request line holds no blank, control or non-ASCII byte: such bytes go out as %XX.
std::string requestTarget(const std::string& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string target;
    for (const char c : path)
    {
        const auto byte = static_cast<unsigned char>(c);
        // Blanks, control bytes, DEL and every byte of 0x80 or more are escaped: a blank becomes
        // %20 and a byte 0xC3 becomes %C3.
        if (byte <= 0x20 || byte >= 0x7F)
        {
            target += '%';
            target += kHex[byte >> 4];
            target += kHex[byte & 0x0F];
        }
        else
        {
            target += c;
        }
    }
    return target;
}

// The body after the head: length bytes exactly, or without a length (-1) all the server sends
// before it closes; false when it is cut, longer than a reply or late.
bool receiveReply(int socket, int64_t length, const SocketTimes& times, std::string* body)
{
    const bool sized = length >= 0;
    const size_t limit = sized ? size_t(length) : CUpdateCheckRequest::kMaxReplySize;
    char piece[kReplyPieceSize];
    for (;;)
    {
        if (sized && body->size() == limit)
            return true;
        // Without a length, one byte past the limit shows a body too long for a reply.
        const size_t room = std::min(sizeof(piece), limit - body->size() + (sized ? 0 : 1));
        const ssize_t count = receiveWithin(socket, piece, room, 0, times);
        if (count < 0)
            return false;
        // The server's close ends an unsized body; before the announced length it means the body
        // was cut.
        if (count == 0)
            return !sized;
        if (body->size() + size_t(count) > limit)
            return false;
        body->append(piece, size_t(count));
    }
}

} // namespace

bool CUpdateCheckRequest::isCancelled()
{
    std::lock_guard<std::mutex> guard(lock_);
    return cancelled_;
}

bool CUpdateCheckRequest::get(const ServerAddress& server, const std::string& path, std::string* body)
{
    const SocketTimes times{std::chrono::seconds(kReadTimeoutSeconds),
                            HTTPClock::now() + std::chrono::milliseconds(timeLimitMs_.load())};
    if (isCancelled())
        return false;
    const int socket = connect(server, times);
    if (socket < 0)
        return false;
    std::string received;
    const bool answered = exchange(socket, server, path, times, &received);
    // Closed whether or not the exchange worked, and removed from activeSocket_ first.
    release(socket);
    // A cancel shuts the connection down, which reads like the server's close: never an answer.
    if (!answered || received.empty() || isCancelled())
        return false;
    *body = std::move(received);
    return true;
}

int CUpdateCheckRequest::connect(const ServerAddress& server, const SocketTimes& times)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(server.host.c_str(), std::to_string(server.port).c_str(), &hints, &found) != 0)
        return -1;
    const SocketTimes connecting{std::chrono::seconds(kConnectTimeoutSeconds), times.deadline};
    int connected = -1;
    // Each address gets a new socket, and the loop stops at the first one that connects.
    for (const addrinfo* at = found; at != nullptr && connected < 0; at = at->ai_next)
    {
        const int socket = ::socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC, at->ai_protocol);
        if (socket < 0)
            continue;
        {
            std::lock_guard<std::mutex> guard(lock_);
            // Checked under the lock cancel() takes: a cancel either comes first and stops the
            // loop, or comes later and finds this socket in activeSocket_ to shut down.
            if (cancelled_)
            {
                ::close(socket);
                break;
            }
            activeSocket_ = socket;
        }
        if (connectWithin(socket, at->ai_addr, at->ai_addrlen, connecting, [this] { return isCancelled(); }))
            connected = socket;
        else
            release(socket);
    }
    ::freeaddrinfo(found);
    return connected;
}

bool CUpdateCheckRequest::exchange(int socket, const ServerAddress& server, const std::string& path,
                                   const SocketTimes& times, std::string* body)
{
    std::string request = "GET " + requestTarget(path) + " HTTP/1.0\r\nHost: " + server.host;
    if (server.port != 80)
        request += ":" + std::to_string(server.port);
    request += "\r\nAccept: */*\r\nUser-Agent: tobu-qesh/1.0\r\n\r\n";
    if (!sendAll(socket, request, times))
        return false;

    int64_t status = 0;
    BodyFraming framing;
    // Reading stops at the first line that refuses the answer.
    auto takeLine = [&](const char* line)
    {
        const HeadLine read = readHeadLine(line);
        if (read.kind == HeadLine::kStatus)
        {
            status = read.number;
            // Answering false stops the head reading at a status other than 200, at a line the
            // framing refuses, or at a length above kMaxReplySize.
            return status == 200;
        }
        return framing.take(read) && framing.length() <= int64_t(kMaxReplySize);
    };
    const HeadResult head = receiveResponseHead(socket, times, takeLine);
    // status stays 0 when no status line came, so a head without one is refused here.
    if (head != HeadResult::Complete || status != 200)
        return false;
    return receiveReply(socket, framing.length(), times, body);
}

void CUpdateCheckRequest::release(int socket)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The descriptor is forgotten before it is closed, and only if it is the one being closed,
        // so cancel() never shuts down a number that is closed and perhaps already reused.
        if (activeSocket_ == socket)
            activeSocket_ = -1;
    }
    ::close(socket);
}

void CUpdateCheckRequest::cancel()
{
    std::lock_guard<std::mutex> guard(lock_);
    cancelled_ = true;
    // shutdown leaves the descriptor open for the thread blocked on it, which sees its connection
    // end and returns.
    if (activeSocket_ >= 0)
        ::shutdown(activeSocket_, SHUT_RDWR);
}

} // namespace Loriv
