/*
 * Gives CriticalSection its lock: up to spinCount try_lock attempts, with a CPU pause hint between
 * them on x86, then a blocking lock.
 */
#include "platform/os/CriticalSection.h"

namespace Os
{

void CriticalSection::lock()
{
    for (unsigned spin = 0; spin < spinCount_; ++spin)
    {
        if (mutex_.try_lock())
            return;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    mutex_.lock();
}

} // namespace Os
