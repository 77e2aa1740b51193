#pragma once

#include "CORE/CoreMutex.h"
#include "CORE/CoreThreadEvent.h"
#include "CORE/CoreThreads.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <semaphore>

namespace Core::Threads
{

// Runs one task once on a thread of its own, below normal priority. Made with new by its
// owner, who joins the thread (CoreIsOtherThread, CoreJoinThread on threadHandle()) before
// deleting it; with bit 0 of selfDelete set, the thread deletes the object after the task.
class CFunctionThread
{
public:
    CFunctionThread(std::function<void()> task, std::int32_t selfDelete);
    ~CFunctionThread();
    CFunctionThread(const CFunctionThread&) = delete;
    CFunctionThread& operator=(const CFunctionThread&) = delete;

    // Null when no thread could be made.
    CoreThreadHandle& threadHandle() { return thread_; }

private:
    static std::uint32_t run(void* self);

    CoreThreadHandle thread_ = nullptr;
    std::function<void()> task_;
    std::int32_t selfDelete_;
    // The thread starts only once the handle is stored, so a self-deleting object is complete.
    std::binary_semaphore started_{0};
};

class IPersistentThreadCallback
{
public:
    virtual ~IPersistentThreadCallback() = default;
    virtual void onTrigger(std::int32_t argument) = 0;
};

// One long-lived worker, above normal priority, that runs its callback once per wake-up.
// Triggers that arrive while the callback runs coalesce into one more run with the latest
// argument.
class CPersistentThread
{
public:
    explicit CPersistentThread(IPersistentThreadCallback* callback);
    virtual ~CPersistentThread();
    CPersistentThread(const CPersistentThread&) = delete;
    CPersistentThread& operator=(const CPersistentThread&) = delete;

    void trigger(std::int32_t argument);

protected:
    // Ends the worker and waits for it; safe to call again. A class that is its own callback
    // calls it from its destructor, before its own parts are gone.
    void stopWorker();

private:
    static std::uint32_t run(void* self);

    IPersistentThreadCallback* callback_;
    CoreThreadHandle thread_ = nullptr;
    ThreadEvent event_;
    std::atomic<std::int32_t> argument_{0};
    std::atomic<bool> stop_{false};
    CoreMutex lock_ = nullptr;
};

} // namespace Core::Threads
