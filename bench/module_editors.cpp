// The host's user-interface thread with editors of "YUF Duckband" open, driven through the built
// module's VST 2 entry as a Linux host drives them: a round of effEditIdle calls, one per open
// editor, every 20 ms. 1, 4 and 16 editors, each of its own plug-in; the audio running (the loop
// on the main input, a kick on the side chain on every beat at 120 BPM, blocks of 512 at 48 kHz
// played in real time on an audio thread of the benchmark's own) or not; the editors on headless
// windows, and in windows side by side on a private X server where Xvfb is installed.
//
// Counters: ui_cpu_pct, the CPU time of the user-interface thread per second, in percent of a
// core; longest_idle_ms, the longest single effEditIdle call, and longest_idle_cpu_ms, the
// longest in the thread's CPU time (what a busy machine's other work does not lengthen);
// idles_over_20ms, how many idle calls took longer than 20 ms, out of idle_calls; rounds_per_s,
// how often the host got round its editors. The time is the measured wall time.
//
// YUF_BENCH_SECONDS sets the measured time of each case (default 5, after 1 s of warming up);
// YUF_BENCH_MODULE points it at another build's module.

#include "DuckbandPlayer.h"
#include "ModuleRoadSessions.h"

#include "tests/common/TemporarySettings.h"
#include "tests/common/XvfbDisplay.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace benchsignals;
using benchroads::openModuleRoad;
using benchroads::threadCpuSeconds;
using Clock = std::chrono::steady_clock;

const TemporarySettings isolated;

// What a headless editor opens on: never an X window, and DISPLAY is unset for those cases.
void* const kHeadlessParent = reinterpret_cast<void*>(uintptr_t(0xE0000000u));
constexpr auto kHostRound = std::chrono::milliseconds(20);
// An idle call longer than this holds the host's user-interface thread past a round.
constexpr double kLongIdleSeconds = 0.020;
constexpr auto kWarmUp = std::chrono::seconds(1);
constexpr int32_t kBlock = 512;
// The editor's size, and a screen that shows 16 of them side by side, none covering another.
constexpr int kEditorWidth = 840;
constexpr int kEditorHeight = 700;
constexpr int kColumns = 4;
const char* const kScreen = "3400x2840x24";

double measuredSeconds()
{
    const char* text = std::getenv("YUF_BENCH_SECONDS");
    const double seconds = text ? std::atof(text) : 0.0;
    return seconds > 0.0 ? seconds : 5.0;
}

// The plug-ins' audio, block after block at the pace of real time, on a thread of its own.
class AudioThread
{
public:
    explicit AudioThread(std::vector<Player>& players) : thread([this, &players] { run(players); }) {}
    ~AudioThread()
    {
        stop.store(true);
        thread.join();
    }
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

private:
    void run(std::vector<Player>& players)
    {
        const auto block =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kBlock / kRate));
        auto next = Clock::now();
        while (!stop.load())
        {
            for (Player& player : players)
                player.playBlock();
            next += block;
            std::this_thread::sleep_until(next);
        }
    }

    std::atomic<bool> stop{false};
    std::thread thread;
};

struct Measurement
{
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    double longestIdle = 0.0;
    double longestIdleCpu = 0.0;
    int64_t idleCalls = 0;
    int64_t longIdleCalls = 0;
    int64_t rounds = 0;
};

// The host's loop: a round of idle calls every 20 ms; a round that ran late is followed at once by
// the next one.
Measurement runRounds(std::vector<std::unique_ptr<host::IHostedEditor>>& editors, Clock::duration length)
{
    Measurement m;
    const auto start = Clock::now();
    const double cpuStart = threadCpuSeconds();
    auto next = start;
    while (Clock::now() - start < length)
    {
        for (auto& editor : editors)
        {
            const auto before = Clock::now();
            const double cpuBefore = threadCpuSeconds();
            editor->idle();
            m.longestIdleCpu = std::max(m.longestIdleCpu, threadCpuSeconds() - cpuBefore);
            const double idle = std::chrono::duration<double>(Clock::now() - before).count();
            m.longestIdle = std::max(m.longestIdle, idle);
            ++m.idleCalls;
            if (idle > kLongIdleSeconds)
                ++m.longIdleCalls;
        }
        ++m.rounds;
        next = std::max(next + kHostRound, Clock::now());
        std::this_thread::sleep_until(next);
    }
    m.cpuSeconds = threadCpuSeconds() - cpuStart;
    m.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return m;
}

void runCase(benchmark::State& state, bool inWindows, bool audio)
{
    const auto count = size_t(state.range(0));
    std::unique_ptr<XvfbDisplay> server;
    std::vector<Window> windows;
    if (inWindows)
    {
        server = std::make_unique<XvfbDisplay>(kScreen);
        if (!server->running())
        {
            state.SkipWithError(server->failure().c_str());
            return;
        }
        for (size_t i = 0; i < count; ++i)
            windows.push_back(server->createTopLevel(int(i % kColumns) * (kEditorWidth + 4),
                                                     int(i / kColumns) * (kEditorHeight + 4), kEditorWidth,
                                                     kEditorHeight));
    }
    std::string error;
    host::IPluginRoad* road = openModuleRoad("vst2", &error);
    std::vector<std::unique_ptr<host::IHostedPlugin>> plugins;
    for (size_t i = 0; road && i < count; ++i)
    {
        plugins.push_back(road->create("YUF Duckband", &error));
        if (!plugins.back() || !plugins.back()->useSideChainTriggers(&error))
        {
            road = nullptr;
            break;
        }
        plugins.back()->prepare(kRate, kBlock);
    }
    if (!road)
    {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<std::unique_ptr<host::IHostedEditor>> editors;
    for (size_t i = 0; i < count; ++i)
    {
        editors.push_back(plugins[i]->createEditor(inWindows, &error));
        void* parent = inWindows ? reinterpret_cast<void*>(windows[i]) : kHeadlessParent;
        if (!editors.back() || !editors.back()->open(parent, &error))
        {
            state.SkipWithError(("an editor did not open: " + error).c_str());
            return;
        }
    }
    std::vector<Player> players;
    for (auto& plugin : plugins)
        players.emplace_back(*plugin, Trigger::SideChain, kBlock);
    signals();
    std::unique_ptr<AudioThread> audioThread;
    if (audio)
        audioThread = std::make_unique<AudioThread>(players);

    runRounds(editors, kWarmUp);
    Measurement m;
    for (auto _ : state)
    {
        m = runRounds(editors, std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(measuredSeconds())));
        state.SetIterationTime(m.seconds);
    }
    audioThread.reset();
    for (auto& editor : editors)
        editor->close();
    state.counters["ui_cpu_pct"] = 100.0 * m.cpuSeconds / m.seconds;
    state.counters["longest_idle_ms"] = 1000.0 * m.longestIdle;
    state.counters["longest_idle_cpu_ms"] = 1000.0 * m.longestIdleCpu;
    state.counters["idle_calls"] = double(m.idleCalls);
    state.counters["idles_over_20ms"] = double(m.longIdleCalls);
    state.counters["rounds_per_s"] = double(m.rounds) / m.seconds;
}

int registerCases()
{
    // Headless editors must not reach a server; the X11 cases start their own.
    unsetenv("DISPLAY");
    for (bool inWindows : {false, true})
        for (bool audio : {false, true})
        {
            const std::string name =
                std::string("Editors/") + (inWindows ? "x11" : "headless") + (audio ? "/audio" : "/silent");
            benchmark::RegisterBenchmark(name.c_str(), [inWindows, audio](benchmark::State& state)
                                         { runCase(state, inWindows, audio); })
                ->Arg(1)
                ->Arg(4)
                ->Arg(16)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    return 0;
}

[[maybe_unused]] const int kRegistered = registerCases();

} // namespace
