// The AAX processing road per host block: the instance context read, MIDI packets turned into
// events, the transport and the pairs laid over the host's channels, around a plug-in that copies,
// in each processing configuration.

#include "AaxHostInstance.h"
#include "AaxRecordingCollection.h"

#include "framework/PluginList.h"
#include "framework/ProcessBlock.h"
#include "framework/TarselOS.h"
#include "framework/aax/TarselAAXDescriptions.h"
#include "framework/aax/TarselAAXWrapper.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{

// CopyPlugin's process copies numSamples floats from the left and right of the first input pair to
// the first output pair. The plug-in's own work is therefore two memcpy calls per block.
class CopyPlugin : public Tarsel::TarselOS
{
public:
    explicit CopyPlugin(Tarsel::TarselCallback* host) : TarselOS(host) {}
    void process(Tarsel::ProcessBlock* block) override
    {
        // The byte count per channel is the sample count times sizeof(float), so a 512-sample
        // block copies 512 * sizeof(float) bytes to each side.
        const size_t bytes = size_t(block->numSamples) * sizeof(float);
        std::memcpy(block->outputs[0].getLeft(), block->inputs[0].getLeft(), bytes);
        std::memcpy(block->outputs[0].getRight(), block->inputs[0].getRight(), bytes);
    }
};

// Matches the factory signature that the wrapper is given. The int32_t argument is ignored, so
// every call builds the same CopyPlugin.
Tarsel::TarselOS* createCopyPlugin(Tarsel::TarselCallback* host, int32_t)
{
    return new CopyPlugin(host);
}

const PluginListEntry kEntry{0x4F4B444C, "Bench", "Bench", "Bench", 1, 1, 32, "1", 1001, 1, 1, 1};

// Each effect description builds a wrapper around kEntry and createCopyPlugin. createGui returns
// nullptr, so no GUI object is ever made.
AAX_IEffectParameters* createEffect()
{
    return new Tarsel_AAX_Wrapper(kEntry, &createCopyPlugin);
}
AAX_IEffectGUI* createGui()
{
    return nullptr;
}

void runBlocks(benchmark::State& state, int32_t inputStem, int32_t outputStem, int32_t notes)
{
    // Every createEffectParameters slot gets the same procedure, so whichever slot the description
    // step uses builds the same wrapper.
    TarselAAXProcedures procedures{};
    for (auto& procedure : procedures.createEffectParameters)
        procedure = &createEffect;
    procedures.createEffectGUI = &createGui;
    Tarsel::PluginList list;
    list.append(&kEntry);
    host::AaxRecordingCollection collection;
    describeTarselAAXEffects(&collection, list, procedures);
    // Takes the first recorded effect, which assumes describeTarselAAXEffects recorded at least
    // one from the one-entry list.
    host::AaxHostInstance instance(collection.getEffects()[0]);
    instance.setSampleRate(48000.0f);
    instance.initialize();
    instance.configure(inputStem, outputStem);
    // The side-chain index equals the main stem's channel count: 2 for stereo (inputs[2]) and 1
    // for mono (inputs[1]).
    instance.setSideChainIndex(AAX_StemFormatChannelCount(inputStem));

    // One buffer of five 512-float channels, all set to 0.5. Inputs start at offsets 0, 512 and
    // 1024, and outputs at 1536 and 2048.
    std::vector<float> samples(5 * 512, 0.5f);
    float* inputs[3] = {samples.data(), samples.data() + 512, samples.data() + 1024};
    float* outputs[2] = {samples.data() + 1536, samples.data() + 2048};
    std::vector<AAX_CMidiPacket> packets;
    // The notes are spread evenly over the block: with 16 notes, packet i sits at (i * 512) / 16,
    // giving offsets 0, 32 … 480 and keys 36 to 51. With 0 notes the vector stays empty.
    for (int32_t i = 0; i < notes; ++i)
        packets.push_back({uint32_t((i * 512) / notes), 3, {0x90, uint8_t(36 + i), 100, 0}, 0});
    int64_t location = 0;
    for (auto _ : state)
    {
        // The packets are handed over again before every block.
        instance.setMidi(packets);
        // The sample location grows by 512 per iteration, so each block sees the position right
        // after the previous one.
        instance.transport().sampleLocation = location;
        instance.process(inputs, outputs, 512);
        location += 512;
        benchmark::DoNotOptimize(samples.data());
    }
    state.SetItemsProcessed(state.iterations() * 512);
}

void StereoToStereo(benchmark::State& state)
{
    runBlocks(state, AAX_eStemFormat_Stereo, AAX_eStemFormat_Stereo, int32_t(state.range(0)));
}
void MonoToStereo(benchmark::State& state)
{
    runBlocks(state, AAX_eStemFormat_Mono, AAX_eStemFormat_Stereo, int32_t(state.range(0)));
}
void MonoToMono(benchmark::State& state)
{
    runBlocks(state, AAX_eStemFormat_Mono, AAX_eStemFormat_Mono, int32_t(state.range(0)));
}

} // namespace

BENCHMARK(StereoToStereo)->Arg(0)->Arg(16);
BENCHMARK(MonoToStereo)->Arg(0)->Arg(16);
// MonoToMono runs only without notes.
BENCHMARK(MonoToMono)->Arg(0);
