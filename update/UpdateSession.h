#pragma once
// The update session: asks the maker's support server whether a newer version of the product
// exists and, when the user agrees, downloads the installer to the desktop. It keeps the product
// page the server names in a cache file and the time of the last finished download (or declined
// offer) in the product's settings, so that no check is made for the next 79,200 seconds.
//
// The effect's editor embeds one session and calls init at every open of its window; the
// notification view polls it every 15 ms and hears its news as its listener. Only one session
// per process ever acts on its polls. Tests (and any editor test that lets more than a second of
// polls pass) name a local server in the "UpdateServer" setting or store a recent
// "LastUpdateCheck", so that no check leaves the machine.

#include "CORE/CoreMessageBox.h"
#include "CORE/CoreMutex.h"
#include "CORE/CoreThreads.h"
#include "update/SimpleHTTPDownloader.h"
#include "update/UpdateCheckRequest.h"
#include "update/UpdateServer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace Core::Threads
{
class CFunctionThread;
}

namespace Loriv
{

// What the session tells the view that shows it. The download operations run on a worker
// thread, and only while the session holds its lock (never while the listener detaches itself).
class ILorivSessionListener
{
public:
    virtual ~ILorivSessionListener() = default;
    // True when the listener asks the user itself; otherwise the session shows a message box.
    virtual bool hasOwnUserInterface() = 0;
    // The owner of the session's own message box.
    virtual CoreWindowHandle getParentWindow() = 0;
    virtual void showUpdateAvailable() = 0;
    virtual void downloadProgress(float fraction) = 0;
    virtual void downloadFinished() = 0;
    virtual void downloadFailed() = 0;
};

enum UpdateSessionState : int32_t
{
    kUpdateStateFinished = -1, // nothing more happens in this session
    kUpdateStateCheckDue = 0,  // the next poll tests whether a check is due
    kUpdateStateStartCheck = 1,
    kUpdateStateOffered = 2, // the next poll tells the listener
    kUpdateStateBusy = 3,    // a check runs, or the notice waits for the user's answer
};

// What the answer to an offer does: download the installer, or open the update page.
enum UpdateSessionKind : int32_t
{
    kUpdateKindDownload = 1,
    kUpdateKindOpenPage = 2,
};

// "major.minor.patch" of 0x00MMmmpp into out (at least 16 bytes); answers the length.
int formatVersionText(char* out, int32_t version);

class CUpdateSession
{
public:
    // The time a check keeps for: seconds after the last download or declined offer.
    static constexpr double kCheckIntervalSeconds = 79200.0;
    // Polls do nothing for this long after the first one.
    static constexpr uint32_t kStartDelayMs = 1000;
    // Names and ids are cut to this many bytes.
    static constexpr size_t kMaxNameLength = 128;

    explicit CUpdateSession(int32_t kind);
    ~CUpdateSession();
    CUpdateSession(const CUpdateSession&) = delete;
    CUpdateSession& operator=(const CUpdateSession&) = delete;

    // At every open of the editor: names the product and reads the cached product page.
    void init(const char* productName, const char* webId, int32_t version, const char* interfaceName);
    // One step; on the user-interface thread.
    void poll(ILorivSessionListener* listener);
    // The user's answer in the listener's own interface: with download, a listener that has
    // one starts the download and the session finishes; otherwise nothing happens.
    void answerUpdateQuestion(bool download, ILorivSessionListener* listener);
    bool isDone() const { return state_.load() == kUpdateStateFinished; }
    void restart() { state_ = kUpdateStateCheckDue; }
    // The listener calls it before it goes; waits while a download event is being delivered.
    void clearListener();

    // The downloader's callback, user data = the session; on the download's request thread.
    static int downloadCallback(void* session, int event, int reserved, float fraction, int reserved2);

    // On the check thread: asks the server; true when it offers an update.
    bool checkForUpdate();
    void writeCache();
    static std::uint32_t downloadThreadProc(void* session);

    int32_t getKind() const { return kind_; }
    int32_t getState() const { return state_.load(); }
    int32_t getInstanceNumber() const { return instanceNumber_; }
    std::string getProductName() const;
    std::string getProductPage() const;
    // The reply's address without a leading "http://".
    std::string getUpdateUrl() const;
    // The update address to open in the browser; empty unless it is an http or https address on
    // the support server.
    std::string getUpdatePageAddress() const;
    // The cache file: shared application data + "Orlesta/<product>/0.cache".
    std::string getCachePath() const;

private:
    std::string cacheFolder() const;
    void startCheckThread();
    void joinCheckThread();
    void startDownload(ILorivSessionListener* listener);
    void runDownload();
    // Tells the listener the outcome, when the lock is free.
    void reportDownload(bool finished);

    int32_t instanceNumber_;
    const int32_t kind_;
    const char* interfaceName_ = nullptr;
    std::atomic<int32_t> state_{kUpdateStateCheckDue};
    bool firstPollSeen_ = false;
    uint32_t firstPollTick_ = 0;

    // Texts that the check and download threads share with the user-interface thread.
    mutable std::mutex textLock_;
    std::string productName_;
    std::string webId_;
    int32_t version_ = 0;
    std::string interfaceText_;
    std::string updateUrl_;
    std::string productPage_;
    ServerAddress server_;

    std::unique_ptr<Core::Threads::CFunctionThread> checkThread_;
    std::atomic<bool> checkRunning_{false};
    CUpdateCheckRequest checkRequest_;
    CoreThreadHandle downloadThread_ = nullptr;
    std::atomic<bool> downloadRunning_{false};
    CSimpleHTTPDownloader downloader_;

    ILorivSessionListener* listener_ = nullptr;
    // Guards the listener only; download events only try it.
    CoreMutex lock_ = nullptr;
};

} // namespace Loriv
