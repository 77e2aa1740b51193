#pragma once
// Timers of the user-interface thread, in place of the thread timers of other systems. Linux
// gives a plug-in no thread timer of its own, so whatever drives the host's user-interface thread
// pumps this service: the VST 3 run loop's timer, VST 2 editor idle calls, AAX timer wake-ups,
// the test host, or a test by hand with an injected clock (Os::setTickSource).
//
// A timer first fires one period after it was started. A pump is one pass that delivers every
// due timer once, on the pumping thread, including those that fall due while the pass runs; a
// timer's next period counts from the end of the pass that ran it. Periods missed between two
// pumps are not made up, so a late pump gives one call, not a burst, and a pass that took longer
// than a period is not followed at once by another: a host that pumps once for each of its
// editors in a round gets one pass a round. Callbacks may start and kill timers, their own
// included; a timer started during a pass waits for a later one.

#include <cstddef>
#include <cstdint>

namespace Os
{

using UiTimerId = std::uintptr_t; // 0 is never a timer
using UiTimerProc = void (*)(void* context, UiTimerId id);

// Starts a timer that calls proc(context, id) every periodMs milliseconds (at least 1); 0 when
// proc is null.
UiTimerId startUiTimer(std::uint32_t periodMs, UiTimerProc proc, void* context);

// Stops the timer; false when no such timer runs. A killed timer is not called again, not even
// by a pump that is under way.
bool killUiTimer(UiTimerId id);

// Delivers the timers due at Os::tickCount(); returns how many were called. A pump started from
// inside a callback, or while another thread pumps, does nothing and returns 0.
int pumpUiTimers();

// Milliseconds until the next timer is due (0 when one is due now), -1 when none runs: for run
// loops that sleep between pumps.
std::int32_t msUntilNextUiTimer();

std::size_t runningUiTimerCount();

} // namespace Os
