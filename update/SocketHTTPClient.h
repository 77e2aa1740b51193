#pragma once
// A small HTTP/1.1 GET client on plain sockets, for the installer download: it reports its
// progress byte by byte and holds the transfer after the response header until its caller
// confirms it. The caller polls step(); a worker thread of lowest priority does all socket work
// and moves the connection state on. One request at a time. Whatever the server sends, the
// header costs a bounded few KiB, the body's memory grows only with what arrived (or stays one
// fixed piece when the body goes to a sink), and the transfer ends by its deadline.

#include "CORE/CoreThreads.h"
#include "update/HTTPExchange.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <semaphore>
#include <string>
#include <utility>

class CSocketHTTPClient
{
public:
    enum ConnectionState : int32_t
    {
        LIVE_NOT_CONNECTED = 0, // failed or stopped; the request is over
        LIVE_INIT = 1,          // idle, ready for a new request
        LIVE_RESOLVING_HOST = 2,
        LIVE_CONNECTING = 3,
        LIVE_CONNECTED = 4, // sending the request
        LIVE_RECEIVING_HEADER = 5,
        LIVE_NO_UPDATE_NEEDED = 6, // status 204: over without a body
        LIVE_WAITING_FOR_CONFIRMATION = 7,
        LIVE_RECEIVING_DATA = 8,
        LIVE_READY = 9, // body complete, waiting to be collected
    };
    // "LIVE_INIT" and so on; "" outside the table.
    static const char* stateName(int32_t state);

    // Host and path fields hold fewer bytes than this; longer ones end the request at once.
    static constexpr size_t kFieldSize = 256;
    static constexpr size_t kRequestSize = 1024;
    // The most a body without a Content-Length may hold.
    static constexpr int32_t kUnsizedBodyCapacity = 65000;
    // A larger announced body is refused.
    static constexpr int64_t kMaxBodySize = 512LL * 1024 * 1024;
    // The most of a body a sink is handed at once: all the body memory a streamed transfer holds.
    static constexpr size_t kBodyPieceSize = 64 * 1024;
    // After the announced length, bytes that come within this long make the body too long.
    static constexpr std::chrono::milliseconds kExcessBodyWait = std::chrono::milliseconds(100);
    // Connecting, sending and each receive give up after this long without progress.
    static constexpr int kNetworkTimeoutMs = 30000;
    // A request is over by this long after it started, however slowly bytes keep coming; the
    // time spent waiting for the caller's confirmation does not count.
    static constexpr std::chrono::milliseconds kDefaultTimeLimit = std::chrono::hours(1);

    CSocketHTTPClient();
    ~CSocketHTTPClient();
    CSocketHTTPClient(const CSocketHTTPClient&) = delete;
    CSocketHTTPClient& operator=(const CSocketHTTPClient&) = delete;

    // One poll: starts the request from LIVE_INIT, passes the confirmation on while the worker
    // waits for it, hands out the body (malloc'd; the caller frees it) and its size in
    // LIVE_READY, and cleans up after a failure. Answers the state.
    int32_t step(const char* host, int port, char** body, int32_t* size, bool confirmed, const char* path);
    // close, then LIVE_INIT.
    void reset();
    // Stops a running worker, closes the socket and frees an uncollected body; the state stays.
    void close();
    // LIVE_NOT_CONNECTED, then the worker is stopped and waited for.
    void abort();

    // Sends "Authorization: Basic" with user:password in Base64; without both, no such header.
    void setBasicAuthorization(const char* user, const char* password);
    // Standard Base64 (RFC 4648, '=' padding) with CR LF after every lineLength output characters
    // (none when lineLength <= 0); out needs room for the result and a terminating zero.
    // Answers the length written.
    static size_t base64Encode(char* out, const void* data, size_t length, int lineLength);

    // Takes the body of the requests that start from now on, piece by piece as it arrives, on the
    // worker thread; answering false fails the transfer. step() then hands out no body. Without a
    // sink the body is gathered in memory. Set between requests only.
    using BodySink = std::function<bool(const char* data, size_t size)>;
    void setBodySink(BodySink sink) { bodySink_ = std::move(sink); }

    // The deadline of the requests that start from now on.
    void setTimeLimit(std::chrono::milliseconds limit) { timeLimitMs_ = limit.count(); }

    int32_t getState() const { return state_.load(); }
    int32_t getHttpStatus() const { return httpStatus_.load(); }
    int32_t getReceived() const { return received_.load(); }
    int32_t getTotal() const { return total_.load(); }
    // Bytes held for the body so far: it grows with what arrived, never ahead of it.
    int64_t getBodyCapacity() const { return bodyCapacity_.load(); }

private:
    static std::uint32_t workerThreadProc(void* self);
    int32_t runWorker();
    bool connectToServer();
    bool sendRequest();
    int32_t receiveHeader();
    // kHeaderGoesOn, or the state that ends the request.
    static constexpr int32_t kHeaderGoesOn = -1;
    int32_t readHeaderLine(const char* line);
    int32_t waitForConfirmation();
    int32_t receiveBody();
    // Once the body's length is reached: LIVE_READY unless more bytes follow it.
    int32_t finishBody(bool sized);
    // Room for at least one more body byte, up to limit bytes in all; false when none is left.
    bool growBody(int32_t limit);
    // The waits of the worker: each receive within the network timeout, all before the deadline.
    Loriv::SocketTimes socketTimes() const;
    bool stopping() const;
    // Ends the request on the worker: the socket goes, then the final state (unless aborted).
    void finishWorker(int32_t state);
    // Kills the worker and closes the socket; the owner's side, under handleLock_.
    void releaseWorkerLocked();
    void freeBody();

    std::mutex handleLock_;
    CoreThreadHandle worker_ = nullptr;
    // The worker starts once its handle is stored, so it can register its socket.
    std::binary_semaphore workerGate_{0};

    std::atomic<int32_t> state_{LIVE_INIT};
    std::atomic<int32_t> httpStatus_{0};
    std::atomic<bool> confirmed_{false};
    std::atomic<bool> stopping_{false};
    std::mutex confirmLock_;
    std::condition_variable confirmChanged_;
    int socket_ = -1;
    char* body_ = nullptr;
    std::atomic<int64_t> bodyCapacity_{0};
    Loriv::BodyFraming framing_;
    BodySink bodySink_;
    std::atomic<int64_t> timeLimitMs_{kDefaultTimeLimit.count()};
    Loriv::HTTPClock::time_point deadline_{};
    std::atomic<int32_t> received_{0};
    std::atomic<int32_t> total_{1};
    std::string credentials_;
    std::string host_;
    std::string path_;
    uint16_t port_ = 80;
};
