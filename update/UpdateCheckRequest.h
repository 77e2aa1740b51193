#pragma once
// The update check's one GET on the support server, over a plain socket: an HTTP/1.0 request
// and an answer read within bounds, whatever the server sends (a head of a few KiB, a short body,
// a deadline). A session that closes cuts a running request short instead of waiting for the
// network.

#include "update/UpdateServer.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>

namespace Loriv
{

struct SocketTimes;

class CUpdateCheckRequest
{
public:
    // Replies are a few short lines: a longer body is no reply of ours.
    static constexpr size_t kMaxReplySize = 64 * 1024;
    static constexpr int kConnectTimeoutSeconds = 5;
    static constexpr int kReadTimeoutSeconds = 10;
    // However slowly a server answers, the check is over by this long after it started.
    static constexpr std::chrono::milliseconds kDefaultTimeLimit = std::chrono::seconds(30);

    // The body of a status 200 answer to GET path; false without an answer, for another status,
    // for an empty, cut or too long body, a head too large, past the deadline and once cancelled.
    bool get(const ServerAddress& server, const std::string& path, std::string* body);
    // Any thread: ends a running request; every later one fails at once.
    void cancel();
    // The deadline of the requests that start from now on.
    void setTimeLimit(std::chrono::milliseconds limit) { timeLimitMs_ = limit.count(); }

private:
    bool isCancelled();
    // A connected socket of this request (registered for cancel), or -1.
    int connect(const ServerAddress& server, const SocketTimes& times);
    bool exchange(int socket, const ServerAddress& server, const std::string& path, const SocketTimes& times,
                  std::string* body);
    void release(int socket);

    std::mutex lock_;
    int activeSocket_ = -1;
    bool cancelled_ = false;
    std::atomic<int64_t> timeLimitMs_{kDefaultTimeLimit.count()};
};

} // namespace Loriv
