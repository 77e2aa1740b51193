#pragma once
// The wait of a listener list's removal: a pass over the list (a notification) counts itself
// before it reads a slot, so once the passes running are no more than the calling thread's own,
// none can still call a listener whose slot was just emptied. Passes are short: the wait spins a
// little, then yields. Never on the audio thread.

#include <atomic>
#include <cstdint>
#include <thread>

namespace Tarsel
{

inline void waitForOtherPasses(const std::atomic<int32_t>& running, int32_t ownPasses)
{
    for (int round = 0; running.load() > ownPasses; ++round)
    {
        if (round < 64)
            __builtin_ia32_pause();
        else
            std::this_thread::yield();
    }
}

} // namespace Tarsel
