/*
 * tickCount reads an injected function pointer and otherwise derives milliseconds from
 * CLOCK_MONOTONIC. The pointer is stored with release and loaded with acquire, so a source set on
 * one thread is seen whole by the others.
 */
#include "platform/os/TickClock.h"

#include <atomic>
#include <ctime>

namespace Os
{
namespace
{

std::atomic<TickSource> injectedSource{nullptr};

std::uint32_t systemTicks()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t milliseconds =
        std::uint64_t(now.tv_sec) * 1000u + std::uint64_t(now.tv_nsec) / 1000000u;
    // The cast keeps the low 32 bits, so the count wraps to 0 after 2^32 milliseconds.
    return static_cast<std::uint32_t>(milliseconds);
}

} // namespace

std::uint32_t tickCount()
{
    const TickSource source = injectedSource.load(std::memory_order_acquire);
    return source != nullptr ? source() : systemTicks();
}

void setTickSource(TickSource source)
{
    injectedSource.store(source, std::memory_order_release);
}

} // namespace Os
