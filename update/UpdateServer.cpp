/*
 * Parses and compares the server addresses the update notifier uses. parseHostAndPort checks a
 * host with an optional port. parseServerAddress wraps it for settings text, and parseUpdateUrl
 * wraps it for the URLs in replies. namesServerHost and isOnServer compare a parsed URL with a
 * server.
 */
#include "update/UpdateServer.h"

#include "update/UpdateSettings.h"

#include <cstring>
#include <strings.h>

namespace Loriv
{
namespace
{

constexpr size_t kMaxHostLength = 253;

bool isHostChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// "host" or "host:port" in [begin, end).
bool parseHostAndPort(const char* begin, const char* end, ServerAddress* out)
{
    // Only the first colon splits host from port: "a:b:c" fails because the port text "b:c" holds
    // a non-digit.
    const char* colon = static_cast<const char*>(std::memchr(begin, ':', size_t(end - begin)));
    const char* hostEnd = colon ? colon : end;
    const size_t hostLength = size_t(hostEnd - begin);
    if (hostLength == 0 || hostLength > kMaxHostLength)
        return false;
    for (const char* c = begin; c < hostEnd; ++c)
    {
        if (!isHostChar(*c))
            return false;
    }
    int port = 80;
    if (colon)
    {
        const char* digits = colon + 1;
        // More than five digits fail before any sum, so the int cannot overflow. "99999" passes
        // this test and fails the range check.
        if (digits == end || end - digits > 5)
            return false;
        port = 0;
        for (const char* c = digits; c < end; ++c)
        {
            if (*c < '0' || *c > '9')
                return false;
            port = port * 10 + (*c - '0');
        }
        // Port 0 is refused as well.
        if (port < 1 || port > 65535)
            return false;
    }
    out->host.assign(begin, hostEnd);
    out->port = port;
    return true;
}

} // namespace

bool parseServerAddress(const char* text, ServerAddress* out)
{
    if (text == nullptr || out == nullptr)
        return false;
    ServerAddress parsed;
    if (!parseHostAndPort(text, text + std::strlen(text), &parsed))
        return false;
    *out = std::move(parsed);
    return true;
}

ServerAddress configuredUpdateServer(const char* productName)
{
    ServerAddress server;
    server.host = kDefaultUpdateServer;
    const std::string named = readProductSetting(productName, kUpdateServerValue, "");
    // A value that does not parse leaves the built-in host and port 80, since parseServerAddress
    // writes out only on success.
    if (!named.empty())
        parseServerAddress(named.c_str(), &server);
    return server;
}

bool parseUpdateUrl(const char* url, UpdateUrl* out)
{
    if (url == nullptr || out == nullptr)
        return false;
    for (const char* c = url; *c; ++c)
    {
        // One control byte anywhere rejects the whole URL.
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F)
            return false;
    }
    UpdateUrl parsed;
    const char* rest = url;
    if (std::strncmp(rest, "http://", 7) == 0)
    {
        rest += 7;
    }
    else if (std::strncmp(rest, "https://", 8) == 0)
    {
        rest += 8;
        parsed.secure = true;
        parsed.server.port = 443;
    }
    const char* slash = std::strchr(rest, '/');
    const char* hostEnd = slash ? slash : rest + std::strlen(rest);
    const int defaultPort = parsed.server.port;
    if (!parseHostAndPort(rest, hostEnd, &parsed.server))
        return false;
    if (std::memchr(rest, ':', size_t(hostEnd - rest)) == nullptr)
        parsed.server.port = defaultPort;
    // The path keeps everything after the first slash, query included.
    parsed.path = slash ? std::string(slash + 1) : std::string();
    *out = std::move(parsed);
    return true;
}

bool namesServerHost(const UpdateUrl& url, const ServerAddress& server)
{
    // The comparison ignores ASCII case only, and the port is not compared.
    return strcasecmp(url.server.host.c_str(), server.host.c_str()) == 0;
}

bool isOnServer(const UpdateUrl& url, const ServerAddress& server)
{
    return namesServerHost(url, server) && url.server.port == server.port;
}

} // namespace Loriv
