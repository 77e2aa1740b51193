// The effect editor's view tree: every view where the layout puts it, bound to its parameter, and
// each control moving its parameter (and the parameter moving the control).

#include "EffectEditorRig.h"

#include "editor/EditorBitmaps.h"
#include "effect/YUF_GQO_Parameters.h"
#include "gui/Bitmap.h"
#include "gui/controls/ButtonBar.h"
#include "gui/controls/RadioGroup.h"
#include "gui/controls/TextLabel.h"
#include "gui/controls/VUBitmap.h"
#include "gui/controls/VeskAnimKnob.h"
#include "gui/controls/VeskParamDisplay.h"
#include "gui/controls/VeskTextEdit.h"

#include <gtest/gtest.h>

namespace
{

// One knob to find: the point passed to viewAt, the parameter id it must be bound to, and whether
// it is an inner knob; small selects a 46-pixel size and a 23-pixel half width in the tests below,
// 80 and 40 otherwise.
struct KnobCase
{
    double x, y;
    int32_t parameter;
    bool small; // the inner knob of a pair
};

// Every knob of the columns, with the edit that shows its value.
const KnobCase kKnobs[] = {
    {26, 407, kParamSplitFreq, false},       {726, 249, kParamOutputGain, false},
    {26, 249, kParamInputGain, false},       {26, 540, kParamLowBandVolume, false},
    {124, 540, kParamHighBandVolume, false}, {228, 407, kParamStrength, false},
    {228, 540, kParamStrengthHi, false},     {326, 407, kParamAttackCurve, false},
    {343, 425, kParamAttackTime, true},      {326, 540, kParamAttackCurveHi, false},
    {343, 558, kParamAttackTimeHi, true},    {424, 407, kParamHoldTime, false},
    {424, 540, kParamHoldTimeHi, false},     {522, 407, kParamReleaseCurve, false},
    {539, 425, kParamReleaseTime, true},     {522, 540, kParamReleaseCurveHi, false},
    {539, 558, kParamReleaseTimeHi, true},   {628, 407, kParamEq1Freq, false},
    {645, 425, kParamEq1Gain, true},         {726, 407, kParamEq2Freq, false},
    {743, 425, kParamEq2Gain, true},         {628, 540, kParamEq1Width, false},
    {726, 540, kParamEq2Width, false},
};

// A fatal failure in SetUp skips the test body, so no test runs against an editor that did not
// open.
class EditorTreeTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(rig.open()); }
    EffectEditorRig rig;
};

// The editor's rect must match the background bitmap exactly, and the bitmap must be taller than
// 688, the bottom of the status label checked in HintTextsGoToTheStatusLine.
TEST_F(EditorTreeTest, WindowTakesTheBackgroundSize)
{
    Vesk::CBitmap* background = getEditorBitmap(kBitmapBackground);
    ASSERT_NE(background, nullptr);
    CRectangle* rect = nullptr;
    // getRect hands out a pointer to the editor's own rect through the out parameter; width and
    // height are right minus left and bottom minus top.
    ASSERT_TRUE(rig.editor->getRect(&rect));
    EXPECT_EQ(rect->right - rect->left, background->getWidth());
    EXPECT_EQ(rect->bottom - rect->top, background->getHeight());
    EXPECT_GT(background->getWidth(), 815);
    EXPECT_GT(background->getHeight(), 688);
    EXPECT_EQ(rig.frame()->getBackground(), background);
}

TEST_F(EditorTreeTest, KnobsSitWhereTheColumnsPutThemAndFollowTheirParameters)
{
    for (const KnobCase& knob : kKnobs)
    {
        // The loop body is shared by all 23 knobs, so the parameter id is attached to any failure
        // in this pass.
        SCOPED_TRACE(knob.parameter);
        auto* view = dynamic_cast<Vesk::Vesk_AnimKnob*>(rig.viewAt("Vesk_AnimKnob", knob.x, knob.y));
        // An ASSERT inside the loop ends the whole test at the first knob that is not found,
        // leaving the later knobs unchecked.
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getParameter(), rig.parameter(knob.parameter));
        const CRectangle* size = view->getViewSizePtr();
        EXPECT_EQ(size->right - size->left, knob.small ? 46 : 80);
        EXPECT_EQ(size->bottom - size->top, knob.small ? 46 : 80);
        EXPECT_EQ(view->getFrameCount(), 128);

        // The host moves the parameter: the knob follows.
        rig.parameter(knob.parameter)->setNormalizedValue(0.25f);
        // The knob's value is compared with the normalized 0.25 with no idle call between, so the
        // knob works on the normalized scale and follows the host at once.
        EXPECT_NEAR(view->getValue(), 0.25f, 1e-4f);
    }
}

TEST_F(EditorTreeTest, EveryKnobHasAValueEditOnItsParameter)
{
    auto edits = rig.views("Vesk_TextEdit");
    for (const KnobCase& knob : kKnobs)
    {
        SCOPED_TRACE(knob.parameter);
        int found = 0;
        for (Vesk::CView* view : edits)
        {
            auto* edit = static_cast<Vesk::Vesk_TextEdit*>(view);
            if (edit->getParameter() == rig.parameter(knob.parameter))
                ++found;
        }
        // found counts matches across all edits, so a missing edit reads 0 and a duplicate reads
        // 2.
        EXPECT_EQ(found, 1);
    }
    // An outer knob's value sits 53 pixels above it, a single knob's 3 pixels down.
    auto* eq1 = rig.viewAt("Vesk_TextEdit", 628, 407 - 53);
    ASSERT_NE(eq1, nullptr);
    EXPECT_EQ(static_cast<Vesk::Vesk_TextEdit*>(eq1)->getParameter(), rig.parameter(kParamEq1Freq));
    // The split frequency knob stands alone at (26, 407), so its edit is probed 3 pixels lower, at
    // 410.
    auto* split = rig.viewAt("Vesk_TextEdit", 26, 410);
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(static_cast<Vesk::Vesk_TextEdit*>(split)->getParameter(), rig.parameter(kParamSplitFreq));
}

// A drag of 40 pixels from 0.02 must land near 0.22, which is 0.02 plus 40/200: the full range
// spans about 200 pixels.
TEST_F(EditorTreeTest, DraggingEachKnobMovesItsParameter)
{
    for (const KnobCase& knob : kKnobs)
    {
        SCOPED_TRACE(knob.parameter);
        Tarsel::ParameterProperty* bound = rig.parameter(knob.parameter);
        // Below every snap point of the columns.
        bound->setNormalizedValue(0.02f);
        const double half = knob.small ? 23 : 40;
        // Outer knobs are taken at their ring, beside the inner knob of a pair.
        const double x = knob.x + half, y = knob.small ? knob.y + half : knob.y + 6;
        rig.drag(x, y, 40);
        EXPECT_NEAR(bound->getNormalizedValue(), 0.22f, 0.02f);
    }
}

TEST_F(EditorTreeTest, MetersTakeTheEditorsOwnLevelParameters)
{
    auto meters = rig.views("Vesk_VUBitmap");
    // Exactly two meters must exist, so the two point lookups below cannot both fall on the same
    // one.
    ASSERT_EQ(meters.size(), 2u);
    auto* output = static_cast<Vesk::Vesk_VUBitmap*>(rig.viewAt("Vesk_VUBitmap", 715, 62));
    auto* input = static_cast<Vesk::Vesk_VUBitmap*>(rig.viewAt("Vesk_VUBitmap", 28, 62));
    ASSERT_NE(output, nullptr);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(output->getLevelParameter(), rig.editor->getOutputMeterParameter());
    EXPECT_EQ(input->getLevelParameter(), rig.editor->getInputMeterParameter());
    // Bitmap 0 is the right channel's and bitmap 1 the left channel's.
    EXPECT_EQ(output->getBitmap(0), getEditorBitmap(kBitmapOutVuRight));
    EXPECT_EQ(output->getBitmap(1), getEditorBitmap(kBitmapOutVuLeft));
    EXPECT_EQ(input->getBitmap(0), getEditorBitmap(kBitmapInVuRight));
    EXPECT_EQ(output->getViewSizePtr()->bottom, 262);
    EXPECT_EQ(rig.editor->getOutputMeterParameter()->getId(), YUF_GQO_Editor::kOutputMeterId);
    EXPECT_STREQ(rig.editor->getInputMeterParameter()->getIdentifier(), "IN_VULEVEL_L_R");
    EXPECT_EQ(rig.editor->getInputMeterParameter()->getMax(), 10000.0f);
}

TEST_F(EditorTreeTest, RadioGroupsSelectTheirParameterEntries)
{
    struct RadioCase
    {
        double x, y;
        int32_t parameter;
        double dx, dy; // entry pitch
    };
    // The listen-to entries run down a column 21 pixels apart; the trigger mode and filter type
    // entries run across a row, 49 and 52 pixels apart.
    const RadioCase radios[] = {
        {135, 420, kParamListenTo, 0, 21},
        {187, 54, kParamTriggerMode, 49, 0},
        {615, 54, kParamFilterType, 52, 0},
    };
    for (const RadioCase& radio : radios)
    {
        SCOPED_TRACE(radio.parameter);
        auto* group = dynamic_cast<Vesk::Vesk_RadioGroup*>(rig.viewAt("Vesk_RadioGroup", radio.x, radio.y));
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->entryCount(), 3);
        EXPECT_EQ(group->getParameter(), rig.parameter(radio.parameter));
        // The order 2, 0, 1 reaches every entry, and each click moves away from the entry chosen
        // before it.
        for (int entry : {2, 0, 1})
        {
            // The +7 clicks inside the entry; for example, trigger mode entry 1 is clicked at (187
            // + 49 + 7, 54 + 7) = (243, 61).
            rig.click(radio.x + radio.dx * entry + 7, radio.y + radio.dy * entry + 7);
            EXPECT_EQ(rig.parameter(radio.parameter)->getIntValue(), entry);
            EXPECT_EQ(group->getSelected(), entry);
        }
    }
}

TEST_F(EditorTreeTest, LayoutButtonsWriteTheDisplaySwitch)
{
    auto* bar = dynamic_cast<Vesk::Vesk_ButtonBar*>(rig.viewAt("Vesk_ButtonBar", 110, 310));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getButtonCount(), 9);
    EXPECT_EQ(bar->getParameter(), rig.parameter(kParamDisplaySwitch));
    const CRectangle* area = bar->getMouseableAreaPtr();
    EXPECT_EQ(area->left, 124);
    EXPECT_EQ(area->top, 334);
    EXPECT_EQ(area->right, 714);
    EXPECT_EQ(area->bottom, 372);
    // The +1 counts the right edge column as part of the area: 591 / 9 gives about 65.67 pixels
    // per button, so layout 8 is clicked near x 682.2 and layout 0 near 156.8.
    const double button = (714 - 124 + 1) / 9.0;
    for (int layout : {8, 0, 3, 6})
    {
        rig.click(124 + button * (layout + 0.5), 350);
        EXPECT_EQ(rig.parameter(kParamDisplaySwitch)->getIntValue(), layout);
        // Both the parameter and the editor's own layout must follow the click.
        EXPECT_EQ(rig.editor->getLayout(), layout);
    }
}

TEST_F(EditorTreeTest, PresetNameAndSensitivityControls)
{
    auto* name = dynamic_cast<Vesk::Vesk_TextEdit*>(rig.viewAt("Vesk_TextEdit", 76, 10));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getParameter(), rig.rig.effect.getProgramNameProperty());
    EXPECT_STREQ(name->getText(), rig.rig.effect.getCurrentProgramName());

    auto* sensitivity = dynamic_cast<Vesk::Vesk_AnimKnob*>(rig.viewAt("Vesk_AnimKnob", 411, 51));
    ASSERT_NE(sensitivity, nullptr);
    EXPECT_EQ(sensitivity->getParameter(), rig.parameter(kParamTriggerSense));
    // The sensitivity knob has 65 frames, unlike the 128 of the column knobs.
    EXPECT_EQ(sensitivity->getFrameCount(), 65);
    EXPECT_EQ(rig.editor->getKeptViews().sensitivityKnob, sensitivity);
    auto* value = rig.viewAt("Vesk_ParamDisplay", 429, 51);
    ASSERT_NE(value, nullptr);
    // The value display at (429, 51) is bound to the same parameter as the knob.
    EXPECT_EQ(static_cast<Vesk::CControl*>(value)->getParameter(), rig.parameter(kParamTriggerSense));
}

// The sensitivity's text names its unit itself ("%" or "dB" by the detection mode); the
// display, which shows units, adds none.
TEST_F(EditorTreeTest, SensitivityValueShowsOneUnitInEitherDetectionMode)
{
    auto* value = dynamic_cast<Vesk::Vesk_ParamDisplay*>(rig.viewAt("Vesk_ParamDisplay", 429, 51));
    ASSERT_NE(value, nullptr);
    struct Case
    {
        int32_t mode;
        const char* text;
    };
    // Only the detection mode changes between the cases, not the sensitivity parameter, so the
    // same value reads as -18.06dB in level mode and 6.07% in transient mode.
    for (const Case& c : {Case{kAudioTriggerLevel, "-18.06dB"}, Case{kAudioTriggerTransient, "6.07%"}})
    {
        rig.rig.effect.setAudioTriggerMode(c.mode);
        EXPECT_STREQ(value->getText(), c.text) << c.mode;
    }
}

TEST_F(EditorTreeTest, HintTextsGoToTheStatusLine)
{
    auto* frame = static_cast<CMyFrame*>(rig.frame());
    Vesk::CTextLabel* status = frame->getStatusLabel();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->getViewSizePtr()->left, 180);
    EXPECT_EQ(status->getViewSizePtr()->bottom, 688);
    frame->setHintText("Attack: 10.00 ms");
    EXPECT_STREQ(status->getText(), "Attack: 10.00 ms");
    // Hovering a knob shows its parameter.
    rig.window()->mouseMoved(26 + 40, 407 + 6, 0);
    // rfind starting at 0 can only match at position 0, so this checks that the text begins with
    // the prefix; the value after the prefix is left unchecked.
    EXPECT_EQ(std::string(status->getText()).rfind("Split Frequency: ", 0), 0u) << status->getText();
}

TEST_F(EditorTreeTest, AClickShowsTheNewValueInTheStatusLineWithoutAMove)
{
    Vesk::CTextLabel* status = static_cast<CMyFrame*>(rig.frame())->getStatusLabel();
    ASSERT_NE(status, nullptr);
    struct Case
    {
        double x, y; // the entry clicked
        int32_t parameter;
        const char* before;
        const char* after;
    };
    // Entries: Audio, MIDI, Host Sync.
    const Case cases[] = {
        {187 + 7, 54 + 7, kParamTriggerMode, "Trigger Mode: Host Sync", "Trigger Mode: Audio"},
        {187 + 49 + 7, 54 + 7, kParamTriggerMode, "Trigger Mode: Audio", "Trigger Mode: MIDI"},
        {615 + 52 * 2 + 7, 54 + 7, kParamFilterType, "FilterType: Digital", "FilterType: Steep"},
    };
    // These starting values give the first hover texts: trigger mode 2 reads Host Sync and filter
    // type 0 reads Digital. The cases run in order, so the second hover expects the value the
    // first click left.
    rig.parameter(kParamTriggerMode)->setValue(2.0f);
    rig.parameter(kParamFilterType)->setValue(0.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.after);
        rig.window()->mouseMoved(c.x, c.y, 0);
        EXPECT_STREQ(status->getText(), c.before);
        // No mouse move follows the click, so the new text must come from the click itself.
        rig.click(c.x, c.y);
        EXPECT_STREQ(status->getText(), c.after);
    }
}

TEST_F(EditorTreeTest, TimeKnobsAreKeptAndReleaseKnobsSnapToOneBeat)
{
    const YUF_GQO_Editor::KeptViews& kept = rig.editor->getKeptViews();
    const int32_t timeParameters[6] = {kParamAttackTime,   kParamHoldTime,   kParamReleaseTime,
                                       kParamAttackTimeHi, kParamHoldTimeHi, kParamReleaseTimeHi};
    for (int i = 0; i < 6; ++i)
    {
        ASSERT_NE(kept.timeKnobs[i], nullptr);
        EXPECT_EQ(kept.timeKnobs[i]->getParameter(), rig.parameter(timeParameters[i]));
    }
    // The release knobs are the same objects as the third and sixth time knobs, not separate
    // views.
    EXPECT_EQ(kept.releaseKnobs[0], kept.timeKnobs[2]);
    EXPECT_EQ(kept.releaseKnobs[1], kept.timeKnobs[5]);

    // Attack 0 ms and hold 20 ms: release fills the beat at (468.75 - 20 - 0 - 20) / 480.
    rig.parameter(kParamAttackTime)->setValue(0.0f);
    rig.parameter(kParamHoldTime)->setValue(20.0f);
    Tarsel::ParameterProperty* release = rig.parameter(kParamReleaseTime);
    // The target is worked out on this range: 0.8932 normalized is about 20 + 0.8932 * 480 =
    // 448.75 ms.
    ASSERT_EQ(release->getMin(), 20.0f);
    ASSERT_EQ(release->getMax(), 500.0f);
    release->setNormalizedValue(0.3f);
    // A drag that ends near the snap point sticks to it.
    const double target = 0.8932;
    // The drag starts in the middle of the inner release knob, at (562, 448), and runs 118.64 + 4
    // = 122.64 pixels; unsnapped it would end near 0.3 + 122.64 / 200 = 0.913, about 0.02 past the
    // snap point.
    rig.drag(539 + 23, 425 + 23, (target - 0.3) * 200 + 4);
    EXPECT_NEAR(release->getNormalizedValue(), target, 1e-3);
}

} // namespace

namespace
{

// The controls reach the audio: the output knob turned down, the input gain up, a band muted by
// the listen-to choice.
TEST_F(EditorTreeTest, ControlsChangeTheAudio)
{
    const StereoSignal input = sine(22050, 220.0f, 0.25f, 44100.0f);
    rig.parameter(kParamTriggerMode)->setValue(1.0f); // MIDI: no notes, no ducking
    // The RMS is taken over samples 11025 to 22050, the second half of the half-second tone; a
    // 0.25 sine has an RMS of about 0.177, so the 0.05 floor only requires that most of the tone
    // gets through.
    const float before = rms(rig.rig.run(input).left, 11025, 22050);
    ASSERT_GT(before, 0.05f);

    // The grab is on the output knob's ring at (766, 255); at about 200 pixels per full range,
    // -100 pixels lowers it by about 0.5 normalized.
    rig.drag(726 + 40, 249 + 6, -100); // output gain halfway down its range
    const float quieter = rms(rig.rig.run(input).left, 11025, 22050);
    EXPECT_LT(quieter, before * 0.5f);

    // The output gain is reset first, so the drop measured next comes from the band choice alone.
    rig.parameter(kParamOutputGain)->resetToDefault();
    // Listen-to entry 2 is clicked at (142, 469).
    rig.click(135 + 7, 420 + 2 * 21 + 7); // listen to the high band alone: a 220 Hz tone goes
    EXPECT_EQ(rig.parameter(kParamListenTo)->getIntValue(), 2);
    const float highOnly = rms(rig.rig.run(input).left, 11025, 22050);
    EXPECT_LT(highOnly, before * 0.2f);
}

TEST_F(EditorTreeTest, HostChangesShowInSwitchesAndTexts)
{
    auto* trigger = static_cast<Vesk::Vesk_RadioGroup*>(rig.viewAt("Vesk_RadioGroup", 187, 54));
    auto* bar = static_cast<Vesk::Vesk_ButtonBar*>(rig.viewAt("Vesk_ButtonBar", 110, 310));
    auto* name = static_cast<Vesk::Vesk_TextEdit*>(rig.viewAt("Vesk_TextEdit", 76, 10));
    // static_cast cannot detect a view of the wrong type, so the null checks only catch a lookup
    // that found nothing.
    ASSERT_TRUE(trigger && bar && name);
    rig.parameter(kParamTriggerMode)->setValue(2.0f);
    EXPECT_EQ(trigger->getSelected(), 2);
    rig.parameter(kParamDisplaySwitch)->setValue(7.0f);
    EXPECT_EQ(bar->getCurrentIndex(), 7);
    rig.rig.effect.setProgramName("05-Pumping Kick");
    // The edit shows the name without its leading "05-".
    EXPECT_STREQ(name->getText(), "Pumping Kick");
}

} // namespace
