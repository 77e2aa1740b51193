#include "CORE/CoreMutex.h"

#include "platform/os/CriticalSection.h"

namespace
{
// Spin count 1024 (the creation flag 0x80000400 without its top bit).
constexpr unsigned kSpinCount = 0x80000400u & 0x00FFFFFFu;
} // namespace

void CoreMutexCreate(CoreMutex* mutex)
{
    *mutex = new Os::CriticalSection(kSpinCount);
}

void CoreMutexLock(CoreMutex* mutex)
{
    (*mutex)->lock();
}

bool CoreMutexTryLock(CoreMutex* mutex)
{
    return (*mutex)->tryLock();
}

void CoreMutexUnlock(CoreMutex* mutex)
{
    (*mutex)->unlock();
}

void CoreMutexDestroy(CoreMutex* mutex)
{
    delete *mutex;
}
