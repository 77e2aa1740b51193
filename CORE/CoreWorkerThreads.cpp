#include "CORE/CoreWorkerThreads.h"

#include <utility>

namespace Core::Threads
{

CFunctionThread::CFunctionThread(std::function<void()> task, std::int32_t selfDelete)
    : task_(std::move(task)), selfDelete_(selfDelete)
{
    thread_ = CoreCreateThread(&CFunctionThread::run, this, kCoreThreadPriorityBelowNormal);
    started_.release();
}

CFunctionThread::~CFunctionThread()
{
    CoreCloseHandle(thread_);
}

std::uint32_t CFunctionThread::run(void* self)
{
    auto* thread = static_cast<CFunctionThread*>(self);
    thread->started_.acquire();
    // Read first: the task may delete this object when the flag is clear. The task runs from
    // a local copy so that its own captures outlive such a deletion.
    const bool deleteAfterwards = (thread->selfDelete_ & 1) != 0;
    const std::function<void()> task = std::move(thread->task_);
    if (task)
        task();
    if (deleteAfterwards)
        delete thread;
    return 0;
}

CPersistentThread::CPersistentThread(IPersistentThreadCallback* callback) : callback_(callback)
{
    CoreMutexCreate(&lock_);
    thread_ = CoreCreateThread(&CPersistentThread::run, this, kCoreThreadPriorityAboveNormal);
}

CPersistentThread::~CPersistentThread()
{
    stopWorker();
    CoreMutexDestroy(&lock_);
}

void CPersistentThread::stopWorker()
{
    if (thread_ == nullptr)
        return;
    stop_.store(true);
    event_.set();
    CoreWaitForHandle(thread_);
    CoreCloseHandle(thread_);
    thread_ = nullptr;
    // The worker holds the lock for its whole life: taking it confirms that it let go.
    CoreMutexLock(&lock_);
    CoreMutexUnlock(&lock_);
}

void CPersistentThread::trigger(std::int32_t argument)
{
    argument_.store(argument);
    event_.set();
}

std::uint32_t CPersistentThread::run(void* self)
{
    auto* thread = static_cast<CPersistentThread*>(self);
    CoreMutexLock(&thread->lock_);
    for (;;)
    {
        thread->event_.wait();
        thread->event_.reset();
        if (thread->stop_.load())
            break;
        if (thread->callback_ != nullptr)
            thread->callback_->onTrigger(thread->argument_.load());
        else
            CoreSleepMs(1);
    }
    CoreMutexUnlock(&thread->lock_);
    return 0;
}

} // namespace Core::Threads
