#pragma once
// The wall clock of the update notifier: the time stamps it keeps in the settings are seconds
// since 1970-01-01 UTC.

#include <cstdint>

namespace Loriv
{

using SecondsSource = uint64_t (*)();

uint64_t secondsSince1970();

// Replaces the clock, for tests that set the date by hand; null restores the system's clock.
void setSecondsSource(SecondsSource source);

} // namespace Loriv
