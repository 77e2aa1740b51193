#pragma once
// Hosts leave parts of their transport out (a musical position not marked valid, no bars, no
// tempo, or no time info at all). The adapters hand over only what their host marks valid; the
// tracker derives the rest, so that every plug-in sees a whole transport whose beat grid follows
// the host's tempo and sample position.

#include "framework/ProcessBlock.h"
#include "framework/TarselCallback.h"

#include <atomic>
#include <cstdint>
#include <optional>

namespace Tarsel
{

// One host block's transport, each field present only where the host marked it valid.
struct ReportedTransport
{
    std::optional<double> samplePosition;
    std::optional<double> ppqPosition;
    std::optional<double> barStartPpq;
    std::optional<double> tempo;
    std::optional<int32_t> timeSigNumerator; // both or neither
    std::optional<int32_t> timeSigDenominator;
    std::optional<bool> playing; // absent: the host says nothing of it
    uint8_t transportChanged = 0;
    uint8_t cycleActive = 0;
    uint8_t recording = 0;
    uint8_t automationWriting = 0;
    uint8_t automationReading = 0;
};

class TransportTracker
{
public:
    // Fills the block's transport from what the host reported, deriving in double precision:
    // the musical position from the sample position and tempo (and the reverse), the bar start
    // from the musical position and time signature (4/4 when none), a missing tempo from the
    // last valid one (else 120 BPM). Without any position the tracker's own one serves: it
    // starts at 0 when the host's transport starts and moves on by numSamples after this block
    // while the host says it plays, or always when it says nothing (then it counts as playing).
    // A value that is not a number, or a tempo or signature of zero or less, counts as missing.
    // called on the audio thread; no allocation
    void fill(const ReportedTransport& reported, double sampleRate, int32_t numSamples, TransportState& out);

    // The host's tempo where it gives a valid one, else the last valid one, else 120 BPM.
    // Any thread.
    double tempoOr(std::optional<double> reported) const;
    // The last valid tempo, else 120 BPM. Any thread.
    double knownTempo() const { return lastTempo.load(std::memory_order_relaxed); }

private:
    std::atomic<double> lastTempo{double(kDefaultHostTempo)};
    double ownPosition = 0.0;
    bool wasPlaying = false;
};

} // namespace Tarsel
