// Audio-thread work of the framework per host block: MIDI normalisation and the parameter
// queue cutting a block into sub-blocks.

#include "framework/MidiEvent.h"
#include "framework/ParameterProperty.h"
#include "framework/ProcessBlock.h"
#include "framework/SubBlocks.h"
#include "framework/TarselOS.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
void normaliseMidi(benchmark::State& state)
{
    // range(0) events are made. The offset i / 8 puts eight events on each offset: events 0–7 at
    // 0, events 8–15 at 1.
    std::vector<Tarsel::MidiEvent> source(size_t(state.range(0)));
    for (size_t i = 0; i < source.size(); ++i)
    {
        source[i].sampleOffset = int32_t(i / 8);
        // Because ?: binds looser than |, an event with i % 4 == 3 gets 0xB0 and every other event
        // gets 0x90 | (i & 15). Byte 1 is 123 only where i % 16 == 3, which is always a 0xB0
        // event.
        source[i].bytes[0] = uint8_t(i % 4 == 3 ? 0xB0 : 0x90 | (i & 15));
        source[i].bytes[1] = uint8_t(i % 16 == 3 ? 123 : 60);
        source[i].bytes[2] = uint8_t(i & 127);
    }
    std::vector<Tarsel::MidiEvent> events = source;
    for (auto _ : state)
    {
        // The events are restored from source each iteration, so normalisation always starts from
        // the same input. The copy is inside the timed loop.
        events = source;
        Tarsel::normalizeMidiEvents(events.data(), events.size());
        benchmark::DoNotOptimize(events.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(normaliseMidi)->Arg(16)->Arg(256);

// Every parameter of a 45-parameter plug-in changes once per 512-sample block.
void queueSubBlocks(benchmark::State& state)
{
    Tarsel::TarselOS plugin(nullptr);
    std::vector<Tarsel::ParameterProperty> parameters(45);
    Tarsel::ProcessBlock block;
    for (auto _ : state)
    {
        // Parameter i is queued at offset i * 11, so the offsets run 0, 11 … 484, all inside the
        // 512-sample block.
        for (size_t i = 0; i < parameters.size(); ++i)
            plugin.queueParameterChange(&parameters[i], 0.25f, int32_t(i * 11));
        block.numSamples = 512;
        plugin.beginParameterBlock(&block.transport, block.numSamples);
        Tarsel::processSubBlocks(plugin, block, -1, true, 44100.0);
        // The queue is emptied so the next iteration starts with none pending.
        plugin.clearParameterQueue();
    }
}
BENCHMARK(queueSubBlocks);
} // namespace
