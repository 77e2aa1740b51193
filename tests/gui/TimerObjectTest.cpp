/*
 * Tests a shared timer registry, driven by a manual clock, along with a tick-based animation.
 * Objects register with an interval, and the registry runs at the smallest interval, its base
 * period. Each object is called once its interval, divided by the base period and rounded down,
 * has passed in ticks, and it is handed the elapsed milliseconds. Callbacks may unregister, delete
 * or register objects during a tick. Removing an object while others remain only marks it, and the
 * next tick deletes the entry.
 */
#include "gui/TimerObject.h"

#include "gui/Animation.h"
#include "platform/ManualTickClock.h"
#include "platform/os/UiTimers.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using Vesk::CTimerObject;

namespace
{
// Records each elapsed value and runs an optional action, so tests can change the registry from
// inside a callback.
class Counter : public CTimerObject
{
public:
    void onTimer(int32_t elapsedMs) override
    {
        elapsed.push_back(elapsedMs);
        if (action)
            action();
    }
    int calls() const { return int(elapsed.size()); }

    std::vector<int32_t> elapsed;
    std::function<void()> action;
};

class TimerRegistryTest : public ::testing::Test
{
protected:
    // Stops all timers after each test, so registrations never carry over into the next one.
    void TearDown() override { Vesk::stopTimers(true); }
    // Moves the clock by one base period and lets the user-interface timers run.
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            // The step follows the current base period, so one tick() call is always exactly one
            // registry period.
            clock.advance(uint32_t(Vesk::timerBasePeriod()));
            Os::pumpUiTimers();
        }
    }
    ManualTickClock clock{1000};
};
} // namespace

TEST_F(TimerRegistryTest, TheBasePeriodFollowsTheShortestRegistrationAndObjectsDivideIt)
{
    Counter one, two, three;
    EXPECT_TRUE(Vesk::registerTimer(&one, 15, false));
    EXPECT_EQ(Vesk::timerBasePeriod(), 15);
    tick(3);
    EXPECT_EQ(one.elapsed, (std::vector<int32_t>{15, 15, 15}));

    EXPECT_TRUE(Vesk::registerTimer(&two, 45, false));
    EXPECT_EQ(Vesk::timerBasePeriod(), 15);
    // At a 15 ms base, an interval of 45 is every third tick: six ticks give two calls.
    tick(6);
    EXPECT_EQ(one.calls(), 9);
    EXPECT_EQ(two.elapsed, (std::vector<int32_t>{45, 45}));

    EXPECT_TRUE(Vesk::registerTimer(&three, 5, false));
    EXPECT_EQ(Vesk::timerBasePeriod(), 5);
    one.elapsed.clear();
    two.elapsed.clear();
    // At a 5 ms base, 15 is every 3 ticks and 45 every 9, so 18 ticks give 6 and 2 calls.
    tick(18);
    EXPECT_EQ(three.calls(), 18);
    EXPECT_EQ(one.calls(), 6);
    EXPECT_EQ(two.calls(), 2);
    EXPECT_EQ(two.elapsed.back(), 45);
}

TEST_F(TimerRegistryTest, ALongerIntervalNeverSlowsTheBaseAndWholeDivisionRoundsDown)
{
    Counter first, second;
    Vesk::registerTimer(&first, 30, false);
    Vesk::registerTimer(&second, 50, false);
    EXPECT_EQ(Vesk::timerBasePeriod(), 30);
    tick(4);
    // 50 / 30 rounds down to 1, so the object runs every base tick and reports 30.
    EXPECT_EQ(second.elapsed, (std::vector<int32_t>{30, 30, 30, 30})); // every 30 ms, not 50
    EXPECT_EQ(Vesk::smallestTimerInterval(), 30);
}

TEST_F(TimerRegistryTest, RegisteringAgainChangesTheIntervalAndCallNowCallsAtOnce)
{
    Counter object;
    // Calling at once reports 0 elapsed and stamps the clock's current 1000 as the last tick.
    Vesk::registerTimer(&object, 10, true);
    EXPECT_EQ(object.elapsed, (std::vector<int32_t>{0}));
    EXPECT_EQ(object.getLastTick(), 1000u);
    Vesk::registerTimer(&object, 30, false);
    EXPECT_EQ(Vesk::timerEntryCount(), 1u);
    EXPECT_EQ(Vesk::timerBasePeriod(), 10);
    object.elapsed.clear();
    tick(6);
    // The base stays at 10 after registering again, so 30 means every third of six ticks.
    EXPECT_EQ(object.elapsed, (std::vector<int32_t>{30, 30}));
}

TEST_F(TimerRegistryTest, RemovingTheOnlyObjectStopsTheTimerAndTheNextStartsAtItsOwnInterval)
{
    Counter fast, slow;
    Vesk::registerTimer(&fast, 5, false);
    EXPECT_TRUE(Vesk::isTimerRunning());
    EXPECT_TRUE(Vesk::unregisterTimer(&fast));
    EXPECT_FALSE(Vesk::isTimerRunning());
    EXPECT_EQ(Vesk::timerEntryCount(), 0u);
    Vesk::registerTimer(&slow, 40, false);
    EXPECT_EQ(Vesk::timerBasePeriod(), 40);
    tick();
    EXPECT_EQ(slow.calls(), 1);
    EXPECT_EQ(fast.calls(), 0);
}

TEST_F(TimerRegistryTest, RemovingOneOfTwoMarksItAndTheNextTickDeletesIt)
{
    Counter kept, dropped;
    Vesk::registerTimer(&kept, 10, false);
    Vesk::registerTimer(&dropped, 10, false);
    Vesk::unregisterTimer(&dropped);
    // The removed entry stays marked until the next tick; the timer keeps running for the other
    // object.
    EXPECT_EQ(Vesk::timerEntryCount(), 2u);
    EXPECT_TRUE(Vesk::isTimerRunning());
    tick();
    EXPECT_EQ(Vesk::timerEntryCount(), 1u);
    EXPECT_EQ(kept.calls(), 1);
    EXPECT_EQ(dropped.calls(), 0);
}

TEST_F(TimerRegistryTest, AnObjectDestroyedDuringATickIsNotCalledInThatTick)
{
    Counter first;
    auto* second = new Counter;
    Counter third;
    Vesk::registerTimer(&first, 10, false);
    Vesk::registerTimer(second, 10, false);
    Vesk::registerTimer(&third, 10, false);
    first.action = [&] { delete second; };
    tick();
    EXPECT_EQ(first.calls(), 1);
    EXPECT_EQ(third.calls(), 1);
    first.action = nullptr;
    tick();
    // The deleted object's entry is gone after the next tick, leaving first and third.
    EXPECT_EQ(Vesk::timerEntryCount(), 2u);
    EXPECT_EQ(third.calls(), 2);
}

TEST_F(TimerRegistryTest, ACallbackMayRemoveTheLastObjectAndRegisterOthers)
{
    Counter later;
    {
        Counter only;
        only.action = [&]
        {
            Vesk::unregisterTimer(&only);
            Vesk::registerTimer(&later, 20, false);
        };
        Vesk::registerTimer(&only, 20, false);
        tick();
        EXPECT_EQ(only.calls(), 1);
    }
    // The registration made inside the callback keeps the timer running after the only original
    // object left.
    EXPECT_TRUE(Vesk::isTimerRunning());
    EXPECT_EQ(Vesk::timerEntryCount(), 1u);
    tick();
    EXPECT_EQ(later.calls(), 1);
}

TEST_F(TimerRegistryTest, DestroyingAnObjectUnregistersIt)
{
    {
        Counter object;
        Vesk::registerTimer(&object, 10, false);
        EXPECT_EQ(Vesk::timerEntryCount(), 1u);
    }
    // The destructor removed the entry, and with no objects left the timer is stopped.
    EXPECT_EQ(Vesk::timerEntryCount(), 0u);
    EXPECT_FALSE(Vesk::isTimerRunning());
    tick(); // nothing left to call
}

TEST(AnimationTest, ProgressRunsOverTheDurationOnceOrRoundAndRound)
{
    const struct
    {
        uint32_t start;
        uint32_t elapsed;
        bool loop;
        float progress;
        bool finished;
    } cases[] = {
        {1000, 50, false, 0.5f, false},        {1000, 250, false, 1.0f, true},
        {1000, 250, true, 0.5f, false},        {1000, 150, false, 1.0f, true},
        {1000, 100, false, 1.0f, false},       // at the duration, not past it
        {0xFFFFFFCEu, 50, false, 0.5f, false}, // the tick count wraps in between
        {0xFFFFFFCEu, 150, false, 1.0f, true},
    };
    for (const auto& c : cases)
    {
        ManualTickClock clock(c.start);
        Vesk::Vesk_Animation animation;
        animation.loop = c.loop;
        animation.start();
        clock.advance(c.elapsed);
        EXPECT_FLOAT_EQ(animation.getProgress(), c.progress) << c.start << " + " << c.elapsed;
        EXPECT_EQ(animation.isFinished(), c.finished) << c.start << " + " << c.elapsed;
    }
}

TEST(AnimationTest, FinishedLooksAtTheLastReadingOnly)
{
    ManualTickClock clock(0);
    Vesk::Vesk_Animation animation;
    animation.start();
    clock.advance(500);
    // isFinished reflects only the last getProgress reading, not the clock.
    EXPECT_FALSE(animation.isFinished()); // no reading since the start
    animation.getProgress();
    EXPECT_TRUE(animation.isFinished());
}
