// The effect editor's view tree and its reactions to the layout, trigger mode, overlay and
// envelope time parameters.

#include "editor/BandEnvelopeDisplay.h"
#include "editor/ChannelChoosers.h"
#include "editor/EQDisplay.h"
#include "editor/EditorBitmaps.h"
#include "editor/EnvTimeOptionMenu.h"
#include "editor/LinkButton.h"
#include "editor/MemorySwitch.h"
#include "editor/MiniDial.h"
#include "editor/MouseWatcher.h"
#include "editor/PresetBrowser.h"
#include "editor/SysPage.h"
#include "editor/TimeBase.h"
#include "editor/TimeTextEdit.h"
#include "editor/YUF_GQO_Editor.h"
#include "effect/YUF_GQO.h"
#include "effect/YUF_GQO_Parameters.h"
#include "framework/ParameterViewRelay.h"
#include "gui/Bitmap.h"
#include "gui/FontDesc.h"
#include "gui/controls/ButtonBar.h"
#include "gui/controls/DisplayColors.h"
#include "gui/controls/RadioGroup.h"
#include "gui/controls/ScopeRenderer.h"
#include "gui/controls/TextLabel.h"
#include "gui/controls/TextLabelInfo.h"
#include "gui/controls/VUBitmap.h"
#include "gui/controls/VeskAnimKnob.h"
#include "gui/controls/VeskTextEdit.h"
#include "update/UpdateNotification.h"

#include <cmath>

namespace
{

// The shared display area of the spectrum, both envelopes and the settings page.
constexpr CRectangle kDisplayArea{135, 77, 705, 327};
// The number of frames in the big and small knob strips; a strip's frame height is its height
// divided by this.
constexpr int32_t kDialFrames = 128;
// The number of frames in the sensitivity dial's strip.
constexpr int32_t kMiniDialFrames = 65;
// The number of frames in the layout bar's strip, one more than its buttons.
constexpr int32_t kButtonBarFrames = 10;
// One button for each row of kLayouts.
constexpr int32_t kLayoutButtons = 9;
// The index of the last layout row, the settings page. applyLayout accepts 0 to this, and
// applyTriggerMode hides the choosers at this value and above.
constexpr int32_t kSettingsLayout = 8;

CRectangle rectAt(double x, double y, double width, double height)
{
    // Turns a position and size into edges: rectAt(26, 407, 40, 40) spans 26 to 66 across and 407
    // to 447 down.
    return CRectangle{x, y, x + width, y + height};
}

CRectangle moved(const CRectangle& r, double dy)
{
    // Shifts the top and bottom by dy and leaves the left and right as they are.
    return CRectangle{r.left, r.top + dy, r.right, r.bottom + dy};
}

enum class EditKind
{
    // A plain value edit.
    Plain,
    // A time edit, which is also given the effect.
    Time,
};

// One knob column entry: a single knob or an outer and inner pair.
struct KnobPlace
{
    // The top left of the single knob or of the outer knob; an inner knob sits 17 to the right and
    // 18 down from it.
    double x, y;
    // True for a big outer knob holding a small inner knob.
    bool pair;
    // The parameter index of the single knob or of the outer knob.
    int32_t outer;
    float outerSnap; // negative: no snap
    int32_t inner;   // pairs only
    float innerSnap;
    EditKind edit; // of the single knob, or the inner knob of a pair
    int32_t keep;  // which kept knob the single or inner knob is: -1 none
};

// Kept time knobs: 0..2 attack, hold, release of the low band, 3..5 of the high band.
constexpr KnobPlace kKnobPlaces[] = {
    {26, 407, false, kParamSplitFreq, -1, -1, -1, EditKind::Plain, -1},
    {726, 249, false, kParamOutputGain, 0.8334f, -1, -1, EditKind::Plain, -1},
    {26, 249, false, kParamInputGain, 0.8334f, -1, -1, EditKind::Plain, -1},
    {26, 540, false, kParamLowBandVolume, -1, -1, -1, EditKind::Plain, -1},
    {124, 540, false, kParamHighBandVolume, -1, -1, -1, EditKind::Plain, -1},
    {228, 407, false, kParamStrength, -1, -1, -1, EditKind::Plain, -1},
    {228, 540, false, kParamStrengthHi, -1, -1, -1, EditKind::Plain, -1},
    {326, 407, true, kParamAttackCurve, 0.5f, kParamAttackTime, -1, EditKind::Time, 0},
    {326, 540, true, kParamAttackCurveHi, 0.5f, kParamAttackTimeHi, -1, EditKind::Time, 3},
    {424, 407, false, kParamHoldTime, -1, -1, -1, EditKind::Time, 1},
    {424, 540, false, kParamHoldTimeHi, -1, -1, -1, EditKind::Time, 4},
    {522, 407, true, kParamReleaseCurve, 0.5f, kParamReleaseTime, -1, EditKind::Time, 2},
    {522, 540, true, kParamReleaseCurveHi, 0.5f, kParamReleaseTimeHi, -1, EditKind::Time, 5},
    {628, 407, true, kParamEq1Freq, -1, kParamEq1Gain, 0.5f, EditKind::Plain, -1},
    {726, 407, true, kParamEq2Freq, -1, kParamEq2Gain, 0.5f, EditKind::Plain, -1},
    {628, 540, false, kParamEq1Width, -1, -1, -1, EditKind::Plain, -1},
    {726, 540, false, kParamEq2Width, -1, -1, -1, EditKind::Plain, -1},
};

// The parameters the editor follows, in the order it starts listening.
constexpr int32_t kFollowed[] = {kParamDisplaySwitch, kParamTriggerMode,  kParamAttackTime,
                                 kParamHoldTime,      kParamAttackTimeHi, kParamHoldTimeHi,
                                 kParamToggleOverlay, kParamScopeMode};

// What each layout shows: the three positions, then the EQ display, the low and high envelope,
// the settings page and the time controls.
struct LayoutRow
{
    // Values written to the position parameters of the spectrum, the low envelope and the high
    // envelope.
    float fftPosition, lowPosition, highPosition;
    // Whether each view shows in this layout; time covers both the time base and the offset
    // controls.
    bool eq, low, high, settings, time;
};
// Row i is used when the display switch is i. Rows 0 to 7 show parts of the display area, and row
// 8 shows only the settings page.
constexpr LayoutRow kLayouts[] = {
    {1, 0, 0, true, false, false, false, false}, {0, 1, 0, false, true, false, false, true},
    {0, 0, 1, false, false, true, false, true},  {2, 0, 3, true, false, true, false, true},
    {2, 3, 0, true, true, false, false, true},   {0, 2, 3, false, true, true, false, true},
    {4, 8, 9, true, true, true, false, true},    {2, 6, 9, true, true, true, false, true},
    {0, 0, 0, false, false, false, true, false},
};

void setShown(Vesk::CView* view, bool shown)
{
    // Views that were never built, or were cleared at close, are skipped.
    if (view)
        view->setVisible(shown);
}

} // namespace

void YUF_GQO_Editor::buildKnobs(Vesk::CFrame* frame)
{
    // Big dials serve single and outer knobs; small dials serve the inner knobs of pairs.
    Vesk::CBitmap* big = getEditorBitmap(kBitmapBigDial);
    Vesk::CBitmap* small = getEditorBitmap(kBitmapSmallDial);

    auto knob = [&](Vesk::CBitmap* strip, double x, double y, int32_t index, float snap)
    {
        // A missing strip leaves the knob with zero size.
        const double frameHeight = strip ? strip->getHeight() / kDialFrames : 0.0;
        const double width = strip ? strip->getWidth() : 0.0;
        const CRectangle size = rectAt(x, y, width, frameHeight);
        const CPoint2D offset{0, 0};
        // The knob is bound to the indexed parameter, which is null without a property manager.
        auto* view = new Vesk::Vesk_AnimKnob(&size, nullptr, 0, kDialFrames, frameHeight, strip, &offset,
                                             parameter(index));
        view->setSnapWidth(0.1f);
        // A negative snap in the table turns snapping off; any other value becomes the snap point.
        view->setSnapEnabled(snap >= 0.0f);
        if (snap >= 0.0f)
            view->setSnapValue(snap);
        frame->addView(view);
        return view;
    };
    auto edit = [&](const CRectangle& size, int32_t index, EditKind kind, bool unitBelow)
    {
        Vesk::Vesk_TextEdit* view =
            kind == EditKind::Time ? new CTimeTextEdit(effect_, &size, 0, "", nullptr, 0, parameter(index))
                                   : new Vesk::Vesk_TextEdit(&size, 0, "", nullptr, 0, parameter(index));
        view->setHoriAlign(1);
        view->setEditable(true);
        view->setShowDecimals(true);
        view->setFont(gDefaultFont, 9);
        view->setFontColor(kColorText);
        // The unit goes on a second line under single and inner knobs, and stays on one line for
        // outer knobs, whose edit sits above them.
        view->setUnitOnSecondLine(unitBelow);
        frame->addView(view);
        return view;
    };

    // Views are made and added to the frame in table order.
    for (const KnobPlace& place : kKnobPlaces)
    {
        Vesk::Vesk_AnimKnob* kept = nullptr;
        if (!place.pair)
        {
            kept = knob(big, place.x, place.y, place.outer, place.outerSnap);
            // The value edit takes the knob's rectangle moved 3 down.
            edit(moved(*kept->getViewSizePtr(), 3), place.outer, place.edit, true);
        }
        else
        {
            Vesk::Vesk_AnimKnob* outer = knob(big, place.x, place.y, place.outer, place.outerSnap);
            // The outer knob's edit sits 53 above its knob and is always plain.
            edit(moved(*outer->getViewSizePtr(), -53), place.outer, EditKind::Plain, false);
            // The small knob is offset 17 right and 18 down inside the big one.
            kept = knob(small, place.x + 17, place.y + 18, place.inner, place.innerSnap);
            kept->setCircularHitArea(true);
            // Clicks count only within a circle of half the small knob's width, which leaves the
            // outer knob's ring to the outer knob.
            kept->setHitRadius(int((kept->getViewSizePtr()->right - kept->getViewSizePtr()->left) / 2));
            edit(moved(*kept->getViewSizePtr(), 2), place.inner, place.edit, true);
        }
        // In a pair the kept knob is the inner one, which carries the time parameter.
        if (place.keep >= 0)
            kept_.timeKnobs[place.keep] = kept;
    }
    // The release knobs are time knobs 2 and 5, kept a second time for updateReleaseSnap.
    kept_.releaseKnobs[0] = kept_.timeKnobs[2];
    kept_.releaseKnobs[1] = kept_.timeKnobs[5];
}

void YUF_GQO_Editor::buildDisplayArea(Vesk::CFrame*)
{
    // The right-click menu of the whole area.
    CMouseWatcherInfo watcher;
    // The watcher covers the whole display area, the same rectangle the spectrum, envelopes and
    // settings page use.
    watcher.rect = kDisplayArea;
    watcher.effect = effect_;
    // Each view made from an info record is left in the record's view field, which is read back
    // below.
    addViewFromInfo(&watcher, nullptr);

    // The spectrum with the EQ curve.
    EQDISPLAY::EQControlInfo eq;
    eq.rect = kDisplayArea;
    eq.manager = properties_;
    // The EQ display gets the spectrum position parameter that applyLayout writes.
    eq.positionParameter = parameter(kParamFftPos);
    eq.bandCount = 2;
    eq.bands[0] = {parameter(kParamEq1Freq), parameter(kParamEq1Gain), parameter(kParamEq1Width)};
    eq.bands[1] = {parameter(kParamEq2Freq), parameter(kParamEq2Gain), parameter(kParamEq2Width)};
    // The EQ display draws the same renderer that onAudioBlock feeds.
    eq.spectrum = spectrum_.get();
    addViewFromInfo(&eq, nullptr);
    kept_.eqDisplay = static_cast<EQDISPLAY::CEQDisplay*>(eq.view);

    // The band envelopes over their scopes.
    struct Band
    {
        int32_t attackTime, attackCurve, holdTime, releaseTime, releaseCurve, strength, position;
        const char* title;
    };
    // The low band comes first and the high band second, matching envelopes, scopes_ and the
    // providers' band numbers.
    const Band bands[2] = {
        {kParamAttackTime, kParamAttackCurve, kParamHoldTime, kParamReleaseTime, kParamReleaseCurve,
         kParamStrength, kParamLowBandEnvPos, "Lowband Envelope"},
        {kParamAttackTimeHi, kParamAttackCurveHi, kParamHoldTimeHi, kParamReleaseTimeHi, kParamReleaseCurveHi,
         kParamStrengthHi, kParamHighBandEnvPos, "Highband Envelope"},
    };
    for (int32_t band = 0; band < 2; ++band)
    {
        const Band& b = bands[band];
        CEnvelopeDisplay::CInfo info;
        info.rect = kDisplayArea;
        info.handleBitmap = nullptr;
        info.tempoScaling = true;
        info.threeStateHandle = true;
        info.absoluteTime = true;
        info.manager = properties_;
        info.attackTimeIndex = b.attackTime;
        info.attackCurveIndex = b.attackCurve;
        info.holdTimeIndex = b.holdTime;
        info.releaseTimeIndex = b.releaseTime;
        info.releaseCurveIndex = b.releaseCurve;
        info.strengthIndex = b.strength;
        info.overlayId = kParamToggleOverlay;
        info.positionId = b.position;
        info.sensitivityId = kParamTriggerSense;
        info.triggerModeId = kParamTriggerMode;
        info.title = b.title;
        // Each envelope draws over its own band's scope renderer.
        info.scope = scopes_[band].get();
        addViewFromInfo(&info, nullptr);
        auto* display = static_cast<CEnvelopeDisplay*>(info.view);
        // If no view is made, the kept envelope is null, which every later user checks.
        if (display)
            display->setFillMode(true, false, true, 0.5f);
        kept_.envelopes[band] = display;
    }

    // Layout buttons.
    Vesk::CBitmap* bar = getEditorBitmap(kBitmapButtonBar);
    Vesk::Vesk_ButtonBar::CInfo barInfo;
    barInfo.bitmap = bar;
    barInfo.frameCount = kButtonBarFrames;
    // A missing bitmap gives a zero frame height and zero width.
    barInfo.frameHeight = bar ? bar->getHeight() / kButtonBarFrames : 0.0;
    barInfo.rect = rectAt(110, 310, bar ? bar->getWidth() : 0.0, barInfo.frameHeight);
    // Nine steps, one for each layout row, bound to the display switch whose value applyLayout
    // reads.
    barInfo.stepCount = kLayoutButtons;
    barInfo.animate = 1;
    barInfo.parameter = parameter(kParamDisplaySwitch);
    addViewFromInfo(&barInfo, nullptr);
    if (barInfo.view)
    {
        // Only this strip of the bar takes mouse clicks.
        const CRectangle buttons{124, 334, 714, 372};
        barInfo.view->setMouseableArea(&buttons);
    }
}

void YUF_GQO_Editor::buildSettingsPage(Vesk::CFrame*)
{
    // Shown by the page itself while the display switch selects it.
    SYSPAGE::CSysPageDisplay::CInfo page;
    page.rect = kDisplayArea;
    page.manager = properties_;
    page.hintParameter = nullptr;
    // The page follows the display switch itself; applyLayout also sets its visibility.
    page.visibilityParameter = parameter(kParamDisplaySwitch);
    page.effect = effect_;
    addViewFromInfo(&page, nullptr);
    // Kept so applyLayout can show it; close clears it only after the base class has closed.
    kept_.settingsPage = page.view;
}

void YUF_GQO_Editor::buildMetersAndSwitches(Vesk::CFrame*)
{
    auto meter = [&](const CRectangle& rect, EditorBitmap first, EditorBitmap second, double offset,
                     Tarsel::ParameterProperty* level)
    {
        Vesk::Vesk_VUBitmap::CInfo info;
        info.rect = rect;
        // The meters are bound to the editor's own level parameters, not to any in the property
        // manager.
        info.parameter = level;
        info.firstBitmap = getEditorBitmap(first);
        info.secondBitmap = getEditorBitmap(second);
        // The offset of the second channel's bar inside the meter: 49 for output, 8 for input.
        info.secondChannelOffset = offset;
        info.spare = 0.0;
        info.generatedMeterWidth = 1.0f;
        info.gradientSplit = 0.5f;
        info.peakHeight = 3.0f;
        addViewFromInfo(&info, nullptr);
        return static_cast<Vesk::Vesk_VUBitmap*>(info.view);
    };
    kept_.outputMeter =
        meter(CRectangle{715, 62, 815, 262}, kBitmapOutVuRight, kBitmapOutVuLeft, 49, &outputMeterParameter_);
    kept_.inputMeter =
        meter(CRectangle{28, 62, 128, 262}, kBitmapInVuRight, kBitmapInVuLeft, 8, &inputMeterParameter_);

    struct RadioPlace
    {
        CRectangle rect;
        int32_t orientation;
        double width, height;
        int32_t index;
    };
    // Listen-to is vertical, and trigger mode and filter type are horizontal; each group has three
    // entries.
    const RadioPlace radios[] = {
        {CRectangle{135, 420, 195, 504}, 1, 80, 21, kParamListenTo},
        {CRectangle{187, 54, 344, 69}, 0, 49, 21, kParamTriggerMode},
        {CRectangle{615, 54, 771, 69}, 0, 52, 21, kParamFilterType},
    };
    for (const RadioPlace& place : radios)
    {
        Vesk::Vesk_RadioGroupControlInfo info;
        info.rect = place.rect;
        info.onBitmap = getEditorBitmap(kBitmapLedOn);
        info.offBitmap = getEditorBitmap(kBitmapLedOff);
        info.entryCount = 3;
        info.entriesGiven = 0;
        info.orientation = place.orientation;
        info.entryWidth = place.width;
        info.entryHeight = place.height;
        info.drawOffBitmap = 1;
        info.parameter = parameter(place.index);
        addViewFromInfo(&info, nullptr);
    }

    MEMBUTTON::GUIMemorySwitchInfo memory;
    // The memory switch starts 3 above the window's top edge; its mouse area is its whole
    // rectangle.
    memory.rect = rectAt(312, -3, 90, 49);
    memory.mouseableArea = memory.rect;
    memory.bitmap = getEditorBitmap(kBitmapMemoryButton);
    memory.effect = effect_;
    addViewFromInfo(&memory, nullptr);
}

void YUF_GQO_Editor::buildPresetControls(Vesk::CFrame* frame)
{
    Vesk::Vesk_TextEdit::CInfo name;
    name.rect = rectAt(76, 10, 195, 19);
    name.parameter = effect_->getProgramNameProperty();
    name.mouseEnabled = 1;
    name.style = 0;
    name.fontColor = kColorText;
    name.font = gDefaultFont;
    name.alignment = 1;
    name.fontSize = 14;
    // The name is limited to 30 characters.
    name.maxTextLength = 30;
    name.editFontSize = 14;
    addViewFromInfo(&name, nullptr);

    // The arrows stand right of the name; the browser opens the name edit to rename.
    CPresetBrowser::CInfo browser;
    // The browser's rectangle covers the 195-wide name plus 38 more for the arrows.
    browser.rect = rectAt(76, 10, 233, 19);
    browser.effect = effect_;
    browser.manager = properties_;
    browser.ownerFrame = frame;
    browser.presets = &effect_->getPresetStore();
    browser.presetName = effect_->getProgramNameProperty();
    browser.leftArrow = getEditorBitmap(kBitmapArrowLeft);
    browser.rightArrow = getEditorBitmap(kBitmapArrowRight);
    browser.downArrow = getEditorBitmap(kBitmapArrowDown);
    // The arrows start 195 across, at the name edit's right edge.
    browser.arrowOffsetX = 195;
    browser.arrowOffsetY = 4;
    browser.nameEdit = name.view;
    browser.drawFrame = 0;
    addViewFromInfo(&browser, nullptr);
}

void YUF_GQO_Editor::buildTriggerControls(Vesk::CFrame* frame)
{
    Tarsel::ParameterProperty* sensitivity = parameter(kParamTriggerSense);
    Vesk::CBitmap* mini = getEditorBitmap(kBitmapMiniDial);
    Vesk::Vesk_AnimKnob::CInfo knob;
    knob.bitmap = mini;
    knob.frameCount = kMiniDialFrames;
    knob.frameHeight = mini ? mini->getHeight() / kMiniDialFrames : 0.0;
    knob.rect = rectAt(411, 51, mini ? mini->getWidth() : 0.0, knob.frameHeight);
    knob.offset = CPoint2D{0, 0};
    knob.parameter = sensitivity;
    knob.snapWidth = 0.1f;
    // The snap point is the parameter's default, or 0.5 without a parameter. Snapping is switched
    // on and off by showAudioTriggerMode, which openHook calls after this.
    knob.snapValue = sensitivity ? float(sensitivity->getNormalizedDefaultValue()) : 0.5f;
    addViewFromInfo(&knob, nullptr);
    // Kept so the trigger mode can turn its snap on and off.
    kept_.sensitivityKnob = static_cast<Vesk::Vesk_AnimKnob*>(knob.view);

    Vesk::CTextLabelInfo value;
    value.kind = 107;
    value.rect = CRectangle{429, 51, 469, 63};
    value.parameter = sensitivity;
    value.mouseEnabled = 1;
    value.style = 0;
    value.fontColor = CColorRGBA{42, 43, 69, 255};
    value.font = gDefaultFont;
    value.alignment = 2;
    value.fontSize = 9;
    value.unitOnSecondLine = 0;
    value.fine = 1;
    addViewFromInfo(&value, nullptr);

    LINKBUTTON::LinkButtonInfo link;
    link.rect = CRectangle{425, 492, 510, 558};
    link.mouseableArea = CRectangle{435, 510, 500, 536};
    link.bitmap = getEditorBitmap(kBitmapLinkButton);
    link.parameter = parameter(kParamLinkEnvelopes);
    addViewFromInfo(&link, nullptr);

    // The trigger sources to listen to: a Transmitter's audio or a Keyrelay's notes.
    Vesk::CChannelChooserWindow::CInfo chooser;
    chooser.rect = CRectangle{135, 75, 405, 125};
    chooser.fontHeight = 8.0;
    chooser.arrowPlacement = Vesk::Vesk_AttachedWindow::kArrowOutsideDown;
    chooser.headerRect = CRectangle{75, 75, 140, 89};
    chooser.openStateParameter = nullptr;
    chooser.id = 0;
    chooser.effect = effect_;
    chooser.frame = frame;
    // The same record builds both choosers; only the title changes between them.
    chooser.title = "Transmtr.";
    // Both choosers are kept so applyTriggerMode can fold them and show at most one.
    kept_.transmitterChooser = new Vesk::CTransmitterWindow(&chooser);
    frame->addView(kept_.transmitterChooser);
    chooser.title = "Keyrelay";
    kept_.keyrelayChooser = new Vesk::CKeyrelayWindow(&chooser);
    frame->addView(kept_.keyrelayChooser);
}

void YUF_GQO_Editor::buildTimeControls(Vesk::CFrame* frame)
{
    auto label = [&](double x, double y, double width, const char* text)
    {
        const CRectangle size = rectAt(x, y, width, 12);
        auto* view = new Vesk::Vesk_Label(&size, text, nullptr, 0, nullptr);
        view->setTransparency(true);
        view->setFontColor(kColorTextDim);
        frame->addView(view);
        return view;
    };
    kept_.timeBaseLabel = label(708, 75, 50, "Time Base");
    const CRectangle menuSize = rectAt(712, 88, 40, 16);
    // The menu reports to this editor with kTimeBaseTag, which valueChanged filters on.
    kept_.timeBaseMenu =
        new CEnvTimeOptionMenu(&menuSize, this, kTimeBaseTag, kTimeBaseLabels, kTimeBaseCount);
    frame->addView(kept_.timeBaseMenu);

    // The effect's time base reaches the envelopes, scopes, knobs and the menu.
    const float multiplier = timeMultiplier_.load();
    for (CEnvelopeDisplay* display : kept_.envelopes)
    {
        if (display)
            display->setTimeMultiplier(multiplier);
    }
    // With no exact match the value is kTimeBaseCount, one past the last entry.
    kept_.timeBaseMenu->setValue(float(timeBaseEntryOf(multiplier)));

    kept_.offsetLabel = label(718, 107, 30, "Offset");
    Vesk::Vesk_MiniDial::CInfo dial;
    dial.rect = rectAt(725, 120, 20, 15);
    // The offset dial is bound to the time offset parameter, with snapping off and a value text
    // that cannot be edited.
    dial.parameter = parameter(kParamTimeOffset);
    dial.flags = 0;
    dial.snapEnabled = 0;
    dial.labelText = "Time";
    dial.valueTextEditable = 0;
    dial.valueTextAlignment = 0;
    addViewFromInfo(&dial, nullptr);
    kept_.offsetDial = static_cast<Vesk::Vesk_MiniDial*>(dial.view);
}

void YUF_GQO_Editor::showTimeBase(float multiplier)
{
    // An entry past the list leaves the menu's current entry as it is.
    if (kept_.timeBaseMenu)
        kept_.timeBaseMenu->setValue(float(timeBaseEntryOf(multiplier)));
}

void YUF_GQO_Editor::openHook(Vesk::CFrame* frame)
{
    // Opened before playback, the editor shows the times at the host's tempo, not a guess.
    askHostTempo();
    // The frame comes from createFrame, so the cast holds.
    auto* myFrame = static_cast<CMyFrame*>(frame);
    setBackground(getEditorBitmap(kBitmapBackground));

    const CRectangle statusSize = rectAt(180, 669, 464, 19);
    auto* status = new Vesk::CTextLabel(&statusSize, "", nullptr, 0);
    status->setFont(gDefaultFont, 14);
    status->setTextTransparency(true);
    status->setTransparency(true);
    status->setFontFace(1);
    status->setFontColor(kColorText);
    // From here on, hint texts go to this label.
    myFrame->setStatusLabel(status);
    frame->addView(status);

    // The builders fill kept_, which the later steps of this method read.
    buildKnobs(frame);
    buildDisplayArea(frame);
    buildSettingsPage(frame);
    buildMetersAndSwitches(frame);
    buildPresetControls(frame);
    buildTriggerControls(frame);
    // A mode restored while the window was closed shows at once.
    audioTriggerModeDue_.store(false);
    showAudioTriggerMode(effect_->getAudioTriggerMode());
    // Loaded before buildTimeControls, which reads it.
    timeMultiplier_.store(effect_->getTimeMultiplier());
    buildTimeControls(frame);

    // The scopes and meters start empty: the audio thread feeds them only while a window shows
    // them.
    for (int32_t band = 0; band < 2; ++band)
        effect_->getScopeDataProvider(band)->clear();
    for (std::atomic<float>& peak : pendingPeaks_)
        peak.store(0.0f);
    metersDue_.store(false);
    // The view thread is stored before the views are marked open, so showStateUpdatesOnViewThread
    // never pairs an open window with an old thread id.
    viewThread_.store(std::this_thread::get_id());
    // From here on, audio-thread feeds get through enterFeed.
    viewsOpen_.store(true);
    listenToParameters();
    sampleRate_.store(effect_->getSampleRate());
    tempo_.store(effect_->getTempo());
    // Tempo and time base are shown directly below, so flags left before the open are dropped.
    timesDue_.store(false);
    timeBaseDue_.store(false);
    setScopeLengths(tempo_.load(), timeMultiplier_.load());
    showTempoAndMultiplier(tempo_.load(), timeMultiplier_.load());
    noteSpectrumShown();
    Loriv::openUpdateNotifier(updateSession_.get(), frame);
    // One idle right away takes any pending updates and runs the base idle before the host's first
    // tick.
    idle();
}

// --- parameters

void YUF_GQO_Editor::listenToParameters()
{
    // Each followed parameter gets this editor as its listener; missing ones are skipped, and
    // stopListening removes the same list.
    for (int32_t index : kFollowed)
    {
        if (Tarsel::ParameterProperty* followed = parameter(index))
            followed->addListener(this, true);
    }
}

void YUF_GQO_Editor::stopListening()
{
    for (int32_t index : kFollowed)
    {
        if (Tarsel::ParameterProperty* followed = parameter(index))
            followed->removeListener(this);
    }
}

void YUF_GQO_Editor::applyLayout(int32_t layout)
{
    // A layout outside 0 to 8, such as the initial -1, changes no view but still reapplies the
    // trigger mode.
    if (layout >= 0 && layout <= kSettingsLayout)
    {
        // Layout 3 writes positions 2, 0 and 3 and shows the EQ display, the high envelope and the
        // time controls.
        const LayoutRow& row = kLayouts[layout];
        if (Tarsel::ParameterProperty* p = parameter(kParamFftPos))
            p->setValue(row.fftPosition);
        if (Tarsel::ParameterProperty* p = parameter(kParamLowBandEnvPos))
            p->setValue(row.lowPosition);
        if (Tarsel::ParameterProperty* p = parameter(kParamHighBandEnvPos))
            p->setValue(row.highPosition);
        setShown(kept_.eqDisplay, row.eq);
        setShown(kept_.envelopes[0], row.low);
        setShown(kept_.envelopes[1], row.high);
        setShown(kept_.settingsPage, row.settings);
        // The time base menu and its label show only when both exist; the same holds for the
        // offset dial and its label.
        if (kept_.timeBaseMenu && kept_.timeBaseLabel)
        {
            setShown(kept_.timeBaseMenu, row.time);
            setShown(kept_.timeBaseLabel, row.time);
        }
        if (kept_.offsetDial && kept_.offsetLabel)
        {
            setShown(kept_.offsetDial, row.time);
            setShown(kept_.offsetLabel, row.time);
        }
    }
    // Which chooser shows depends on the layout, so it is reapplied on every layout change.
    applyTriggerMode(triggerMode_.load());
    // The EQ display may just have been shown or hidden; the audio thread reads the new answer.
    noteSpectrumShown();
    if (frame_)
        frame_->setDirty(true);
}

void YUF_GQO_Editor::applyTriggerMode(int32_t mode)
{
    // Only the chooser of the current source shows (none for host sync, none on the settings
    // page), folded.
    const bool area = layout_.load() < kSettingsLayout;
    if (kept_.transmitterChooser)
    {
        kept_.transmitterChooser->setOpen(false);
        // Mode 0 shows this chooser and mode 1 the other; any other mode shows neither.
        setShown(kept_.transmitterChooser, mode == 0 && area);
    }
    if (kept_.keyrelayChooser)
    {
        setShown(kept_.keyrelayChooser, mode == 1 && area);
        kept_.keyrelayChooser->setOpen(false);
    }
}

void YUF_GQO_Editor::updateReleaseSnap(int32_t band)
{
    Vesk::Vesk_AnimKnob* knob = kept_.releaseKnobs[band];
    if (!knob)
        return;
    // Release and hold are read at the two indices after each band's attack time, so the parameter
    // list must keep that order.
    const int32_t base = band == 0 ? kParamAttackTime : kParamAttackTimeHi;
    Tarsel::ParameterProperty* attack = parameter(base);
    Tarsel::ParameterProperty* release = parameter(base + 1);
    Tarsel::ParameterProperty* hold = parameter(base + 2);
    if (!attack || !release || !hold)
        return;
    const float minimum = release->getMin(), maximum = release->getMax();
    // A release parameter with no range would divide by zero, so the snap is left as it was.
    if (maximum == minimum)
        return;
    // The release time at which attack, hold and release fill one beat at 128 BPM.
    knob->setSnapValue((468.75f - minimum - attack->getValue() - hold->getValue()) / (maximum - minimum));
    knob->setSnapEnabled(1);
    knob->setSnapWidth(0.1f);
}

void YUF_GQO_Editor::parameterChanged(Tarsel::ParameterProperty* changed)
{
    if (!changed)
        return;
    const int32_t id = changed->getId();
    // Layout and trigger mode are stored even while the window is closed, so later calls to
    // applyLayout and applyTriggerMode use current values.
    if (id == kParamDisplaySwitch)
        layout_.store(changed->getIntValue());
    else if (id == kParamTriggerMode)
        triggerMode_.store(changed->getIntValue());
    // Told on the user-interface thread only; the views exist while the window is open.
    if (!viewsOpen_.load())
        return;
    switch (id)
    {
    case kParamDisplaySwitch:
        applyLayout(layout_.load());
        break;
    case kParamTriggerMode:
        applyTriggerMode(triggerMode_.load());
        break;
    case kParamToggleOverlay:
        // Scope layer 2 shows while the overlay parameter is above 0.5.
        for (auto& scope : scopes_)
            scope->setLayerVisible(2, changed->getValue() > 0.5f);
        break;
    // Any of a band's time parameters moves that band's release snap.
    case kParamAttackTime:
    case kParamReleaseTime:
    case kParamHoldTime:
        updateReleaseSnap(0);
        break;
    case kParamAttackTimeHi:
    case kParamReleaseTimeHi:
    case kParamHoldTimeHi:
        updateReleaseSnap(1);
        break;
    default:
        break;
    }
}
