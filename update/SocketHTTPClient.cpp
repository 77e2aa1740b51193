#include "update/SocketHTTPClient.h"

#include "CORE/CoreFormat.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace
{

const char* const kStateNames[] = {
    "LIVE_NOT_CONNECTED",    "LIVE_INIT",
    "LIVE_RESOLVING_HOST",   "LIVE_CONNECTING",
    "LIVE_CONNECTED",        "LIVE_RECEIVING_HEADER",
    "LIVE_NO_UPDATE_NEEDED", "LIVE_WAITING_FOR_CONFIRMATION",
    "LIVE_RECEIVING_DATA",   "LIVE_READY",
};

constexpr auto kConnectSlice = std::chrono::milliseconds(100);
constexpr auto kConfirmationCheck = std::chrono::milliseconds(1000);
constexpr size_t kTokenSize = 80;

// The first two blank-separated tokens of a header line, each cut to kTokenSize - 1 bytes.
void splitTokens(const char* line, char* first, char* second)
{
    char* tokens[2] = {first, second};
    const char* at = line;
    for (char* token : tokens)
    {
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
        if (*text < '0' || *text > '9' || value > (INT64_MAX - 9) / 10)
            return false;
        value = value * 10 + (*text - '0');
    }
    *out = negative ? -value : value;
    return true;
}

void setTimeout(int socket, int option, int milliseconds)
{
    timeval timeout{};
    timeout.tv_sec = milliseconds / 1000;
    timeout.tv_usec = (milliseconds % 1000) * 1000;
    ::setsockopt(socket, SOL_SOCKET, option, &timeout, sizeof(timeout));
}

} // namespace

const char* CSocketHTTPClient::stateName(int32_t state)
{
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
        std::lock_guard<std::mutex> guard(handleLock_);
        releaseWorkerLocked();
        freeBody();
        received_ = 0;
        total_ = 1;
        httpStatus_ = 0;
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
        state_ = LIVE_RESOLVING_HOST;
        worker_ = CoreCreateThread(&CSocketHTTPClient::workerThreadProc, this, kCoreThreadPriorityLowest);
        if (worker_ == nullptr)
        {
            ::close(socket_);
            socket_ = -1;
            state_ = LIVE_NOT_CONNECTED;
            return LIVE_NOT_CONNECTED;
        }
        workerGate_.release();
        return LIVE_RESOLVING_HOST;
    }
    case LIVE_WAITING_FOR_CONFIRMATION:
    {
        {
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
        }
        return state;
    case LIVE_NOT_CONNECTED:
    {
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
    state_ = LIVE_NOT_CONNECTED;
    std::lock_guard<std::mutex> guard(handleLock_);
    releaseWorkerLocked();
}

void CSocketHTTPClient::releaseWorkerLocked()
{
    if (worker_ != nullptr)
    {
        {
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
}

void CSocketHTTPClient::setBasicAuthorization(const char* user, const char* password)
{
    credentials_.clear();
    if (user == nullptr || password == nullptr)
        return;
    const std::string pair = CoreFormatString("%s:%s", user, password);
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
        if (lineLength > 0 && column == lineLength)
        {
            out[written++] = '\r';
            out[written++] = '\n';
            column = 0;
        }
        out[written++] = c;
        ++column;
    };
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
    client->workerGate_.acquire();
    client->finishWorker(client->runWorker());
    return 0;
}

bool CSocketHTTPClient::stopping() const
{
    return stopping_.load() || state_.load() == LIVE_NOT_CONNECTED || CoreThreadStopRequested();
}

namespace
{
// Moves the state on unless the request was aborted meanwhile.
bool advanceState(std::atomic<int32_t>& state, int32_t next)
{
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
    if (::getaddrinfo(host_.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return LIVE_NOT_CONNECTED;
    sockaddr_in address{};
    std::memcpy(&address, found->ai_addr, sizeof(address));
    ::freeaddrinfo(found);
    address.sin_family = AF_INET;
    address.sin_port = htons(port_);

    if (stopping() || !advanceState(state_, LIVE_CONNECTING))
        return LIVE_NOT_CONNECTED;
    const int flags = ::fcntl(socket_, F_GETFL, 0);
    ::fcntl(socket_, F_SETFL, flags | O_NONBLOCK);
    bool connected = ::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    if (!connected && errno == EINPROGRESS)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kNetworkTimeoutMs);
        pollfd entry{socket_, POLLOUT, 0};
        while (!stopping() && std::chrono::steady_clock::now() < deadline)
        {
            const int ready = ::poll(&entry, 1, int(kConnectSlice.count()));
            if (ready > 0)
            {
                int error = 0;
                socklen_t length = sizeof(error);
                connected = ::getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
                break;
            }
            if (ready < 0 && errno != EINTR)
                break;
        }
    }
    ::fcntl(socket_, F_SETFL, flags);
    if (!connected || stopping())
        return LIVE_NOT_CONNECTED;
    setTimeout(socket_, SO_RCVTIMEO, kNetworkTimeoutMs);
    setTimeout(socket_, SO_SNDTIMEO, kNetworkTimeoutMs);

    if (!advanceState(state_, LIVE_CONNECTED) || !sendRequest())
        return LIVE_NOT_CONNECTED;
    return receiveHeader();
}

bool CSocketHTTPClient::sendRequest()
{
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
    if (request.size() >= kRequestSize)
        return false;
    size_t sent = 0;
    while (sent < request.size())
    {
        const ssize_t count = ::send(socket_, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (count > 0)
            sent += size_t(count);
        else if (count < 0 && errno == EINTR)
            continue;
        else
            return false;
    }
    return true;
}

int32_t CSocketHTTPClient::receiveHeader()
{
    if (!advanceState(state_, LIVE_RECEIVING_HEADER))
        return LIVE_NOT_CONNECTED;
    char line[kHeaderLineSize + 1];
    size_t length = 0;
    for (;;)
    {
        if (stopping())
            return LIVE_NOT_CONNECTED;
        char c = 0;
        const ssize_t count = ::recv(socket_, &c, 1, 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return LIVE_NOT_CONNECTED;
        line[length++] = c;
        if (c == '\n')
        {
            // The line without its CR LF (a bare LF is taken too).
            size_t end = length - 1;
            if (end > 0 && line[end - 1] == '\r')
                --end;
            line[end] = '\0';
            length = 0;
            if (end == 0)
                break;
            const int32_t over = readHeaderLine(line);
            if (over != kHeaderGoesOn)
                return over;
        }
        else if (length == kHeaderLineSize)
        {
            // No header line is that long: what follows is taken as the body, when allowed.
            if (httpStatus_.load() == 0 || !confirmed_.load())
                return LIVE_NOT_CONNECTED;
            break;
        }
    }
    // Without a 2xx status line this was no answer of an HTTP server.
    if (httpStatus_.load() == 0)
        return LIVE_NOT_CONNECTED;
    return waitForConfirmation();
}

int32_t CSocketHTTPClient::readHeaderLine(const char* line)
{
    char first[kTokenSize];
    char second[kTokenSize];
    splitTokens(line, first, second);
    if (strncasecmp(first, "HTTP", 4) == 0)
    {
        int64_t status = 0;
        if (!parseNumber(second, &status) || status < 200 || status > 299)
        {
            httpStatus_ = int32_t(status > 0 && status < 1000 ? status : 0);
            return LIVE_NOT_CONNECTED;
        }
        httpStatus_ = int32_t(status);
        return status == 204 ? LIVE_NO_UPDATE_NEEDED : kHeaderGoesOn;
    }
    if (strcasecmp(first, "Content-Length:") == 0)
    {
        int64_t length = 0;
        if (!parseNumber(second, &length) || length < 0 || length > kMaxBodySize)
            return LIVE_NOT_CONNECTED;
        freeBody();
        body_ = static_cast<char*>(std::malloc(size_t(length) + 1));
        if (body_ == nullptr)
            return LIVE_NOT_CONNECTED;
        body_[length] = '\0';
        total_ = int32_t(length);
        return kHeaderGoesOn;
    }
    // A body in chunks would be saved with its framing, a broken file: such a reply is refused.
    if (strcasecmp(first, "Transfer-Encoding:") == 0 && strcasecmp(second, "identity") != 0)
        return LIVE_NOT_CONNECTED;
    return kHeaderGoesOn;
}

int32_t CSocketHTTPClient::waitForConfirmation()
{
    if (!confirmed_.load())
    {
        if (!advanceState(state_, LIVE_WAITING_FOR_CONFIRMATION))
            return LIVE_NOT_CONNECTED;
        std::unique_lock<std::mutex> lock(confirmLock_);
        while (!confirmed_.load() && !stopping())
            confirmChanged_.wait_for(lock, kConfirmationCheck);
        if (stopping())
            return LIVE_NOT_CONNECTED;
    }
    int32_t expected = state_.load();
    if (expected == LIVE_NOT_CONNECTED || !state_.compare_exchange_strong(expected, LIVE_RECEIVING_DATA))
        return LIVE_NOT_CONNECTED;
    return receiveBody();
}

int32_t CSocketHTTPClient::receiveBody()
{
    const bool sized = body_ != nullptr;
    if (!sized)
    {
        body_ = static_cast<char*>(std::calloc(size_t(kUnsizedBodyCapacity) + 1, 1));
        if (body_ == nullptr)
            return LIVE_NOT_CONNECTED;
        total_ = kUnsizedBodyCapacity;
    }
    received_ = 0;
    for (;;)
    {
        if (stopping() || state_.load() != LIVE_RECEIVING_DATA)
            return LIVE_NOT_CONNECTED;
        const int32_t room = total_.load() - received_.load();
        if (room == 0)
        {
            if (sized)
                return LIVE_READY;
            // The buffer is full: the body is complete only when the server has nothing more.
            char probe = 0;
            ssize_t count = 0;
            do
                count = ::recv(socket_, &probe, 1, MSG_PEEK);
            while (count < 0 && errno == EINTR && !stopping());
            return count == 0 ? LIVE_READY : LIVE_NOT_CONNECTED;
        }
        const ssize_t count = ::recv(socket_, body_ + received_.load(), size_t(room), 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return LIVE_NOT_CONNECTED;
        if (count == 0)
        {
            // Without a length the server's close ends the body; with one, a short body is broken.
            return sized ? LIVE_NOT_CONNECTED : LIVE_READY;
        }
        received_ += int32_t(count);
        if (sized && received_.load() == total_.load())
            return LIVE_READY;
    }
}

void CSocketHTTPClient::finishWorker(int32_t state)
{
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
