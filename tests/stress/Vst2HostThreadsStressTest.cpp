// A VST 2 host's threads at once through the built module's entry point, in the host double that
// acts as Qtractor: its automation thread calls setParameter while its user-interface thread is
// inside audioMasterAutomate hearing of a load the user made in the editor, inside the host's own
// load of a state, or between two steps of the user's drag of a knob; and the plug-in changes a
// value while the host's setParameter runs on another thread. Each thread's change is applied and
// reported as the host needs it, whatever the other thread is doing: the host's own change moves
// that parameter alone and is not told back. Run plainly, under the address sanitizer and
// (make test-thread) under ThreadSanitizer.
//
// Threads meet at latches, never by timing.

#include "OtherThreadAtFirstChange.h"

#include "HiddenDisplay.h"
#include "core/TempFolder.h"
#include "host/HeadlessEditorInput.h"
#include "host/QtractorSession.h"
#include "host/Vst2HostView.h"

#include "framework/ParameterProperty.h"
#include "gui/controls/VeskAnimKnob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace qtractor;
using Call = vst2host::TimelineHost::Call;
using vst2host::HostView;

// Public indices.
constexpr int32_t kSplitIndex = 0;
constexpr int32_t kSenseIndex = 1;
constexpr int32_t kLowAttackIndex = 2;
constexpr int32_t kLowReleaseIndex = 3;
constexpr int32_t kHoldIndex = 4;
constexpr int32_t kStrengthIndex = 7;
// What setParameter's value becomes through the parameter's plain value and back.
constexpr float kRoundTrip = 1e-5f;

std::vector<Call> editsOf(const vst2host::TimelineHost& host, int32_t index, size_t from)
{
    std::vector<Call> found;
    for (const Call& call : host.callsOf(Vst2::audioMasterAutomate, from))
        if (call.index == index)
            found.push_back(call);
    return found;
}

// A preset file saved in the folder as the editor's preset browser saves it, the split frequency
// at 0.8; the host sets it to 0.2 after.
std::string presetFileWithAnotherSplit(vst2host::TimelineHost& host, HostView& view, const TempFolder& folder)
{
    const std::string path = folder / "split.fxp";
    view.set(kSplitIndex, 0.8f);
    effectOf(host)->getPresetStore().savePresetFile(path.c_str());
    view.set(kSplitIndex, 0.2f);
    return path;
}

// The user loads the preset file in the editor's preset browser; inside the load's first report,
// on the user-interface thread, the host's work runs on another thread, and this thread waits
// for it, as a host's undo step may. Answers where the host's record of calls stood when the work
// began.
size_t loadPresetFileWithAnotherThreadInsideItsFirstReport(vst2host::TimelineHost& host,
                                                           const std::string& path,
                                                           const std::function<void()>& work)
{
    bool ran = false;
    size_t hookedAt = 0;
    host.onAutomate = [&](const Call&)
    {
        if (ran)
            return;
        ran = true;
        hookedAt = host.calls.size();
        std::thread other(work);
        other.join();
    };
    EXPECT_TRUE(effectOf(host)->getPresetStore().loadPresetFile(path.c_str()));
    host.onAutomate = nullptr;
    EXPECT_TRUE(ran) << "the load reported nothing";
    return hookedAt;
}

// A listener that holds the thread that tells it, other than the one that made it, until it is
// let go: a host's setParameter held open inside the plug-in.
class Latch : public Tarsel::ParameterChangeListener
{
public:
    void parameterChanged(Tarsel::ParameterProperty*) override
    {
        if (std::this_thread::get_id() == owner)
            return;
        std::unique_lock<std::mutex> hold(lock);
        entered = true;
        changed.notify_all();
        changed.wait(hold, [this] { return released; });
    }

    void waitUntilEntered()
    {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [this] { return entered; });
    }

    void release()
    {
        std::lock_guard<std::mutex> hold(lock);
        released = true;
        changed.notify_all();
    }

private:
    const std::thread::id owner = std::this_thread::get_id();
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
};

using HostThreads = Session;

TEST_F(HostThreads, AChangeTheHostMakesOnAnotherThreadWhileItHearsOfTheUsersLoadIsKept)
{
    HostView view(host);
    TempFolder folder;
    const std::string preset = presetFileWithAnotherSplit(host, view, folder);

    // Inside the load's first report, the host's automation thread moves the trigger sense (which
    // a preset leaves as it is) and reads it back.
    const size_t from = host.calls.size();
    float readAtOnce = -1.0f;
    const size_t hookedAt =
        loadPresetFileWithAnotherThreadInsideItsFirstReport(host, preset,
                                                            [&]
                                                            {
                                                                host.setParameter(kSenseIndex, 0.37f);
                                                                readAtOnce = host.parameter(kSenseIndex);
                                                            });
    EXPECT_NEAR(readAtOnce, 0.37f, kRoundTrip);
    EXPECT_NEAR(host.parameter(kSenseIndex), 0.37f, kRoundTrip) << "lost after the load";
    EXPECT_TRUE(editsOf(host, kSenseIndex, hookedAt).empty()) << "the host's own change is told back";
    EXPECT_EQ(editsOf(host, kSplitIndex, from).size(), 1u);
    view.setElsewhere(kSenseIndex, readAtOnce);
    view.expectInStep();
}

TEST_F(HostThreads, AnEchoOnTheReportingThreadIsNoNews)
{
    HostView view(host);
    TempFolder folder;
    const std::string preset = presetFileWithAnotherSplit(host, view, folder);

    // The host answers each report of the user's load with setParameter of the value as it
    // stores it, rounded.
    host.onAutomate = [this](const Call& call)
    { host.setParameter(call.index, std::round(call.opt * 1000.0f) / 1000.0f); };
    const size_t from = host.calls.size();
    EXPECT_TRUE(effectOf(host)->getPresetStore().loadPresetFile(preset.c_str()));
    host.onAutomate = nullptr;

    const std::vector<Call> edits = editsOf(host, kSplitIndex, from);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(host.parameter(kSplitIndex), edits[0].opt) << "the echo was taken for a change";
    view.expectInStep();
}

TEST_F(HostThreads, WhatThePluginChangesWhileTheHostsSetParameterRunsElsewhereIsReported)
{
    HostView view(host);
    Tarsel::ParameterProperty* hold = effectOf(host)->getParameter(kHoldIndex);
    Tarsel::ParameterProperty* strength = effectOf(host)->getParameter(kStrengthIndex);
    ASSERT_NE(hold, nullptr);
    ASSERT_NE(strength, nullptr);
    Latch latch;
    hold->addListener(&latch, false);

    std::thread automation([this] { host.setParameter(kHoldIndex, 0.5f); });
    latch.waitUntilEntered();
    // The plug-in's own change on the user-interface thread, as its editor or a preset makes it.
    const size_t from = host.calls.size();
    strength->setNormalizedValue(0.3f);
    const std::vector<Call> edits = editsOf(host, kStrengthIndex, from);
    latch.release();
    automation.join();
    hold->removeListener(&latch);

    ASSERT_EQ(edits.size(), 1u) << "taken for the host's own change";
    EXPECT_EQ(edits[0].opt, host.parameter(kStrengthIndex));
    EXPECT_TRUE(editsOf(host, kHoldIndex, from).empty()) << "the host's own change is told back";
    view.setElsewhere(kHoldIndex, host.parameter(kHoldIndex));
    view.expectInStep();
}

TEST_F(HostThreads, WhileTheHostLoadsAStateItsChangeOfAnAttackOnAnotherThreadMovesItAlone)
{
    HostView view(host);
    // A state whose low band holds 100 ms and releases in 300 ms, its attack the one held.
    Tarsel::ParameterProperty* attack = effectOf(host)->getParameter(kLowAttackIndex);
    Tarsel::ParameterProperty* release = effectOf(host)->getParameter(kLowReleaseIndex);
    Tarsel::ParameterProperty* hold = effectOf(host)->getParameter(kHoldIndex);
    view.set(kHoldIndex, float(hold->toNormalized(100.0)));
    view.set(kLowReleaseIndex, float(release->toNormalized(300.0)));
    view.set(kSplitIndex, 0.8f);
    std::vector<uint8_t> state = host.chunk(true);
    view.set(kSplitIndex, 0.2f);
    view.set(kHoldIndex, float(hold->toNormalized(150.0)));
    const float attack30ms = float(attack->toNormalized(30.0));

    // As the load tells the split frequency it brought, on the loading thread, with the links
    // resting there, the host's automation thread lengthens the low attack by 30 ms.
    const size_t from = host.calls.size();
    size_t hookedAt = 0;
    bool hooked = false;
    {
        OtherThreadAtFirstChange automation(effectOf(host)->getParameter(kSplitIndex),
                                            [&]
                                            {
                                                hookedAt = host.calls.size();
                                                host.setParameter(kLowAttackIndex, attack30ms);
                                            });
        EXPECT_TRUE(host.loadChunk(state, true));
        hooked = automation.hasRun();
    }
    ASSERT_TRUE(hooked) << "the load told nothing";

    EXPECT_NEAR(attack->getValue(), 30.0f, 1e-3f);
    // The hold and the release as the state brought them.
    EXPECT_NEAR(hold->getValue(), 100.0f, 1e-3f);
    EXPECT_NEAR(release->getValue(), 300.0f, 1e-3f);
    EXPECT_NEAR(host.parameter(kSplitIndex), 0.8f, kRoundTrip);
    // The host's own load is no edit, and its own change is not told back: one display update,
    // after both, and the host reads there what the plug-in ends with.
    EXPECT_TRUE(host.callsOf(Vst2::audioMasterAutomate, from).empty());
    EXPECT_EQ(host.callsOf(Vst2::audioMasterUpdateDisplay, from).size(), 1u);
    EXPECT_EQ(host.callsOf(Vst2::audioMasterUpdateDisplay, hookedAt).size(), 1u);
    view.expectInStep();
}

// From attack 0, hold 20 and release 450, the user drags the low attack in the editor while the
// host's automation thread sets it between two steps.
TEST_F(HostThreads, TheHostsChangeOfAnAttackTheUserDragsMovesItAloneAndTheDragLinksFromWhereItBegan)
{
    host::HiddenDisplay hidden;
    ASSERT_EQ(host.dispatch(Vst2::effEditOpen, 0, 0, host::kHeadlessParent), 1);
    HostView view(host);
    Tarsel::ParameterProperty* attack = effectOf(host)->getParameter(kLowAttackIndex);
    Tarsel::ParameterProperty* release = effectOf(host)->getParameter(kLowReleaseIndex);
    Tarsel::ParameterProperty* hold = effectOf(host)->getParameter(kHoldIndex);
    ASSERT_EQ(attack->getValue(), 0.0f);
    ASSERT_EQ(hold->getValue(), 20.0f);
    ASSERT_EQ(release->getValue(), 450.0f);
    // The link rule counted from where the gesture began: the hold gives the attack its time down
    // to its 1 ms, the release the rest.
    const auto expectLinkedTo = [&](const char* when)
    {
        SCOPED_TRACE(when);
        const float a = attack->getValue();
        EXPECT_FLOAT_EQ(hold->getValue(), std::max(1.0f, 20.0f - a));
        EXPECT_FLOAT_EQ(release->getValue(), 20.0f - a < 1.0f ? 450.0f - 19.0f : 450.0f);
    };

    const size_t from = host.calls.size();
    host::HeadlessEditorInput hand(editorObjectOf(host)->getFrame());
    hand.press(editorObjectOf(host)->getKeptViews().timeKnobs[0]);
    hand.moveTo(4.0);
    ASSERT_GT(attack->getValue(), 0.0f);
    ASSERT_LT(attack->getValue(), 19.0f) << "the first step within what the hold can give";
    expectLinkedTo("the first step");
    view.edits();

    // The host's automation thread sets the attack between two steps; this thread waits for it.
    const float heldHold = hold->getValue();
    const float heldRelease = release->getValue();
    const float attack80ms = float(attack->toNormalized(80.0));
    const size_t setAt = host.calls.size();
    std::thread automation([&] { host.setParameter(kLowAttackIndex, attack80ms); });
    automation.join();
    EXPECT_NEAR(attack->getValue(), 80.0f, 1e-3f);
    EXPECT_EQ(hold->getValue(), heldHold);
    EXPECT_EQ(release->getValue(), heldRelease);
    EXPECT_TRUE(host.callsOf(Vst2::audioMasterAutomate, setAt).empty())
        << "the host's own change is told back";
    view.setElsewhere(kLowAttackIndex, host.parameter(kLowAttackIndex));

    // Past what the hold can give, then back.
    hand.moveTo(20.0);
    ASSERT_GT(attack->getValue(), 19.0f);
    ASSERT_NE(attack->getValue(), 80.0f);
    expectLinkedTo("past the hold's room");
    hand.moveTo(8.0);
    ASSERT_LT(attack->getValue(), 19.0f);
    expectLinkedTo("back");
    hand.release();

    // Every report of the band's times lies inside a begin and an end of its own parameter, and
    // every one of them ended.
    for (const int32_t index : {kLowAttackIndex, kLowReleaseIndex, kHoldIndex})
    {
        SCOPED_TRACE(index);
        bool open = false;
        int reports = 0;
        for (size_t i = from; i < host.calls.size(); ++i)
        {
            const Call& call = host.calls[i];
            if (call.index != index)
                continue;
            if (call.opcode == Vst2::audioMasterBeginEdit)
            {
                EXPECT_FALSE(open);
                open = true;
            }
            else if (call.opcode == Vst2::audioMasterEndEdit)
            {
                EXPECT_TRUE(open);
                open = false;
            }
            else if (call.opcode == Vst2::audioMasterAutomate)
            {
                EXPECT_TRUE(open) << "a report outside an edit";
                ++reports;
            }
        }
        EXPECT_FALSE(open);
        EXPECT_GT(reports, 0);
    }
    view.expectInStep();
    host.dispatch(Vst2::effEditClose);
}

} // namespace
