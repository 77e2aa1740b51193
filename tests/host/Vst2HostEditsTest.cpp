// What a VST 2 host hears as edits of "YUF Duckband", through the built module's entry point and
// the host double that acts as Qtractor, every call of the plug-in's recorded. A value that changed
// is an edit (audioMasterAutomate), whoever in the plug-in changed it; a tempo that changes only
// the texts of the times is no edit, just one audioMasterUpdateDisplay at the host's next idle,
// never from its audio thread nor from inside another of its requests.

#include "HiddenDisplay.h"
#include "QtractorSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace qtractor;
using Call = vst2host::TimelineHost::Call;

// Public indices.
constexpr int32_t kSplitIndex = 0;
constexpr int32_t kReleaseIndex = 3;
constexpr int32_t kHoldIndex = 4;
constexpr int32_t kStrengthIndex = 7;

// The values a host shows, kept as a host keeps them: what it read when it loaded the plug-in,
// then what it set and what it was told since.
class HostView
{
public:
    explicit HostView(vst2host::TimelineHost& host) : host(host), seen(host.calls.size())
    {
        for (int32_t i = 0; i < host.effect->numParams; ++i)
            values.push_back(host.parameter(i));
    }

    void set(int32_t index, float normalized)
    {
        edits();
        host.setParameter(index, normalized);
        values[size_t(index)] = host.parameter(index);
    }

    // The edits the host was told since the last look; each must bring a value it did not show.
    std::vector<Call> edits()
    {
        std::vector<Call> told;
        for (; seen < host.calls.size(); ++seen)
        {
            const Call& call = host.calls[seen];
            if (call.opcode != Vst2::audioMasterAutomate)
                continue;
            EXPECT_NE(values[size_t(call.index)], call.opt) << "an edit of the value parameter " << call.index
                                                             << " had";
            values[size_t(call.index)] = call.opt;
            told.push_back(call);
        }
        return told;
    }

    // After the last edit the host shows what the plug-in holds.
    void expectInStep()
    {
        edits();
        for (int32_t i = 0; i < int32_t(values.size()); ++i)
            EXPECT_EQ(values[size_t(i)], host.parameter(i)) << "parameter " << i;
    }

private:
    vst2host::TimelineHost& host;
    size_t seen;
    std::vector<float> values;
};

void expectNothingFromTheAudioThreadBut(const vst2host::TimelineHost& host, size_t from, int32_t opcode)
{
    for (size_t i = from; i < host.calls.size(); ++i)
    {
        if (host.calls[i].fromAudio)
        {
            EXPECT_EQ(host.calls[i].opcode, opcode);
        }
    }
}

using HostEdits = Session;

TEST_F(HostEdits, AnEditorOpenedOnAFreshInstanceIsNoEditAndTheHostRereadsItsTextsAtItsNextIdle)
{
    host::HiddenDisplay hidden;
    HostView view(host);
    const size_t from = host.calls.size();
    ASSERT_EQ(host.dispatch(Vst2::effEditOpen, 0, 0, host::kHeadlessParent), 1);
    // Made at the host's 120 BPM, it takes the session's tempo as its editor opens.
    EXPECT_EQ(editorObjectOf(host)->getTempo(), float(kSessionTempo));
    EXPECT_TRUE(host.callsOf(Vst2::audioMasterUpdateDisplay, from).empty())
        << "nothing from inside the host's own request";

    host.dispatch(Vst2::effEditIdle);
    expectTextsToldOnceAt(host, from, Vst2::effEditIdle);
    EXPECT_TRUE(view.edits().empty());
    EXPECT_EQ(host.display(kReleaseIndex), "384.00");
    EXPECT_EQ(host.display(kHoldIndex), "17.07");
    host.dispatch(Vst2::effEditClose);
}

TEST_F(HostEdits, BlocksThatBringANewTempoAreNoEditAndTheHostRereadsItsTextsAtItsNextIdle)
{
    HostView view(host);
    // The first block brings the session's tempo, later ones another.
    for (const double tempo : {kSessionTempo, 130.0})
    {
        SCOPED_TRACE(tempo);
        const size_t from = host.calls.size();
        play(host, tempo);
        expectNothingFromTheAudioThreadBut(host, from, Vst2::audioMasterGetTime);
        EXPECT_TRUE(host.callsOf(Vst2::audioMasterUpdateDisplay, from).empty());
        host.dispatch(Vst2::effIdle);
        expectTextsToldOnceAt(host, from, Vst2::effIdle);
    }
    EXPECT_TRUE(view.edits().empty());
    EXPECT_EQ(host.display(kReleaseIndex), "443.08");
}

TEST_F(HostEdits, TheStoppedEditorsOwnLookAtTheHostsTempoIsNoEdit)
{
    host::HiddenDisplay hidden;
    ASSERT_EQ(host.dispatch(Vst2::effEditOpen, 0, 0, host::kHeadlessParent), 1);
    play(host, kSessionTempo);
    host.dispatch(Vst2::effEditIdle);
    HostView view(host);
    const size_t from = host.calls.size();

    // The host stops and its tempo changes; the open editor's idle turns go on until it looks.
    host.time.flags = Vst2::kTempoValid;
    host.time.tempo = 130.0;
    YUF_GQO_Editor* editor = editorObjectOf(host);
    // Generous against a loaded machine: the editor looks about half a second after the stop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (editor->getTempo() != 130.0f && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        host.dispatch(Vst2::effEditIdle);
    }
    ASSERT_EQ(editor->getTempo(), 130.0f);
    expectTextsToldOnceAt(host, from, Vst2::effEditIdle);
    EXPECT_TRUE(view.edits().empty());
    EXPECT_EQ(host.display(kReleaseIndex), "443.08");
    host.dispatch(Vst2::effEditClose);
}

// A value the plug-in really changes is an edit, as the host needs it: each changed parameter's
// last edit carries its final value, and no edit repeats a value the host shows.
struct Scene
{
    vst2host::TimelineHost& host;
    HostView& view;
    std::vector<uint8_t> program;
};

struct RealChange
{
    const char* name;
    void (*prepare)(Scene&);
    void (*change)(Scene&);
    std::vector<int32_t> changed;
};

void PrintTo(const RealChange& change, std::ostream* out)
{
    *out << change.name;
}

std::vector<uint8_t> savedProgram(vst2host::TimelineHost& host)
{
    void* data = nullptr;
    const intptr_t size = host.dispatch(Vst2::effGetChunk, 1, 0, &data);
    EXPECT_GT(size, 0);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return size > 0 && bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
}

const RealChange kRealChanges[] = {
    {"InitPresetAfterOtherValues",
     [](Scene& scene)
     {
         scene.view.set(kSplitIndex, 0.8f);
         scene.view.set(kStrengthIndex, 0.3f);
     },
     // What the editor's "Init Preset" runs.
     [](Scene& scene) { effectOf(scene.host)->resetToInitPreset(); },
     {kSplitIndex, kStrengthIndex}},
    {"HostsStateWithAnotherSplitFrequency",
     [](Scene& scene)
     {
         scene.view.set(kSplitIndex, 0.8f);
         scene.program = savedProgram(scene.host);
         scene.view.set(kSplitIndex, 0.2f);
     },
     [](Scene& scene)
     {
         EXPECT_EQ(scene.host.dispatch(Vst2::effSetChunk, 1, intptr_t(scene.program.size()), scene.program.data()),
                   intptr_t(scene.program.size()));
     },
     {kSplitIndex}},
};

class RealChanges : public Session, public ::testing::WithParamInterface<RealChange>
{
};

TEST_P(RealChanges, ReachTheHostAsEditsTheLastOfEachWithItsFinalValue)
{
    HostView view(host);
    Scene scene{host, view, {}};
    GetParam().prepare(scene);
    EXPECT_TRUE(view.edits().empty()) << "the host's own changes are not told back";
    std::vector<float> before;
    for (const int32_t index : GetParam().changed)
        before.push_back(host.parameter(index));

    GetParam().change(scene);
    const std::vector<Call> edits = view.edits();
    for (size_t i = 0; i < GetParam().changed.size(); ++i)
    {
        const int32_t index = GetParam().changed[i];
        SCOPED_TRACE(index);
        EXPECT_NE(host.parameter(index), before[i]);
        const Call* last = nullptr;
        for (const Call& call : edits)
            if (call.index == index)
                last = &call;
        ASSERT_NE(last, nullptr) << "the change was not told";
        EXPECT_EQ(last->opt, host.parameter(index));
    }
    view.expectInStep();
}

INSTANTIATE_TEST_SUITE_P(Qtractor, RealChanges, ::testing::ValuesIn(kRealChanges),
                         [](const ::testing::TestParamInfo<RealChange>& info)
                         { return std::string(info.param.name); });

} // namespace
