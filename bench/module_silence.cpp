// What "YUF Duckband" costs in a silent passage, against what it costs with signal, through the
// built module's entry points as hosts drive them (in-house, VST 2, VST 3, AAX): per crossover
// (Digital, Notch, Steep) and trigger mode (Host Sync; MIDI with a note on every beat; Audio
// from the side chain; Audio from a Transmitter on a track of its own, whose block is timed with
// the effect's). 48 kHz, blocks of 128 samples, the transport playing at 120 BPM. Three
// instances play one second of signal; then 40 s are timed: of the signal on the first, of
// digital silence on the second (the transport and the notes go on) and of a host's subnormal
// noise on every input of the third. Filters and envelopes that decay into subnormal numbers, or
// that take them in, would make those blocks the dearer ones.
//
// Counters per case (the thread's CPU time per block): signal_ns, silence_ns, subnormal_ns, and
// silence_to_signal and subnormal_to_signal; the reported time is the silent block's.

#include "DuckbandPlayer.h"
#include "ModuleRoadSessions.h"
#include "tests/common/Subnormals.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace benchsignals;
using namespace benchroads;

constexpr int32_t kBlockFrames = 128;
constexpr int64_t kLeadInFrames = int64_t(kRate);
constexpr int64_t kTimedFrames = 40 * int64_t(kRate);

enum class Passage
{
    Signal,
    Silence,
    Subnormal,
};

const char* const kRoads[] = {"inhouse", "vst2", "vst3", "aax"};

// The effect (and the Transmitter it hears, in that trigger mode), played block by block.
class Session
{
public:
    Session(const std::string& road, Trigger trigger, const Split& split, std::string* error) : trigger(trigger)
    {
        host::IPluginRoad* opened = openModuleRoad(road, error);
        if (!opened)
            return;
        if (trigger == Trigger::Transmitter)
        {
            transmitter = opened->create("YUF Transmitter", error);
            if (!transmitter)
                return;
            transmitter->prepare(kRate, kBlockFrames);
        }
        std::unique_ptr<host::IHostedPlugin> made = opened->create("YUF Duckband", error);
        if (!made)
            return;
        made->prepare(kRate, kBlockFrames);
        if (!applySetting(*made, road, triggerSetting(trigger), error) ||
            !applySetting(*made, road, split.setting, error) ||
            (trigger == Trigger::SideChain && !made->useSideChainTriggers(error)))
            return;
        effect = std::move(made);
        silence.assign(kBlockFrames, 0.0f);
        subnormal.resize(kBlockFrames);
        SubnormalNoise noise(1);
        for (float& sample : subnormal)
            sample = noise.next();
        for (auto& channel : outputs)
            channel.assign(kBlockFrames, 0.0f);
        midi.reserve(1);
    }

    bool ready() const { return effect != nullptr; }

    void play(Passage passage)
    {
        if (!blockFitsLoop(position, kBlockFrames))
            position += kLoop - position % kLoop;
        const Signals& s = signals();
        const size_t at = size_t(position % kLoop);
        auto source = [&](const std::vector<float>& channel)
        {
            if (passage == Passage::Silence)
                return silence.data();
            return passage == Passage::Subnormal ? subnormal.data() : const_cast<float*>(channel.data()) + at;
        };
        float* kick = source(s.kick);
        float* main[4] = {source(s.mainLeft), source(s.mainRight), kick, kick};
        float* out[2] = {outputs[0].data(), outputs[1].data()};
        transport.samplePosition = double(position);
        transport.ppqPosition = double(position) / double(kBeat);
        if (transmitter)
        {
            float* sent[2] = {kick, kick};
            float* heard[2] = {outputs[2].data(), outputs[3].data()};
            transmitter->process(sent, 1, heard, kBlockFrames, transport, {});
        }
        midi.clear();
        const int32_t beat = trigger == Trigger::Midi ? beatOffsetIn(position, kBlockFrames) : -1;
        if (beat >= 0)
            midi.push_back({beat, {0x90, 36, 110}});
        effect->process(main, trigger == Trigger::SideChain ? 2 : 1, out, kBlockFrames, transport, midi);
        benchmark::DoNotOptimize(outputs[0].data());
        position += kBlockFrames;
    }

private:
    Trigger trigger;
    std::unique_ptr<host::IHostedPlugin> transmitter;
    std::unique_ptr<host::IHostedPlugin> effect;
    int64_t position = 0;
    host::Transport transport{0.0, 0.0, double(kTempo), double(kRate), true};
    std::vector<host::BlockMidiMessage> midi;
    std::vector<float> silence;
    std::vector<float> subnormal;
    std::vector<float> outputs[4];
};

// The three passages, each on an instance of its own after the same lead-in of signal, are timed
// in turns of a few blocks, so that whatever else the machine does weighs on all three alike. In
// Transmitter mode every effect listens to "Transmitter 1", so there each instance plays alone
// with its Transmitter, one after another. Nanoseconds per block of each; false when a session
// could not be made.
bool costsPerBlock(const std::string& road, Trigger trigger, const Split& split, double (&costs)[3],
                   std::string* error)
{
    constexpr Passage kPassages[3] = {Passage::Signal, Passage::Silence, Passage::Subnormal};
    constexpr int64_t kTurn = 25;
    const int64_t blocks = kTimedFrames / kBlockFrames;
    const bool oneAtATime = trigger == Trigger::Transmitter;
    std::unique_ptr<Session> sessions[3];
    auto begin = [&](int p)
    {
        sessions[p] = std::make_unique<Session>(road, trigger, split, error);
        for (int64_t played = 0; sessions[p]->ready() && played < kLeadInFrames; played += kBlockFrames)
            sessions[p]->play(Passage::Signal);
        return sessions[p]->ready();
    };
    double elapsed[3] = {};
    auto turn = [&](int p, int64_t done)
    {
        const double start = threadCpuSeconds();
        for (int64_t b = done; b < std::min(done + kTurn, blocks); ++b)
            sessions[p]->play(kPassages[p]);
        elapsed[p] += (threadCpuSeconds() - start) * 1e9;
    };
    for (int p = 0; p < 3 && !oneAtATime; ++p)
        if (!begin(p))
            return false;
    for (int p = 0; p < 3 && oneAtATime; ++p)
    {
        if (!begin(p))
            return false;
        for (int64_t done = 0; done < blocks; done += kTurn)
            turn(p, done);
        sessions[p].reset();
    }
    for (int64_t done = 0; done < blocks && !oneAtATime; done += kTurn)
        for (int p = 0; p < 3; ++p)
            turn(p, done);
    for (int p = 0; p < 3; ++p)
        costs[p] = elapsed[p] / double(blocks);
    return true;
}

void runCase(benchmark::State& state, const std::string& road, Trigger trigger, const Split& split)
{
    std::string error;
    for (auto _ : state)
    {
        double costs[3] = {};
        if (!costsPerBlock(road, trigger, split, costs, &error))
        {
            state.SkipWithError(error.c_str());
            return;
        }
        const auto [signal, silence, subnormal] = costs;
        state.SetIterationTime(silence * 1e-9);
        state.counters["signal_ns"] = signal;
        state.counters["silence_ns"] = silence;
        state.counters["subnormal_ns"] = subnormal;
        state.counters["silence_to_signal"] = silence / signal;
        state.counters["subnormal_to_signal"] = subnormal / signal;
    }
}

int registerCases()
{
    for (const char* road : kRoads)
        for (Trigger trigger : {Trigger::HostSync, Trigger::Midi, Trigger::SideChain, Trigger::Transmitter})
            for (const Split& split : kSplits)
            {
                const std::string name = std::string("Silence/") + road + "/" + triggerName(trigger) + "/" + split.name;
                const std::string roadName = road;
                benchmark::RegisterBenchmark(name.c_str(), [roadName, trigger, split](benchmark::State& state)
                                             { runCase(state, roadName, trigger, split); })
                    ->Iterations(1)
                    ->UseManualTime()
                    ->Unit(benchmark::kMicrosecond);
            }
    return 0;
}

[[maybe_unused]] const int kRegistered = registerCases();

} // namespace
