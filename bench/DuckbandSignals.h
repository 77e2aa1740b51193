#pragma once
// The signals the ducking effect's benchmarks play at 48 kHz and 120 BPM: a bass-and-pad mix on
// the main input and a kick on every beat, one loop of eight beats.

#include <cmath>
#include <cstdint>
#include <vector>

namespace benchsignals
{

constexpr float kRate = 48000.0f;
constexpr float kTempo = 120.0f;
constexpr int64_t kBeat = 24000; // samples per beat at 120 BPM and 48 kHz
constexpr int64_t kLoop = 8 * kBeat;

struct Signals
{
    std::vector<float> mainLeft, mainRight, kick;
    Signals() : mainLeft(size_t(kLoop)), mainRight(size_t(kLoop)), kick(size_t(kLoop))
    {
        for (int64_t i = 0; i < kLoop; ++i)
        {
            const double t = double(i) / kRate;
            mainLeft[size_t(i)] = float(0.4 * std::sin(2 * M_PI * 55 * t) + 0.1 * std::sin(2 * M_PI * 440 * t));
            mainRight[size_t(i)] = float(0.4 * std::sin(2 * M_PI * 55 * t) + 0.1 * std::sin(2 * M_PI * 660 * t));
            const double sinceBeat = double(i % kBeat) / kRate;
            kick[size_t(i)] = float(std::exp(-sinceBeat * 30.0) * std::sin(2 * M_PI * 60 * sinceBeat));
        }
    }
};

inline const Signals& signals()
{
    static const Signals s;
    return s;
}

// Where a block of `frames` starting at song position `position` plays in the loop; a block that
// would run past the loop's end starts the loop again instead (the caller moves on to the next
// loop start).
inline bool blockFitsLoop(int64_t position, int32_t frames)
{
    return position % kLoop + frames <= kLoop;
}

// The offset of the beat inside the block, or -1 when no beat starts in it.
inline int32_t beatOffsetIn(int64_t position, int32_t frames)
{
    const int64_t sinceBeat = position % kBeat;
    if (sinceBeat == 0)
        return 0;
    return kBeat - sinceBeat < frames ? int32_t(kBeat - sinceBeat) : -1;
}

} // namespace benchsignals
