/*
 * Carries one HTTP GET through its connection states. The owner polls step(), which starts a
 * request from LIVE_INIT by opening the socket and a worker thread. The worker then resolves,
 * connects, sends, reads the head and the body, and moves state_ on through advanceState. Both
 * sides share state_, the body buffer and the socket: the owner's cleanup runs under handleLock_,
 * and the confirmation handshake uses confirmLock_ with confirmChanged_. Either side can end the
 * request by setting state_ to LIVE_NOT_CONNECTED, after which every advanceState on the worker
 * fails, so an abort is never overwritten. The worker publishes its final state only after closing
 * its socket.
 */
#include "update/SocketHTTPClient.h"

#include "CORE/CoreFormat.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

// Indexed by ConnectionState value, so the order must follow the enum: entry 0 is
// LIVE_NOT_CONNECTED and entry 9 is LIVE_READY.
const char* const kStateNames[] = {
    "LIVE_NOT_CONNECTED",    "LIVE_INIT",
    "LIVE_RESOLVING_HOST",   "LIVE_CONNECTING",
    "LIVE_CONNECTED",        "LIVE_RECEIVING_HEADER",
    "LIVE_NO_UPDATE_NEEDED", "LIVE_WAITING_FOR_CONFIRMATION",
    "LIVE_RECEIVING_DATA",   "LIVE_READY",
};

// How often a waiting worker wakes to recheck stopping() without a notify, so a stop request for
// the thread is seen within about a second.
constexpr auto kConfirmationCheck = std::chrono::milliseconds(1000);

} // namespace

const char* CSocketHTTPClient::stateName(int32_t state)
{
    // Negative or past-the-end values, such as -1, answer an empty name instead of reading outside
    // the table.
    if (state < 0 || state >= int32_t(std::size(kStateNames)))
        return "";
    return kStateNames[state];
}

CSocketHTTPClient::CSocketHTTPClient() = default;

CSocketHTTPClient::~CSocketHTTPClient()
{
    close();
}

int32_t CSocketHTTPClient::step(const char* host, int port, char** body, int32_t* size, bool confirmed,
                                const char* path)
{
    const int32_t state = state_.load();
    switch (state)
    {
    case LIVE_INIT:
    {
        // Any worker, socket or body left from an earlier request is released first and the
        // counters are reset, so a reused client starts clean; total_ stays 1 until a length is
        // known.
        std::lock_guard<std::mutex> guard(handleLock_);
        releaseWorkerLocked();
        freeBody();
        received_ = 0;
        total_ = 1;
        httpStatus_ = 0;
        framing_ = {};
        // Inputs the fixed limits refuse end the request before any socket exists: a host or path
        // of kFieldSize (256) bytes or more, or a port outside 1..65535.
        if (host == nullptr || path == nullptr || std::strlen(host) >= kFieldSize ||
            std::strlen(path) >= kFieldSize || port < 1 || port > 65535)
        {
            state_ = LIVE_NOT_CONNECTED;
            return LIVE_NOT_CONNECTED;
        }
        socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
        if (socket_ < 0)
        {
            state_ = LIVE_NOT_CONNECTED;
            return LIVE_NOT_CONNECTED;
        }
        host_ = host;
        port_ = uint16_t(port);
        path_ = path;
        confirmed_ = confirmed;
        stopping_ = false;
        // The time limit is read now, so setTimeLimit affects only requests started after it, and
        // the deadline counts from this poll.
        deadline_ = Loriv::HTTPClock::now() + std::chrono::milliseconds(timeLimitMs_.load());
        // Set before the thread exists, so a poll running alongside the new worker cannot still
        // see LIVE_INIT and start a second request.
        state_ = LIVE_RESOLVING_HOST;
        worker_ = CoreCreateThread(&CSocketHTTPClient::workerThreadProc, this, kCoreThreadPriorityLowest);
        if (worker_ == nullptr)
        {
            ::close(socket_);
            socket_ = -1;
            state_ = LIVE_NOT_CONNECTED;
            return LIVE_NOT_CONNECTED;
        }
        // Lets the worker run only once worker_ holds its handle, which runWorker passes to
        // CoreSetThreadSocket.
        workerGate_.release();
        return LIVE_RESOLVING_HOST;
    }
    case LIVE_WAITING_FOR_CONFIRMATION:
    {
        {
            // Stored under confirmLock_, which the worker holds between checking confirmed_ and
            // waiting, so the notify cannot fall between the two and be lost; a refusal only
            // stores the value and wakes nobody.
            std::lock_guard<std::mutex> guard(confirmLock_);
            confirmed_ = confirmed;
        }
        if (confirmed)
            confirmChanged_.notify_all();
        return state;
    }
    case LIVE_READY:
        // The worker has finished with the body: it set this state last.
        if (body_ != nullptr && body != nullptr && size != nullptr)
        {
            *body = body_;
            *size = received_;
            body_ = nullptr;
            bodyCapacity_ = 0;
        }
        return state;
    case LIVE_NOT_CONNECTED:
    {
        // Runs on every poll after a failure; from the second poll on there is no worker, socket
        // or body left, so it only answers the state.
        std::lock_guard<std::mutex> guard(handleLock_);
        releaseWorkerLocked();
        freeBody();
        received_ = 0;
        return state;
    }
    default:
        return state;
    }
}

void CSocketHTTPClient::reset()
{
    close();
    // Set only after close() has released the worker.
    state_ = LIVE_INIT;
}

void CSocketHTTPClient::close()
{
    std::lock_guard<std::mutex> guard(handleLock_);
    releaseWorkerLocked();
    freeBody();
}

void CSocketHTTPClient::abort()
{
    // Set before taking the lock, so the worker's advanceState and stopping() checks, which both
    // read state_, give up even before the kill reaches it.
    state_ = LIVE_NOT_CONNECTED;
    std::lock_guard<std::mutex> guard(handleLock_);
    releaseWorkerLocked();
}

void CSocketHTTPClient::releaseWorkerLocked()
{
    if (worker_ != nullptr)
    {
        {
            // Raised under confirmLock_ and then notified, so a worker waiting for confirmation
            // wakes at once instead of up to kConfirmationCheck later.
            std::lock_guard<std::mutex> guard(confirmLock_);
            stopping_ = true;
        }
        confirmChanged_.notify_all();
        // Cooperative on this system: the worker's socket is shut down and it ends by itself.
        CoreKillThread(worker_);
        worker_ = nullptr;
    }
    if (socket_ >= 0)
    {
        ::close(socket_);
        socket_ = -1;
    }
}

void CSocketHTTPClient::freeBody()
{
    std::free(body_);
    body_ = nullptr;
    bodyCapacity_ = 0;
}

void CSocketHTTPClient::setBasicAuthorization(const char* user, const char* password)
{
    credentials_.clear();
    if (user == nullptr || password == nullptr)
        return;
    const std::string pair = CoreFormatString("%s:%s", user, password);
    // Base64 needs 4 characters for each 3 bytes, padded: a 5-byte pair gives 8 characters, and
    // the buffer holds 5/3*4+8 = 12, enough for them and the zero; resize then trims the string to
    // the written length.
    std::string encoded(pair.size() / 3 * 4 + 8, '\0');
    encoded.resize(base64Encode(encoded.data(), pair.data(), pair.size(), 0));
    // A cut text would be a wrong password: too long a pair sends none.
    if (encoded.size() < kFieldSize)
        credentials_ = encoded;
}

size_t CSocketHTTPClient::base64Encode(char* out, const void* data, size_t length, int lineLength)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto* bytes = static_cast<const unsigned char*>(data);
    size_t written = 0;
    int column = 0;
    auto put = [&](char c)
    {
        // The break is written before the character that would pass lineLength, so the output
        // never ends in a CR LF.
        if (lineLength > 0 && column == lineLength)
        {
            out[written++] = '\r';
            out[written++] = '\n';
            column = 0;
        }
        out[written++] = c;
        ++column;
    };
    // Each 3 bytes become a 24-bit group read as four 6-bit indexes; a last group of 1 or 2 bytes
    // is filled with zeros and padded with '='. For 5 bytes, i=0 gives 4 characters and i=3 (left
    // 2) gives 3 and '=', 8 in all.
    for (size_t i = 0; i < length; i += 3)
    {
        const size_t left = length - i;
        const uint32_t group = uint32_t(bytes[i]) << 16 | (left > 1 ? uint32_t(bytes[i + 1]) << 8 : 0) |
                               (left > 2 ? uint32_t(bytes[i + 2]) : 0);
        put(kAlphabet[(group >> 18) & 63]);
        put(kAlphabet[(group >> 12) & 63]);
        put(left > 1 ? kAlphabet[(group >> 6) & 63] : '=');
        put(left > 2 ? kAlphabet[group & 63] : '=');
    }
    out[written] = '\0';
    return written;
}

// ---- the worker ----

std::uint32_t CSocketHTTPClient::workerThreadProc(void* self)
{
    auto* client = static_cast<CSocketHTTPClient*>(self);
    // Blocks until step() has stored worker_ and released the gate.
    client->workerGate_.acquire();
    client->finishWorker(client->runWorker());
    return 0;
}

bool CSocketHTTPClient::stopping() const
{
    // The worker gives up on any of three signals: the owner's stopping_ flag, an abort that set
    // LIVE_NOT_CONNECTED, or a stop request for this thread.
    return stopping_.load() || state_.load() == LIVE_NOT_CONNECTED || CoreThreadStopRequested();
}

namespace
{
// Moves the state on unless the request was aborted meanwhile.
bool advanceState(std::atomic<int32_t>& state, int32_t next)
{
    // On failure, whether spurious or because the state changed, compare_exchange_weak reloads
    // current, so the loop retries until it either moves the state or finds LIVE_NOT_CONNECTED.
    int32_t current = state.load();
    while (current != CSocketHTTPClient::LIVE_NOT_CONNECTED)
    {
        if (state.compare_exchange_weak(current, next))
            return true;
    }
    return false;
}
} // namespace

int32_t CSocketHTTPClient::runWorker()
{
    // Registered so that stopping this thread shuts the socket down and ends a blocking call.
    CoreSetThreadSocket(worker_, socket_);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // Only IPv4 is asked for, and only the first address found is used.
    if (::getaddrinfo(host_.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return LIVE_NOT_CONNECTED;
    sockaddr_in address{};
    std::memcpy(&address, found->ai_addr, sizeof(address));
    ::freeaddrinfo(found);
    // getaddrinfo was given no service, so the port is filled in here.
    address.sin_family = AF_INET;
    address.sin_port = htons(port_);

    // A lookup can take long, so a stop or abort during it is checked before connecting.
    if (stopping() || !advanceState(state_, LIVE_CONNECTING))
        return LIVE_NOT_CONNECTED;
    if (!Loriv::connectWithin(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof(address),
                              socketTimes(), [this] { return stopping(); }))
        return LIVE_NOT_CONNECTED;

    if (!advanceState(state_, LIVE_CONNECTED) || !sendRequest())
        return LIVE_NOT_CONNECTED;
    return receiveHeader();
}

bool CSocketHTTPClient::sendRequest()
{
    // Only blanks in the path are escaped, as %20, and the leading '/' is added here.
    std::string request = "GET /";
    for (const char c : path_)
    {
        if (c == ' ')
            request += "%20";
        else
            request += c;
    }
    request += " HTTP/1.1\r\nHost: ";
    request += host_;
    // The Host header names a port other than the scheme's own.
    if (port_ != 80)
        request += CoreFormatString(":%u", unsigned(port_));
    request += "\r\n";
    if (!credentials_.empty())
        request += "Authorization: Basic " + credentials_ + "\r\n";
    request += "\r\n";
    // A request of kRequestSize (1024) bytes or more, for instance one with long credentials, is
    // never sent and fails the transfer.
    if (request.size() >= kRequestSize)
        return false;
    return Loriv::sendAll(socket_, request, socketTimes());
}

Loriv::SocketTimes CSocketHTTPClient::socketTimes() const
{
    return {std::chrono::milliseconds(kNetworkTimeoutMs), deadline_};
}

int32_t CSocketHTTPClient::receiveHeader()
{
    if (!advanceState(state_, LIVE_RECEIVING_HEADER))
        return LIVE_NOT_CONNECTED;
    // Holds the last header line's verdict. When the line callback stops the reading, this is the
    // end state, such as LIVE_NO_UPDATE_NEEDED for 204 or LIVE_NOT_CONNECTED for a refused line.
    int32_t over = kHeaderGoesOn;
    const Loriv::HeadResult head =
        Loriv::receiveResponseHead(socket_, socketTimes(),
                                   [&](const char* line)
                                   {
                                       over = stopping() ? LIVE_NOT_CONNECTED : readHeaderLine(line);
                                       return over == kHeaderGoesOn;
                                   });
    if (head == Loriv::HeadResult::Stopped)
        return over;
    // A header cut short or too large for any server of ours: nothing of it becomes the body.
    // Without a 2xx status line this was no answer of an HTTP server.
    if (head != Loriv::HeadResult::Complete || httpStatus_.load() == 0 || stopping())
        return LIVE_NOT_CONNECTED;
    return waitForConfirmation();
}

int32_t CSocketHTTPClient::readHeaderLine(const char* line)
{
    const Loriv::HeadLine read = Loriv::readHeadLine(line);
    switch (read.kind)
    {
    case Loriv::HeadLine::kStatus:
        // A non-2xx status ends the request but is kept when it lies in 1..999, so getHttpStatus()
        // can show, say, 404; any other value becomes 0.
        if (read.number < 200 || read.number > 299)
        {
            httpStatus_ = int32_t(read.number > 0 && read.number < 1000 ? read.number : 0);
            return LIVE_NOT_CONNECTED;
        }
        httpStatus_ = int32_t(read.number);
        // Status 204 stops the header reading with LIVE_NO_UPDATE_NEEDED; the worker finishes in
        // that state and reads no body.
        return read.number == 204 ? LIVE_NO_UPDATE_NEEDED : kHeaderGoesOn;
    default:
        // Every other line goes to framing_, which may refuse it, and an announced length above
        // kMaxBodySize (512 MiB) is refused too; length() is negative while no length is known.
        if (!framing_.take(read) || framing_.length() > kMaxBodySize)
            return LIVE_NOT_CONNECTED;
        // Only noted: the body's memory follows what arrives, not what is announced.
        if (framing_.length() >= 0)
            total_ = int32_t(framing_.length());
        return kHeaderGoesOn;
    }
}

int32_t CSocketHTTPClient::waitForConfirmation()
{
    // Confirmed when the request started, so the waiting state and the wait are skipped.
    if (!confirmed_.load())
    {
        if (!advanceState(state_, LIVE_WAITING_FOR_CONFIRMATION))
            return LIVE_NOT_CONNECTED;
        const auto waitStart = Loriv::HTTPClock::now();
        std::unique_lock<std::mutex> lock(confirmLock_);
        // Waits in steps of kConfirmationCheck under the lock step() takes to store an answer,
        // until the caller confirms or the request stops.
        while (!confirmed_.load() && !stopping())
            confirmChanged_.wait_for(lock, kConfirmationCheck);
        if (stopping())
            return LIVE_NOT_CONNECTED;
        // The caller's time, not the server's.
        deadline_ += Loriv::HTTPClock::now() - waitStart;
    }
    int32_t expected = state_.load();
    // An abort during or after the wait leaves LIVE_NOT_CONNECTED, which the strong
    // compare-exchange refuses to replace.
    if (expected == LIVE_NOT_CONNECTED || !state_.compare_exchange_strong(expected, LIVE_RECEIVING_DATA))
        return LIVE_NOT_CONNECTED;
    return receiveBody();
}

int32_t CSocketHTTPClient::receiveBody()
{
    const bool sized = framing_.length() >= 0;
    // Without a length the body may hold at most kUnsizedBodyCapacity (65000) bytes, and total_
    // then reports that limit as the total.
    const int32_t limit = sized ? int32_t(framing_.length()) : kUnsizedBodyCapacity;
    total_ = limit;
    received_ = 0;
    // A sink takes the body through this one piece, whatever its size.
    std::unique_ptr<char[]> piece;
    if (bodySink_)
        piece = std::make_unique<char[]>(kBodyPieceSize);
    const Loriv::SocketTimes times = socketTimes();
    for (;;)
    {
        if (stopping() || state_.load() != LIVE_RECEIVING_DATA)
            return LIVE_NOT_CONNECTED;
        const int32_t received = received_.load();
        // Both kinds of body leave here once they reach their limit; finishBody then checks what
        // follows.
        if (received == limit)
            return finishBody(sized);
        char* into = piece.get();
        size_t room = std::min<size_t>(kBodyPieceSize, size_t(limit - received));
        if (!piece)
        {
            // One byte of the capacity is kept for the terminating zero, so the buffer grows once
            // received + 1 reaches the capacity. With limit 200000 it goes 0, 65536, 131072,
            // 200001.
            if (received + 1 >= bodyCapacity_.load() && !growBody(limit))
                return LIVE_NOT_CONNECTED;
            into = body_ + received;
            // With capacity 65536, limit 200000 and 1000 bytes received: room = min(65535, 200000)
            // - 1000 = 64535, never past the limit or into the terminator's byte.
            room = size_t(std::min<int64_t>(bodyCapacity_.load() - 1, limit) - received);
        }
        const ssize_t count = Loriv::receiveWithin(socket_, into, room, 0, times);
        if (count < 0)
            return LIVE_NOT_CONNECTED;
        if (count == 0)
        {
            // Without a length the server's close ends the body; with one, a short body is broken,
            // and so is one whose connection was shut down to stop it.
            if (sized || stopping())
                return LIVE_NOT_CONNECTED;
            // body_ is null only when a sink took the body.
            if (body_ != nullptr)
                body_[received] = '\0';
            return LIVE_READY;
        }
        // The sink takes each piece before received_ counts it, so the progress never runs ahead
        // of what the sink accepted.
        if (piece && !bodySink_(into, size_t(count)))
            return LIVE_NOT_CONNECTED;
        received_ += int32_t(count);
    }
}

int32_t CSocketHTTPClient::finishBody(bool sized)
{
    // The buffer always keeps one byte past the limit, so the zero fits: 200000 bytes in a
    // 200001-byte buffer.
    if (body_ != nullptr)
        body_[received_.load()] = '\0';
    // A server may keep the connection for another request, so the wait for what follows is
    // short when the length is known; without one only the server's close ends the body.
    Loriv::SocketTimes times = socketTimes();
    if (sized)
        times.readTimeout = kExcessBodyWait;
    char probe = 0;
    const ssize_t after = Loriv::receiveWithin(socket_, &probe, 1, MSG_PEEK, times);
    // A sized body fails only if a byte arrives within kExcessBodyWait. An unsized body that
    // reached 65000 bytes is ready only if the server has closed (0); any other result fails it.
    if (stopping() || after > 0 || (!sized && after < 0))
        return LIVE_NOT_CONNECTED;
    return LIVE_READY;
}

bool CSocketHTTPClient::growBody(int32_t limit)
{
    // Doubling keeps the copies few; the first step is small, so that an announced length that
    // never arrives costs nothing.
    constexpr int64_t kFirstCapacity = 64 * 1024;
    const int64_t capacity = bodyCapacity_.load();
    // Capacity doubles from 64 KiB, capped at limit + 1 so the terminator fits; wanting no more
    // than the current capacity means no room is left, and the call answers false.
    const int64_t wanted = std::min<int64_t>(std::max(kFirstCapacity, capacity * 2), int64_t(limit) + 1);
    if (wanted <= capacity)
        return false;
    // When realloc fails it leaves body_ as it was, so freeBody still releases it.
    char* grown = static_cast<char*>(std::realloc(body_, size_t(wanted)));
    if (grown == nullptr)
        return false;
    body_ = grown;
    bodyCapacity_ = wanted;
    return true;
}

void CSocketHTTPClient::finishWorker(int32_t state)
{
    // The socket is unregistered before it is closed, so a later stop of this thread does not shut
    // down a descriptor number that may already belong to something else.
    CoreSetThreadSocket(worker_, -1);
    if (socket_ >= 0)
        ::close(socket_);
    socket_ = -1;
    // Last of all: the caller collects the body once it reads LIVE_READY.
    if (state == LIVE_NOT_CONNECTED)
        state_ = LIVE_NOT_CONNECTED;
    else
        advanceState(state_, state);
}
