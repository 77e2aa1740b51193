#pragma once
// What both requests of the notifier share on a plain-HTTP connection, bounded against servers
// that never stop sending or send a byte now and then: connecting within a time, waiting for bytes
// no longer than a read timeout and never past the request's deadline, and reading a response
// head of limited size without taking any byte of the body.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/socket.h>
#include <sys/types.h>

namespace Loriv
{

// A head line (with its line end) or a whole head longer than these is no answer we read: the
// request fails, and reading it never costs more memory than this.
constexpr size_t kMaxHeadLineSize = 8 * 1024;
constexpr size_t kMaxHeadSize = 32 * 1024;

using HTTPClock = std::chrono::steady_clock;

// How long a wait on the connection may last.
struct SocketTimes
{
    std::chrono::milliseconds readTimeout;
    HTTPClock::time_point deadline;

    // Until the earlier of the read timeout and the deadline, from now; 0 once the deadline passed.
    int waitMs() const;
};

// Connects within the times' read timeout and deadline; stopping is asked between short waits.
bool connectWithin(int socket, const sockaddr* address, socklen_t length, const SocketTimes& times,
                   const std::function<bool()>& stopping);

// The whole text within the times, or false.
bool sendAll(int socket, const std::string& text, const SocketTimes& times);

// Waits for bytes within the times, then receives with flags: the count, 0 when the peer closed
// the connection (or it was shut down), -1 on an error or when the time ran out.
ssize_t receiveWithin(int socket, void* buffer, size_t size, int flags, const SocketTimes& times);

// Reads the head up to the blank line that ends it and leaves the body in the socket. Each line
// goes to takeLine without its line end (CR LF, or a bare LF); takeLine answers false to stop.
enum class HeadResult
{
    Complete,
    Stopped,  // takeLine answered false
    TooLarge, // a line or the head over its limit
    Lost,     // closed, failed or timed out before the head's end
};
HeadResult receiveResponseHead(int socket, const SocketTimes& times,
                               const std::function<bool(const char* line)>& takeLine);

// One head line as both requests read it: the first two blank-separated tokens, the second read
// as a decimal number (-1 when it is none; a negative number stays negative).
struct HeadLine
{
    enum Kind
    {
        kOther,
        kStatus,          // the first token begins with "HTTP" (any case): number is the status
        kContentLength,   // "Content-Length:" (any case, the colon at the name): number is the length
        kTransferEncoding // "Transfer-Encoding:" (any case)
    };
    Kind kind = kOther;
    int64_t number = -1;
    // A transfer coding of identity, which leaves the body as it is.
    bool identityCoding = false;
};
HeadLine readHeadLine(const char* line);

// How a head frames its body, taken line by line. A head that could frame it in two ways is
// refused, since another reader could cut the body elsewhere: Content-Length lines that disagree,
// or one beside a Transfer-Encoding. A coding other than identity, or a length that is no
// non-negative number, is refused as well.
class BodyFraming
{
public:
    // False at the line that makes the framing one we do not read; other lines pass.
    bool take(const HeadLine& line);
    // The announced length; -1 without one.
    int64_t length() const { return length_; }

private:
    int64_t length_ = -1;
    bool transferEncoding_ = false;
};

} // namespace Loriv
