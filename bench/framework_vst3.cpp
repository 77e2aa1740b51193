// The VST 3 processing road per host block: parameter changes cutting sub-blocks, controller
// parameters and note events turned into MIDI, stand-in channels, around a plug-in that copies.

#include "framework/ProcessBlock.h"
#include "framework/TarselOS.h"
#include "framework/vst3/TarselVST3.h"
#include "platform/vst3/Vst3HostObjects.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{

// A copying plug-in that also exposes 31 parameters, all with identifier "P" and indices 0 to 30.
class CopyPlugin : public Tarsel::TarselOS
{
public:
    explicit CopyPlugin(Tarsel::TarselCallback* host) : TarselOS(host)
    {
        for (int32_t i = 0; i < 31; ++i)
        {
            parameters[size_t(i)].setIdentifier("P");
            parameters[size_t(i)].setIndex(i);
        }
    }
    // The count of 31 must match the array size. getPropertyByIndex returns nullptr for any index
    // outside 0 to 30.
    int32_t getPropertyCount() override { return 31; }
    Tarsel::ParameterProperty* getPropertyByIndex(int32_t index) override
    {
        return index >= 0 && index < 31 ? &parameters[size_t(index)] : nullptr;
    }
    void process(Tarsel::ProcessBlock* block) override
    {
        const size_t bytes = size_t(block->numSamples) * sizeof(float);
        std::memcpy(block->outputs[0].getLeft(), block->inputs[0].getLeft(), bytes);
        std::memcpy(block->outputs[0].getRight(), block->inputs[0].getRight(), bytes);
    }

private:
    Tarsel::ParameterProperty parameters[31];
};

Tarsel::TarselOS* createCopyPlugin(Tarsel::TarselCallback* host, int32_t)
{
    return new CopyPlugin(host);
}

void runBlocks(benchmark::State& state, int32_t changes, int32_t notes, bool monoInput)
{
    const PluginListEntry entry{0x4F4B444C, "Bench", "Bench", "Bench", 1, 1, 32, "1", 1001, 1, 1, 1};
    // The component is made with new and ended with terminate then release after the loop, not
    // with delete.
    auto* component = new Tarsel_VST3(0, entry, &createCopyPlugin);
    // Initialising, setting up processing (realtime, 32-bit samples, at most 512, 48000 Hz) and
    // activating all happen before the first process call.
    component->initialize(nullptr);
    Vst3::ProcessSetup setup{Vst3::kRealtime, Vst3::kSample32, 512, 48000.0};
    component->setupProcessing(setup);
    component->setActive(true);

    // Six 512-float channels: main at 0 and 512, side-chain at 1024 and 1536, output at 2048 and
    // 2560, ending exactly at 3072.
    std::vector<float> samples(6 * 512, 0.5f);
    float* main[2] = {samples.data(), samples.data() + 512};
    float* side[2] = {samples.data() + 1024, samples.data() + 1536};
    float* out[2] = {samples.data() + 2048, samples.data() + 2560};
    // With monoInput the main bus declares one channel, so only main[0] is offered. The side-chain
    // bus always has two.
    Vst3::AudioBusBuffers inputs[2] = {{monoInput ? 1 : 2, 0, {main}}, {2, 0, {side}}};
    Vst3::AudioBusBuffers outputs[1] = {{2, 0, {out}}};
    Vst3::ParameterChanges parameterChanges;
    Vst3::EventList events;
    // Change i goes to parameter i at offset (i * 512) / changes. With 4 changes that gives
    // offsets 0, 128, 256, 384 and values 0.25, 0.26, 0.27, 0.28. With 31 changes every parameter
    // is touched.
    for (int32_t i = 0; i < changes; ++i)
        parameterChanges.add(Vst3::ParamID(i), (i * 512) / std::max(changes, 1), 0.25 + 0.01 * i);
    // Note i is placed at (i * 512) / notes. With 16 notes that gives offsets every 32 samples on
    // keys 36 to 51.
    for (int32_t i = 0; i < notes; ++i)
        events.addNoteOn((i * 512) / std::max(notes, 1), 0, int16_t(36 + i), 0.9f);
    Vst3::ProcessContext context{};
    context.sampleRate = 48000.0;
    context.tempo = 128.0;
    context.state = Vst3::ProcessContext::kPlaying;
    // The same data, changes and events are passed to every process call, so each block reads the
    // same queue again.
    Vst3::ProcessData data{};
    data.symbolicSampleSize = Vst3::kSample32;
    data.numSamples = 512;
    data.numInputs = 2;
    data.numOutputs = 1;
    data.inputs = inputs;
    data.outputs = outputs;
    data.inputParameterChanges = &parameterChanges;
    data.inputEvents = &events;
    data.processContext = &context;
    for (auto _ : state)
    {
        component->process(data);
        benchmark::DoNotOptimize(samples.data());
    }
    state.SetItemsProcessed(state.iterations() * 512);
    component->terminate();
    component->release();
}

void BM_Vst3BlockQuiet(benchmark::State& state)
{
    runBlocks(state, 0, 0, false);
}
void BM_Vst3BlockWithChanges(benchmark::State& state)
{
    runBlocks(state, int32_t(state.range(0)), 0, false);
}
void BM_Vst3BlockWithNotes(benchmark::State& state)
{
    runBlocks(state, 0, int32_t(state.range(0)), false);
}
void BM_Vst3BlockMonoInput(benchmark::State& state)
{
    runBlocks(state, 0, 0, true);
}

} // namespace

BENCHMARK(BM_Vst3BlockQuiet);
// The arguments are numbers of parameter changes per block.
BENCHMARK(BM_Vst3BlockWithChanges)->Arg(4)->Arg(31);
BENCHMARK(BM_Vst3BlockWithNotes)->Arg(16)->Arg(128);
BENCHMARK(BM_Vst3BlockMonoInput);
