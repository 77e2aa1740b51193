/*
 * Runs one product's update check and optional download on worker threads, driven by poll from the
 * user interface's timer. poll waits out a start delay, then moves state_ from check-due through a
 * threaded server query to an offer, which it hands to the listener. The listener's answer can
 * start the download thread. textLock_ guards the text shared with the threads, lock_ guards the
 * listener pointer, and state_ and the running flags are atomics. Of several live sessions only
 * the owner of the polls acts.
 */
#include "update/UpdateSession.h"

#include "CORE/CoreFileSystem.h"
#include "CORE/CoreFormat.h"
#include "CORE/CoreSystem.h"
#include "CORE/CoreWorkerThreads.h"
#include "update/DownloadFile.h"
#include "update/KeyValueText.h"
#include "update/UpdateClock.h"
#include "update/UpdateSettings.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace Loriv
{
namespace
{

// Sessions alive in the process, and the one that acts on its polls (-1: none yet).
std::atomic<int32_t> gLiveSessions{0};
// The owner goes back to -1 only when the last live session ends, so a newer session takes over
// the polls only then.
std::atomic<int32_t> gOwnerInstance{-1};
// Instance numbers are never given twice, so a new session can never pass for the owner.
std::atomic<int32_t> gLastInstance{0};

// A cache file is one short line; anything larger is not ours.
constexpr int64_t kMaxCacheFileSize = 64 * 1024;
constexpr size_t kSpecialFolderSize = 4096;

const char* const kRequestFormat = "/update_available.php?WEB_ID=%s&VERSION=%s&INTERFACE=%s&PLATFORM=%s";
constexpr size_t kRequestPathSize = 1024;

// At most length bytes, never ending inside a UTF-8 sequence.
std::string cutName(const char* text, size_t length)
{
    // A null text gives an empty string.
    std::string out = text ? text : "";
    if (out.size() > length)
    {
        // Bytes of the form 10xxxxxx continue a UTF-8 sequence, so the cut moves back until
        // out[length] starts a character. For "aé" (61 C3 A9) cut to 2, out[2] is A9, length falls
        // to 1 and only "a" is kept.
        while (length > 0 && (static_cast<unsigned char>(out[length]) & 0xC0) == 0x80)
            --length;
        out.resize(length);
    }
    return out;
}

std::string specialFolder(CoreSpecialFolderKind kind)
{
    std::vector<char> folder(kSpecialFolderSize, '\0');
    // The buffer starts zeroed, so a call that writes nothing gives an empty string, which callers
    // treat as no folder.
    CoreGetSpecialFolder(folder.data(), kind, nullptr);
    return folder.data();
}

// The whole file when it is small enough to be ours; false otherwise.
bool readSmallFile(const std::string& path, std::string* out)
{
    // A negative size is taken as a missing file.
    const int64_t size = CoreGetFileSize(path.c_str());
    if (size < 0 || size > kMaxCacheFileSize)
        return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::string text(size_t(size), '\0');
    const size_t read = size > 0 ? std::fread(text.data(), 1, text.size(), file) : 0;
    std::fclose(file);
    // A short read keeps only the bytes actually read.
    text.resize(read);
    *out = std::move(text);
    return true;
}

} // namespace

int formatVersionText(char* out, int32_t version)
{
    // Each of the three low bytes becomes one number: 0x00010203 gives "1.2.3".
    return CoreFormatToBuffer(out, 16, "%i.%i.%i", (version >> 16) & 0xFF, (version >> 8) & 0xFF,
                              version & 0xFF);
}

// Instance numbers start at 1 and only grow.
CUpdateSession::CUpdateSession(int32_t kind) : instanceNumber_(++gLastInstance), kind_(kind)
{
    CoreMutexCreate(&lock_);
    ++gLiveSessions;
}

CUpdateSession::~CUpdateSession()
{
    // The request is cancelled and the downloader stopped before the joins, so each join waits on
    // a thread that has been told to end.
    checkRequest_.cancel();
    downloader_.stop();
    joinCheckThread();
    if (downloadThread_ != nullptr)
    {
        CoreJoinThread(&downloadThread_);
        CoreCloseHandle(downloadThread_);
        downloadThread_ = nullptr;
    }
    if (--gLiveSessions == 0)
        gOwnerInstance = -1;
    CoreMutexDestroy(&lock_);
}

void CUpdateSession::init(const char* productName, const char* webId, int32_t version,
                          const char* interfaceName)
{
    interfaceName_ = interfaceName;
    {
        std::lock_guard<std::mutex> guard(textLock_);
        productName_ = cutName(productName, kMaxNameLength);
        webId_ = cutName(webId, kMaxNameLength);
        version_ = version;
    }
    std::string text;
    // Only the product page comes from the cache; without a readable cache it keeps its earlier
    // value.
    if (!readSmallFile(getCachePath(), &text))
        return;
    CKeyValueText reader(text.data(), int32_t(text.size()));
    const std::string page = reader.getValue("PRODUCT_PAGE");
    std::lock_guard<std::mutex> guard(textLock_);
    productPage_ = page;
}

std::string CUpdateSession::cacheFolder() const
{
    const std::string shared = specialFolder(kCoreFolderCommonAppData);
    if (shared.empty())
        return {};
    return shared + "Orlesta/" + getProductName() + "/";
}

std::string CUpdateSession::getCachePath() const
{
    const std::string folder = cacheFolder();
    return folder.empty() ? std::string() : folder + "0.cache";
}

std::string CUpdateSession::getProductName() const
{
    std::lock_guard<std::mutex> guard(textLock_);
    return productName_;
}

std::string CUpdateSession::getProductPage() const
{
    std::lock_guard<std::mutex> guard(textLock_);
    return productPage_;
}

std::string CUpdateSession::getUpdateUrl() const
{
    std::lock_guard<std::mutex> guard(textLock_);
    return updateUrl_;
}

std::string CUpdateSession::getUpdatePageAddress() const
{
    std::string url;
    ServerAddress server;
    {
        std::lock_guard<std::mutex> guard(textLock_);
        url = updateUrl_;
        server = server_;
    }
    UpdateUrl parsed;
    // An address is given out only when its host matches the server of the last answered check;
    // any port and either scheme pass.
    if (url.empty() || !parseUpdateUrl(url.c_str(), &parsed) || !namesServerHost(parsed, server))
        return {};
    // The reply's "http://" was taken off; an address without a scheme is a plain-HTTP one.
    if (url.compare(0, 8, "https://") == 0)
        return url;
    return "http://" + url;
}

void CUpdateSession::poll(ILorivSessionListener* listener)
{
    if (state_.load() == kUpdateStateFinished)
        return;
    const int32_t owner = gOwnerInstance.load();
    // While another session owns the polls this one does nothing. The first session to poll while
    // no owner is set becomes the owner.
    if (owner >= 0 && owner != instanceNumber_)
        return;
    gOwnerInstance = instanceNumber_;

    const uint32_t now = CoreGetTickCount();
    if (!firstPollSeen_)
    {
        firstPollSeen_ = true;
        firstPollTick_ = now;
    }
    // Nothing happens until more than kStartDelayMs after the first poll. Unsigned subtraction
    // keeps this right across a wrap of the tick counter: a first tick of 0xFFFFFF00 and a current
    // one of 0x100 give 0x200.
    if (uint32_t(now - firstPollTick_) <= kStartDelayMs)
        return;

    switch (state_.load())
    {
    case kUpdateStateCheckDue:
    {
        // A check runs only when more than kCheckIntervalSeconds have passed since the stored time
        // stamp; otherwise the session finishes at once.
        const uint64_t last = readLastUpdateCheck(getProductName().c_str());
        const double since = double(secondsSince1970()) - double(last);
        state_ = since > kCheckIntervalSeconds ? kUpdateStateStartCheck : kUpdateStateFinished;
        break;
    }
    case kUpdateStateStartCheck:
        startCheckThread();
        break;
    case kUpdateStateOffered:
    {
        // The offer is taken once: the state turns busy before the listener is asked, so later
        // polls do not ask again, and without a listener it stays busy.
        state_ = kUpdateStateBusy;
        if (listener == nullptr)
            break;
        if (listener->hasOwnUserInterface())
        {
            // A listener with its own interface is only told; its answer comes later through
            // answerUpdateQuestion.
            listener->showUpdateAvailable();
            break;
        }
        const std::string product = getProductName();
        // Otherwise a modal question asks. Yes starts the download; no writes the time stamp, so
        // the next check waits a full interval.
        if (CoreMessageBox(listener->getParentWindow(), kCoreMessageBoxQuestion, "Update Available",
                           "A update for %s is available, should it be downloaded to your desktop?",
                           product.c_str()))
            startDownload(listener);
        else
            writeLastUpdateCheck(product.c_str(), secondsSince1970());
        state_ = kUpdateStateFinished;
        break;
    }
    default:
        break;
    }
}

void CUpdateSession::startCheckThread()
{
    if (checkRunning_.load())
    {
        // A check from before a restart still runs: it sets the state when it ends.
        int32_t expected = kUpdateStateStartCheck;
        // Only a session still in the start-check state turns busy; the running thread later sets
        // offered or finished.
        state_.compare_exchange_strong(expected, kUpdateStateBusy);
        return;
    }
    // A finished earlier thread is joined before its object is replaced.
    joinCheckThread();
    state_ = kUpdateStateBusy;
    checkRunning_ = true;
    checkThread_ = std::make_unique<Core::Threads::CFunctionThread>(
        [this]
        {
            // The thread sets the state before it clears checkRunning_, so a poll that sees it
            // stopped also sees its result.
            const bool offered = checkForUpdate();
            state_ = offered ? kUpdateStateOffered : kUpdateStateFinished;
            checkRunning_ = false;
        },
        0);
    // When no thread could be made, the session finishes with no check.
    if (checkThread_->threadHandle() == nullptr)
    {
        checkThread_.reset();
        checkRunning_ = false;
        state_ = kUpdateStateFinished;
    }
}

void CUpdateSession::joinCheckThread()
{
    if (!checkThread_)
        return;
    if (CoreIsOtherThread(&checkThread_->threadHandle()))
        CoreJoinThread(&checkThread_->threadHandle());
    checkThread_.reset();
}

bool CUpdateSession::checkForUpdate()
{
    std::string product, webId, interfaceText;
    int32_t version = 0;
    {
        std::lock_guard<std::mutex> guard(textLock_);
        product = productName_;
        webId = webId_;
        version = version_;
        interfaceText = interfaceText_;
    }
    char versionText[16];
    formatVersionText(versionText, version);
    char path[kRequestPathSize];
    const int length = CoreFormatToBuffer(path, sizeof(path), kRequestFormat, webId.c_str(), versionText,
                                          interfaceText.c_str(), kUpdatePlatform);
    // A negative result, or one of 1024 or more, counts as a path that did not fit, and no request
    // is sent.
    if (length < 0 || size_t(length) >= sizeof(path))
        return false;

    const ServerAddress server = configuredUpdateServer(product.c_str());
    std::string body;
    if (!checkRequest_.get(server, path, &body))
        return false;

    CKeyValueText reader(body.data(), int32_t(body.size()));
    {
        std::lock_guard<std::mutex> guard(textLock_);
        // Every answered request refreshes the product page, records the server asked and rewrites
        // the cache, whether or not an update is offered.
        productPage_ = reader.getValue("PRODUCT_PAGE");
        server_ = server;
    }
    writeCache();
    if (!reader.getBool("UPDATE"))
        return false;
    std::string url = reader.getValue("URL");
    if (url.compare(0, 7, "http://") == 0)
        url.erase(0, 7);
    std::lock_guard<std::mutex> guard(textLock_);
    updateUrl_ = url;
    return true;
}

void CUpdateSession::writeCache()
{
    const std::string folder = cacheFolder();
    if (folder.empty())
        return;
    CoreCreateDirectoryTree(folder.c_str());
    const std::string line = "PRODUCT_PAGE=" + getProductPage() + "\n";
    // A cache that cannot be written is only a cache.
    CoreWriteFile((folder + "0.cache").c_str(), line.data(), uint32_t(line.size()));
}

void CUpdateSession::answerUpdateQuestion(bool download, ILorivSessionListener* listener)
{
    // Only a yes from a listener with its own interface starts the download; any other answer
    // leaves the state as poll set it.
    if (!download || listener == nullptr || !listener->hasOwnUserInterface())
        return;
    startDownload(listener);
    state_ = kUpdateStateFinished;
}

void CUpdateSession::clearListener()
{
    CoreMutexHold hold(&lock_);
    listener_ = nullptr;
}

void CUpdateSession::startDownload(ILorivSessionListener* listener)
{
    {
        CoreMutexHold hold(&lock_);
        // The listener is set even when a download already runs, so the newest listener gets its
        // events.
        listener_ = listener;
    }
    if (downloadRunning_.load())
        return;
    if (downloadThread_ != nullptr)
    {
        // A finished earlier thread is joined and its handle closed before a new handle replaces
        // it.
        CoreJoinThread(&downloadThread_);
        CoreCloseHandle(downloadThread_);
        downloadThread_ = nullptr;
    }
    downloadRunning_ = true;
    downloadThread_ =
        CoreCreateThread(&CUpdateSession::downloadThreadProc, this, kCoreThreadPriorityBelowNormal);
    if (downloadThread_ == nullptr)
    {
        downloadRunning_ = false;
        // A thread that cannot be created is reported as a failed download.
        reportDownload(false);
    }
}

std::uint32_t CUpdateSession::downloadThreadProc(void* session)
{
    auto* self = static_cast<CUpdateSession*>(session);
    self->runDownload();
    // The flag is cleared only after runDownload returns, which is after its final report.
    self->downloadRunning_ = false;
    return 0;
}

void CUpdateSession::runDownload()
{
    std::string url, product;
    ServerAddress server;
    {
        std::lock_guard<std::mutex> guard(textLock_);
        url = updateUrl_;
        product = productName_;
        server = server_;
    }
    // Only plain-HTTP addresses on the support server are fetched, into a new file of a safe
    // name on the desktop.
    UpdateUrl parsed;
    std::string destination;
    // Only a plain-HTTP URL on the asked server's host and port is fetched.
    if (parseUpdateUrl(url.c_str(), &parsed) && !parsed.secure && isOnServer(parsed, server))
    {
        const std::string name = safeDownloadFileName(parsed.path);
        const std::string desktop = specialFolder(kCoreFolderDesktop);
        if (!name.empty() && !desktop.empty())
        {
            CoreCreateDirectoryTree(desktop.c_str());
            destination = chooseNewFilePath(desktop, name);
        }
    }
    if (destination.empty())
    {
        reportDownload(false);
        return;
    }
    // The path goes in as the argument of the "%s" format rather than as the format itself.
    const int result =
        downloader_.downloadToFile(parsed.server.host.c_str(), parsed.server.port, "%s", destination.c_str(),
                                   &CUpdateSession::downloadCallback, this, parsed.path.c_str());
    // Finished means the installer is on the desktop: only then does the time stamp move.
    if (result == 0)
        writeLastUpdateCheck(product.c_str(), secondsSince1970());
    reportDownload(result == 0);
}

void CUpdateSession::reportDownload(bool finished)
{
    // TryLock is used instead of a blocking lock. When clearListener or startDownload holds lock_,
    // this report is dropped rather than waited for.
    const bool taken = CoreMutexTryLock(&lock_);
    if (taken && listener_ != nullptr)
    {
        if (finished)
            listener_->downloadFinished();
        else
            listener_->downloadFailed();
    }
    if (taken)
        CoreMutexUnlock(&lock_);
}

int CUpdateSession::downloadCallback(void* session, int event, int, float fraction, int)
{
    auto* self = static_cast<CUpdateSession*>(session);
    // The same try-lock applies here: a progress event that meets a held lock is dropped.
    const bool taken = CoreMutexTryLock(&self->lock_);
    // The outcome is told once the file is written (reportDownload); the transfer's own end
    // shows as a full meter.
    if (taken && self->listener_ != nullptr && (event == kDownloadProgress || event == kDownloadFinished))
        self->listener_->downloadProgress(event == kDownloadFinished ? 1.0f : fraction);
    if (taken)
        CoreMutexUnlock(&self->lock_);
    return 1;
}

} // namespace Loriv
