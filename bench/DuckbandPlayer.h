#pragma once
// Plays the benchmarks' loop (DuckbandSignals.h) block by block through a plug-in hosted by the
// test host: main input and side chain, the transport at 120 BPM and, in MIDI mode, a note on
// every beat.

#include "DuckbandSignals.h"
#include "HostedPlugin.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace benchsignals
{

enum class Trigger
{
    HostSync,
    Midi,
    SideChain,
};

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
