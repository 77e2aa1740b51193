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

constexpr double kRate = 48000.0;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(TransportTracker, DerivesWhatTheHostLeftOut)
{
    struct Case
    {
        const char* name;
        ReportedTransport reported;
        double samplePosition;
        double ppqPosition;
        double barStartPpq;
        float tempo;
    };
    const auto report = [](auto fill)
    {
        ReportedTransport r;
        r.playing = true;
        fill(r);
        return r;
    };
    const Case cases[] = {
        {"all given",
         report(
             [](ReportedTransport& r)
             {
                 r.samplePosition = 1000.0;
                 r.ppqPosition = 9.25;
                 r.barStartPpq = 8.0;
                 r.tempo = 100.0;
                 r.timeSigNumerator = 3;
                 r.timeSigDenominator = 4;
             }),
         1000.0, 9.25, 8.0, 100.0f},
        // 90 BPM at 48 kHz: 32000 samples a beat.
        {"musical position from samples and tempo",
         report(
             [](ReportedTransport& r)
             {
                 r.samplePosition = 240000.0;
                 r.tempo = 90.0;
             }),
         240000.0, 7.5, 4.0, 90.0f},
        {"samples from the musical position",
         report(
             [](ReportedTransport& r)
             {
                 r.ppqPosition = 2.5;
                 r.tempo = 90.0;
             }),
         80000.0, 2.5, 0.0, 90.0f},
        {"bar start in 3/4",
         report(
             [](ReportedTransport& r)
             {
                 r.samplePosition = 0.0;
                 r.ppqPosition = 7.5;
                 r.tempo = 90.0;
                 r.timeSigNumerator = 3;
                 r.timeSigDenominator = 4;
             }),
         0.0, 7.5, 6.0, 90.0f},
        {"bar start in 6/8",
         report(
             [](ReportedTransport& r)
             {
                 r.samplePosition = 0.0;
                 r.ppqPosition = 10.0;
                 r.tempo = 90.0;
                 r.timeSigNumerator = 6;
                 r.timeSigDenominator = 8;
             }),
         0.0, 10.0, 9.0, 90.0f},
        {"a signature of zero counts as none: 4/4",
         report(
             [](ReportedTransport& r)
             {
                 r.samplePosition = 0.0;
                 r.ppqPosition = 7.5;
                 r.tempo = 90.0;
                 r.timeSigNumerator = 3;
                 r.timeSigDenominator = 0;
             }),
         0.0, 7.5, 4.0, 90.0f},
        {"before the song start",
         report(
             [](ReportedTransport& r)
             {
                 r.samplePosition = -16000.0;
                 r.tempo = 90.0;
             }),
         -16000.0, -0.5, -4.0, 90.0f},
        {"no tempo: 120", report([](ReportedTransport& r) { r.samplePosition = 24000.0; }), 24000.0, 1.0, 0.0,
         120.0f},
        {"non-numbers count as missing",
         report(
             [](ReportedTransport& r)
             {
                 r.samplePosition = 48000.0;
                 r.ppqPosition = kNaN;
                 r.barStartPpq = kNaN;
                 r.tempo = kNaN;
             }),
         48000.0, 2.0, 0.0, 120.0f},
        {"a tempo of zero counts as missing",
         report(
             [](ReportedTransport& r)
             {
                 r.samplePosition = 48000.0;
                 r.tempo = 0.0;
             }),
         48000.0, 2.0, 0.0, 120.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TransportTracker tracker;
        TransportState state;
        tracker.fill(c.reported, kRate, 512, state);
        EXPECT_DOUBLE_EQ(state.samplePosition, c.samplePosition);
        EXPECT_DOUBLE_EQ(state.ppqPosition, c.ppqPosition);
        EXPECT_DOUBLE_EQ(state.barStartPpq, c.barStartPpq);
        EXPECT_EQ(state.tempo, c.tempo);
        EXPECT_EQ(state.playing, 1);
    }
}

TEST(TransportTracker, AMissingTempoKeepsTheLastValidOne)
{
    TransportTracker tracker;
    TransportState state;
    EXPECT_EQ(tracker.knownTempo(), 120.0);
    ReportedTransport reported;
    reported.samplePosition = 0.0;
    reported.tempo = 75.0;
    tracker.fill(reported, kRate, 64, state);
    reported.tempo.reset();
    tracker.fill(reported, kRate, 64, state);
    EXPECT_EQ(state.tempo, 75.0f);
    EXPECT_EQ(tracker.knownTempo(), 75.0);
    EXPECT_EQ(tracker.tempoOr(std::nullopt), 75.0);
    EXPECT_EQ(tracker.tempoOr(-3.0), 75.0);
    EXPECT_EQ(tracker.tempoOr(140.0), 140.0);
}

TEST(TransportTracker, WithoutAnyPositionItsOwnRunsWhileTheHostPlays)
{
    struct Block
    {
        std::optional<bool> playing;
        double expectedPosition;
        uint8_t expectedPlaying;
    };
    struct Case
    {
        const char* name;
        std::vector<Block> blocks; // of 100 samples each
    };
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
