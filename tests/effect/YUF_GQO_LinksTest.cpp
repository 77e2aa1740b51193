// The links between the band envelopes: LINKTIMES keeps a band's attack, hold and release
// together, LINKENVELOPES copies one band's envelope to the other. They act on the editor's edits
// alone; what a host sets (or the plug-in itself) moves that parameter by itself.

#include "effect/EffectAccess.h"
#include "effect/YUF_GQO.h"
#include "framework/HostChangeScope.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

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
        edit(fx, c.id, c.to);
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
    edit(fx, kParamAttackCurve, 3.0f);
    EXPECT_EQ(attackSeen.calls, 1);
    edit(fx, kParamReleaseTime, 200.0f);
    EXPECT_EQ(attackSeen.calls, 2);
    EXPECT_EQ(value(fx, kParamHoldTime), 20.0f);
}

TEST(YUF_GQO_Links, LinkedEnvelopesCopyTheChangedBandToTheOther)
{
    CYUF_GQO fx(nullptr);
    set(fx, kParamLinkEnvelopes, 1.0f);
    edit(fx, kParamReleaseCurve, -2.0f); // copied at once, with the other five
    edit(fx, kParamStrength, 0.5f);
    for (int32_t place = 0; place < 6; ++place)
        EXPECT_EQ(value(fx, kParamAttackTimeHi + place), value(fx, kParamAttackTime + place)) << place;
    EXPECT_EQ(value(fx, kParamStrengthHi), 0.5f);
    EXPECT_EQ(value(fx, kParamReleaseCurveHi), -2.0f);

    // The high band as the source.
    edit(fx, kParamStrengthHi, 0.25f);
    edit(fx, kParamHoldTimeHi, 40.0f);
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
        edit(fx, kParamAttackTime, 30.0f);
        EXPECT_EQ(value(fx, kParamHoldTime), 20.0f);
        EXPECT_EQ(value(fx, kParamReleaseTime), 450.0f);
        EXPECT_EQ(value(fx, kParamAttackTimeHi), 0.0f);
    }
    // Link memory follows even at rest: the next linked change counts from 30.
    edit(fx, kParamAttackTime, 35.0f);
    EXPECT_EQ(value(fx, kParamHoldTime), 15.0f);
    EXPECT_EQ(value(fx, kParamAttackTimeHi), 35.0f);
}

TEST(YUF_GQO_Links, LinksRestOnlyOnTheThreadThatRestsThem)
{
    CYUF_GQO fx(nullptr);
    CYUF_GQO::LinksAtRest rest(fx);
    // An edit made on another thread while a load rests the links here.
    std::thread editor([&fx] { edit(fx, kParamAttackTime, 30.0f); });
    editor.join();
    EXPECT_EQ(value(fx, kParamHoldTime), 1.0f);
    EXPECT_EQ(value(fx, kParamReleaseTime), 431.0f);
    edit(fx, kParamAttackTime, 0.0f);
    EXPECT_EQ(value(fx, kParamHoldTime), 1.0f) << "resting here";
}

// What is not the editor's edit sets its parameter alone, and the link memory takes its value.
TEST(YUF_GQO_Links, WhatTheHostOrThePluginSetsMovesNoPartner)
{
    struct Case
    {
        const char* what;
        void (*change)(CYUF_GQO& fx, Tarsel::ParameterProperty* attack);
    };
    const Case cases[] = {
        {"the plug-in's own change",
         [](CYUF_GQO&, Tarsel::ParameterProperty* attack) { attack->setValue(30.0f); }},
        {"the host's change",
         [](CYUF_GQO&, Tarsel::ParameterProperty* attack)
         {
             Tarsel::HostChangeScope hosts(attack);
             attack->setValue(30.0f);
         }},
        {"the host's change inside the editor's gesture on it",
         [](CYUF_GQO& fx, Tarsel::ParameterProperty* attack)
         {
             fx.beginEdit(attack);
             {
                 Tarsel::HostChangeScope hosts(attack);
                 attack->setValue(30.0f);
             }
             fx.endEdit(attack);
         }},
        {"another thread's change while the editor's gesture is open here",
         [](CYUF_GQO& fx, Tarsel::ParameterProperty* attack)
         {
             fx.beginEdit(attack);
             std::thread automation([attack] { attack->setValue(30.0f); });
             automation.join();
             fx.endEdit(attack);
         }},
        {"a change inside a gesture on another parameter",
         [](CYUF_GQO& fx, Tarsel::ParameterProperty* attack)
         {
             Tarsel::ParameterProperty* strength = fx.getPropertyById(kParamStrength);
             fx.beginEdit(strength);
             attack->setValue(30.0f);
             fx.endEdit(strength);
         }},
    };
    for (const Case& c : cases)
    {
        CYUF_GQO fx(nullptr);
        set(fx, kParamLinkEnvelopes, 1.0f);
        c.change(fx, fx.getPropertyById(kParamAttackTime));
        EXPECT_EQ(value(fx, kParamAttackTime), 30.0f) << c.what;
        EXPECT_EQ(value(fx, kParamHoldTime), 20.0f) << c.what;
        EXPECT_EQ(value(fx, kParamReleaseTime), 450.0f) << c.what;
        EXPECT_EQ(value(fx, kParamAttackTimeHi), 0.0f) << c.what;
        // The next edit counts from where the attack was set.
        edit(fx, kParamAttackTime, 40.0f);
        EXPECT_EQ(value(fx, kParamHoldTime), 10.0f) << c.what;
    }
}

// Within one gesture the partners follow from where it began: a drag that comes back leaves
// them where they were, a host's change of the dragged row meanwhile moves none of them, and
// where they end depends only on where the drag ends.
TEST(YUF_GQO_Links, WithinAGestureThePartnersFollowFromWhereItBegan)
{
    struct Step
    {
        float attack;
        bool byHost;
    };
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        float hold, release; // at the end of the gesture
    };
    // From attack 0, hold 20 (1..200), release 450 (20..500).
    const Case cases[] = {
        {"up past the hold's minimum and back", {{30, false}, {60, false}, {10, false}, {0, false}}, 20, 450},
        {"up and back in fine steps",
         {{5, false}, {15, false}, {25, false}, {35, false}, {20, false}, {0, false}},
         20,
         450},
        {"the host sets the attack between two steps", {{30, false}, {80, true}, {60, false}}, 1, 431},
        {"the host sets it last", {{10, false}, {70, true}}, 10, 450},
    };
    for (const Case& c : cases)
    {
        CYUF_GQO fx(nullptr);
        Tarsel::ParameterProperty* attack = fx.getPropertyById(kParamAttackTime);
        fx.beginEdit(attack);
        for (const Step& step : c.steps)
        {
            if (step.byHost)
            {
                const float hold = value(fx, kParamHoldTime);
                const float release = value(fx, kParamReleaseTime);
                Tarsel::HostChangeScope hosts(attack);
                attack->setValue(step.attack);
                EXPECT_EQ(value(fx, kParamHoldTime), hold) << c.what;
                EXPECT_EQ(value(fx, kParamReleaseTime), release) << c.what;
            }
            else
            {
                attack->setValue(step.attack);
                fx.automate(attack);
            }
        }
        fx.endEdit(attack);
        EXPECT_EQ(value(fx, kParamHoldTime), c.hold) << c.what;
        EXPECT_EQ(value(fx, kParamReleaseTime), c.release) << c.what;
    }

    // A hold dragged up and back gives the release back too.
    CYUF_GQO fx(nullptr);
    Tarsel::ParameterProperty* hold = fx.getPropertyById(kParamHoldTime);
    fx.beginEdit(hold);
    for (const float step : {50.0f, 150.0f, 200.0f, 20.0f})
        hold->setValue(step);
    fx.endEdit(hold);
    EXPECT_EQ(value(fx, kParamReleaseTime), 450.0f);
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
