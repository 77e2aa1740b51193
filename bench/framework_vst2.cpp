// What the VST 2 adapter adds to a host block: the copies in and out of its channel buffers,
// the time info, the transport and the hand-over of MIDI events, around a plug-in that only
// copies its input.

#include "framework/PluginList.h"
#include "framework/ProcessBlock.h"
#include "framework/TarselOS.h"
#include "framework/vst2/TarselVST.h"
#include "platform/vst2/Vst2Opcodes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{

// Reuses TarselOS's constructors. process copies numSamples of each channel of the first input
// pair to the first output pair.
class CopyingPlugin : public Tarsel::TarselOS
{
public:
    using TarselOS::TarselOS;
    void process(Tarsel::ProcessBlock* block) override
    {
        std::copy_n(block->inputs[0].getLeft(), block->numSamples, block->outputs[0].getLeft());
        std::copy_n(block->inputs[0].getRight(), block->numSamples, block->outputs[0].getRight());
    }
};

// Built once by an immediately called lambda. It gives 44100 Hz, tempo 120 and three transport
// flags, and every other field is zero.
Vst2::TimeInfo gTime = []
{
    Vst2::TimeInfo time{};
    time.sampleRate = 44100.0;
    time.tempo = 120.0;
    time.flags = Vst2::kTransportPlaying | Vst2::kTempoValid | Vst2::kPpqPosValid;
    return time;
}();

// Answers two opcodes: the version query returns 2400, and the time query returns gTime's address
// as an intptr_t. Every other opcode gets 0.
intptr_t benchHost(Vst2::Effect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    if (opcode == Vst2::audioMasterVersion)
        return 2400;
    return opcode == Vst2::audioMasterGetTime ? reinterpret_cast<intptr_t>(&gTime) : 0;
}

Tarsel::TarselOS* makeCopyingPlugin(Tarsel::TarselCallback* host, int32_t)
{
    return new CopyingPlugin(host);
}

// One host block of range(0) samples with range(1) MIDI events: a side-chain effect's four
// inputs and two outputs.
void vst2Block(benchmark::State& state)
{
    const auto frames = int32_t(state.range(0));
    PluginListEntry entry{Vst2::fourCharCode('O', 'K', 'D', 'L'),
                          "Bench",
                          "Bench",
                          "Bench",
                          1,
                          1,
                          1,
                          "1",
                          kPluginKindMidiAudioEffect,
                          1,
                          1,
                          1};
    Tarsel::PluginList list;
    list.append(&entry);
    // A new effect is made for each benchmark run and closed with effClose after the loop.
    Vst2::Effect* effect = createTarselVSTEffect(&benchHost, list, &makeCopyingPlugin);
    // The block size is set to frames before the mains are switched on with value 1.
    effect->dispatcher(effect, Vst2::effSetBlockSize, 0, frames, nullptr, 0.0f);
    effect->dispatcher(effect, Vst2::effMainsChanged, 0, 1, nullptr, 0.0f);

    std::vector<Vst2::MidiEvent> notes(size_t(state.range(1)));
    // Room for the Events header followed by notes.size() Event pointers.
    std::vector<unsigned char> storage(sizeof(Vst2::Events) + notes.size() * sizeof(Vst2::Event*));
    auto* events = reinterpret_cast<Vst2::Events*>(storage.data());
    events->numEvents = int32_t(notes.size());
    for (size_t i = 0; i < notes.size(); ++i)
    {
        notes[i].type = Vst2::kMidiType;
        // i % frames keeps every delta inside the block: 32 notes in 512 frames land on 0 to 31.
        // frames must not be zero.
        notes[i].deltaFrames = int32_t(i) % frames;
        notes[i].midiData[0] = 0x90;
        notes[i].midiData[1] = 60;
        notes[i].midiData[2] = 100;
        // Each pointer refers to notes[i], so notes must not be resized while events is in use.
        events->events[i] = reinterpret_cast<Vst2::Event*>(&notes[i]);
    }
    // Six channels of frames floats each. The four inputs start at 0 to 3 × frames and the two
    // outputs at 4 × and 5 × frames.
    std::vector<float> samples(6 * size_t(frames), 0.25f);
    float* inputs[4] = {&samples[0], &samples[size_t(frames)], &samples[2 * size_t(frames)],
                        &samples[3 * size_t(frames)]};
    float* outputs[2] = {&samples[4 * size_t(frames)], &samples[5 * size_t(frames)]};
    for (auto _ : state)
    {
        // Events are dispatched before each block only when there are notes, so range(1) = 0 times
        // processReplacing alone.
        if (!notes.empty())
            effect->dispatcher(effect, Vst2::effProcessEvents, 0, 0, events, 0.0f);
        effect->processReplacing(effect, inputs, outputs, frames);
        benchmark::DoNotOptimize(outputs[0][0]);
    }
    state.SetItemsProcessed(state.iterations() * frames);
    effect->dispatcher(effect, Vst2::effClose, 0, 0, nullptr, 0.0f);
}
// Each pair gives {frames, notes}.
BENCHMARK(vst2Block)->Args({64, 0})->Args({512, 0})->Args({512, 32});

} // namespace
