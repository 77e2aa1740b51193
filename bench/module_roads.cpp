// Cost per stereo frame of "YUF Duckband" driven through the built module as hosts drive it: the
// VST 2 entry point (the effect record's dispatcher and processReplacing, the host answering
// audioMasterGetTime), the VST 3 bundle (GetPluginFactory, IComponent and IAudioProcessor with a
// process context) and, beside them, the in-house entry point. 48 kHz, the transport playing at
// 120 BPM, the side chain fed with a kick on every beat; in each trigger mode (Host Sync, MIDI with
// a note on every beat, Audio from the side chain) and with each crossover (Digital, Notch, Steep);
// with the editor closed, or open and drawing on a user-interface thread of the benchmark's own,
// headless, turned every 10 ms as a host turns its loop.
//
// The time is the audio thread's own (its CPU time): the editor's drawing runs beside it.
//
// YUF_BENCH_MODULE and YUF_BENCH_VST3_BUNDLE point it at another build, to compare two builds.

#include "DuckbandPlayer.h"
#include "ModuleRoadSessions.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace benchsignals;
using namespace benchroads;

// What a headless editor opens on: never an X window, and DISPLAY is unset for the whole run.
void* const kHeadlessParent = reinterpret_cast<void*>(uintptr_t(0xE0000000u));
constexpr auto kEditorTurn = std::chrono::milliseconds(10);
// Played before the timing starts: settings that glide have arrived, the envelopes run.
constexpr int64_t kWarmUpFrames = int64_t(kRate);

enum class Road
{
    InHouse,
    Vst2,
    Vst3,
};

struct Case
{
    Road road;
    Trigger trigger;
    Split split;
    bool editorOpen;
};

const char* roadName(Road road)
{
    return road == Road::InHouse ? "inhouse" : road == Road::Vst2 ? "vst2" : "vst3";
}

// The editor open and drawing on a thread of its own, as a host's user-interface thread keeps it.
class DrawingEditor
{
public:
    explicit DrawingEditor(host::IHostedPlugin& plugin)
        : thread([this, &plugin] { run(plugin); })
    {
        while (state.load() == kStarting)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~DrawingEditor()
    {
        stop.store(true);
        thread.join();
    }
    DrawingEditor(const DrawingEditor&) = delete;
    DrawingEditor& operator=(const DrawingEditor&) = delete;

    bool isDrawing() const { return state.load() == kDrawing; }
    const std::string& failure() const { return error; }

private:
    enum State
    {
        kStarting,
        kDrawing,
        kFailed,
    };

    void run(host::IHostedPlugin& plugin)
    {
        std::unique_ptr<host::IHostedEditor> editor = plugin.createEditor(false, &error);
        if (!editor || !editor->open(kHeadlessParent, &error))
        {
            state.store(kFailed);
            return;
        }
        // A few turns first, so that the whole window has been drawn once.
        for (int turn = 0; turn < 4; ++turn)
        {
            std::this_thread::sleep_for(kEditorTurn);
            editor->idle();
        }
        state.store(kDrawing);
        while (!stop.load())
        {
            std::this_thread::sleep_for(kEditorTurn);
            editor->idle();
        }
        editor->close();
    }

    std::atomic<int> state{kStarting};
    std::atomic<bool> stop{false};
    std::string error;
    std::thread thread;
};

// The timed blocks, in a function of their own so that a profiler can count only them
// (valgrind --tool=callgrind --toggle-collect='*playTimedBlock*').
[[gnu::noinline]] void playTimedBlock(Player& player)
{
    player.playBlock();
}

void runCase(benchmark::State& state, const Case& c)
{
    const int32_t frames = int32_t(state.range(0));
    std::string error;
    host::IPluginRoad* road = openModuleRoad(roadName(c.road), &error);
    std::unique_ptr<host::IHostedPlugin> plugin = road ? road->create("YUF Duckband", &error) : nullptr;
    if (!plugin)
    {
        state.SkipWithError(error.c_str());
        return;
    }
    plugin->prepare(kRate, frames);
    if (!applySetting(*plugin, roadName(c.road), triggerSetting(c.trigger), &error) ||
        !applySetting(*plugin, roadName(c.road), c.split.setting, &error) ||
        (c.trigger == Trigger::SideChain && !plugin->useSideChainTriggers(&error)))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    signals();
    Player player(*plugin, c.trigger, frames);
    for (int64_t played = 0; played < kWarmUpFrames; played += frames)
        player.playBlock();
    std::unique_ptr<DrawingEditor> editor;
    if (c.editorOpen)
    {
        editor = std::make_unique<DrawingEditor>(*plugin);
        if (!editor->isDrawing())
        {
            state.SkipWithError(("the editor did not open: " + editor->failure()).c_str());
            return;
        }
    }

    for (auto _ : state)
        playTimedBlock(player);

    editor.reset();
    const double total = double(state.iterations()) * frames;
    state.SetItemsProcessed(int64_t(total));
    state.counters["per_frame"] = benchmark::Counter(total, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Every road, trigger mode, crossover and editor state at 128-sample blocks; the default settings
// with the editor closed also at 32 and 512.
int registerCases()
{
    // Nothing the editors open may reach an X server.
    unsetenv("DISPLAY");
    for (Road road : {Road::InHouse, Road::Vst2, Road::Vst3})
        for (Trigger trigger : {Trigger::HostSync, Trigger::Midi, Trigger::SideChain})
            for (const Split& split : kSplits)
                for (bool editorOpen : {false, true})
                {
                    const Case c{road, trigger, split, editorOpen};
                    const std::string name = std::string("Module/") + roadName(road) + "/" + triggerName(trigger) +
                                             "/" + split.name + (editorOpen ? "/EditorOpen" : "/EditorClosed");
                    auto* bench = benchmark::RegisterBenchmark(name.c_str(), [c](benchmark::State& state)
                                                               { runCase(state, c); });
                    bench->Arg(128);
                    if (!editorOpen && split.setting.plain == 0.0)
                        bench->Arg(32)->Arg(512);
                }
    return 0;
}

[[maybe_unused]] const int kRegistered = registerCases();

} // namespace
