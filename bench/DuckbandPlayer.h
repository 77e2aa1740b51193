#pragma once
// Plays the benchmarks' loop (DuckbandSignals.h) block by block through a plug-in hosted by the
// test host: main input and side chain, the transport at 120 BPM and, in MIDI mode, a note on
// every beat.

#include "DuckbandSignals.h"
#include "HostedPlugin.h"
#include "tests/common/DuckbandSettings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace benchsignals
{

// What ducks the effect. The Player plays no Transmitter: a benchmark with one plays its track.
enum class Trigger
{
    HostSync,
    Midi,
    SideChain,
    Transmitter,
};

inline const char* triggerName(Trigger trigger)
{
    switch (trigger)
    {
    case Trigger::HostSync:
        return "HostSync";
    case Trigger::Midi:
        return "Midi";
    case Trigger::SideChain:
        return "SideChain";
    default:
        return "Transmitter";
    }
}

// TRIGGERMODE for the trigger: audio for the side chain and a Transmitter alike.
inline const duckband::Setting& triggerSetting(Trigger trigger)
{
    return trigger == Trigger::HostSync ? duckband::kHostSyncTriggers
           : trigger == Trigger::Midi   ? duckband::kMidiTriggers
                                        : duckband::kAudioTriggers;
}

class Player
{
public:
    Player(host::IHostedPlugin& plugin, Trigger trigger, int32_t frames)
        : plugin(plugin), trigger(trigger), frames(frames), outLeft(size_t(frames)), outRight(size_t(frames))
    {
        inputPairs = std::min(plugin.getInputPairs(), 2);
        midi.reserve(1);
    }

    void playBlock()
    {
        if (!blockFitsLoop(position, frames))
            position += kLoop - position % kLoop;
        const Signals& s = signals();
        const size_t at = size_t(position % kLoop);
        float* kick = const_cast<float*>(s.kick.data()) + at;
        float* inputs[4] = {const_cast<float*>(s.mainLeft.data()) + at,
                            const_cast<float*>(s.mainRight.data()) + at, kick, kick};
        float* outputs[2] = {outLeft.data(), outRight.data()};
        midi.clear();
        const int32_t beat = trigger == Trigger::Midi ? beatOffsetIn(position, frames) : -1;
        if (beat >= 0)
            midi.push_back({beat, {0x90, 36, 110}});
        transport.samplePosition = double(position);
        transport.ppqPosition = double(position) / double(kBeat);
        plugin.process(inputs, inputPairs, outputs, frames, transport, midi);
        benchmark::DoNotOptimize(outLeft.data());
        position += frames;
    }

private:
    host::IHostedPlugin& plugin;
    Trigger trigger;
    int32_t frames;
    int32_t inputPairs = 1;
    int64_t position = 0;
    host::Transport transport{0.0, 0.0, double(kTempo), double(kRate), true};
    std::vector<host::BlockMidiMessage> midi;
    std::vector<float> outLeft, outRight;
};

} // namespace benchsignals
