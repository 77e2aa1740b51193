// Cost of the effect's state on the user-interface thread: writing and reading a program chunk,
// converting a legacy bank, and scanning a preset folder of factory presets and a bank group.

#include "effect/PresetConverter.h"
#include "effect/YUF_GQO.h"
#include "tests/common/TemporarySettings.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{

// The effect reads and stores its preset folder: keep the benchmarks out of the user's settings.
const TemporarySettings isolated;

std::vector<uint8_t> programChunk(CYUF_GQO& effect)
{
    void* data = nullptr;
    const int32_t size = effect.getChunk(&data);
    return std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

void BM_GetChunk(benchmark::State& state)
{
    CYUF_GQO effect(nullptr);
    for (auto _ : state)
    {
        void* data = nullptr;
        benchmark::DoNotOptimize(effect.getChunk(&data));
    }
}
BENCHMARK(BM_GetChunk);

void BM_SetProgramChunk(benchmark::State& state)
{
    CYUF_GQO effect(nullptr);
    const std::vector<uint8_t> chunk = programChunk(effect);
    for (auto _ : state)
        effect.setChunk(chunk.data(), int32_t(chunk.size()));
}
BENCHMARK(BM_SetProgramChunk);

void BM_ConvertLegacyBank(benchmark::State& state)
{
    // 32 records of halves, little-endian, tempo 120.
    std::vector<uint8_t> blob(CPresetConverter_V2::kBlobBankSize, 0);
    for (int record = 0; record < 32; ++record)
    {
        uint8_t* at = blob.data() + 8 + record * CPresetConverter_V2::kRecordSize;
        const float half = 0.5f;
        const float tempo = 120.0f;
        for (int i = 0; i < CPresetConverter_V2::kRecordValueCount; ++i)
            std::memcpy(at + 4 * i, &half, 4);
        std::memcpy(at + 176, &tempo, 4);
    }
    for (auto _ : state)
    {
        CPresetConverter_V2 converter;
        converter.addChunk(blob.data(), int32_t(blob.size()));
        benchmark::DoNotOptimize(converter.getChunkCount());
    }
}
BENCHMARK(BM_ConvertLegacyBank)->Unit(benchmark::kMillisecond);

void BM_ScanFactoryPresets(benchmark::State& state)
{
    CYUF_GQO effect(nullptr);
    effect.loadDefaultBank();
    for (auto _ : state)
    {
        effect.getPresetStore().rescan();
        benchmark::DoNotOptimize(effect.getPresetStore().getPresetCount());
    }
}
BENCHMARK(BM_ScanFactoryPresets);

} // namespace
