#pragma once
// Whether two normalised values of one parameter are the same value to a host. Hosts keep fewer
// digits than a float (Qtractor six significant ones), and a value a host sets comes back through
// the parameter's plain units a few millionths away (the split frequency's steep curve the most).
// Telling a host such a difference as news leaves it with edits, undo steps and "modified"
// sessions that change nothing; no real edit is that small (a fine knob step is a ten-thousandth).

#include <cmath>

namespace Tarsel
{

constexpr float kHostRounding = 5e-6f;

// Any thread; no allocation. Not-a-number is never the same.
inline bool sameToHost(float held, float value)
{
    return std::fabs(held - value) <= kHostRounding;
}

} // namespace Tarsel
