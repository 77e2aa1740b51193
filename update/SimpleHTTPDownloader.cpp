/*
 * Runs each request on a new thread that polls the socket client's step until it reaches a final
 * state. The calling thread meanwhile blocks on an event in a RequestRun that both threads share
 * through a shared_ptr. The worker calls the progress callback and confirmation answers come from
 * it. Body bytes either come back as one malloc'd block or, through a body sink, go straight into
 * a NewFileWriter. stop sets stopped_ so no further request starts, aborts the client and joins
 * every thread started so far.
 */
#include "update/SimpleHTTPDownloader.h"

#include "CORE/CoreThreadEvent.h"
#include "update/DownloadFile.h"

#include <cstdarg>
#include <cstdlib>
#include <memory>

namespace Loriv
{
namespace
{

// The request thread polls the client; a short pause keeps it from spinning a processor.
constexpr int kPollPauseMs = 1;

} // namespace

struct CSimpleHTTPDownloader::RequestRun
{
    HTTPRequestJob job;
    Core::Threads::ThreadEvent done;
};

namespace
{

bool formatPath(std::string& out, const char* format, va_list args)
{
    // The expanded path must fit into kPathSize bytes with its terminating zero. Output that would
    // be cut short, or a formatting error, is refused.
    char path[CSimpleHTTPDownloader::kPathSize];
    const int length = CoreVFormatToBuffer(path, sizeof(path), format, args);
    if (length < 0 || size_t(length) >= sizeof(path))
        return false;
    out = path;
    return true;
}

} // namespace

CSimpleHTTPDownloader::~CSimpleHTTPDownloader()
{
    // Threads are joined before the client is closed, so no worker can still be using it.
    stop();
    client_.close();
}

int CSimpleHTTPDownloader::downloadToFile(const char* host, int port, const char* pathFormat,
                                          const char* destinationPath, DownloadProgressCallback callback,
                                          void* userData, ...)
{
    std::string path;
    va_list args;
    va_start(args, userData);
    const bool formatted = formatPath(path, pathFormat, args);
    va_end(args);
    if (!formatted || destinationPath == nullptr)
        return 1;
    // The body goes to the file as it arrives, never whole into memory; the file appears only
    // once the whole body is in it.
    NewFileWriter file(destinationPath);
    // Return codes: 0 for a written file; 1 for a bad format, a missing destination or a failed
    // request; 2 when the file itself could not be created, written or committed. On every early
    // return the writer's destructor removes the partial file.
    if (file.open() != NewFileResult::Written)
        return 2;
    const auto toFile = [&file](const char* data, size_t size) { return file.write(data, size); };
    if (requestPath(host, port, path.c_str(), nullptr, nullptr, callback, userData, toFile) != 0)
        return file.failed() ? 2 : 1;
    return file.commit() == NewFileResult::Written ? 0 : 2;
}

int CSimpleHTTPDownloader::request(const char* host, int port, const char* pathFormat, char** body,
                                   int32_t* size, DownloadProgressCallback callback, void* userData, ...)
{
    std::string path;
    va_list args;
    va_start(args, userData);
    const bool formatted = formatPath(path, pathFormat, args);
    va_end(args);
    if (!formatted)
    {
        if (body)
            *body = nullptr;
        if (size)
            *size = 0;
        return 1;
    }
    return requestPath(host, port, path.c_str(), body, size, callback, userData, nullptr);
}

int CSimpleHTTPDownloader::requestPath(const char* host, int port, const char* path, char** body,
                                       int32_t* size, DownloadProgressCallback callback, void* userData,
                                       const CSocketHTTPClient::BodySink& bodySink)
{
    // The outputs are cleared first, so every failure leaves them null and zero.
    if (body)
        *body = nullptr;
    if (size)
        *size = 0;
    // Shared with the request thread, which may still be returning from the event's set when
    // this thread has seen it and returned.
    auto run = std::make_shared<RequestRun>();
    HTTPRequestJob& job = run->job;
    job.host = host ? host : "";
    job.port = port;
    job.path = path;
    job.done = &run->done;
    job.client = &client_;
    job.callback = callback;
    job.userData = userData;
    {
        // The stopped_ check and the thread's start happen under one lock, so stop cannot miss a
        // thread that starts right after it.
        std::lock_guard<std::mutex> guard(threadsLock_);
        if (stopped_)
            return 1;
        client_.reset();
        client_.setBodySink(bodySink);
        // The thread entry takes a single void pointer, so a heap copy of the shared_ptr carries
        // the run. The thread frees the copy; if creation fails, it is freed here.
        auto* handOver = new std::shared_ptr<RequestRun>(run);
        const CoreThreadHandle thread = CoreCreateThread(&CSimpleHTTPDownloader::requestThreadProc, handOver,
                                                         kCoreThreadPriorityBelowNormal);
        if (thread == nullptr)
        {
            delete handOver;
            return 1;
        }
        requestThreads_.push_back(thread);
    }
    run->done.wait();
    // The worker is over: nothing calls the sink any more.
    client_.setBodySink(nullptr);
    // The caller receives the body only with both output pointers and a non-empty body; otherwise
    // it is freed here with std::free.
    if (job.resultBody != nullptr && job.resultSize != 0 && body != nullptr && size != nullptr)
    {
        *body = job.resultBody;
        *size = job.resultSize;
    }
    else
    {
        std::free(job.resultBody);
    }
    return job.failed;
}

std::uint32_t CSimpleHTTPDownloader::requestThreadProc(void* argument)
{
    auto* handOver = static_cast<std::shared_ptr<RequestRun>*>(argument);
    const std::shared_ptr<RequestRun> run = std::move(*handOver);
    delete handOver;
    HTTPRequestJob* job = &run->job;
    const DownloadProgressCallback callback = job->callback;
    job->resultBody = nullptr;
    job->resultSize = 0;
    job->failed = 1;
    // Without a callback the request counts as confirmed from the start.
    bool confirmed = callback == nullptr;
    for (;;)
    {
        char* body = nullptr;
        int32_t size = 0;
        const int32_t state =
            job->client->step(job->host.c_str(), job->port, &body, &size, confirmed, job->path.c_str());
        if (state == CSocketHTTPClient::LIVE_NOT_CONNECTED ||
            state == CSocketHTTPClient::LIVE_NO_UPDATE_NEEDED)
        {
            if (callback)
                callback(job->userData, kDownloadFailed, 0, 0.0f, 0);
            break;
        }
        if (state == CSocketHTTPClient::LIVE_WAITING_FOR_CONFIRMATION)
        {
            // Only an answer of 1 confirms. Any other answer leaves the request waiting, and the
            // callback is asked again at the next poll.
            if (!callback || callback(job->userData, kDownloadConfirm, 0, 0.0f, 0) == 1)
                confirmed = true;
        }
        else if (state == CSocketHTTPClient::LIVE_RECEIVING_DATA)
        {
            if (callback)
            {
                const int32_t total = job->client->getTotal();
                // Without a known total the progress reads 0. Example: 300 of 1200 bytes gives
                // 0.25.
                const float fraction = total > 0 ? float(job->client->getReceived()) / float(total) : 0.0f;
                callback(job->userData, kDownloadProgress, 0, fraction, 0);
            }
        }
        else if (state == CSocketHTTPClient::LIVE_READY)
        {
            if (callback)
                callback(job->userData, kDownloadFinished, 0, 1.0f, 0);
            job->resultBody = body;
            job->resultSize = size;
            job->failed = 0;
            break;
        }
        // Every state not handled above simply polls again after the pause.
        CoreSleepMs(kPollPauseMs);
    }
    // run keeps RequestRun alive past this set, even once the waiting thread has returned.
    job->done->set();
    return 0;
}

void CSimpleHTTPDownloader::stop()
{
    std::vector<CoreThreadHandle> threads;
    {
        std::lock_guard<std::mutex> guard(threadsLock_);
        stopped_ = true;
        client_.abort();
        // The handles are taken out under the lock but joined outside it, so requestPath and
        // requestThreadCount are not held up while threads finish.
        threads.swap(requestThreads_);
    }
    for (CoreThreadHandle thread : threads)
    {
        CoreWaitForHandle(thread);
        CoreCloseHandle(thread);
    }
}

size_t CSimpleHTTPDownloader::requestThreadCount()
{
    std::lock_guard<std::mutex> guard(threadsLock_);
    // Handles are removed only by stop, so this counts every request thread started since the last
    // stop.
    return requestThreads_.size();
}

} // namespace Loriv
