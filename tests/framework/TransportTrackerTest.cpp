// What the adapters derive when a host leaves parts of its transport out.

#include "framework/TransportTracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

using Tarsel::ReportedTransport;
using Tarsel::TransportState;
using Tarsel::TransportTracker;

// Each case builds a fresh tracker, so no tempo or position carries over between cases. At 48 kHz
// a quarter note lasts 48000 × 60 / tempo samples, which is 32000 at 90 BPM and 24000 at the
// fallback of 120.
constexpr double kRate = 48000.0;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(TransportTracker, DerivesWhatTheHostLeftOut)
{
    using std::nullopt;
    // One host report, with unset fields left as nullopt, and the transport the tracker should
    // derive from it.
    struct Case
    {
        const char* name;
        // What the host gives (nullopt: not marked valid); it plays.
        std::optional<double> samplePosition, ppqPosition, barStartPpq, tempo;
        std::optional<int32_t> numerator, denominator;
        // What the plug-in sees.
        double samplePositionOut, ppqPositionOut, barStartPpqOut;
        float tempoOut;
    };
    // 90 BPM at 48 kHz: 32000 samples a beat.
    const Case cases[] = {
        {"all given", 1000.0, 9.25, 8.0, 100.0, 3, 4, 1000.0, 9.25, 8.0, 100.0f},
        {"musical position from samples and tempo", 240000.0, nullopt, nullopt, 90.0, nullopt, nullopt,
         240000.0, 7.5, 4.0, 90.0f},
        {"samples from the musical position", nullopt, 2.5, nullopt, 90.0, nullopt, nullopt, 80000.0, 2.5,
         0.0, 90.0f},
        {"bar start in 3/4", 0.0, 7.5, nullopt, 90.0, 3, 4, 0.0, 7.5, 6.0, 90.0f},
        {"bar start in 6/8", 0.0, 10.0, nullopt, 90.0, 6, 8, 0.0, 10.0, 9.0, 90.0f},
        {"a signature of zero counts as none: 4/4", 0.0, 7.5, nullopt, 90.0, 3, 0, 0.0, 7.5, 4.0, 90.0f},
        {"before the song start", -16000.0, nullopt, nullopt, 90.0, nullopt, nullopt, -16000.0, -0.5, -4.0,
         90.0f},
        {"no tempo: 120", 24000.0, nullopt, nullopt, nullopt, nullopt, nullopt, 24000.0, 1.0, 0.0, 120.0f},
        {"non-numbers count as missing", 48000.0, kNaN, kNaN, kNaN, nullopt, nullopt, 48000.0, 2.0, 0.0,
         120.0f},
        {"a tempo of zero counts as missing", 48000.0, nullopt, nullopt, 0.0, nullopt, nullopt, 48000.0, 2.0,
         0.0, 120.0f},
    };
    // The bar start is the musical position rounded down to a whole bar. A bar lasts numerator × 4
    // / denominator quarter notes, so 6/8 gives 3 and 10.0 falls to 9.0. A zero denominator falls
    // back to 4/4, so 7.5 falls to 4.0. Rounding is towards minus infinity, so -0.5 falls to -4.0.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ReportedTransport reported;
        reported.samplePosition = c.samplePosition;
        reported.ppqPosition = c.ppqPosition;
        reported.barStartPpq = c.barStartPpq;
        reported.tempo = c.tempo;
        reported.timeSigNumerator = c.numerator;
        reported.timeSigDenominator = c.denominator;
        reported.playing = true;
        TransportTracker tracker;
        TransportState state;
        // The block size of 512 is not used in these expectations, because every case gives a
        // position or the tempo to derive one.
        tracker.fill(reported, kRate, 512, state);
        EXPECT_DOUBLE_EQ(state.samplePosition, c.samplePositionOut);
        EXPECT_DOUBLE_EQ(state.ppqPosition, c.ppqPositionOut);
        EXPECT_DOUBLE_EQ(state.barStartPpq, c.barStartPpqOut);
        EXPECT_EQ(state.tempo, c.tempoOut);
        EXPECT_EQ(state.playing, 1);
    }
}

// A missing tempo repeats the last valid one instead of falling back to 120.
TEST(TransportTracker, AMissingTempoKeepsTheLastValidOne)
{
    TransportTracker tracker;
    TransportState state;
    EXPECT_EQ(tracker.knownTempo(), 120.0);
    ReportedTransport reported;
    reported.samplePosition = 0.0;
    reported.tempo = 75.0;
    tracker.fill(reported, kRate, 64, state);
    // The second report keeps the sample position but drops the tempo.
    reported.tempo.reset();
    tracker.fill(reported, kRate, 64, state);
    EXPECT_EQ(state.tempo, 75.0f);
    EXPECT_EQ(tracker.knownTempo(), 75.0);
    // tempoOr returns a positive argument as it stands. For nullopt or -3.0 it returns the known
    // tempo.
    EXPECT_EQ(tracker.tempoOr(std::nullopt), 75.0);
    EXPECT_EQ(tracker.tempoOr(-3.0), 75.0);
    EXPECT_EQ(tracker.tempoOr(140.0), 140.0);
}

// Without a sample or musical position the tracker counts samples itself. The musical position
// comes from the fallback of 120 BPM, which is 24000 samples a beat.
TEST(TransportTracker, WithoutAnyPositionItsOwnRunsWhileTheHostPlays)
{
    struct Block
    {
        // nullopt means the host did not say and counts as playing.
        std::optional<bool> playing;
        double expectedPosition;
        uint8_t expectedPlaying;
    };
    struct Case
    {
        const char* name;
        std::vector<Block> blocks; // of 100 samples each
    };
    // Stopping holds the counted position. Starting after a stop shows 0 in the first playing
    // block and then adds 100 per block.
    const Case cases[] = {
        {"a host that says nothing plays", {{{}, 0.0, 1}, {{}, 100.0, 1}, {{}, 200.0, 1}}},
        {"stopped, then started",
         {{false, 0.0, 0}, {false, 0.0, 0}, {true, 0.0, 1}, {true, 100.0, 1}, {true, 200.0, 1}}},
        {"stopped holds, started again from 0",
         {{true, 0.0, 1}, {true, 100.0, 1}, {false, 200.0, 0}, {false, 200.0, 0}, {true, 0.0, 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TransportTracker tracker;
        for (size_t i = 0; i < c.blocks.size(); ++i)
        {
            ReportedTransport reported;
            reported.playing = c.blocks[i].playing;
            TransportState state;
            tracker.fill(reported, kRate, 100, state);
            EXPECT_DOUBLE_EQ(state.samplePosition, c.blocks[i].expectedPosition) << i;
            EXPECT_DOUBLE_EQ(state.ppqPosition, c.blocks[i].expectedPosition / 24000.0) << i;
            EXPECT_EQ(state.playing, c.blocks[i].expectedPlaying) << i;
        }
    }
}

} // namespace
