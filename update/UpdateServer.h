#pragma once
// Where the update notifier may connect: the support server, which the product's settings may
// name in place of the built-in one, and the addresses that the server's replies name.

#include <string>

namespace Loriv
{

struct ServerAddress
{
    std::string host;
    int port = 80;
};

// The maker's support server, reached by plain HTTP on port 80.
inline constexpr const char* kDefaultUpdateServer = "support.orlesta.com";
// The settings value, under the product's key, that names another server as "host" or
// "host:port" (a mirror, or a test's local server).
inline constexpr const char* kUpdateServerValue = "UpdateServer";
// The platform the update request names: the server offers the installer for it.
inline constexpr const char* kUpdatePlatform = "LINUX_64";

// A host name or IPv4 address (letters, digits, '-' and '.', at most 253 characters), with an
// optional ":port" of 1 to 65535. False for anything else; out is then left alone.
bool parseServerAddress(const char* text, ServerAddress* out);

// The server named in the product's settings, or the built-in one when none is named or the
// value is not a server address.
ServerAddress configuredUpdateServer(const char* productName);

// An address as the reply's "URL" names it: "http://" optional, "https://" kept as a scheme.
struct UpdateUrl
{
    bool secure = false;
    ServerAddress server;
    // The text after the host's first '/', without that '/'; empty when there is none.
    std::string path;
};

// False when the scheme is another one, the host is no host name, or the address holds control
// characters.
bool parseUpdateUrl(const char* url, UpdateUrl* out);

// The address names the server's host (ASCII case ignored); the port may differ, as a page the
// browser opens over TLS does.
bool namesServerHost(const UpdateUrl& url, const ServerAddress& server);
// The address names the server itself: its host and its port. Only such addresses are fetched.
bool isOnServer(const UpdateUrl& url, const ServerAddress& server);

} // namespace Loriv
