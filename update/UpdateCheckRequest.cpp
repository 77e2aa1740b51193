#include "update/UpdateCheckRequest.h"

#include <httplib.h>

namespace Loriv
{

bool CUpdateCheckRequest::isCancelled()
{
    std::lock_guard<std::mutex> guard(lock_);
    return cancelled_;
}

bool CUpdateCheckRequest::get(const ServerAddress& server, const std::string& path, std::string* body)
{
    httplib::Client client(server.host, server.port);
    client.set_connection_timeout(kConnectTimeoutSeconds, 0);
    client.set_read_timeout(kReadTimeoutSeconds, 0);
    client.set_write_timeout(kConnectTimeoutSeconds, 0);
    client.set_follow_location(false);
    client.set_keep_alive(false);
    client.set_decompress(false);
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (cancelled_)
            return false;
        active_ = &client;
    }
    const httplib::Headers headers{{"Accept", "*/*"}, {"User-Agent", "tobu-qesh/1.0"}};
    int status = 0;
    bool tooLong = false;
    std::string received;
    const httplib::Result result = client.Get(
        path, headers,
        [&](const httplib::Response& response)
        {
            status = response.status;
            return status == 200 && !isCancelled();
        },
        [&](const char* data, size_t length)
        {
            if (received.size() + length > kMaxReplySize)
            {
                tooLong = true;
                return false;
            }
            received.append(data, length);
            return !isCancelled();
        });
    {
        std::lock_guard<std::mutex> guard(lock_);
        active_ = nullptr;
    }
    if (!result || status != 200 || tooLong || received.empty() || isCancelled())
        return false;
    *body = std::move(received);
    return true;
}

void CUpdateCheckRequest::cancel()
{
    std::lock_guard<std::mutex> guard(lock_);
    cancelled_ = true;
    if (active_ != nullptr)
        active_->stop();
}

} // namespace Loriv
