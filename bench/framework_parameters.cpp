// Costs of the parameter road: a host change through the curve to three listeners (audio
// thread), the 'ppCh' chunk of 45 parameters both ways, and a state container round trip.

#include "framework/ChunkStore.h"
#include "framework/PropertyManager.h"
#include "framework/StereoBuffer.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

// Adds each notified property's value to sum, so every callback reads the property.
struct CountingListener : Tarsel::ParameterChangeListener
{
    void parameterChanged(Tarsel::ParameterProperty* property) override { sum += property->getValue(); }
    float sum = 0.0f;
};

// Adds 45 identical rows that differ only in name (PARAMETER_0 to PARAMETER_44) and in the last
// field, which is i.
void addRows(Tarsel::CPropertyManager& manager)
{
    for (int i = 0; i < 45; ++i)
        manager.addProperty({"PARAMETER_" + std::to_string(i), "Parameter", "P", 22.0f, 22050.0f, 1000.0f, 1000.0f,
                             1, 25.0f, Tarsel::kUnitHertz, i});
}

void normalisedChangeToThreeListeners(benchmark::State& state)
{
    Tarsel::ParameterProperty property;
    property.initFromDescription({"F", "F", "F", 22.0f, 22050.0f, 1000.0f, 1000.0f, 1, 25.0f, Tarsel::kUnitHertz, 0});
    CountingListener listeners[3];
    for (CountingListener& listener : listeners)
        property.addListener(&listener, false);
    float normalized = 0.0f;
    for (auto _ : state)
    {
        // The value rises by 0.001 and returns to 0 once it reaches 1. A sweep is therefore about
        // a thousand steps, with float rounding deciding the exact count.
        normalized = normalized >= 1.0f ? 0.0f : normalized + 0.001f;
        property.setNormalized(normalized);
        benchmark::DoNotOptimize(property.getNormalizedValue());
    }
}
BENCHMARK(normalisedChangeToThreeListeners);

void buildParameterChunk(benchmark::State& state)
{
    Tarsel::CPropertyManager manager;
    addRows(manager);
    // range(0) chooses the chunk form: Arg(0) turns compression off and Arg(1) turns it on.
    manager.setCompress(state.range(0) != 0);
    for (auto _ : state)
    {
        // out is reset before each build. The size returned by buildChunk goes to DoNotOptimize so
        // the call is kept.
        void* out = nullptr;
        benchmark::DoNotOptimize(manager.buildChunk(&out));
    }
}
BENCHMARK(buildParameterChunk)->Arg(0)->Arg(1);

void applyParameterChunk(benchmark::State& state)
{
    Tarsel::CPropertyManager manager;
    addRows(manager);
    manager.setCompress(state.range(0) != 0);
    void* out = nullptr;
    // The chunk is built once and copied into a vector, so each iteration applies the same bytes
    // and only applyChunk is timed.
    const int32_t size = manager.buildChunk(&out);
    const std::vector<uint8_t> chunk(static_cast<uint8_t*>(out), static_cast<uint8_t*>(out) + size);
    for (auto _ : state)
        manager.applyChunk(chunk.data(), int32_t(chunk.size()), {});
}
BENCHMARK(applyParameterChunk)->Arg(0)->Arg(1);

void stateContainerRoundTrip(benchmark::State& state)
{
    Tarsel::CPropertyManager manager;
    addRows(manager);
    void* parameters = nullptr;
    // The parameter chunk is built once outside the loop. Each iteration times building the
    // container and parsing it back.
    const int32_t parametersSize = manager.buildChunk(&parameters);
    Tarsel::CChunkStore writer, reader;
    for (auto _ : state)
    {
        // Resetting first keeps records from piling up across iterations.
        writer.reset();
        writer.setPresetName("Bench");
        writer.addRecord("PPDATA", parameters, parametersSize);
        writer.addText("ENV_TIME_ADJUST", "1.00000000");
        void* out = nullptr;
        const int32_t size = writer.build(&out);
        benchmark::DoNotOptimize(reader.parse(out, size));
    }
}
BENCHMARK(stateContainerRoundTrip);

void stereoPeaks(benchmark::State& state)
{
    Tarsel::StereoBuffer pair;
    pair.allocate(int32_t(state.range(0)));
    // Both channels get a sawtooth with period 97, running from -0.5 (i % 97 == 0) to 0.46 (i % 97
    // == 96).
    for (int32_t i = 0; i < pair.getSize(); ++i)
        pair.getLeft()[i] = pair.getRight()[i] = float(i % 97) * 0.01f - 0.5f;
    for (auto _ : state)
    {
        // Both peaks start from 0 on every pass.
        float left = 0.0f, right = 0.0f;
        pair.updatePeaks(&left, &right, pair.getSize());
        benchmark::DoNotOptimize(left + right);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(stereoPeaks)->Arg(64)->Arg(512);

} // namespace
