#pragma once
// Servers on 127.0.0.1 and a free port, for the update notifier's tests: an HTTP server for
// replies and files, and a raw one that answers each connection from a script byte by byte.
// Both stop by themselves when the test ends; nothing leaves the machine.

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

class LocalHttpServer
{
public:
    LocalHttpServer()
    {
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0)
            throw std::runtime_error("no local port");
        // Recorded before the answer is written, so a client that has its answer finds its
        // request here (the logger runs only after the answer has gone).
        server_.set_post_routing_handler(
            [this](const httplib::Request& request, httplib::Response&)
            {
                std::lock_guard<std::mutex> guard(mutex_);
                requests_.push_back(request);
            });
    }
    ~LocalHttpServer() { stop(); }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    httplib::Server& server() { return server_; }
    void start()
    {
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() only reaches a server that runs.
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void stop()
    {
        server_.stop();
        if (thread_.joinable())
            thread_.join();
    }
    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    std::vector<httplib::Request> requests()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return requests_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<httplib::Request> requests_;
};

// Accepts connections one after another; for each, reads the request up to its blank line,
// records it and hands the connection to the script, then closes it.
class ScriptedSocketServer
{
public:
    using Script = std::function<void(int connection)>;

    explicit ScriptedSocketServer(Script script) : script_(std::move(script))
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof(address);
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(listener_, 4) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("no local port");
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~ScriptedSocketServer()
    {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    ScriptedSocketServer(const ScriptedSocketServer&) = delete;
    ScriptedSocketServer& operator=(const ScriptedSocketServer&) = delete;

    int port() const { return port_; }
    bool stopping() const { return stopping_.load(); }
    std::vector<std::string> requests()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return requests_;
    }

    static bool sendText(int connection, const std::string& text)
    {
        size_t sent = 0;
        while (sent < text.size())
        {
            const ssize_t count = ::send(connection, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (count <= 0)
                return false;
            sent += size_t(count);
        }
        return true;
    }

    // Keeps the connection open until the client goes or the server stops.
    void holdOpen(int connection) const
    {
        pollfd entry{connection, POLLIN, 0};
        char c;
        while (!stopping())
        {
            if (::poll(&entry, 1, 20) > 0 && ::recv(connection, &c, 1, MSG_PEEK) <= 0)
                return;
        }
    }
    // Sends head, then piece over and over until the client goes or the server stops: a server
    // without end. Answers the bytes sent.
    size_t sendWithoutEnd(int connection, const std::string& head, const std::string& piece) const
    {
        // Short send waits, so that a stop is seen while the client reads nothing.
        timeval wait{0, 20000};
        ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof(wait));
        size_t sent = 0;
        const std::string* next = &head;
        size_t offset = 0;
        while (!stopping())
        {
            const ssize_t count =
                ::send(connection, next->data() + offset, next->size() - offset, MSG_NOSIGNAL);
            if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue;
            if (count <= 0)
                break;
            sent += size_t(count);
            offset += size_t(count);
            if (offset == next->size())
            {
                next = &piece;
                offset = 0;
            }
        }
        return sent;
    }
    // Sends head, then text one byte per pause, until all is sent, the client goes or the
    // server stops.
    void trickle(int connection, const std::string& head, const std::string& text,
                 std::chrono::milliseconds pause) const
    {
        if (!sendText(connection, head))
            return;
        for (const char c : text)
        {
            if (stopping() || !sendText(connection, std::string(1, c)))
                return;
            std::this_thread::sleep_for(pause);
        }
    }
    // A download that sends its header and the first bytes of a long body, then stalls.
    void stallAfterFirstBytes(int connection) const
    {
        sendText(connection, "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n" + std::string(1000, 'x'));
        holdOpen(connection);
    }

private:
    void serve()
    {
        while (!stopping_)
        {
            const int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0)
                return;
            std::string request;
            char c = 0;
            while (request.find("\r\n\r\n") == std::string::npos && request.size() < 8192 &&
                   ::recv(connection, &c, 1, 0) == 1)
                request += c;
            {
                std::lock_guard<std::mutex> guard(mutex_);
                requests_.push_back(request);
            }
            script_(connection);
            ::close(connection);
        }
    }

    Script script_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
};

// Waits until the condition holds, for at most the limit; answers the condition.
inline bool waitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds limit = std::chrono::milliseconds(10000))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
