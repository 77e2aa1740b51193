#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace Os
{

using ThreadRoutine = std::uint32_t (*)(void* parameter);

// What a thread reports when it was stopped from outside instead of returning on its own.
constexpr std::uint32_t kStoppedThreadExitCode = 1;

// A thread started on a plain routine, shared by its handle and by the running thread itself.
// Threads cannot be terminated safely on Linux, so stop() is cooperative: it raises a flag that
// the routine polls (stopRequested(), interruptible sleeps), shuts down the socket the thread
// registered so that blocking socket calls return, and then waits for the routine to end.
class Thread
{
public:
    // Starts routine(parameter) at once at the given Windows-style priority (0 normal, negative
    // lower, positive higher). The caller holds one reference; null when no thread was made.
    static Thread* start(ThreadRoutine routine, void* parameter, int priority);

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    void addReference() { references_.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the last one frees the object (joining the finished thread).
    void release();

    bool isCallingThread() const { return id_ == std::this_thread::get_id(); }
    // Blocks until the routine has returned; returns at once when called from the thread itself.
    void wait();
    bool hasFinished() const;
    // The routine's result, or kStoppedThreadExitCode after stop(); 0 while it still runs.
    std::uint32_t exitCode() const;

    // Registers the socket that stop() shuts down (-1 for none). Clear it before closing it.
    void setSocket(int socket);
    void stop();

    // The Thread object of the calling thread, null for threads not started here.
    static Thread* current();
    // True when stop() was called for the calling thread.
    static bool stopRequestedForCallingThread();
    // Sleeps the calling thread; a thread started here wakes early when it is asked to stop.
    static void sleepFor(std::chrono::milliseconds duration);

private:
    Thread(ThreadRoutine routine, void* parameter, int priority);
    ~Thread() = default;
    void body();

    ThreadRoutine routine_;
    void* parameter_;
    int priority_;
    std::thread thread_;
    std::thread::id id_;
    std::atomic<int> references_{2}; // the creator's handle and the running thread
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool finished_ = false;
    bool stopRequested_ = false;
    int socket_ = -1;
    std::uint32_t exitCode_ = 0;
    std::mutex joinMutex_;
};

} // namespace Os
