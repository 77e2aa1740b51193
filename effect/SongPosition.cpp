/*
 * Turns host transport state into an integer song position in samples, and shifts offsets by it.
 */
#include "effect/SongPosition.h"

#include <algorithm>
#include <cmath>

int64_t toSamplePosition(double samples)
{
    if (!std::isfinite(samples))
        return 0;
    // Non-finite input gives 0. The clamp stays inside the int64 range (about 9.22e18) before the
    // conversion.
    constexpr double kLimit = 9.0e18;
    return int64_t(std::clamp(samples, -kLimit, kLimit));
}

int64_t songPositionInSamples(const Tarsel::TransportState& transport, float sampleRate)
{
    // At tempo 120, ppq 2 and 48000 Hz, this gives 0.5 * 2 * 48000 = 48000.
    if (transport.tempo > 0.0f && std::isfinite(transport.tempo))
        return toSamplePosition(60.0 / double(transport.tempo) * transport.ppqPosition * double(sampleRate));
    return toSamplePosition(transport.samplePosition);
}

int32_t offsetBySongPosition(int32_t offset, int64_t songPosition)
{
    // Wraps modulo 2^32: offset 10 at position 4294967300 gives 14.
    return int32_t(uint32_t(offset) + uint32_t(uint64_t(songPosition)));
}
