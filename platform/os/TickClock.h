#pragma once

#include <cstdint>

namespace Os
{

using TickSource = std::uint32_t (*)();

// Milliseconds since the system started, on a monotonic clock, as 32 bits that wrap after about
// 49.7 days. Safe to call from any thread.
std::uint32_t tickCount();

// Replaces the clock, for tests that step time by hand; null restores the system's clock.
void setTickSource(TickSource source);

} // namespace Os
