// The links between the band envelopes: LINKTIMES keeps a band's attack, hold and release
// together, LINKENVELOPES copies one band's envelope to the other.

#include "effect/EffectAccess.h"
#include "effect/YUF_GQO.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

struct Counter : Tarsel::ParameterChangeListener
{
    void parameterChanged(Tarsel::ParameterProperty*) override { ++calls; }
    int calls = 0;
};

} // namespace

TEST(YUF_GQO_Links, LinkedTimesTradeHoldAndReleaseForAttack)
{
    struct Case
    {
        const char* what;
        int32_t id; // the row changed (low band or high band)
        float to;
        float attack, hold, release;
    };
    // From attack 0, hold 20 (1..200), release 450 (20..500).
    const Case cases[] = {
        {"attack 0 -> 30: hold to its minimum 1, release gives the other 19", kParamAttackTime, 30, 30, 1, 431},
        {"attack 0 -> 10: hold gives all 10", kParamAttackTime, 10, 10, 10, 450},
        {"hold 20 -> 50: release gives 30", kParamHoldTime, 50, 0, 50, 420},
        {"hold 20 -> 1: release takes 19", kParamHoldTime, 1, 0, 1, 469},
        {"release alone changes nothing else", kParamReleaseTime, 300, 0, 20, 300},
        {"high band the same way", kParamAttackTimeHi, 30, 30, 1, 431},
    };
    for (const Case& c : cases)
    {
        CYUF_GQO fx(nullptr);
        set(fx, c.id, c.to);
        const int32_t first = c.id >= kParamAttackTimeHi ? kParamAttackTimeHi : kParamAttackTime;
        EXPECT_EQ(value(fx, first), c.attack) << c.what;
        EXPECT_EQ(value(fx, first + 2), c.hold) << c.what;
        EXPECT_EQ(value(fx, first + 1), c.release) << c.what;
        // The other band is not touched while LINKENVELOPES is off.
        const int32_t other = first == kParamAttackTime ? kParamAttackTimeHi : kParamAttackTime;
        EXPECT_EQ(value(fx, other + 2), 20.0f) << c.what;
    }
}

TEST(YUF_GQO_Links, ACurveOrReleaseChangeWritesTheTimesBackOnce)
{
    CYUF_GQO fx(nullptr);
    Counter attackSeen;
    fx.getPropertyById(kParamAttackTime)->addListener(&attackSeen, false);
    set(fx, kParamAttackCurve, 3.0f);
    EXPECT_EQ(attackSeen.calls, 1);
    set(fx, kParamReleaseTime, 200.0f);
    EXPECT_EQ(attackSeen.calls, 2);
    EXPECT_EQ(value(fx, kParamHoldTime), 20.0f);
}

TEST(YUF_GQO_Links, LinkedEnvelopesCopyTheChangedBandToTheOther)
{
    CYUF_GQO fx(nullptr);
    set(fx, kParamLinkEnvelopes, 1.0f);
    set(fx, kParamReleaseCurve, -2.0f); // copied at once, with the other five
    set(fx, kParamStrength, 0.5f);
    for (int32_t place = 0; place < 6; ++place)
        EXPECT_EQ(value(fx, kParamAttackTimeHi + place), value(fx, kParamAttackTime + place)) << place;
    EXPECT_EQ(value(fx, kParamStrengthHi), 0.5f);
    EXPECT_EQ(value(fx, kParamReleaseCurveHi), -2.0f);

    // The high band as the source.
    set(fx, kParamStrengthHi, 0.25f);
    set(fx, kParamHoldTimeHi, 40.0f);
    EXPECT_EQ(value(fx, kParamStrength), 0.25f);
    EXPECT_EQ(value(fx, kParamHoldTime), 40.0f);
    EXPECT_EQ(value(fx, kParamReleaseTime), value(fx, kParamReleaseTimeHi));
}

TEST(YUF_GQO_Links, LinksAtRestChangeOnlyTheRowItself)
{
    CYUF_GQO fx(nullptr);
    set(fx, kParamLinkEnvelopes, 1.0f);
    {
        CYUF_GQO::LinksAtRest rest(fx);
        set(fx, kParamAttackTime, 30.0f);
        EXPECT_EQ(value(fx, kParamHoldTime), 20.0f);
        EXPECT_EQ(value(fx, kParamReleaseTime), 450.0f);
        EXPECT_EQ(value(fx, kParamAttackTimeHi), 0.0f);
    }
    // Link memory follows even at rest: the next linked change counts from 30.
    set(fx, kParamAttackTime, 35.0f);
    EXPECT_EQ(value(fx, kParamHoldTime), 15.0f);
    EXPECT_EQ(value(fx, kParamAttackTimeHi), 35.0f);
}

TEST(YUF_GQO_Links, LinksRestOnlyOnTheThreadThatRestsThem)
{
    CYUF_GQO fx(nullptr);
    CYUF_GQO::LinksAtRest rest(fx);
    // Another thread's change (a host's automation while a load rests the links here).
    std::thread host([&fx] { set(fx, kParamAttackTime, 30.0f); });
    host.join();
    EXPECT_EQ(value(fx, kParamHoldTime), 1.0f);
    EXPECT_EQ(value(fx, kParamReleaseTime), 431.0f);
    set(fx, kParamAttackTime, 0.0f);
    EXPECT_EQ(value(fx, kParamHoldTime), 1.0f) << "resting here";
}

TEST(YUF_GQO_Links, TempoAndTimeBaseReannounceTheTimeRows)
{
    struct Host : Tarsel::TarselCallback
    {
        void parametersChanged(const char*) override { ++changes; }
        int changes = 0;
    } host;
    CYUF_GQO fx(&host);
    host.changes = 0; // the init program, applied at construction, sets the multiplier too
    Counter holdSeen;
    fx.getPropertyById(kParamHoldTimeHi)->addListener(&holdSeen, false);
    fx.setTempo(140.0f);
    EXPECT_EQ(holdSeen.calls, 1);
    EXPECT_EQ(value(fx, kParamTempo), 140.0f);
    fx.setTempo(5000.0f); // the property clamps, the tempo stays as given
    EXPECT_EQ(value(fx, kParamTempo), 1000.0f);
    EXPECT_EQ(fx.getTempo(), 5000.0f);
    fx.setTimeMultiplier(2.0f);
    EXPECT_EQ(holdSeen.calls, 3);
    EXPECT_EQ(host.changes, 1);
    EXPECT_EQ(fx.getTimeMultiplier(), 2.0f);
    // Tempi and multipliers that would make every time undefined are ignored.
    for (float bad : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        fx.setTempo(bad);
        fx.setTimeMultiplier(bad);
    }
    EXPECT_EQ(fx.getTempo(), 5000.0f);
    EXPECT_EQ(fx.getTimeMultiplier(), 2.0f);
}

TEST(YUF_GQO_Links, ATempoChangeLeavesDifferingBandsAlone)
{
    CYUF_GQO fx(nullptr);
    set(fx, kParamHoldTimeHi, 80.0f);
    set(fx, kParamLinkEnvelopes, 1.0f);
    fx.setTempo(100.0f);
    EXPECT_EQ(value(fx, kParamHoldTimeHi), 80.0f);
    EXPECT_EQ(value(fx, kParamHoldTime), 20.0f);
}
