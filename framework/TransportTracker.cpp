/*
 * Turns a host's partial transport into a complete TransportState. The tempo falls back on the
 * last usable one, the sample and quarter-note positions are derived from each other through
 * samples per beat, the bar start comes from the time signature, and when neither position is
 * reported an internal sample counter serves. Only lastTempo is atomic, so tempoOr and knownTempo
 * may read it from other threads, while ownPosition and wasPlaying are used by fill alone.
 */
#include "framework/TransportTracker.h"

#include "framework/ParameterQueue.h"

#include <algorithm>
#include <cmath>

namespace Tarsel
{

namespace
{

// Infinities and NaN become nullopt, so a broken value is treated exactly like a missing one.
std::optional<double> numberOrNothing(std::optional<double> value)
{
    return value && std::isfinite(*value) ? value : std::nullopt;
}

bool isUsableTempo(std::optional<double> tempo)
{
    return tempo && std::isfinite(*tempo) && *tempo > 0.0;
}

} // namespace

double TransportTracker::tempoOr(std::optional<double> reported) const
{
    return isUsableTempo(reported) ? *reported : knownTempo();
}

void TransportTracker::fill(const ReportedTransport& reported, double sampleRate, int32_t numSamples,
                            TransportState& out)
{
    const double tempo = tempoOr(reported.tempo);
    // Only a usable report replaces the remembered tempo, so one bad block keeps the previous
    // value.
    if (isUsableTempo(reported.tempo))
        lastTempo.store(tempo, std::memory_order_relaxed);
    const double rate = sampleRate > 0.0 && std::isfinite(sampleRate) ? sampleRate : 44100.0;
    // At 120 BPM and 48000 Hz this is 60 / 120 * 48000 = 24000 samples per beat.
    const double samplesPerBeat = 60.0 / tempo * rate;

    const bool playing = reported.playing.value_or(true);
    std::optional<double> samples = numberOrNothing(reported.samplePosition);
    std::optional<double> quarters = numberOrNothing(reported.ppqPosition);
    if (!samples && !quarters)
    {
        // The counter restarts only on a reported switch from stopped to playing; an absent flag
        // never restarts it.
        if (playing && !wasPlaying && reported.playing)
            ownPosition = 0.0;
        samples = ownPosition;
        // The counter advances after its value is taken, so the block sees its own start; a
        // negative numSamples adds 0.
        if (playing)
            ownPosition += double(std::max(numSamples, 0));
    }
    wasPlaying = playing;
    if (!quarters)
        quarters = *samples / samplesPerBeat;
    if (!samples)
        samples = *quarters * samplesPerBeat;

    const bool hasSignature = reported.timeSigNumerator && reported.timeSigDenominator &&
                              *reported.timeSigNumerator > 0 && *reported.timeSigDenominator > 0;
    std::optional<double> barStart = numberOrNothing(reported.barStartPpq);
    if (!barStart)
    {
        const double quartersPerBar =
            hasSignature ? 4.0 * double(*reported.timeSigNumerator) / double(*reported.timeSigDenominator)
                         : 4.0;
        // In 6/8 a bar holds 4 * 6 / 8 = 3 quarters, so position 7.5 gives floor(2.5) * 3 = 6.
        barStart = std::floor(*quarters / quartersPerBar) * quartersPerBar;
    }

    // The block is kept from call to call: nothing of the last one's transport stays.
    out = TransportState();
    out.samplePosition = *samples;
    out.ppqPosition = *quarters;
    out.barStartPpq = *barStart;
    out.tempo = float(tempo);
    out.samplesToNextBeat = samplesToNextBeat(tempo, *quarters, rate);
    out.transportChanged = reported.transportChanged;
    out.playing = playing ? 1 : 0;
    out.cycleActive = reported.cycleActive;
    out.recording = reported.recording;
    out.automationWriting = reported.automationWriting;
    out.automationReading = reported.automationReading;
    // Without a valid signature the fields keep the defaults of a fresh TransportState.
    if (hasSignature)
    {
        out.timeSigNumerator = *reported.timeSigNumerator;
        out.timeSigDenominator = *reported.timeSigDenominator;
    }
}

} // namespace Tarsel
