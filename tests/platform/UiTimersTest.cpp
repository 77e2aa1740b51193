#include "platform/os/UiTimers.h"
#include "platform/ManualTickClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Recorder
{
    std::vector<std::uint32_t> calls; // clock value of every call
    static void proc(void* context, Os::UiTimerId)
    {
        static_cast<Recorder*>(context)->calls.push_back(Os::tickCount());
    }
};

class UiTimers : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (Os::UiTimerId id : started_)
            Os::killUiTimer(id);
    }
    Os::UiTimerId start(std::uint32_t period, Os::UiTimerProc proc, void* context)
    {
        const Os::UiTimerId id = Os::startUiTimer(period, proc, context);
        started_.push_back(id);
        return id;
    }
    void pumpAt(std::uint32_t now)
    {
        clock.set(now);
        Os::pumpUiTimers();
    }
    ManualTickClock clock{1000};
    std::vector<Os::UiTimerId> started_;
};
} // namespace

TEST_F(UiTimers, FiresOncePerDuePeriodWithoutCatchingUp)
{
    Recorder recorder;
    start(25, Recorder::proc, &recorder);
    EXPECT_EQ(Os::msUntilNextUiTimer(), 25);
    for (std::uint32_t now : {1000u, 1010u, 1024u, 1025u, 1030u, 1049u, 1050u, 1300u, 1310u, 1325u})
        pumpAt(now);
    // A pump 250 ms late delivers one call, and the period restarts from there.
    EXPECT_EQ(recorder.calls, (std::vector<std::uint32_t>{1025, 1050, 1300, 1325}));
    EXPECT_EQ(Os::msUntilNextUiTimer(), 25);
}

TEST_F(UiTimers, TimersRunIndependently)
{
    Recorder fast, slow;
    start(10, Recorder::proc, &fast);
    start(25, Recorder::proc, &slow);
    EXPECT_EQ(Os::runningUiTimerCount(), 2u);
    for (std::uint32_t now = 1000; now <= 1050; now += 5)
        pumpAt(now);
    EXPECT_EQ(fast.calls, (std::vector<std::uint32_t>{1010, 1020, 1030, 1040, 1050}));
    EXPECT_EQ(slow.calls, (std::vector<std::uint32_t>{1025, 1050}));
    clock.set(1053);
    EXPECT_EQ(Os::msUntilNextUiTimer(), 7);
}

TEST_F(UiTimers, SurvivesTheClockWrapping)
{
    clock.set(0xFFFFFFF0u);
    Recorder recorder;
    start(25, Recorder::proc, &recorder);
    pumpAt(0xFFFFFFFFu);
    pumpAt(8);
    EXPECT_TRUE(recorder.calls.empty());
    pumpAt(9);
    EXPECT_EQ(recorder.calls, (std::vector<std::uint32_t>{9}));
}

TEST_F(UiTimers, CallbacksMayKillAndStartTimers)
{
    struct Scene
    {
        Os::UiTimerId self = 0, victim = 0, spawned = 0;
        int selfCalls = 0, victimCalls = 0, spawnedCalls = 0, nestedPumps = 0;
    } scene;
    // Started first, so it runs first in a pump: kills itself and the victim, starts another and
    // tries a nested pump.
    scene.self = start(
        10,
        [](void* context, Os::UiTimerId id)
        {
            auto* s = static_cast<Scene*>(context);
            ++s->selfCalls;
            EXPECT_TRUE(Os::killUiTimer(id));
            EXPECT_TRUE(Os::killUiTimer(s->victim));
            s->nestedPumps += Os::pumpUiTimers();
            s->spawned = Os::startUiTimer(
                10, [](void* c, Os::UiTimerId) { ++static_cast<Scene*>(c)->spawnedCalls; }, s);
        },
        &scene);
    scene.victim = start(
        10, [](void* c, Os::UiTimerId) { ++static_cast<Scene*>(c)->victimCalls; }, &scene);

    clock.set(1010);
    EXPECT_EQ(Os::pumpUiTimers(), 1);
    started_.push_back(scene.spawned);
    pumpAt(1020);
    EXPECT_EQ(scene.selfCalls, 1);
    EXPECT_EQ(scene.victimCalls, 0);
    EXPECT_EQ(scene.nestedPumps, 0);
    EXPECT_EQ(scene.spawnedCalls, 1); // started at 1010, due at 1020
    EXPECT_EQ(Os::runningUiTimerCount(), 1u);
}

TEST_F(UiTimers, RejectsWhatIsNoTimer)
{
    EXPECT_EQ(Os::startUiTimer(25, nullptr, nullptr), 0u);
    EXPECT_FALSE(Os::killUiTimer(0));
    EXPECT_FALSE(Os::killUiTimer(987654));
    EXPECT_EQ(Os::msUntilNextUiTimer(), -1);
    EXPECT_EQ(Os::pumpUiTimers(), 0);

    // A period of 0 runs at the shortest period instead of spinning.
    Recorder recorder;
    start(0, Recorder::proc, &recorder);
    pumpAt(1000);
    pumpAt(1001);
    EXPECT_EQ(recorder.calls, (std::vector<std::uint32_t>{1001}));
}

TEST_F(UiTimers, APassThatRunsLateIsNotFollowedAtOnceByAnother)
{
    // A drawing pass of 40 ms on a 25 ms timer, and a 10 ms timer beside it that is not due
    // when the pass starts but is by the time the slow one returns.
    struct Slow
    {
        ManualTickClock* clock;
        std::vector<std::uint32_t> calls;
    } slow{&clock, {}};
    Recorder fast;
    clock.set(1000);
    start(
        25,
        [](void* c, Os::UiTimerId)
        {
            auto* s = static_cast<Slow*>(c);
            s->calls.push_back(Os::tickCount());
            s->clock->advance(40);
        },
        &slow);
    clock.set(1020);
    start(10, Recorder::proc, &fast);

    clock.set(1025);
    EXPECT_EQ(Os::pumpUiTimers(), 2) << "the fast timer fell due during the pass and ran in it";
    EXPECT_EQ(fast.calls, (std::vector<std::uint32_t>{1065}));
    // The host idles its other editors as the pass returns: nothing is due.
    EXPECT_EQ(Os::pumpUiTimers(), 0);
    EXPECT_EQ(Os::msUntilNextUiTimer(), 10);
    // The periods count from the pass's end.
    for (std::uint32_t now : {1074u, 1075u, 1084u})
        pumpAt(now);
    EXPECT_EQ(fast.calls, (std::vector<std::uint32_t>{1065, 1075}));
    EXPECT_EQ(slow.calls, (std::vector<std::uint32_t>{1025}));
    pumpAt(1090);
    EXPECT_EQ(slow.calls, (std::vector<std::uint32_t>{1025, 1090}));
    // The fast timer, due since 1085, ran once in that pass, as it ended at 1130.
    EXPECT_EQ(fast.calls, (std::vector<std::uint32_t>{1065, 1075, 1130}));
    EXPECT_EQ(Os::pumpUiTimers(), 0);
}
