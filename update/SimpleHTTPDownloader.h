#pragma once
// Downloads over the notifier's own HTTP client: each request runs on a request thread that
// polls the client and turns its states into events for the caller's callback; the calling
// thread waits until the request is over.

#include "CORE/CoreFormat.h"
#include "CORE/CoreThreads.h"
#include "update/SocketHTTPClient.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace Core::Threads
{
class ThreadEvent;
}

// Events of a download: 1 progress (fraction 0..1), 2 finished (1.0), 3 confirmation wanted
// (answer 1 to go on), 4 failed (0). The answer counts only for event 3.
enum DownloadEvent : int
{
    kDownloadProgress = 1,
    kDownloadFinished = 2,
    kDownloadConfirm = 3,
    kDownloadFailed = 4,
};
using DownloadProgressCallback = int (*)(void* userData, int event, int reserved, float fraction,
                                         int reserved2);

// One request, on the stack of CSimpleHTTPDownloader::request while it runs.
struct HTTPRequestJob
{
    std::string host;
    int port = 80;
    std::string path;
    Core::Threads::ThreadEvent* done = nullptr;
    CSocketHTTPClient* client = nullptr;
    DownloadProgressCallback callback = nullptr;
    void* userData = nullptr;
    char* resultBody = nullptr;
    int32_t resultSize = 0;
    int32_t failed = 1;
};

namespace Loriv
{

class CSimpleHTTPDownloader
{
public:
    // Formatted paths hold fewer bytes than this; a longer one fails the request.
    static constexpr size_t kPathSize = 2048;

    CSimpleHTTPDownloader() = default;
    virtual ~CSimpleHTTPDownloader();
    CSimpleHTTPDownloader(const CSimpleHTTPDownloader&) = delete;
    CSimpleHTTPDownloader& operator=(const CSimpleHTTPDownloader&) = delete;

    // Downloads into a new file at destinationPath (an existing file is never replaced), written
    // as the body arrives into a hidden partial file beside it that becomes the file only once
    // the whole body is in it. Pass outside text as an argument of "%s", never as the format.
    // 0 the file holds the body, 1 the request failed, 2 the file could not be created or
    // written (then nothing is requested or the transfer stops). Nothing is left behind but a
    // whole file.
    int downloadToFile(const char* host, int port, const char* pathFormat, const char* destinationPath,
                       DownloadProgressCallback callback, void* userData, ...) CORE_PRINTF_LIKE(4, 8);
    // One request, waited for: 0 success, with a non-empty body handed over (malloc'd, the
    // caller frees it) in body and size; 1 failure, with both cleared.
    int request(const char* host, int port, const char* pathFormat, char** body, int32_t* size,
                DownloadProgressCallback callback, void* userData, ...) CORE_PRINTF_LIKE(4, 9);
    // Ends a running transfer as failed and waits for every request thread. A stopped
    // downloader takes no new requests.
    void stop();

    // The request threads started so far.
    size_t requestThreadCount();
    // Each request from now on is over by this long after it started (an hour unless set).
    void setTimeLimit(std::chrono::milliseconds limit) { client_.setTimeLimit(limit); }

private:
    // With a sink the body goes there as it arrives and none is handed out.
    int requestPath(const char* host, int port, const char* path, char** body, int32_t* size,
                    DownloadProgressCallback callback, void* userData,
                    const CSocketHTTPClient::BodySink& bodySink);
    struct RequestRun;
    static std::uint32_t requestThreadProc(void* run);

    std::mutex threadsLock_;
    bool stopped_ = false;
    std::vector<CoreThreadHandle> requestThreads_;
    CSocketHTTPClient client_;
};

} // namespace Loriv
