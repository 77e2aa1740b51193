// What reaches the effect's open editor from other threads: host automation, the links an edit
// handed back there moves, tempo changes, restored time bases and detection modes. The
// views are never called on those threads; the next idle shows every change.

#include "EffectEditorRig.h"

#include "editor/BandEnvelopeDisplay.h"
#include "editor/EnvTimeOptionMenu.h"
#include "editor/TimeBase.h"
#include "effect/YUF_GQO_Parameters.h"
#include "framework/HostChangeScope.h"
#include "framework/ParameterViewRelay.h"
#include "gui/controls/VeskAnimKnob.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

// Runs the call on a thread of its own, as a host's audio thread, and waits for it.
template <typename Call> void onAnotherThread(Call call)
{
    std::thread(call).join();
}

TEST(EditorHandOver, HostAutomationOnAnotherThreadMovesTheKnobAtTheNextIdle)
{
    EffectEditorRig rig;
    ASSERT_TRUE(rig.open());
    Vesk::Vesk_AnimKnob* knob = rig.editor->getKeptViews().timeKnobs[0];
    ASSERT_NE(knob, nullptr);
    Tarsel::ParameterProperty* attack = knob->getParameter();
    ASSERT_NE(attack, nullptr);
    const float before = knob->getValue();
    const float target = before < 0.5f ? 0.8f : 0.2f;

    onAnotherThread([&] { attack->setNormalizedValue(target); });
    EXPECT_EQ(knob->getValue(), before) << "the knob was called on the automating thread";
    rig.editor->idle();
    EXPECT_FLOAT_EQ(knob->getValue(), attack->getNormalizedValue());
}

TEST(EditorHandOver, ALinkMovedOnAnotherThreadShowsAtTheNextIdle)
{
    EffectEditorRig rig;
    ASSERT_TRUE(rig.open());
    rig.parameter(kParamLinkEnvelopes)->setValue(1.0f);
    rig.editor->idle();
    Vesk::Vesk_AnimKnob* highAttack = rig.editor->getKeptViews().timeKnobs[3];
    ASSERT_NE(highAttack, nullptr);
    const float before = highAttack->getValue();

    // While the editor touches the low attack, a host hands its edit back on another thread (as
    // an AAX host does): the edit links there.
    Tarsel::ParameterProperty* lowAttack = rig.parameter(kParamAttackTime);
    rig.frame()->beginEdit(lowAttack);
    onAnotherThread(
        [&]
        {
            Tarsel::HostChangeScope handBack(lowAttack, Tarsel::HostChangeScope::Origin::Editor);
            lowAttack->setNormalizedValue(before < 0.5f ? 0.9f : 0.1f);
        });
    rig.frame()->endEdit(lowAttack);
    EXPECT_EQ(highAttack->getValue(), before);
    rig.editor->idle();
    EXPECT_FLOAT_EQ(highAttack->getValue(), rig.parameter(kParamAttackTimeHi)->getNormalizedValue());
    EXPECT_NE(highAttack->getValue(), before) << "the link moved the high band with the low";
}

TEST(EditorHandOver, ATempoChangeOnTheAudioThreadShowsAtTheNextIdle)
{
    EffectEditorRig rig;
    ASSERT_TRUE(rig.open());
    rig.rig.effect.setTempo(128.0f);
    Vesk::Vesk_AnimKnob* release = rig.editor->getKeptViews().timeKnobs[2];
    CEnvelopeDisplay* low = rig.editor->getKeptViews().envelopes[0];
    ASSERT_TRUE(release && low);
    const float increment = release->getWheelIncrement();

    onAnotherThread([&] { rig.rig.effect.setTempo(64.0f); });
    EXPECT_EQ(release->getWheelIncrement(), increment);
    EXPECT_EQ(low->getTempo(), 128.0f);
    // The scopes are no views: their length follows at once.
    EXPECT_NEAR(rig.rig.effect.getScopeDataProvider(0)->getLengthMs(),
                2 * noteValueToMilliseconds(64.0f, kNoteValueQuarter) * rig.editor->getTimeMultiplier(), 0.01f);
    rig.editor->idle();
    EXPECT_NEAR(release->getWheelIncrement(), 5.0f / (480.0f / 64.0f * 128.0f), 1e-6f);
    EXPECT_EQ(low->getTempo(), 64.0f);
}

TEST(EditorHandOver, ARestoredTimeBaseAndDetectionModeFromAnotherThreadShowAtTheNextIdle)
{
    EffectEditorRig rig;
    ASSERT_TRUE(rig.open());
    const YUF_GQO_Editor::KeptViews& kept = rig.editor->getKeptViews();
    ASSERT_TRUE(kept.timeBaseMenu && kept.envelopes[0] && kept.sensitivityKnob);
    // The threshold band shows in level mode while the scope shows the side chain.
    rig.parameter(kParamScopeSource)->setValue(2.0f);
    rig.editor->setAudioTriggerMode(0);
    rig.editor->setTimeMultiplier(1.0f);
    const float menuBefore = kept.timeBaseMenu->getValue();

    onAnotherThread(
        [&]
        {
            rig.editor->setTimeMultiplier(0.5f);
            rig.editor->setAudioTriggerMode(1);
        });
    EXPECT_EQ(kept.timeBaseMenu->getValue(), menuBefore);
    EXPECT_EQ(kept.envelopes[0]->getTimeMultiplier(), 1.0f);
    EXPECT_FALSE(kept.envelopes[0]->showsThreshold());
    rig.editor->idle();
    EXPECT_EQ(int(kept.timeBaseMenu->getValue()), YUF_GQO_Editor::timeBaseEntryOf(0.5f));
    EXPECT_EQ(kept.envelopes[0]->getTimeMultiplier(), 0.5f);
    EXPECT_TRUE(kept.envelopes[0]->showsThreshold());
}

} // namespace
