// What "YUF Duckband" shows while its host runs no blocks, through the built module's VST 2 entry
// point and a host double that acts as Qtractor does: its time info gives 120 BPM while it creates
// the plug-in and the session's tempo after, it runs no blocks while its transport is stopped, and
// it reads parameter texts whenever it likes. The texts, and an editor open or opened meanwhile,
// follow the host's tempo; the host hears of changed texts afterwards, never from inside its own
// text request.

#include "EditorRender.h"
#include "EditorTimeRows.h"
#include "HiddenDisplay.h"
#include "HostedPlugin.h"
#include "QtractorSession.h"
#include "Vst2Road.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace qtractor;

// Public indices of the low band's release and hold.
constexpr int32_t kReleaseIndex = 3;
constexpr int32_t kHoldIndex = 4;

// The editor's picture, opened headless as the test host's VST 2 road opens it; the rows where the
// times show.
std::vector<uint8_t> timeRows(vst2host::TimelineHost& host)
{
    host::Vst2Editor editor(host.effect, editorObjectOf(host));
    host::RgbaPicture picture;
    std::string error;
    EXPECT_TRUE(host::pictureHeadless(editor, &picture, &error)) << error;
    return editorTimeRows(picture);
}

using StoppedTransport = qtractor::Session;

// One stretch of a session: blocks at a tempo (none for 0), then a stop with the session's tempo
// changed (none for 0), then blocks again (none for 0); what the host's view reads after.
struct Stretch
{
    const char* name;
    double playedAt;
    double stoppedAt;
    double playedAgainAt;
    const char* release;
    const char* hold;
};

void PrintTo(const Stretch& session, std::ostream* out)
{
    *out << session.name;
}

const Stretch kSessions[] = {
    {"NoBlockYet", 0, 0, 0, "384.00", "17.07"},
    {"StoppedAfterPlayback", 150, 130, 0, "443.08", "19.69"},
    {"PlayingAgain", 150, 130, 100, "576.00", "25.60"},
};

class StoppedTransportSessions : public StoppedTransport, public ::testing::WithParamInterface<Stretch>
{
};

TEST_P(StoppedTransportSessions, TheHostsViewReadsTheTimesAtItsTempo)
{
    const Stretch& session = GetParam();
    if (session.playedAt > 0)
        play(host, session.playedAt);
    if (session.stoppedAt > 0)
    {
        stopAndChangeTempo(host, session.stoppedAt);
        // Read while stopped, so that the tempo blocks bring back must win over the host's answer.
        host.display(kReleaseIndex);
    }
    if (session.playedAgainAt > 0)
        play(host, session.playedAgainAt);
    EXPECT_EQ(host.display(kReleaseIndex), session.release);
    EXPECT_EQ(host.display(kHoldIndex), session.hold);
}

INSTANTIATE_TEST_SUITE_P(Qtractor, StoppedTransportSessions, ::testing::ValuesIn(kSessions),
                         [](const ::testing::TestParamInfo<Stretch>& info)
                         { return std::string(info.param.name); });

TEST_F(StoppedTransport, ATextRequestAsksTheTimeAloneAndTheHostHearsOfChangedTextsAtItsNextIdle)
{
    play(host, 150);
    stopAndChangeTempo(host, 130);
    const size_t from = host.calls.size();
    EXPECT_EQ(host.display(kReleaseIndex), "443.08");
    EXPECT_EQ(host.display(kHoldIndex), "19.69");
    size_t insideTextRequests = 0;
    for (size_t i = from; i < host.calls.size(); ++i)
    {
        if (host.calls[i].insideTextRequest())
        {
            ++insideTextRequests;
            EXPECT_EQ(host.calls[i].opcode, Vst2::audioMasterGetTime);
        }
    }
    EXPECT_GT(insideTextRequests, 0u);
    EXPECT_TRUE(host.callsOf(Vst2::audioMasterUpdateDisplay, from).empty());

    // The other texts it shows changed too: it is told on its user-interface thread, once.
    host.dispatch(Vst2::effIdle);
    expectTextsToldOnceAt(host, from, Vst2::effIdle);
}

TEST_F(StoppedTransport, AnEditorOpenedWhileStoppedDrawsAsAfterABlockAtTheNewTempo)
{
    play(host, 150);
    stopAndChangeTempo(host, 130);
    const std::vector<uint8_t> whileStopped = timeRows(host);
    EXPECT_EQ(editorObjectOf(host)->getTempo(), 130.0f);

    play(host, 130, 1);
    const std::vector<uint8_t> afterABlock = timeRows(host);
    ASSERT_FALSE(afterABlock.empty());
    EXPECT_TRUE(whileStopped == afterABlock);
}

TEST_F(StoppedTransport, AnOpenEditorFollowsATempoChangedWhileStopped)
{
    host::HiddenDisplay hidden;
    ASSERT_EQ(host.dispatch(Vst2::effEditOpen, 0, 0, host::kHeadlessParent), 1);
    play(host, 150);
    const auto stop = std::chrono::steady_clock::now();
    host.dispatch(Vst2::effEditIdle);
    YUF_GQO_Editor* editor = editorObjectOf(host);
    EXPECT_EQ(editor->getTempo(), 150.0f);

    // The host stops and its tempo changes; the open editor's idle turns go on.
    host.time.flags = Vst2::kTempoValid;
    host.time.tempo = 130.0;
    // Generous against a loaded machine; the editor takes it about half a second after the stop.
    const auto deadline = stop + std::chrono::seconds(10);
    while (editor->getTempo() != 130.0f && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        host.dispatch(Vst2::effEditIdle);
    }
    EXPECT_EQ(editor->getTempo(), 130.0f);
    // Not before the host counts as stopped (the module's clock counts whole milliseconds).
    EXPECT_GE(std::chrono::steady_clock::now() - stop,
              std::chrono::milliseconds(CYUF_GQO::kBlocksQuietMs - 20));
    EXPECT_EQ(host.display(kReleaseIndex), "443.08");
    host.dispatch(Vst2::effEditClose);
}

} // namespace
