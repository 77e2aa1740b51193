#pragma once
// The update check's one GET on the support server, through the HTTP client library. A session
// that closes cuts a running request short instead of waiting for the network.

#include "update/UpdateServer.h"

#include <cstddef>
#include <mutex>
#include <string>

namespace httplib
{
class Client;
}

namespace Loriv
{

class CUpdateCheckRequest
{
public:
    // Replies are a few short lines: a longer body is no reply of ours.
    static constexpr size_t kMaxReplySize = 64 * 1024;
    static constexpr int kConnectTimeoutSeconds = 5;
    static constexpr int kReadTimeoutSeconds = 10;

    // The body of a status 200 answer to GET path; false without an answer, for another status,
    // for an empty or too long body and once cancelled.
    bool get(const ServerAddress& server, const std::string& path, std::string* body);
    // Any thread: ends a running request; every later one fails at once.
    void cancel();

private:
    bool isCancelled();

    std::mutex lock_;
    httplib::Client* active_ = nullptr;
    bool cancelled_ = false;
};

} // namespace Loriv
