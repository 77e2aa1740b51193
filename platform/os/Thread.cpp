#include "platform/os/Thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

namespace Os
{
namespace
{

thread_local Thread* currentThread = nullptr;

// Windows starts every new thread at normal priority in the normal class, whatever its creator
// runs at; Linux threads inherit their creator's policy (a host's real-time audio thread, say).
// Nice values stand in for the relative priority; raising it may be refused, as it may be there.
void applyPriority(int priority)
{
    sched_param normal{};
    pthread_setschedparam(pthread_self(), SCHED_OTHER, &normal);
    if (priority == 0)
        return;
    const pid_t id = gettid();
    errno = 0;
    const int inherited = getpriority(PRIO_PROCESS, static_cast<id_t>(id));
    if (errno != 0)
        return;
    const int nice = std::clamp(inherited - priority * 5, -20, 19);
    setpriority(PRIO_PROCESS, static_cast<id_t>(id), nice);
}

// Processors 0 to 31, the mask the system asks for; the result is of no consequence.
void applyAffinity()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0; cpu < 32; ++cpu)
        CPU_SET(cpu, &set);
    pthread_setaffinity_np(pthread_self(), sizeof(set), &set);
}

} // namespace

Thread::Thread(ThreadRoutine routine, void* parameter, int priority)
    : routine_(routine), parameter_(parameter), priority_(priority)
{
}

Thread* Thread::start(ThreadRoutine routine, void* parameter, int priority)
{
    if (routine == nullptr)
        return nullptr;
    Thread* thread = new Thread(routine, parameter, priority);
    {
        // The body waits for this lock, so it never sees the object half set up.
        std::lock_guard<std::mutex> guard(thread->mutex_);
        try
        {
            thread->thread_ = std::thread(&Thread::body, thread);
        }
        catch (const std::system_error&)
        {
            delete thread;
            return nullptr;
        }
        thread->id_ = thread->thread_.get_id();
    }
    return thread;
}

void Thread::body()
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
    }
    currentThread = this;
    applyPriority(priority_);
    applyAffinity();
    const std::uint32_t result = routine_(parameter_);
    {
        std::lock_guard<std::mutex> guard(mutex_);
        exitCode_ = stopRequested_ ? kStoppedThreadExitCode : result;
        finished_ = true;
        socket_ = -1;
    }
    changed_.notify_all();
    currentThread = nullptr;
    release();
}

void Thread::release()
{
    if (references_.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    if (thread_.joinable())
    {
        if (isCallingThread())
            thread_.detach();
        else
            thread_.join();
    }
    delete this;
}

void Thread::wait()
{
    if (isCallingThread())
        return;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return finished_; });
    }
    std::lock_guard<std::mutex> guard(joinMutex_);
    if (thread_.joinable())
        thread_.join();
}

bool Thread::hasFinished() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return finished_;
}

std::uint32_t Thread::exitCode() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return exitCode_;
}

void Thread::setSocket(int socket)
{
    std::lock_guard<std::mutex> guard(mutex_);
    socket_ = socket;
    if (stopRequested_ && socket_ >= 0)
        shutdown(socket_, SHUT_RDWR);
}

void Thread::stop()
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
        stopRequested_ = true;
        if (socket_ >= 0)
            shutdown(socket_, SHUT_RDWR);
    }
    changed_.notify_all();
    wait();
}

Thread* Thread::current()
{
    return currentThread;
}

bool Thread::stopRequestedForCallingThread()
{
    Thread* self = currentThread;
    if (self == nullptr)
        return false;
    std::lock_guard<std::mutex> guard(self->mutex_);
    return self->stopRequested_;
}

void Thread::sleepFor(std::chrono::milliseconds duration)
{
    Thread* self = currentThread;
    if (self == nullptr || duration <= std::chrono::milliseconds::zero())
    {
        std::this_thread::sleep_for(std::max(duration, std::chrono::milliseconds::zero()));
        return;
    }
    std::unique_lock<std::mutex> lock(self->mutex_);
    self->changed_.wait_for(lock, duration, [self] { return self->stopRequested_; });
}

} // namespace Os
