// Cost per stereo frame of the ducking effect's process at 48 kHz, by block size and trigger
// mode, with a signal and triggers as in use: a bass-and-pad mix, a kick on every beat.

#include "DuckbandSignals.h"
#include "effect/SharedAudioChannel.h"
#include "effect/SharedChannelRegistry.h"
#include "effect/YUF_GQO.h"
#include "effect/YUF_Transmitter.h"
#include "framework/ProcessBlock.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{

using namespace benchsignals;

// Only kMidiNotes and kHostSync change the trigger mode; every other source runs in Audio mode,
// and only kSideChain turns on the auxiliary input.
enum Source
{
    kSideChain,          // Audio mode, the host's second input pair
    kTransmitterChannel, // Audio mode, blocks published on a Transmitter's channel
    kTransmitterPlugin,  // the same from a Transmitter plug-in, whose own work is timed too
    kMidiNotes,          // MIDI mode, a note on every beat
    // Host sync mode: no trigger signal is fed, triggers follow the transport set on each block.
    kHostSync,
};

// The ppq position counts beats as samples divided by kBeat, so a position of 2 * kBeat gives 2.0.
Tarsel::TransportState transportAt(int64_t position)
{
    Tarsel::TransportState t;
    t.tempo = kTempo;
    t.playing = 1;
    t.samplePosition = double(position);
    t.ppqPosition = double(position) / double(kBeat);
    return t;
}

// Shared body of every benchmark here: the effect and its trigger source are set up once, then
// each iteration feeds one block at the next position in the looped signals.
void run(benchmark::State& state, Source source, int32_t filterType)
{
    const int32_t frames = int32_t(state.range(0));
    CYUF_GQO effect(nullptr);
    effect.setSampleRate(kRate);
    effect.setBlockSize(frames);
    effect.reset();
    effect.getPropertyById(kParamFilterType)->setValue(float(filterType));
    const int32_t mode = source == kMidiNotes ? kTriggerMidi : source == kHostSync ? kTriggerHostSync : kTriggerAudio;
    effect.getPropertyById(kParamTriggerMode)->setValue(float(mode));
    // Transient detection is chosen for every source, including MIDI and host sync, where the
    // trigger mode is not Audio.
    effect.setAudioTriggerMode(kAudioTriggerTransient);
    effect.setAuxInput(source == kSideChain);

    std::unique_ptr<CYUF_Transmitter> transmitter;
    CSharedAudioChannel* channel = nullptr;
    // The effect listens on this Transmitter's own channel, so the Transmitter's process in the
    // loop is what publishes blocks, and its cost is timed along with the effect's.
    if (source == kTransmitterPlugin)
    {
        transmitter = std::make_unique<CYUF_Transmitter>(nullptr);
        transmitter->setSampleRate(kRate);
        transmitter->setBlockSize(frames);
        effect.connectTransmitter(transmitter->getChannel());
    }
    if (source == kTransmitterChannel)
    {
        // A bare channel from the registry, sized for one block; it is removed after the loop.
        channel = static_cast<CSharedAudioChannel*>(CSharedChannelRegistry::instance().create(kSharedChannelAudio));
        channel->prepare(frames);
        effect.connectTransmitter(channel);
    }

    const Signals& s = signals();
    std::vector<float> outLeft(static_cast<size_t>(frames)), outRight(static_cast<size_t>(frames));
    std::vector<float> txLeft(static_cast<size_t>(frames)), txRight(static_cast<size_t>(frames));
    std::vector<Tarsel::MidiEvent> notes(1);
    // One block, its pairs re-pointed per iteration as an adapter does between host calls.
    Tarsel::ProcessBlock block;
    // Pair 0 carries the bass-and-pad mix, pair 1 the kick; the kick pair is filled for every
    // source, but only kSideChain enables the auxiliary input.
    block.numInputPairs = 2;
    block.numOutputPairs = 1;
    block.numSamples = frames;
    int64_t position = 0;
    for (auto _ : state)
    {
        // A block that would run past the loop's end jumps to the next multiple of kLoop, so at
        // becomes 0: with a 1000-sample loop, 2990 becomes 3000.
        if (!blockFitsLoop(position, frames))
            position += kLoop - position % kLoop;
        const size_t at = size_t(position % kLoop);
        // The const_cast only fits the float* parameters of the input arrays and borrow.
        float* kick = const_cast<float*>(s.kick.data()) + at;
        if (channel != nullptr)
        {
            // What a Transmitter publishes; the effect's detection runs inside the notification.
            std::memcpy(channel->getBuffer()->getLeft(), kick, sizeof(float) * size_t(frames));
            std::memcpy(channel->getBuffer()->getRight(), kick, sizeof(float) * size_t(frames));
            channel->setTimeStamp(double(position));
            channel->setSampleCount(frames);
            channel->notify(kSharedChannelAudioBlock);
            // The sample count is set back to 0 once the notification has returned.
            channel->setSampleCount(0);
        }
        if (transmitter)
        {
            float* inputs[2] = {kick, kick};
            float* outputs[2] = {txLeft.data(), txRight.data()};
            Tarsel::ProcessBlock track;
            Tarsel::buildProcessBlock(&track, inputs, 1, outputs, 1, frames);
            track.transport = transportAt(position);
            transmitter->process(&track);
        }
        // Only the MIDI source asks for a beat offset; a negative value means no beat falls in
        // this block.
        const int32_t beat = source == kMidiNotes ? beatOffsetIn(position, frames) : -1;
        if (beat >= 0)
        {
            // The event is cleared first so its other fields are zero, then set to a Note On
            // (status 0x90) for note 36 at velocity 110.
            notes[0] = {};
            notes[0].sampleOffset = beat;
            notes[0].bytes[0] = 0x90;
            notes[0].bytes[1] = 36;
            notes[0].bytes[2] = 110;
            effect.processMidiEvents(notes);
        }
        // The block object is reused; its pairs are re-pointed at this iteration's slice of each
        // signal.
        block.inputs[0].borrow(const_cast<float*>(s.mainLeft.data()) + at, const_cast<float*>(s.mainRight.data()) + at,
                               frames);
        block.inputs[1].borrow(kick, kick, frames);
        block.outputs[0].borrow(outLeft.data(), outRight.data(), frames);
        block.transport = transportAt(position);
        effect.process(&block);
        benchmark::DoNotOptimize(outLeft.data());
        position += frames;
    }
    // The effect is disconnected before the registry removes the channel, so it is not left
    // connected to a removed channel.
    if (channel != nullptr)
    {
        effect.connectTransmitter(nullptr);
        CSharedChannelRegistry::instance().remove(channel);
    }
    // Same per-frame figure as the other files: seconds per frame from the inverted rate.
    const double total = double(state.iterations()) * frames;
    state.SetItemsProcessed(int64_t(total));
    state.counters["per_frame"] = benchmark::Counter(total, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_DuckbandSideChain(benchmark::State& state)
{
    run(state, kSideChain, kFilterDigital);
}
void BM_DuckbandTransmitterChannel(benchmark::State& state)
{
    run(state, kTransmitterChannel, kFilterDigital);
}
void BM_DuckbandWithTransmitterPlugin(benchmark::State& state)
{
    run(state, kTransmitterPlugin, kFilterDigital);
}
void BM_DuckbandMidi(benchmark::State& state)
{
    run(state, kMidiNotes, kFilterDigital);
}
void BM_DuckbandHostSync(benchmark::State& state)
{
    run(state, kHostSync, kFilterDigital);
}
// The steep crossover costs more than the one-pole split of the default settings.
void BM_DuckbandHostSyncSteep(benchmark::State& state)
{
    // Host sync and side chain are each run again with the steep filter type in place of the
    // digital one.
    run(state, kHostSync, kFilterSteep);
}
void BM_DuckbandSideChainSteep(benchmark::State& state)
{
    run(state, kSideChain, kFilterSteep);
}

BENCHMARK(BM_DuckbandSideChain)->Arg(32)->Arg(128)->Arg(512);
BENCHMARK(BM_DuckbandTransmitterChannel)->Arg(32)->Arg(128)->Arg(512);
BENCHMARK(BM_DuckbandWithTransmitterPlugin)->Arg(32)->Arg(128)->Arg(512);
BENCHMARK(BM_DuckbandMidi)->Arg(32)->Arg(128)->Arg(512);
BENCHMARK(BM_DuckbandHostSync)->Arg(32)->Arg(128)->Arg(512);
BENCHMARK(BM_DuckbandHostSyncSteep)->Arg(32)->Arg(128)->Arg(512);
BENCHMARK(BM_DuckbandSideChainSteep)->Arg(32)->Arg(128)->Arg(512);

} // namespace
