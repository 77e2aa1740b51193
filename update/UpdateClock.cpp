/*
 * Gives the update notifier's time in whole seconds since 1970, from the source set by
 * setSecondsSource when there is one, otherwise from the system clock.
 */
#include "update/UpdateClock.h"

#include <atomic>
#include <chrono>

namespace Loriv
{
namespace
{
std::atomic<SecondsSource> gSource{nullptr};
} // namespace

uint64_t secondsSince1970()
{
    if (const SecondsSource source = gSource.load())
        return source();
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
    // A system clock set before 1970 reads as zero instead of wrapping to a huge unsigned value.
    return seconds > 0 ? uint64_t(seconds) : 0;
}

void setSecondsSource(SecondsSource source)
{
    gSource.store(source);
}

} // namespace Loriv
