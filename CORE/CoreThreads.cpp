/*
 * Thin wrappers that carry the Core thread calls over to Os::Thread. A null handle is a no-op
 * everywhere except CoreWaitForHandle, which reports kCoreWaitFailed. CoreJoinThread and
 * CoreIsOtherThread take a pointer to the handle and dereference it unchecked.
 */
#include "CORE/CoreThreads.h"

#include "platform/os/Thread.h"

#include <chrono>

CoreThreadHandle CoreCreateThread(CoreThreadRoutine routine, void* parameter, int priority)
{
    return Os::Thread::start(routine, parameter, priority);
}

void CoreJoinThread(CoreThreadHandle* thread)
{
    if (*thread != nullptr)
        (*thread)->wait();
}

bool CoreIsOtherThread(CoreThreadHandle* thread)
{
    // A null handle counts as another thread, so the caller then goes on to CoreJoinThread, which
    // ignores it.
    return *thread == nullptr || !(*thread)->isCallingThread();
}

void CoreKillThread(CoreThreadHandle thread)
{
    if (thread == nullptr)
        return;
    // stop() is issued while the handle is still held; release() comes last, and nothing touches
    // thread after it.
    thread->stop();
    thread->release();
}

std::uint32_t CoreWaitForHandle(CoreThreadHandle thread)
{
    if (thread == nullptr)
        return kCoreWaitFailed;
    thread->wait();
    return kCoreWaitObject0;
}

void CoreCloseHandle(CoreThreadHandle thread)
{
    if (thread != nullptr)
        thread->release();
}

void CoreSleepMs(int milliseconds)
{
    // Negative values clamp to zero: -5 sleeps 0 ms rather than reaching sleepFor with a negative
    // duration.
    Os::Thread::sleepFor(std::chrono::milliseconds(milliseconds > 0 ? milliseconds : 0));
}

bool CoreThreadStopRequested()
{
    return Os::Thread::stopRequestedForCallingThread();
}

void CoreSetThreadSocket(CoreThreadHandle thread, int socket)
{
    if (thread != nullptr)
        thread->setSocket(socket);
}
