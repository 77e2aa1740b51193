#pragma once
// "YUF Duckband" through the built module's VST 2 entry point in a host double that acts as
// Qtractor does: its time info gives 120 BPM while it creates the plug-in and the session's tempo
// (150 BPM) after, it runs no blocks while its transport is stopped, and it reads parameter texts
// whenever it likes.

#include "HostRun.h"
#include "Vst2TimelineHost.h"

#include "editor/YUF_GQO_Editor.h"
#include "effect/YUF_GQO.h"
#include "framework/TarselOS.h"
#include "platform/vst2/Vst2Constants.h"
#include "platform/vst2/Vst2Structures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace qtractor
{

constexpr double kRate = 44100.0;
constexpr int32_t kBlock = 512;
constexpr double kSessionTempo = 150.0;
// Longer than a host's stop takes to count as one.
constexpr auto kStoppedFor = std::chrono::milliseconds(1000);

inline vst2host::TimelineHost::Identity identity()
{
    vst2host::TimelineHost::Identity identity;
    identity.product = "Qtractor";
    identity.vendor = "rncbc.org";
    // It walks shells without saying so: it gets "YUF Duckband" alone.
    identity.supportsShells = false;
    identity.tempoWhileLoading = 120.0;
    return identity;
}

// A few silent blocks at the tempo, the transport running.
inline void play(vst2host::TimelineHost& host, double tempo, int blocks = 4)
{
    const std::vector<float> silence(static_cast<size_t>(kBlock), 0.0f);
    std::vector<float> left(silence.size()), right(silence.size());
    for (int i = 0; i < blocks; ++i)
    {
        host.time.tempo = tempo;
        host.time.sampleRate = kRate;
        host.time.flags = Vst2::kTempoValid | Vst2::kTransportPlaying;
        host.process(silence.data(), left.data(), right.data(), kBlock);
        host.time.samplePos += kBlock;
    }
}

// The transport stops (no more blocks) and the session's tempo changes meanwhile.
inline void stopAndChangeTempo(vst2host::TimelineHost& host, double tempo)
{
    host.time.flags = Vst2::kTempoValid;
    host.time.tempo = tempo;
    std::this_thread::sleep_for(kStoppedFor);
}

inline CYUF_GQO* effectOf(vst2host::TimelineHost& host)
{
    return static_cast<CYUF_GQO*>(host.adapter()->getPlugin());
}

inline YUF_GQO_Editor* editorObjectOf(vst2host::TimelineHost& host)
{
    return static_cast<YUF_GQO_Editor*>(host.adapter()->getPlugin()->getEditor());
}

// Since the call numbered from, the host was told exactly once that texts changed, from inside
// one of its idle requests of that kind, on its own thread; the next idle tells it nothing more.
inline void expectTextsToldOnceAt(vst2host::TimelineHost& host, size_t from, int32_t idleOpcode)
{
    for (int turn = 0; turn < 2; ++turn)
    {
        if (turn > 0)
            host.dispatch(idleOpcode);
        const std::vector<vst2host::TimelineHost::Call> updates =
            host.callsOf(Vst2::audioMasterUpdateDisplay, from);
        ASSERT_EQ(updates.size(), 1u);
        EXPECT_FALSE(updates[0].fromAudio);
        EXPECT_EQ(updates[0].insideRequest, idleOpcode);
    }
}

// A fresh instance in a session at its tempo, started, no block run yet.
class Session : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.load(loaded.entry));
        host.time.tempo = kSessionTempo;
        host.time.flags = Vst2::kTempoValid;
        host.start(kRate, kBlock);
    }

    vst2host::LoadedModule loaded{modulePath()};
    vst2host::TimelineHost host{identity()};
};

} // namespace qtractor
