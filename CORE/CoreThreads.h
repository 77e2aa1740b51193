#pragma once

#include <cstdint>

namespace Os
{
class Thread;
}

// A handle to a thread made by CoreCreateThread; null when no thread could be made.
using CoreThreadHandle = Os::Thread*;
using CoreThreadRoutine = std::uint32_t (*)(void* parameter);

// Relative priorities as the Windows thread priorities number them.
constexpr int kCoreThreadPriorityLowest = -2;
constexpr int kCoreThreadPriorityBelowNormal = -1;
constexpr int kCoreThreadPriorityNormal = 0;
constexpr int kCoreThreadPriorityAboveNormal = 1;

// Results of CoreWaitForHandle.
constexpr std::uint32_t kCoreWaitObject0 = 0;
constexpr std::uint32_t kCoreWaitFailed = 0xFFFFFFFFu;

// Starts routine(parameter) at once; a non-zero priority is applied to the new thread.
CoreThreadHandle CoreCreateThread(CoreThreadRoutine routine, void* parameter, int priority);
// Waits without limit for the thread, unless it is the calling thread.
void CoreJoinThread(CoreThreadHandle* thread);
// True when the thread is not the calling thread (also for a null handle).
bool CoreIsOtherThread(CoreThreadHandle* thread);
// Ends the thread with exit code 1, waits for it and closes the handle. Linux offers no safe
// way to terminate a thread, so the thread is asked to stop: CoreThreadStopRequested turns
// true for it, its sleeps end early and its registered socket is shut down. A thread that never
// looks is waited for without limit.
void CoreKillThread(CoreThreadHandle thread);
// Waits without limit for the thread to end: kCoreWaitObject0, or kCoreWaitFailed for null.
std::uint32_t CoreWaitForHandle(CoreThreadHandle thread);
void CoreCloseHandle(CoreThreadHandle thread);
// Suspends the calling thread; 0 or less returns after a zero-length sleep.
void CoreSleepMs(int milliseconds);

// For a thread made by CoreCreateThread: true once CoreKillThread has asked it to stop.
bool CoreThreadStopRequested();
// Registers the socket that CoreKillThread shuts down for that thread (-1 for none); whoever
// closes the socket clears it first, so that a reused descriptor is never shut down.
void CoreSetThreadSocket(CoreThreadHandle thread, int socket);
