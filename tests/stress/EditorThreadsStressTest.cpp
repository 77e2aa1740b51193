// The built module through its VST 2 and VST 3 entry points as the strictest host drives it: every
// instance processes on an audio thread of its own, the effects with the host tempo moving every
// block and every parameter automated (their band envelopes linked, so the effect moves
// parameters itself), Transmitters and Keyrelays publishing meanwhile; the user-interface thread
// opens, idles and closes every editor and sets programs and chunks all the while, on the headless
// frame and, where a server runs, on a private X server. Run plainly, under the address
// sanitizer and (make test-thread) under ThreadSanitizer, which must report nothing.
//
// Checked: no thread is stuck, every state set is taken, the audio stays finite, and once the
// tracks stop a state set with the editors open reads back as it was set.

#include "StressSignals.h"
#include "common/XvfbDisplay.h"

#include "HiddenDisplay.h"
#include "Vst2Instance.h"

#include "framework/ByteOrder.h"
#include "framework/TarselOS.h"
#include "platform/vst2/Vst2Opcodes.h"
#include "platform/vst3/Vst3ViewInterfaces.h"
#include "Vst3HostFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr int32_t kBlock = 128;
constexpr double kRate = 44100.0;
constexpr int kCycles = 3;
constexpr int kIdleTurns = 3;
using host::kHeadlessParent;

constexpr const char* kEffect = "OKDL";
constexpr const char* kTransmitter = "OHpw";
constexpr const char* kKeyrelay = "Ognq";

// A host tempo that moves every block.
double tempoOfBlock(int64_t index)
{
    return 90.0 + 60.0 * std::sin(double(index) * 0.37);
}

// An automated value of parameter i in block b: every parameter, every block, end to end.
float automatedValue(int64_t block, int32_t i)
{
    return float((block * 7 + int64_t(i) * 13) % 101) / 100.0f;
}

// The effect's program with both band envelopes linked, made through the in-house entry point
// (the links are no host parameter).
std::vector<uint8_t> linkedProgram(vst3bundle::Module& module)
{
    vst3bundle::InHousePlugin made(module, vst2Id(kEffect));
    for (const char* link : {"LINKTIMES", "LINKENVELOPES"})
    {
        Tarsel::ParameterProperty* property = made.plugin->getPropertyByName(link);
        EXPECT_NE(property, nullptr) << link;
        if (property)
            property->setValue(1.0f);
    }
    void* data = nullptr;
    const int32_t size = made.plugin->getChunk(&data);
    EXPECT_GT(size, 0);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return size > 0 ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>{};
}

// A VST 3 state of the program: its size, program 0, the chunk.
std::vector<uint8_t> vst3StateOf(const std::vector<uint8_t>& chunk)
{
    std::vector<uint8_t> state(8 + chunk.size());
    Tarsel::writeLE32(state.data(), uint32_t(chunk.size()));
    Tarsel::writeLE32(state.data() + 4, 0u);
    std::copy(chunk.begin(), chunk.end(), state.begin() + 8);
    return state;
}

// One instance on an audio thread of its own, and its editor on the user-interface thread.
class Track : public TrackThread
{
public:
    virtual bool openEditor(void* parent) = 0;
    virtual void idleEditor() = 0;
    virtual void closeEditor() = 0;
    // Programs and chunks as a host sets them on its user-interface thread; false when one was
    // refused.
    virtual bool setStates(int cycle) = 0;

protected:
    // A kick on the side chain now and then.
    StressBlock block{kBlock, kRate, 3};
};

class Vst2Track final : public Track
{
public:
    Vst2Track(Vst2::EntryPoint entry, const char* code, std::vector<uint8_t> program) : program(std::move(program))
    {
        std::string error;
        instance = host::Vst2Instance::open(entry, vst2Id(code), {}, &error);
        EXPECT_NE(instance, nullptr) << code << ": " << error;
        effect = std::string(code) == kEffect;
        keyrelay = std::string(code) == kKeyrelay;
        if (!instance)
            return;
        if (!this->program.empty())
        {
            EXPECT_GT(instance->setChunk(this->program, true), 0);
        }
        instance->start(kRate, kBlock);
        if (this->program.empty())
            this->program = instance->getChunk(true);
        bank = instance->getChunk(false);
    }
    bool valid() const { return instance != nullptr; }
    host::Vst2Instance& get() { return *instance; }

    bool openEditor(void* parent) override
    {
        return instance->dispatch(Vst2::effEditOpen, 0, 0, parent) == 1;
    }
    void idleEditor() override { instance->dispatch(Vst2::effEditIdle); }
    void closeEditor() override { instance->dispatch(Vst2::effEditClose); }
    bool setStates(int cycle) override
    {
        bool taken = true;
        if (effect)
        {
            const auto programs = int32_t(instance->getEffect()->numPrograms);
            if (programs > 0)
                instance->dispatch(Vst2::effSetProgram, 0, cycle % programs);
            taken = instance->setChunk(bank, false) > 0 && taken;
        }
        return instance->setChunk(program, true) > 0 && taken;
    }

protected:
    bool processOnce(int64_t index) override
    {
        if (effect)
        {
            for (int32_t i = 0; i < instance->getEffect()->numParams; ++i)
                instance->setParameter(i, automatedValue(index, i));
        }
        std::vector<host::BlockMidiMessage> midi;
        if (keyrelay && index % 3 == 0)
            midi.push_back({int32_t(index % kBlock), {0x90, uint8_t(36 + index % 24), 100}});
        return block.play(*instance, index, tempoOfBlock(index), midi);
    }

private:
    std::unique_ptr<host::Vst2Instance> instance;
    std::vector<uint8_t> program;
    std::vector<uint8_t> bank;
    bool effect = false;
    bool keyrelay = false;
};

class Vst3Track final : public Track
{
public:
    Vst3Track(vst3bundle::Module& module, const char* code, const std::vector<uint8_t>& state)
        : plugin(module, code, kRate, kBlock),
          automatable(vst3bundle::automatableParameters(plugin.controller.get())),
          programChange(vst3bundle::programChangeParameter(plugin.controller.get()))
    {
        effect = std::string(code) == kEffect;
        keyrelay = std::string(code) == kKeyrelay;
        if (!state.empty())
        {
            EXPECT_TRUE(plugin.loadState(state));
        }
        ownState = plugin.saveState();
    }
    vst3bundle::Plugin& get() { return plugin; }

    bool openEditor(void* parent) override
    {
        view = Vst3::RefPtr<Vst3::IPlugView>::adopt(plugin.controller->createView(Vst3::kEditorViewType));
        if (!view)
            return false;
        view->setFrame(&frame);
        return view->attached(parent, Vst3::kPlatformTypeX11EmbedWindowID) == Vst3::kResultOk;
    }
    void idleEditor() override { frame.turn(); }
    void closeEditor() override
    {
        if (!view)
            return;
        view->removed();
        view->setFrame(nullptr);
        view.reset();
    }
    bool setStates(int cycle) override
    {
        if (effect && programChange)
            plugin.controller->setParamNormalized(*programChange, double(cycle % 3) / 2.0);
        return plugin.loadState(ownState);
    }

protected:
    bool processOnce(int64_t index) override
    {
        plugin.context.tempo = tempoOfBlock(index);
        if (effect)
        {
            for (size_t i = 0; i < automatable.size(); ++i)
                plugin.changes.add(automatable[i], int32_t((index + int64_t(i)) % kBlock),
                                   automatedValue(index, int32_t(i)));
        }
        if (keyrelay && index % 3 == 0)
            plugin.events.addNoteOn(int32_t(index % kBlock), 0, int16_t(36 + index % 24), 0.8f);
        return block.play(plugin);
    }

private:
    vst3bundle::Plugin plugin;
    host::Vst3HostFrame frame;
    Vst3::RefPtr<Vst3::IPlugView> view;
    std::vector<Vst3::ParamID> automatable;
    std::optional<Vst3::ParamID> programChange;
    std::vector<uint8_t> ownState;
    bool effect = false;
    bool keyrelay = false;
};

using Tracks = std::vector<std::unique_ptr<Track>>;

// The user-interface thread's part: editors opened, idled and closed, states set, while every
// track processes. parentOf gives each track's parent window.
template <typename ParentOf> void openIdleAndClose(Tracks& tracks, ParentOf parentOf, int& refused)
{
    for (int cycle = 0; cycle < kCycles; ++cycle)
    {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        for (size_t t = 0; t < tracks.size(); ++t)
            EXPECT_TRUE(tracks[t]->openEditor(parentOf(t))) << "track " << t;
        for (int turn = 0; turn < kIdleTurns; ++turn)
        {
            for (auto& track : tracks)
                track->idleEditor();
            if (turn == kIdleTurns / 2)
            {
                for (auto& track : tracks)
                    refused += track->setStates(cycle) ? 0 : 1;
            }
            ASSERT_TRUE(waitForEveryTrack(tracks, kTrackStuckAfter));
        }
        for (auto& track : tracks)
            track->closeEditor();
        ASSERT_TRUE(waitForEveryTrack(tracks, kTrackStuckAfter));
    }
}

} // namespace

TEST(EditorThreads, EditorsOpenIdleAndCloseWhileEveryInstanceProcessesAndIsAutomated)
{
    vst3bundle::Module module;
    ASSERT_NE(module.factory, nullptr);
    auto entry = reinterpret_cast<Vst2::EntryPoint>(module.symbol("VSTPluginMain"));
    ASSERT_NE(entry, nullptr);
    const std::vector<uint8_t> linked = linkedProgram(module);
    ASSERT_FALSE(linked.empty());

    Tracks tracks;
    Vst2Track* vst2Effect = nullptr;
    Vst3Track* vst3Effect = nullptr;
    for (const char* code : {kEffect, kTransmitter, kKeyrelay})
    {
        const bool effect = std::string(code) == kEffect;
        auto vst2 = std::make_unique<Vst2Track>(entry, code, effect ? linked : std::vector<uint8_t>{});
        ASSERT_TRUE(vst2->valid()) << code;
        auto vst3 = std::make_unique<Vst3Track>(module, code, effect ? vst3StateOf(linked) : std::vector<uint8_t>{});
        if (effect)
        {
            vst2Effect = vst2.get();
            vst3Effect = vst3.get();
        }
        tracks.push_back(std::move(vst2));
        tracks.push_back(std::move(vst3));
    }
    for (auto& track : tracks)
        track->start();
    ASSERT_TRUE(waitForEveryTrack(tracks, kTrackStuckAfter));

    int refused = 0;
    {
        host::HiddenDisplay hidden;
        openIdleAndClose(tracks, [](size_t) { return kHeadlessParent; }, refused);
    }
    XvfbDisplay x;
    if (x.running())
    {
        std::vector<Window> windows;
        for (size_t t = 0; t < tracks.size(); ++t)
            windows.push_back(x.createTopLevel(int(t) * 20, int(t) * 20, 840, 700));
        openIdleAndClose(
            tracks, [&](size_t t) { return reinterpret_cast<void*>(windows[t]); }, refused);
    }
    else
    {
        std::printf("no X server (%s): the editors ran on the headless frame only\n", x.failure().c_str());
    }
    for (auto& track : tracks)
        track->stop();

    EXPECT_EQ(refused, 0);
    for (size_t t = 0; t < tracks.size(); ++t)
        EXPECT_FALSE(tracks[t]->renderedNonFinite()) << "track " << t;

    // Nothing lost: with the editors open and idled, a program set reads back as a fresh
    // instance reads it.
    Vst2Track vst2Reference(entry, kEffect, linked);
    Vst3Track vst3Reference(module, kEffect, vst3StateOf(linked));
    host::HiddenDisplay hidden;
    ASSERT_TRUE(vst2Effect->openEditor(kHeadlessParent));
    ASSERT_TRUE(vst3Effect->openEditor(kHeadlessParent));
    ASSERT_GT(vst2Effect->get().setChunk(linked, true), 0);
    ASSERT_TRUE(vst3Effect->get().loadState(vst3StateOf(linked)));
    for (int turn = 0; turn < kIdleTurns; ++turn)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        vst2Effect->idleEditor();
        vst3Effect->idleEditor();
    }
    for (int32_t i = 0; i < vst2Reference.get().getEffect()->numParams; ++i)
        EXPECT_EQ(vst2Effect->get().getParameter(i), vst2Reference.get().getParameter(i))
            << vst2Reference.get().parameterName(i);
    Vst3::IEditController* reference = vst3Reference.get().controller.get();
    Vst3::IEditController* controller = vst3Effect->get().controller.get();
    for (int32_t i = 0; i < reference->getParameterCount(); ++i)
    {
        Vst3::ParameterInfo info{};
        ASSERT_EQ(reference->getParameterInfo(i, info), Vst3::kResultOk);
        // The program selector is the host's own, which it set last.
        if ((info.flags & Vst3::kIsProgramChange) == 0)
        {
            EXPECT_EQ(controller->getParamNormalized(info.id), reference->getParamNormalized(info.id)) << info.id;
        }
    }
    vst2Effect->closeEditor();
    vst3Effect->closeEditor();
}
