#pragma once
// A time-based progress clock for animated views, read from the system's millisecond ticks.

#include <cstdint>

namespace Vesk
{

class Vesk_Animation
{
public:
    // Not looping, 100 ms.
    Vesk_Animation() = default;

    void start();
    // Elapsed time since start over the duration, in 0..1; looping runs round the duration.
    // Reads the clock.
    float getProgress();
    // Never while looping; otherwise whether the last progress reading lay past the duration.
    bool isFinished() const;

    // Set directly by the owner.
    bool loop = false;
    int32_t duration = 100;

private:
    uint32_t now_ = 0;
    uint32_t start_ = 0;
};

} // namespace Vesk
