/*
 * Socket helpers for plain HTTP that bound every wait. The readiness of each send and receive is
 * polled for at most SocketTimes::waitMs, and the socket is non-blocking only while connecting.
 * The response head is read by peeking a piece and scanning it byte by byte. Only the bytes up to
 * the head's blank line are then removed from the socket, so the body's first bytes stay there for
 * the caller. Each head line goes to a caller callback, which typically passes it through
 * readHeadLine into a BodyFraming.
 */
#include "update/HTTPExchange.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <strings.h>

namespace Loriv
{
namespace
{

// The connect wait is cut into 100 ms polls, so stopping is asked at least that often.
constexpr auto kConnectSlice = std::chrono::milliseconds(100);
// The head is looked at in pieces of this size: a few calls per head, never one per byte.
constexpr size_t kHeadPieceSize = 4096;
// Each token keeps at most 79 bytes plus its terminating zero.
constexpr size_t kTokenSize = 80;

// The first two blank-separated tokens of a header line, each cut to kTokenSize - 1 bytes.
void splitTokens(const char* line, char* first, char* second)
{
    char* tokens[2] = {first, second};
    const char* at = line;
    for (char* token : tokens)
    {
        // When the line has only one token, the second loop finds the end at once and leaves
        // second empty.
        while (*at == ' ' || *at == '\t')
            ++at;
        size_t length = 0;
        while (*at != '\0' && *at != ' ' && *at != '\t')
        {
            if (length + 1 < kTokenSize)
                token[length++] = *at;
            ++at;
        }
        token[length] = '\0';
    }
}

// A decimal number with an optional sign and nothing after it; false when it does not fit.
bool parseNumber(const char* text, int64_t* out)
{
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    if (*text == '\0')
        return false;
    int64_t value = 0;
    for (; *text; ++text)
    {
        // The guard refuses before multiplying, so the value never overflows. It also refuses some
        // 19-digit numbers that would just fit.
        if (*text < '0' || *text > '9' || value > (INT64_MAX - 9) / 10)
            return false;
        value = value * 10 + (*text - '0');
    }
    *out = negative ? -value : value;
    return true;
}

// Takes count bytes that a peek has shown: they are there, so nothing waits.
bool consume(int socket, size_t count)
{
    char sink[kHeadPieceSize];
    while (count > 0)
    {
        // MSG_DONTWAIT is used because the peek already showed these bytes. A zero count (peer
        // closed) or an error returns false.
        const ssize_t taken = ::recv(socket, sink, std::min(count, sizeof(sink)), MSG_DONTWAIT);
        if (taken < 0 && errno == EINTR)
            continue;
        if (taken <= 0)
            return false;
        count -= size_t(taken);
    }
    return true;
}

} // namespace

int SocketTimes::waitMs() const
{
    const auto now = HTTPClock::now();
    if (now >= deadline)
        return 0;
    // Rounding up keeps a remainder under 1 ms from reading as 0, which callers treat as a passed
    // deadline. Example: deadline 250 ms away and readTimeout 100 gives 100.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    return int(std::min(left, readTimeout).count());
}

bool connectWithin(int socket, const sockaddr* address, socklen_t length, const SocketTimes& times,
                   const std::function<bool()>& stopping)
{
    const int flags = ::fcntl(socket, F_GETFL, 0);
    ::fcntl(socket, F_SETFL, flags | O_NONBLOCK);
    // Without this, connect could block far past the deadline. With it, a pending connect reports
    // EINPROGRESS.
    bool connected = ::connect(socket, address, length) == 0;
    if (!connected && errno == EINPROGRESS)
    {
        // The whole connect is bounded by whichever comes first, one read timeout from now or the
        // deadline.
        const auto until = std::min(times.deadline, HTTPClock::now() + times.readTimeout);
        pollfd entry{socket, POLLOUT, 0};
        while (!stopping() && HTTPClock::now() < until)
        {
            const int ready = ::poll(&entry, 1, int(kConnectSlice.count()));
            if (ready > 0)
            {
                int error = 0;
                socklen_t size = sizeof(error);
                // Writability alone does not mean success. SO_ERROR carries the result of the
                // pending connect.
                connected = ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
                break;
            }
            if (ready < 0 && errno != EINTR)
                break;
        }
    }
    ::fcntl(socket, F_SETFL, flags);
    // A stop request wins even over a connect that succeeded.
    return connected && !stopping();
}

bool sendAll(int socket, const std::string& text, const SocketTimes& times)
{
    size_t sent = 0;
    while (sent < text.size())
    {
        const int wait = times.waitMs();
        pollfd entry{socket, POLLOUT, 0};
        // A wait of 0 means the deadline passed. poll is skipped and the send fails.
        const int ready = wait > 0 ? ::poll(&entry, 1, wait) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t count =
            ::send(socket, text.data() + sent, text.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count > 0)
            sent += size_t(count);
        else if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        else
            return false;
    }
    return true;
}

ssize_t receiveWithin(int socket, void* buffer, size_t size, int flags, const SocketTimes& times)
{
    for (;;)
    {
        const int wait = times.waitMs();
        if (wait <= 0)
            return -1;
        pollfd entry{socket, POLLIN, 0};
        const int ready = ::poll(&entry, 1, wait);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return -1;
        if (ready == 0)
        {
            // The read timeout ends the wait; up to the deadline only, a shorter wait goes on.
            if (times.waitMs() > 0 && wait < times.readTimeout.count())
                continue;
            return -1;
        }
        // poll reported data, so the recv does not block. An EAGAIN (for example after a spurious
        // wakeup) goes back to waiting.
        const ssize_t count = ::recv(socket, buffer, size, flags | MSG_DONTWAIT);
        if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        return count;
    }
}

HeadResult receiveResponseHead(int socket, const SocketTimes& times,
                               const std::function<bool(const char* line)>& takeLine)
{
    std::string line;
    size_t headSize = 0;
    char piece[kHeadPieceSize];
    for (;;)
    {
        // Peeking leaves the bytes in the socket, so a body that follows in the same piece is
        // never lost.
        const ssize_t shown = receiveWithin(socket, piece, sizeof(piece), MSG_PEEK, times);
        if (shown <= 0)
            return HeadResult::Lost;
        // Only the head is taken from the socket: what follows its blank line is the body's.
        size_t used = 0;
        while (used < size_t(shown))
        {
            const char c = piece[used++];
            // headSize counts the bytes of earlier pieces, so the limit covers the whole head
            // across pieces.
            if (headSize + used > kMaxHeadSize)
                return HeadResult::TooLarge;
            if (c != '\n')
            {
                // Room is left for the LF still to come.
                if (line.size() + 2 > kMaxHeadLineSize)
                    return HeadResult::TooLarge;
                line += c;
                continue;
            }
            // Only a CR directly before the LF is removed, so both CR LF and a bare LF end a line.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // A blank line ends the head. Exactly the bytes through its LF are removed from the
            // socket. A blank first line completes with no lines given to takeLine.
            if (line.empty())
                return consume(socket, used) ? HeadResult::Complete : HeadResult::Lost;
            if (!takeLine(line.c_str()))
                return HeadResult::Stopped;
            line.clear();
        }
        // A line still open at the piece's end stays in line and continues with the next peek.
        if (!consume(socket, used))
            return HeadResult::Lost;
        headSize += used;
    }
}

HeadLine readHeadLine(const char* line)
{
    char first[kTokenSize];
    char second[kTokenSize];
    splitTokens(line, first, second);
    HeadLine read;
    // For "HTTP/1.1 200 OK" the kind is kStatus and number is 200. For "Content-Length: 42" it is
    // kContentLength with 42.
    if (strncasecmp(first, "HTTP", 4) == 0)
        read.kind = HeadLine::kStatus;
    else if (strcasecmp(first, "Content-Length:") == 0)
        read.kind = HeadLine::kContentLength;
    else if (strcasecmp(first, "Transfer-Encoding:") == 0)
        read.kind = HeadLine::kTransferEncoding;
    // identityCoding is set for every kind, but only Transfer-Encoding lines use it.
    read.identityCoding = strcasecmp(second, "identity") == 0;
    if (!parseNumber(second, &read.number))
        read.number = -1;
    return read;
}

bool BodyFraming::take(const HeadLine& line)
{
    switch (line.kind)
    {
    case HeadLine::kContentLength:
        // Two lines both saying 10 pass, while 10 followed by 12 is refused. Any length after a
        // Transfer-Encoding line is refused.
        if (line.number < 0 || transferEncoding_ || (length_ >= 0 && line.number != length_))
            return false;
        length_ = line.number;
        return true;
    case HeadLine::kTransferEncoding:
        // A body in chunks would be kept with its framing, a broken file or reply.
        if (!line.identityCoding || length_ >= 0)
            return false;
        transferEncoding_ = true;
        return true;
    default:
        return true;
    }
}

} // namespace Loriv
