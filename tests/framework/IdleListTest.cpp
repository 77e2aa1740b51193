#include "framework/IdleList.h"
#include "framework/PluginEditor.h"
#include "platform/ManualTickClock.h"
#include "platform/os/UiTimers.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using Tarsel::IdleList;

namespace
{
struct FakeEditor : Tarsel::IPluginEditor
{
    bool open_ = true;
    int idles = 0;
    std::function<void()> onIdle;

    bool getRect(CRectangle**) override { return false; }
    bool open(void*) override { return true; }
    void close() override {}
    void idle() override
    {
        ++idles;
        if (onIdle)
            onIdle();
    }
    bool onKeyDown(KeyStroke&) override { return false; }
    bool onKeyUp(KeyStroke&) override { return false; }
    bool onWheel(float) override { return false; }
    bool isOpen() override { return open_; }
};

class IdleListTest : public ::testing::Test
{
protected:
    void TearDown() override { list.stop(); }
    // Advances the clock by one period and pumps the user-interface timers.
    void tick()
    {
        clock.advance(IdleList::kPeriodMs);
        Os::pumpUiTimers();
    }

    ManualTickClock clock{5000};
    IdleList list;
};
} // namespace

TEST_F(IdleListTest, OneTimerServesEveryOpenEditor)
{
    FakeEditor a, b;
    EXPECT_FALSE(list.isTimerRunning());
    list.add(&a);
    EXPECT_TRUE(list.isTimerRunning());
    EXPECT_EQ(Os::runningUiTimerCount(), 1u);
    list.add(&b);
    EXPECT_EQ(Os::runningUiTimerCount(), 1u);

    clock.advance(IdleList::kPeriodMs - 1);
    Os::pumpUiTimers();
    EXPECT_EQ(a.idles, 0);
    clock.advance(1);
    Os::pumpUiTimers();
    tick();
    EXPECT_EQ(a.idles, 2);
    EXPECT_EQ(b.idles, 2);
}

TEST_F(IdleListTest, TimerStopsOneTickAfterTheLastEditorLeaves)
{
    FakeEditor editor;
    list.add(&editor);
    tick();
    list.remove(&editor);
    EXPECT_EQ(list.nodeCount(), 1u); // only marked
    tick();                          // deletes the node, idles nobody
    EXPECT_EQ(editor.idles, 1);
    EXPECT_EQ(list.nodeCount(), 0u);
    EXPECT_TRUE(list.isTimerRunning());
    tick(); // finds the list empty
    EXPECT_FALSE(list.isTimerRunning());
    EXPECT_EQ(Os::runningUiTimerCount(), 0u);

    list.add(&editor);
    EXPECT_TRUE(list.isTimerRunning());
    tick();
    EXPECT_EQ(editor.idles, 2);
}

TEST_F(IdleListTest, ReopenedAndDoubledEditorsAreIdledPerNode)
{
    FakeEditor reopened, doubled;
    list.add(&reopened);
    list.add(&doubled);
    list.add(&doubled);
    // Closed and opened again within one period: the old node goes, the new one is served.
    list.remove(&reopened);
    list.add(&reopened);
    tick();
    tick();
    EXPECT_EQ(reopened.idles, 2);
    EXPECT_EQ(doubled.idles, 4);
    EXPECT_EQ(list.nodeCount(), 3u);
}

TEST_F(IdleListTest, ClosedEditorsStayButAreNotIdled)
{
    FakeEditor editor;
    editor.open_ = false;
    list.add(&editor);
    tick();
    EXPECT_EQ(editor.idles, 0);
    EXPECT_EQ(list.nodeCount(), 1u);
    editor.open_ = true;
    tick();
    EXPECT_EQ(editor.idles, 1);
}

TEST_F(IdleListTest, IdleMayRemoveEditorsDuringTheWalk)
{
    FakeEditor first, second, third;
    first.onIdle = [&]
    {
        list.remove(&first);
        list.remove(&second); // e.g. closed by the first one's work
    };
    list.add(&first);
    list.add(&second);
    list.add(&third);
    tick();
    EXPECT_EQ(first.idles, 1);
    EXPECT_EQ(second.idles, 0);
    EXPECT_EQ(third.idles, 1);
    tick();
    EXPECT_EQ(first.idles, 1);
    EXPECT_EQ(third.idles, 2);
    EXPECT_EQ(list.nodeCount(), 1u);
}

TEST_F(IdleListTest, ATurnLongerThanHalfAPeriodGoesOnAShortPauseLaterWhereItStopped)
{
    // Five editors that draw for 4 ms each: 20 ms in all, more than half a period.
    FakeEditor editors[5];
    for (FakeEditor& editor : editors)
    {
        editor.onIdle = [this] { clock.advance(4); };
        list.add(&editor);
    }
    auto idles = [&]
    {
        std::vector<int> counts;
        for (const FakeEditor& editor : editors)
            counts.push_back(editor.idles);
        return counts;
    };
    const std::uint32_t start = clock.now();
    const struct
    {
        std::uint32_t at;
        std::vector<int> idled;
    } steps[] = {
        {start + 25, {1, 1, 1, 0, 0}}, // 12 ms drawn: the fourth waits
        {start + 37, {1, 1, 1, 0, 0}}, // the pause counts from the end of that tick
        {start + 42, {1, 1, 1, 1, 1}}, // the turn ends at +50
        {start + 74, {1, 1, 1, 1, 1}},
        {start + 75, {2, 2, 2, 1, 1}}, // a period after the turn, the next begins
    };
    for (const auto& step : steps)
    {
        clock.set(step.at);
        Os::pumpUiTimers();
        EXPECT_EQ(idles(), step.idled) << "at +" << step.at - start;
    }
    EXPECT_EQ(Os::runningUiTimerCount(), 1u);
}

TEST_F(IdleListTest, AnEditorWhoseLastIdleWouldOverrunTheTickWaitsForTheNext)
{
    // Editors drawing for 5, 5 and 9 ms: the first turn learns what each takes and draws all
    // three in one 19 ms tick; from then on the third goes a pause later instead of making the
    // tick run 7 ms past half a period.
    FakeEditor editors[3];
    const std::uint32_t costs[3] = {5, 5, 9};
    for (int i = 0; i < 3; ++i)
    {
        editors[i].onIdle = [this, cost = costs[i]] { clock.advance(cost); };
        list.add(&editors[i]);
    }
    auto idles = [&] { return std::vector<int>{editors[0].idles, editors[1].idles, editors[2].idles}; };
    const std::uint32_t start = clock.now();
    const struct
    {
        std::uint32_t at;
        std::vector<int> idled;
    } steps[] = {
        {start + 25, {1, 1, 1}}, // nothing known yet: all three, ending at +44
        {start + 69, {2, 2, 1}}, // a period later: 10 ms drawn, 9 more would pass 12
        {start + 84, {2, 2, 2}}, // a pause after that tick
    };
    for (const auto& step : steps)
    {
        clock.set(step.at);
        Os::pumpUiTimers();
        EXPECT_EQ(idles(), step.idled) << "at +" << step.at - start;
    }
}

TEST_F(IdleListTest, StopKillsTheTimerAndForgetsEveryEditor)
{
    FakeEditor editor;
    list.add(&editor);
    list.stop();
    EXPECT_FALSE(list.isTimerRunning());
    EXPECT_EQ(list.nodeCount(), 0u);
    tick();
    EXPECT_EQ(editor.idles, 0);
    EXPECT_EQ(&IdleList::instance(), &IdleList::instance());
}
