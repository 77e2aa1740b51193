#pragma once

namespace Os
{
class CriticalSection;
}

// The system's one lock: a pointer to a re-entrant critical section, embedded by its owners.
// Every operation takes the address of the owner's field.
using CoreMutex = Os::CriticalSection*;

void CoreMutexCreate(CoreMutex* mutex);
void CoreMutexLock(CoreMutex* mutex);
// Never blocks: true when the lock is now held (also when the caller already held it), false
// when another thread holds it. Every success needs its own CoreMutexUnlock.
bool CoreMutexTryLock(CoreMutex* mutex);
void CoreMutexUnlock(CoreMutex* mutex);
// Frees the lock; the pointer in the CoreMutex is left as it was and must not be used again.
void CoreMutexDestroy(CoreMutex* mutex);

// Holds a CoreMutex for one scope.
class CoreMutexHold
{
public:
    explicit CoreMutexHold(CoreMutex* mutex) : mutex_(mutex) { CoreMutexLock(mutex_); }
    ~CoreMutexHold() { CoreMutexUnlock(mutex_); }
    CoreMutexHold(const CoreMutexHold&) = delete;
    CoreMutexHold& operator=(const CoreMutexHold&) = delete;

private:
    CoreMutex* mutex_;
};
