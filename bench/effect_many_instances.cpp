// Many instances processing at once, as a busy host session: 8 Transmitters, each heard by 4
// ducking effects in Audio mode, blocks of 128 samples at 48 kHz. Once on one thread, once with
// 8 tracks' threads (a Transmitter and its 4 effects each) meeting after every block.

#include "effect/SharedChannelRegistry.h"
#include "effect/YUF_GQO.h"
#include "effect/YUF_Transmitter.h"
#include "framework/ByteOrder.h"
#include "framework/PluginFactory.h"
#include "framework/ProcessBlock.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <barrier>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

// With 8 Transmitters and 4 effects each, a session holds 8 * (1 + 4) = 40 instances.
constexpr int32_t kBlock = 128;
constexpr float kRate = 48000.0f;
constexpr int kTransmitters = 8;
constexpr int kEffectsPerTransmitter = 4;

// One plug-in with its own channels, rendering the next block of a kick-like signal.
class Instance
{
public:
    // Every instance is created from its four-character code; only a CYUF_GQO effect gets a
    // trigger mode and a channel, and a Transmitter ignores listenTo.
    Instance(int32_t code, const std::string& listenTo) : plugin(createTarselInstance(nullptr, code))
    {
        plugin->setSampleRate(kRate);
        plugin->setBlockSize(kBlock);
        for (auto& channel : channels)
            channel.assign(kBlock, 0.0f);
        if (auto* effect = dynamic_cast<CYUF_GQO*>(plugin.get()))
        {
            // Value 0 is the Audio trigger mode the session runs in.
            effect->getPropertyByName("TRIGGERMODE")->setValue(0.0f);
            // The read guard lasts to the end of this block, covering both the lookup by name and
            // the connection.
            CSharedChannelReadGuard guard;
            effect->connectTransmitter(CSharedChannelRegistry::instance().findByName(listenTo.c_str()));
        }
    }

    void process(int64_t index)
    {
        // A 2000-sample burst every 24000 samples (one per beat at 120 at 48 kHz) over a quiet
        // sine; both input channels get the same signal.
        for (int32_t i = 0; i < kBlock; ++i)
        {
            const int64_t t = index * kBlock + i;
            const float kick = (t % 24000) < 2000 ? std::sin(float(t % 24000) * 0.01f) : 0.0f;
            channels[0][size_t(i)] = channels[1][size_t(i)] = kick + 0.1f * std::sin(float(t) * 0.05f);
        }
        float* inputs[] = {channels[0].data(), channels[1].data()};
        float* outputs[] = {channels[2].data(), channels[3].data()};
        Tarsel::ProcessBlock block;
        Tarsel::buildProcessBlock(&block, inputs, 1, outputs, 1, kBlock);
        block.transport.tempo = 120.0f;
        block.transport.playing = 1;
        // 24000 samples make one beat at 120 beats per minute and 48 kHz, so block 375 (48000
        // samples) sits at 2.0 beats.
        block.transport.ppqPosition = double(index * kBlock) / (kRate * 0.5);
        plugin->process(&block);
    }

private:
    std::unique_ptr<Tarsel::TarselOS> plugin;
    std::vector<float> channels[4];
};

// Per track: its Transmitter first, then the effects that hear it.
std::vector<std::vector<std::unique_ptr<Instance>>> makeSession()
{
    // Every Transmitter is created before any effect, so each effect's lookup by name runs once
    // all eight Transmitters exist.
    std::vector<std::vector<std::unique_ptr<Instance>>> tracks(kTransmitters);
    for (auto& track : tracks)
        track.push_back(std::make_unique<Instance>(int32_t(Tarsel::fourCharCode("OHpw")), ""));
    for (int t = 0; t < kTransmitters; ++t)
    {
        // The channel name is taken from the registry by index t, and that track's four effects
        // are built to listen to it.
        const std::string name = CSharedChannelRegistry::instance().getChannelName(t);
        for (int e = 0; e < kEffectsPerTransmitter; ++e)
            tracks[size_t(t)].push_back(
                std::make_unique<Instance>(int32_t(Tarsel::fourCharCode("OKDL")), name));
    }
    return tracks;
}

void setCounters(benchmark::State& state)
{
    // Items are instance frames: iterations × 128 × 40, and the counter turns them into
    // nanoseconds per instance frame.
    const int64_t instances = kTransmitters * (1 + kEffectsPerTransmitter);
    state.SetItemsProcessed(state.iterations() * kBlock * instances);
    state.counters["ns_per_instance_frame"] =
        benchmark::Counter(double(state.iterations() * kBlock * instances),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ManyInstancesOneThread(benchmark::State& state)
{
    auto tracks = makeSession();
    int64_t index = 0;
    for (auto _ : state)
    {
        // On one thread, tracks run in order, each Transmitter before the effects that hear it.
        for (auto& track : tracks)
            for (auto& instance : track)
                instance->process(index);
        ++index;
    }
    setCounters(state);
}
BENCHMARK(BM_ManyInstancesOneThread)->Unit(benchmark::kMicrosecond);

void BM_ManyInstancesTrackThreads(benchmark::State& state)
{
    auto tracks = makeSession();
    // cycle holds the index of the block to render; -1 means none yet, matching each worker's
    // initial seen.
    std::atomic<int64_t> cycle{-1};
    std::atomic<bool> stop{false};
    // Eight workers plus the main thread meet here, so the main thread's wait returns only after
    // every track has rendered the block.
    std::barrier<> done(kTransmitters + 1);
    std::vector<std::thread> threads;
    for (auto& track : tracks)
    {
        threads.emplace_back(
            [&]
            {
                for (int64_t seen = -1;;)
                {
                    int64_t now;
                    // Each worker yields until a new cycle index appears or stop is set.
                    while ((now = cycle.load()) == seen && !stop.load())
                        std::this_thread::yield();
                    // stop is set only after the main thread's last barrier wait has returned, so
                    // workers leave from this wait without arriving at the barrier again.
                    if (stop.load())
                        return;
                    seen = now;
                    for (auto& instance : track)
                        instance->process(now);
                    done.arrive_and_wait();
                }
            });
    }
    int64_t index = 0;
    for (auto _ : state)
    {
        // Publishing the index starts all tracks on one block; the barrier then holds the timed
        // iteration until all have finished.
        cycle.store(index++);
        done.arrive_and_wait();
    }
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
    setCounters(state);
}
// Real time is measured because the work runs on the worker threads, not on the thread that is
// timed.
BENCHMARK(BM_ManyInstancesTrackThreads)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
