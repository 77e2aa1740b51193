#pragma once
// A process set up for the update notifier's tests: settings, shared data and desktop folders of
// its own, a tick clock and a wall clock moved by hand, a listener that records what it hears,
// and an update server on 127.0.0.1 that the product's settings name.

#include "LocalServers.h"
#include "core/ScopedEnvironment.h"
#include "core/TempFolder.h"
#include "platform/ManualTickClock.h"
#include "update/UpdateClock.h"
#include "update/UpdateServer.h"
#include "update/UpdateSession.h"
#include "update/UpdateSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

inline constexpr const char* kProduct = "YUF Sidechain";
inline constexpr const char* kWebId = "SIDECHAIN";
inline constexpr int32_t kVersion = 0x00030005;
inline constexpr uint64_t kNow = 1700000000;

class RecordingListener : public Loriv::ILorivSessionListener
{
public:
    explicit RecordingListener(bool ownInterface = true) : ownInterface_(ownInterface) {}
    bool hasOwnUserInterface() override { return ownInterface_; }
    CoreWindowHandle getParentWindow() override { return 0x1234; }
    void showUpdateAvailable() override { ++notices; }
    void downloadProgress(float fraction) override
    {
        ++progressCalls;
        lastProgress = fraction;
    }
    void downloadFinished() override { ++finished; }
    void downloadFailed() override { ++failed; }

    std::atomic<int> notices{0};
    std::atomic<int> progressCalls{0};
    std::atomic<float> lastProgress{0.0f};
    std::atomic<int> finished{0};
    std::atomic<int> failed{0};

private:
    bool ownInterface_;
};

class UpdateTestBase : public ::testing::Test
{
protected:
    UpdateTestBase()
    {
        environment.set("XDG_CONFIG_HOME", folder / "config");
        environment.set("XDG_CONFIG_DIRS", folder / "machine");
        environment.set("XDG_DATA_HOME", folder / "data");
        environment.set("XDG_CACHE_HOME", folder / "shared");
        environment.set("XDG_DESKTOP_DIR", folder / "Desktop");
        seconds = kNow;
        Loriv::setSecondsSource([] { return seconds.load(); });
    }
    ~UpdateTestBase() override { Loriv::setSecondsSource(nullptr); }

    // The update server answers the update request with status and body, counting requests.
    void serveReply(int status, const std::string& body)
    {
        server.server().Get("/update_available.php",
                            [this, status, body](const httplib::Request&, httplib::Response& response)
                            {
                                ++updateRequests;
                                response.status = status;
                                response.set_content(body, "text/plain");
                            });
    }
    void startServer()
    {
        server.start();
        Loriv::writeProductSetting(kProduct, Loriv::kUpdateServerValue, server.address().c_str());
    }
    std::string serverUrl(const std::string& path) const { return "http://" + server.address() + "/" + path; }

    // First poll, then one past the start delay.
    void passStartDelay(Loriv::CUpdateSession& session, Loriv::ILorivSessionListener* listener)
    {
        session.poll(listener);
        clock.advance(Loriv::CUpdateSession::kStartDelayMs + 1);
    }
    // A scripted support server: the settings name it, and its script answers the update request
    // with an offer of its own "/dl/setup.exe" through this, handing on every other request.
    void nameScriptedServer(const ScriptedSocketServer& files)
    {
        Loriv::writeProductSetting(kProduct, Loriv::kUpdateServerValue,
                                   ("127.0.0.1:" + std::to_string(files.port())).c_str());
    }
    static bool offerOwnInstaller(ScriptedSocketServer& files, int connection)
    {
        const std::vector<std::string> requests = files.requests();
        if (requests.empty() || requests.back().rfind("GET /update_available.php", 0) != 0)
            return false;
        ScriptedSocketServer::sendText(connection, "HTTP/1.0 200 OK\r\n\r\nUPDATE=1\nURL=http://127.0.0.1:" +
                                                       std::to_string(files.port()) + "/dl/setup.exe\n");
        return true;
    }

    // From a new session to the end of its check: the state it ends in (2 offered, -1 not).
    int32_t runCheck(Loriv::CUpdateSession& session, Loriv::ILorivSessionListener* listener)
    {
        session.init(kProduct, kWebId, kVersion, nullptr);
        passStartDelay(session, listener);
        session.poll(listener); // due
        session.poll(listener); // the check starts
        waitFor([&] { return session.getState() != Loriv::kUpdateStateBusy; });
        return session.getState();
    }
    std::string lastUpdateCheck() { return Loriv::readProductSetting(kProduct, "LastUpdateCheck", ""); }
    std::string desktop(const std::string& name = "") const { return folder / ("Desktop/" + name); }

    static inline std::atomic<uint64_t> seconds{kNow};
    TempFolder folder;
    ScopedEnvironment environment;
    ManualTickClock clock{5000};
    LocalHttpServer server;
    std::atomic<int> updateRequests{0};
};
