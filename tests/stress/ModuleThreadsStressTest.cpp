// The built module loaded as a host loads it and used from many threads at once through its
// VST 2 and VST 3 entry points, as hosts that load projects, scan or undo on loader threads do:
// threads create, process and destroy all three plug-ins on both roads while long-lived
// instances process on tracks of their own and meanwhile take parameter changes and reload their
// states on the host's user-interface thread. Run plainly, under the address sanitizer and
// (make test-thread) under ThreadSanitizer, which must report nothing.
//
// What is checked does not depend on scheduling: every instance is made, takes its own state
// back and renders finite audio, and an effect made during the churn starts from the same state
// as one made alone. The tracks are waited for by progress, never by time.

#include "StressSignals.h"

#include "PluginModule.h"
#include "Vst2Instance.h"
#include "Vst2Road.h"

#include "platform/vst2/Vst2Opcodes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr int32_t kBlock = 256;
constexpr double kRate = 44100.0;
constexpr int kChurnThreads = 4;
constexpr int kChurnCycles = 60;
constexpr int kRounds = 40;

const char* const kCodes[] = {"OKDL", "OHpw", "Ognq"};
// A click on the side chain every few blocks and tones on the main input.
constexpr size_t kClickAt = 5;

// One VST 2 effect as a host runs it.
class Vst2Plugin
{
public:
    Vst2Plugin(Vst2::EntryPoint entry, const char* code)
    {
        std::string error;
        instance = host::Vst2Instance::open(entry, vst2Id(code), {}, &error);
        EXPECT_NE(instance, nullptr) << code << ": " << error;
        if (instance)
            instance->start(kRate, kBlock);
    }
    bool valid() const { return instance != nullptr; }
    host::Vst2Instance& get() { return *instance; }

    // One block at the given position; false when the output is not finite.
    bool process(int64_t index) { return block.play(*instance, index); }
    // Takes back the bank (or program) it gives.
    bool reloadOwnChunk(bool program)
    {
        const std::vector<uint8_t> chunk = instance->getChunk(program);
        return !chunk.empty() && instance->setChunk(chunk, program) > 0;
    }
    // A parameter through its ends and middle and back, as automation does.
    void sweepParameter(int round)
    {
        const int32_t count = instance->getEffect()->numParams;
        if (count <= 0)
            return;
        const int32_t index = round % count;
        const float kept = instance->getParameter(index);
        for (float value : {0.0f, 1.0f, 0.5f, kept})
            instance->setParameter(index, value);
    }

private:
    std::unique_ptr<host::Vst2Instance> instance;
    StressBlock block{kBlock, kRate, kClickAt};
};

// One VST 3 component as a host runs it.
class Vst3Plugin
{
public:
    Vst3Plugin(vst3bundle::Module& module, const char* code)
        : plugin(module, code), automatable(vst3bundle::automatableParameters(plugin.controller.get()))
    {
    }
    vst3bundle::Plugin& get() { return plugin; }

    // One block; every few blocks it carries a parameter change, as automation does.
    bool process(int64_t index)
    {
        if (index % 4 == 1 && !automatable.empty())
        {
            const Vst3::ParamID id = automatable[size_t(index / 4) % automatable.size()];
            plugin.changes.add(id, int32_t(index % kBlock), double(index % 11) / 10.0);
        }
        return block.play(plugin);
    }
    // Takes back the state it gives.
    bool reloadOwnState()
    {
        const std::vector<uint8_t> saved = plugin.saveState();
        return !saved.empty() && plugin.loadState(saved);
    }
    std::vector<uint8_t> state() { return plugin.saveState(); }
    // The edit controller's side of a parameter edit.
    void sweepParameter(int round)
    {
        if (automatable.empty())
            return;
        const Vst3::ParamID id = automatable[size_t(round) % automatable.size()];
        const double kept = plugin.controller->getParamNormalized(id);
        for (double value : {0.0, 1.0, 0.5, kept})
            plugin.controller->setParamNormalized(id, value);
    }

private:
    vst3bundle::Plugin plugin;
    StressBlock block{kBlock, kRate, kClickAt};
    std::vector<Vst3::ParamID> automatable;
};

// A long-lived instance processing on a thread of its own until stopped, while the
// user-interface thread changes its parameters and reloads its state (which resets the effect's
// signal chain), as hosts do when the user browses presets or undoes during playback.
class Track : public TrackThread
{
public:
    // A parameter edit on the user-interface thread while the track processes.
    virtual void editParameter(int round) = 0;
    // The instance takes back the state it gives, on the user-interface thread while the track
    // processes; false when it refuses it.
    virtual bool reloadOwnState(int round) = 0;
};

class Vst2Track final : public Track
{
public:
    Vst2Track(Vst2::EntryPoint entry, const char* code) : plugin(entry, code) {}
    bool valid() const { return plugin.valid(); }
    void editParameter(int round) override { plugin.sweepParameter(round); }
    bool reloadOwnState(int round) override { return plugin.reloadOwnChunk(round % 2 == 0); }

protected:
    bool processOnce(int64_t index) override { return plugin.process(index); }

private:
    Vst2Plugin plugin;
};

class Vst3Track final : public Track
{
public:
    Vst3Track(vst3bundle::Module& module, const char* code) : plugin(module, code) {}
    void editParameter(int round) override { plugin.sweepParameter(round); }
    bool reloadOwnState(int) override { return plugin.reloadOwnState(); }

protected:
    bool processOnce(int64_t index) override { return plugin.process(index); }

private:
    Vst3Plugin plugin;
};

// The effect's state when made alone, before any thread runs: every effect made later starts from
// its initial program too. (The companions number their channel names, so theirs differ.)
struct FreshStates
{
    std::vector<uint8_t> vst2Program;
    std::vector<uint8_t> vst3State;
};

// One churn thread's cycles: a scan of both roads, then each plug-in on each road made, run for a
// few blocks with its state reloaded and a parameter swept, and destroyed. Counts what went wrong.
struct ChurnResult
{
    int wrongScans = 0;
    int made = 0;
    int notMade = 0;
    int differentFreshState = 0;
    int refusedOwnState = 0;
    int nonFinite = 0;
};

void churn(Vst2::EntryPoint entry, vst3bundle::Module& module, const FreshStates& fresh, int seed,
           ChurnResult& result)
{
    auto getFactory = reinterpret_cast<Vst3::GetFactoryProc>(module.symbol("GetPluginFactory"));
    for (int cycle = 0; cycle < kChurnCycles; ++cycle)
    {
        std::string error;
        if (host::scanVst2Shell(entry, {}, &error).size() != 3)
            ++result.wrongScans;
        Vst3::IPluginFactory* factory = getFactory();
        if (!factory || factory->countClasses() != 3)
            ++result.wrongScans;
        if (factory)
            factory->release();
        for (int p = 0; p < 3; ++p)
        {
            const int which = (p + seed + cycle) % 3;
            const char* code = kCodes[which];
            {
                Vst2Plugin plugin(entry, code);
                if (!plugin.valid())
                {
                    ++result.notMade;
                    continue;
                }
                ++result.made;
                if (which == 0 && plugin.get().getChunk(true) != fresh.vst2Program)
                    ++result.differentFreshState;
                for (int64_t block = 0; block < 3; ++block)
                {
                    if (!plugin.process(block))
                        ++result.nonFinite;
                }
                if (!plugin.reloadOwnChunk(cycle % 2 == 0))
                    ++result.refusedOwnState;
                plugin.sweepParameter(cycle + seed);
                if (!plugin.process(3))
                    ++result.nonFinite;
            }
            {
                Vst3Plugin plugin(module, code);
                ++result.made;
                if (which == 0 && plugin.state() != fresh.vst3State)
                    ++result.differentFreshState;
                for (int64_t block = 0; block < 3; ++block)
                {
                    if (!plugin.process(block))
                        ++result.nonFinite;
                }
                if (!plugin.reloadOwnState())
                    ++result.refusedOwnState;
                plugin.sweepParameter(cycle + seed);
                if (!plugin.process(3))
                    ++result.nonFinite;
            }
        }
    }
}

} // namespace

TEST(ModuleThreads, PluginsMadeProcessedAndDestroyedOnManyThreadsThroughBothRoads)
{
    vst3bundle::Module module;
    ASSERT_NE(module.factory, nullptr);
    auto entry = reinterpret_cast<Vst2::EntryPoint>(module.symbol("VSTPluginMain"));
    ASSERT_NE(entry, nullptr);

    FreshStates fresh;
    {
        Vst2Plugin plugin(entry, kCodes[0]);
        ASSERT_TRUE(plugin.valid());
        fresh.vst2Program = plugin.get().getChunk(true);
        ASSERT_FALSE(fresh.vst2Program.empty());
    }
    {
        Vst3Plugin plugin(module, kCodes[0]);
        fresh.vst3State = plugin.state();
        ASSERT_FALSE(fresh.vst3State.empty());
    }

    // Six tracks: each plug-in on each road.
    std::vector<std::unique_ptr<Track>> tracks;
    for (const char* code : kCodes)
    {
        auto vst2 = std::make_unique<Vst2Track>(entry, code);
        ASSERT_TRUE(vst2->valid()) << code;
        tracks.push_back(std::move(vst2));
        tracks.push_back(std::make_unique<Vst3Track>(module, code));
    }
    std::vector<ChurnResult> results(kChurnThreads);
    std::vector<std::thread> churners;
    // Stops and joins every thread however the test ends.
    struct Joiner
    {
        std::vector<std::unique_ptr<Track>>& tracks;
        std::vector<std::thread>& churners;
        ~Joiner()
        {
            for (auto& churner : churners)
            {
                if (churner.joinable())
                    churner.join();
            }
            for (auto& track : tracks)
                track->stop();
        }
    } joiner{tracks, churners};
    for (auto& track : tracks)
        track->start();
    ASSERT_TRUE(waitForEveryTrack(tracks, kTrackStuckAfter));

    for (int i = 0; i < kChurnThreads; ++i)
        churners.emplace_back([&, i] { churn(entry, module, fresh, i, results[size_t(i)]); });

    // The user-interface thread: the tracks' parameters change and their states are reloaded
    // while they process and the loader threads work.
    std::vector<int> refusedStates(tracks.size(), 0);
    for (int round = 0; round < kRounds; ++round)
    {
        for (size_t t = 0; t < tracks.size(); ++t)
        {
            tracks[t]->editParameter(round);
            if (!tracks[t]->reloadOwnState(round))
                ++refusedStates[t];
        }
        ASSERT_TRUE(waitForEveryTrack(tracks, kTrackStuckAfter)) << "round " << round;
    }
    for (auto& churner : churners)
        churner.join();
    ASSERT_TRUE(waitForEveryTrack(tracks, kTrackStuckAfter));
    for (auto& track : tracks)
        track->stop();

    for (size_t t = 0; t < tracks.size(); ++t)
    {
        EXPECT_GT(tracks[t]->blocks(), kRounds) << "track " << t << " processed during every round";
        EXPECT_EQ(refusedStates[t], 0) << "track " << t;
        EXPECT_FALSE(tracks[t]->renderedNonFinite()) << "track " << t;
    }
    for (int i = 0; i < kChurnThreads; ++i)
    {
        const ChurnResult& result = results[size_t(i)];
        SCOPED_TRACE("churn thread " + std::to_string(i));
        EXPECT_EQ(result.wrongScans, 0);
        EXPECT_EQ(result.made, kChurnCycles * 3 * 2);
        EXPECT_EQ(result.notMade, 0);
        EXPECT_EQ(result.differentFreshState, 0);
        EXPECT_EQ(result.refusedOwnState, 0);
        EXPECT_EQ(result.nonFinite, 0);
    }
    tracks.clear();
}

// Scanning and loading threads take the VST 3 factory and let it go at the same time, so that
// its last reference goes while another thread asks for it: that thread gets a live factory,
// the one still there or a new one.
TEST(ModuleThreads, TheVst3FactoryIsTakenAndLetGoOnManyThreadsAtOnce)
{
    constexpr int kThreads = 4;
    constexpr int kTakes = 300;
    host::PluginModule module;
    std::string error;
    ASSERT_TRUE(module.open(vst3bundle::bundleBinary(), &error)) << error;
    auto entry = reinterpret_cast<Vst3::ModuleEntryProc>(module.symbol("ModuleEntry"));
    auto exit = reinterpret_cast<Vst3::ModuleExitProc>(module.symbol("ModuleExit"));
    auto getFactory = reinterpret_cast<Vst3::GetFactoryProc>(module.symbol("GetPluginFactory"));
    ASSERT_TRUE(entry && exit && getFactory);
    ASSERT_TRUE(entry(module.getHandle()));

    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&]
            {
                for (int take = 0; take < kTakes; ++take)
                {
                    Vst3::IPluginFactory* factory = getFactory();
                    Vst3::PClassInfo info{};
                    if (!factory || factory->countClasses() != 3 ||
                        factory->getClassInfo(2, &info) != Vst3::kResultOk)
                        wrong.fetch_add(1);
                    if (factory)
                        factory->release();
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_TRUE(exit());
}

