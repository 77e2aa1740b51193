/*
 * Runs the ducking effect's editor: it makes the renderers and the two meter parameters, opens and
 * closes the window, and carries state between threads. On the audio thread, onAudioBlock counts
 * samples. Once per feed period it leaves peaks, band gains and a due flag in atomics. The tempo,
 * time base and trigger mode setters likewise leave values and due flags. idle, under lock_, hands
 * these to the kept views through takeStateUpdates and takeAudioUpdates. enterFeed, leaveFeed and
 * close share feedsRunning_ and viewsOpen_, so close returns only after every feed that got in has
 * left. The update checker's callbacks keep the last check time under the editor's settings key.
 */
#include "editor/YUF_GQO_Editor.h"

#include "CORE/CoreFormat.h"
#include "CORE/CoreRegistry.h"
#include "CORE/CoreSystem.h"
#include "editor/BandEnvelopeDisplay.h"
#include "editor/EQDisplay.h"
#include "editor/EditorBitmaps.h"
#include "editor/EffectScopeStyles.h"
#include "editor/TimeBase.h"
#include "effect/YUF_GQO.h"
#include "framework/ParameterViewRelay.h"
#include "gui/AggCanvas.h"
#include "gui/Bitmap.h"
#include "gui/DrawContext.h"
#include "gui/controls/DisplayColors.h"
#include "gui/controls/FFTRenderer.h"
#include "gui/controls/ScopeRenderer.h"
#include "gui/controls/TextLabel.h"
#include "gui/controls/VUBitmap.h"
#include "gui/controls/VeskAnimKnob.h"
#include "gui/controls/VeskParamDisplay.h"
#include "update/UpdateSession.h"
#include "update/UpdateSettings.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace
{
// The spectrum renderer is built over this range, passed as whole hertz.
constexpr float kSpectrumMinimumHz = 22.0f;
constexpr float kSpectrumMaximumHz = 22050.0f;
// The displays and meters update once per this much audio.
constexpr float kFeedPeriodMs = 25.0f;

// The settings key "Software\ORLESTA\YUF Duckband\".
const char* editorRegistryKey()
{
    // Made once, also when editors are made on several threads at once.
    struct Key
    {
        // A fixed buffer of 256 chars holds the formatted key for the whole run of the program.
        char text[256] = {};
        Key() { CoreFormatRegistryKey(text, "ORLESTA", "YUF Duckband"); }
    };
    static const Key key;
    // The static outlives every caller, so the returned pointer stays valid.
    return key.text;
}

YUF_GQO_EditorObject makeEditor(CYUF_GQO* effect)
{
    // The property manager is set before any window opens, since every parameter lookup goes
    // through it and gives null without it.
    auto* editor = new YUF_GQO_Editor(effect);
    editor->setPropertyManager(&effect->getPropertyManager());
    // Both fields of the returned object hold the same editor.
    return YUF_GQO_EditorObject{editor, editor};
}
} // namespace

void installYUF_GQO_Editor()
{
    setYUF_GQO_EditorMaker(&makeEditor);
}

// --- frame

CMyFrame::CMyFrame(const CRectangle* size, void* parentWindow, Vesk::CVeskaneEditor* editor)
    : Vesk::CFrame(size, parentWindow, editor)
{
}

void CMyFrame::draw(Vesk::CDrawContext* context)
{
    // The hint setting goes to the canvas before the base frame draws, so this whole pass uses it;
    // a context without a canvas draws without it.
    if (context && context->getCanvas())
        context->getCanvas()->textHints(2);
    Vesk::CFrame::draw(context);
}

void CMyFrame::setHintText(const char* text)
{
    // Hints that arrive before openHook gives the frame its status label are dropped.
    if (statusLabel_)
        statusLabel_->setText(text);
}

// --- editor

YUF_GQO_Editor::YUF_GQO_Editor(CYUF_GQO* effect) : Vesk::CVeskaneEditor(effect), effect_(effect)
{
    // Registered before any view is made from an info record.
    Vesk::installTextDisplayFactory();
    scopes_[0] = std::make_unique<Vesk::CNewScopeRenderer>();
    scopes_[1] = std::make_unique<Vesk::CNewScopeRenderer>();
    // The update session lives as long as the editor, across any number of window opens.
    updateSession_ = std::make_unique<Loriv::CUpdateSession>(Loriv::kUpdateKindDownload);

    // Bitmaps are acquired once per editor and released in the destructor; without a background
    // bitmap the size is left as it was.
    acquireEditorBitmaps();
    if (Vesk::CBitmap* background = getEditorBitmap(kBitmapBackground))
        setSize(int(background->getWidth()), int(background->getHeight()));

    // The meters read their levels through these two parameters, owned by the editor, each ranging
    // 0 to 10000.
    outputMeterParameter_.setIdentifier("OUT_VULEVEL_L_R");
    outputMeterParameter_.setId(kOutputMeterId);
    outputMeterParameter_.setMin(0.0f);
    outputMeterParameter_.setMax(10000.0f);
    inputMeterParameter_.setIdentifier("IN_VULEVEL_L_R");
    inputMeterParameter_.setId(kInputMeterId);
    inputMeterParameter_.setMin(0.0f);
    inputMeterParameter_.setMax(10000.0f);

    // Both band scopes share the same three layer styles and kScopePoints points; each takes its
    // own band's data provider from the effect.
    const std::array<ScopeLayerStyle, 3> styles = effectScopeStyles();
    for (int32_t band = 0; band < 2; ++band)
        scopes_[band]->setProvider(effect_->getScopeDataProvider(band), kScopePoints, styles.data());

    // The renderer analyses at 44.1 kHz.
    spectrum_ = std::make_unique<Vesk::CFFTRenderer>(int(kSpectrumMinimumHz), int(kSpectrumMaximumHz));
}

YUF_GQO_Editor::~YUF_GQO_Editor()
{
    // The views go before the bitmaps they draw.
    close();
    releaseEditorBitmaps();
    // The renderers go only after close has waited out every audio-thread feed, so no feed can
    // reach a freed renderer.
    spectrum_.reset();
    updateSession_.reset();
    scopes_[0].reset();
    scopes_[1].reset();
}

Tarsel::ParameterProperty* YUF_GQO_Editor::parameter(int32_t index) const
{
    // Without a property manager every lookup is null, and callers must handle that.
    return properties_ ? properties_->getPropertyByIndex(index) : nullptr;
}

Vesk::CFrame* YUF_GQO_Editor::createFrame(const CRectangle* rect, void* parentWindow,
                                          Vesk::CVeskaneEditor* editor)
{
    // openHook casts the frame it gets to CMyFrame to give it the status label, which holds only
    // because frames are made here.
    return new CMyFrame(rect, parentWindow, editor);
}

void YUF_GQO_Editor::setBackground(Vesk::CBitmap* background)
{
    // Before a frame exists the background is ignored.
    if (frame_)
        frame_->setBackground(background);
}

void YUF_GQO_Editor::openInParent(void* parentWindow)
{
    // A null parent opens nothing.
    if (parentWindow)
        open(parentWindow);
}

bool YUF_GQO_Editor::enterFeed()
{
    // The count goes up before the open flag is read, and close clears the flag before it waits
    // for the count to reach zero. So either close sees this feed and waits, or the feed sees the
    // closed window and backs out.
    feedsRunning_.fetch_add(1);
    if (viewsOpen_.load())
        return true;
    // A feed that finds the window closed undoes its count at once, so close's wait can end.
    feedsRunning_.fetch_sub(1);
    return false;
}

void YUF_GQO_Editor::close()
{
    // Audio-thread feeds under way finish first; later ones find the window closed.
    viewsOpen_.store(false);
    // With this flag cleared, onAudioBlock no longer passes blocks to the spectrum renderer.
    spectrumShown_.store(false);
    // Spins with yields on the user-interface thread until every feed that got in has called
    // leaveFeed.
    while (feedsRunning_.load() != 0)
        std::this_thread::yield();
    // The copy keeps the three views that must stay reachable while the base class closes.
    const KeptViews kept = kept_;
    // Pointers to the views the base class is about to destroy are cleared first, so nothing
    // reached during teardown finds a stale one.
    kept_.eqDisplay = nullptr;
    kept_.transmitterChooser = nullptr;
    kept_.keyrelayChooser = nullptr;
    kept_.envelopes[0] = kept_.envelopes[1] = nullptr;
    kept_.outputMeter = kept_.inputMeter = nullptr;
    for (Vesk::Vesk_AnimKnob*& knob : kept_.timeKnobs)
        knob = nullptr;
    kept_.releaseKnobs[0] = kept_.releaseKnobs[1] = nullptr;
    kept_.sensitivityKnob = nullptr;
    kept_.timeBaseMenu = nullptr;
    kept_.timeBaseLabel = nullptr;
    // The settings page and the offset dial are only replaced at the next open.
    kept_.settingsPage = kept.settingsPage;
    kept_.offsetDial = kept.offsetDial;
    kept_.offsetLabel = kept.offsetLabel;
    // The base close destroys the views; the three restored pointers are cleared only after it
    // returns.
    Vesk::CVeskaneEditor::close();
    kept_.settingsPage = nullptr;
    kept_.offsetDial = nullptr;
    kept_.offsetLabel = nullptr;
    // The followed parameters stop calling parameterChanged until the next open listens again.
    stopListening();
}

// --- tempo and time base

void YUF_GQO_Editor::setScopeLengths(float bpm, float multiplier)
{
    // The length is two quarter notes at the tempo, scaled by the time base: a 500 ms quarter with
    // multiplier 2 gives 2000 ms.
    const float lengthMs = 2.0f * noteValueToMilliseconds(bpm, kNoteValueQuarter) * multiplier;
    for (int32_t band = 0; band < 2; ++band)
    {
        // A band without a provider is skipped.
        if (auto* provider = effect_->getScopeDataProvider(band))
            provider->setLengthMs(lengthMs);
    }
}

void YUF_GQO_Editor::showTempoAndMultiplier(float bpm, float multiplier)
{
    for (CEnvelopeDisplay* display : kept_.envelopes)
    {
        // The kept views are null while the window is closed, so nothing is set then.
        if (!display)
            continue;
        display->setTimeMultiplier(multiplier);
        display->setTempo(bpm);
    }
    for (Vesk::Vesk_AnimKnob* knob : kept_.timeKnobs)
    {
        Tarsel::ParameterProperty* bound = knob ? knob->getParameter() : nullptr;
        // Unbound knobs and a tempo of zero or below are skipped, which also keeps the step below
        // finite.
        if (!bound || bpm <= 0.0f)
            continue;
        const float range = bound->getMax() - bound->getMin();
        // A knob whose parameter has no range would divide by zero, so it keeps its step.
        if (range > 0.0f)
            knob->setWheelIncrement(5.0f / (range / bpm * 128.0f));
    }
}

void YUF_GQO_Editor::setTempo(float bpm)
{
    // Scope lengths change at once on whatever thread calls this; the displays wait for the due
    // flag.
    tempo_.store(bpm);
    setScopeLengths(bpm, timeMultiplier_.load());
    // This release store pairs with the acquire exchange in takeStateUpdates, so the idle that
    // sees the flag also sees the new tempo.
    timesDue_.store(true, std::memory_order_release);
    showStateUpdatesOnViewThread();
}

void YUF_GQO_Editor::setTimeMultiplier(float multiplier)
{
    timeMultiplier_.store(multiplier);
    setScopeLengths(tempo_.load(), multiplier);
    // Both flags are set: the menu entry follows the multiplier, and the displays and knob steps
    // follow tempo and multiplier together.
    timeBaseDue_.store(true, std::memory_order_release);
    timesDue_.store(true, std::memory_order_release);
    showStateUpdatesOnViewThread();
}

void YUF_GQO_Editor::showStateUpdatesOnViewThread()
{
    // Made on the views' own thread, a change shows at once, as a parameter's does.
    if (viewsOpen_.load() && viewThread_.load() == std::this_thread::get_id())
        takeStateUpdates();
}

int32_t YUF_GQO_Editor::timeBaseEntryOf(float multiplier)
{
    // Only an exact match is an entry: a restored value a bit off shows none.
    for (int32_t i = 0; i < kTimeBaseCount; ++i)
    {
        if (kTimeBaseMultipliers[i] == multiplier)
            return i;
    }
    return kTimeBaseCount;
}

void YUF_GQO_Editor::valueChanged(Vesk::CControl* control)
{
    // Only the time base menu reports here; other controls are ignored.
    if (!control || control->getTag() != kTimeBaseTag)
        return;
    // The menu's value is truncated to an index. Anything outside the list changes nothing,
    // including the no-match value kTimeBaseCount.
    const int32_t index = int32_t(control->getValue());
    if (index < 0 || index >= kTimeBaseCount)
        return;
    const float multiplier = kTimeBaseMultipliers[index];
    // Unlike setTimeMultiplier, a choice in the menu tells the effect; the views update directly,
    // since this runs on the user-interface thread.
    effect_->setTimeMultiplier(multiplier);
    timeMultiplier_.store(multiplier);
    setScopeLengths(tempo_.load(), multiplier);
    showTempoAndMultiplier(tempo_.load(), multiplier);
}

void YUF_GQO_Editor::setAudioTriggerMode(int32_t mode)
{
    audioTriggerMode_.store(mode);
    audioTriggerModeDue_.store(true, std::memory_order_release);
    showStateUpdatesOnViewThread();
}

void YUF_GQO_Editor::showAudioTriggerMode(int32_t mode)
{
    // The knob snaps only in mode 1; every other mode turns its snap off.
    if (kept_.sensitivityKnob)
        kept_.sensitivityKnob->setSnapEnabled(mode == 1);
    for (CEnvelopeDisplay* display : kept_.envelopes)
    {
        if (display)
            display->setAudioTriggerMode(mode);
    }
}

void YUF_GQO_Editor::invalidateEnvelopeDisplays()
{
    // Only a mark: the next idle redraws the envelope displays that are shown.
    envelopesDue_.store(true, std::memory_order_release);
}

// --- the audio feed

namespace
{
// Raises a pending peak that the user-interface thread has not taken yet.
void raisePending(std::atomic<float>& pending, float peak)
{
    // Relaxed order is enough, because onAudioBlock publishes metersDue_ with release after these
    // stores.
    float held = pending.load(std::memory_order_relaxed);
    // On failure compare_exchange_weak reloads held. The loop ends once the stored peak is at
    // least this one or the store succeeds, so the pending value is the largest since idle last
    // took it.
    while (peak > held && !pending.compare_exchange_weak(held, peak, std::memory_order_relaxed))
    {
    }
}
} // namespace

void YUF_GQO_Editor::onAudioBlock(int32_t)
{
    // While the window is closed nothing is read or counted, and feedCounter_ keeps its value
    // until the next open.
    if (!enterFeed())
        return;
    int32_t n = 0;
    // n receives the block's sample count; the spectrum gets every block while it is shown.
    const CYUF_GQO::DisplayBuffer block = effect_->getDisplayBuffer(0, &n);
    if (spectrumShown_.load(std::memory_order_acquire) && block.left && spectrum_)
        spectrum_->feed(block.left, block.right, n, 0, nullptr);

    // A rate below 40 Hz would make the period empty: one sample is the shortest.
    const int32_t period = std::max(1, int32_t(sampleRate_.load() * 0.001f * kFeedPeriodMs));
    // With 512-sample blocks the counter goes 512, 1024, then 1024 + 512 = 1536. That exceeds
    // 1200, so the meters are taken and the counter restarts at 336.
    if (feedCounter_ + n <= period)
    {
        feedCounter_ += n;
        leaveFeed();
        return;
    }
    // The remainder carries over, so the meter pace does not drift with the block size.
    feedCounter_ = (feedCounter_ + n) % period;
    float peaks[4] = {};
    effect_->readOutputPeaks(&peaks[0], &peaks[1]);
    effect_->readInputPeaks(&peaks[2], &peaks[3]);
    for (int32_t i = 0; i < 4; ++i)
        raisePending(pendingPeaks_[i], peaks[i]);
    // Unity gains stand if the effect writes none.
    float low = 1.0f, high = 1.0f;
    effect_->getBandGains(&low, &high);
    pendingBandGains_[0].store(low, std::memory_order_relaxed);
    pendingBandGains_[1].store(high, std::memory_order_relaxed);
    // Stored last with release, so idle's acquire exchange sees every value stored above.
    metersDue_.store(true, std::memory_order_release);
    // Every return after a successful enterFeed goes through leaveFeed, or close would spin
    // forever.
    leaveFeed();
}

void YUF_GQO_Editor::idle()
{
    // A tick that meets a closing editor is skipped, never blocked.
    if (!CoreMutexTryLock(&lock_))
        return;
    // Updates are taken only while the window is open; the base idle runs either way.
    if (isOpen())
    {
        // A host that stopped its transport runs no blocks to tell a new tempo.
        if (CoreGetTickCount() - lastTempoQuery_ >= kHostTempoQueryMs)
            askHostTempo();
        takeStateUpdates();
        takeAudioUpdates();
    }
    Vesk::CVeskaneEditor::idle();
    CoreMutexUnlock(&lock_);
}

void YUF_GQO_Editor::askHostTempo()
{
    // The time is noted first, so the 200 ms pace in idle counts from this request.
    lastTempoQuery_ = CoreGetTickCount();
    effect_->takeHostTempo();
}

void YUF_GQO_Editor::takeStateUpdates()
{
    // Each exchange clears its flag while reading it. A change made between two idles shows once,
    // and one made during this call shows at the next idle.
    if (audioTriggerModeDue_.exchange(false, std::memory_order_acquire))
        showAudioTriggerMode(audioTriggerMode_.load());
    if (timeBaseDue_.exchange(false, std::memory_order_acquire))
        showTimeBase(timeMultiplier_.load());
    if (timesDue_.exchange(false, std::memory_order_acquire))
        showTempoAndMultiplier(tempo_.load(), timeMultiplier_.load());
}

void YUF_GQO_Editor::noteSpectrumShown()
{
    // A hidden or missing EQ display reads false, which stops the audio thread feeding the
    // spectrum.
    spectrumShown_.store(kept_.eqDisplay && Vesk::isViewShown(kept_.eqDisplay), std::memory_order_release);
}

void YUF_GQO_Editor::takeAudioUpdates()
{
    // Layouts, positions and full-screen views change what shows; the audio thread reads the
    // answer, never the views.
    noteSpectrumShown();
    // The meters flag is taken once and used both for the envelope redraw and for the meters
    // below.
    const bool meters = metersDue_.exchange(false, std::memory_order_acquire);
    // A meters tick also redraws the shown envelopes, so they repaint every 25 ms of audio while
    // blocks run.
    if (envelopesDue_.exchange(false, std::memory_order_acquire) || meters)
    {
        for (CEnvelopeDisplay* display : kept_.envelopes)
        {
            if (display && Vesk::isViewShown(display))
                display->setDirty(true);
        }
    }
    if (!meters)
        return;
    if (kept_.eqDisplay && Vesk::isViewShown(kept_.eqDisplay))
        kept_.eqDisplay->setDirty(true);
    float peaks[4];
    for (int32_t i = 0; i < 4; ++i)
        peaks[i] = pendingPeaks_[i].exchange(0.0f, std::memory_order_relaxed);
    if (kept_.outputMeter)
        kept_.outputMeter->setLevels(peaks[0], peaks[1]);
    if (kept_.inputMeter)
        kept_.inputMeter->setLevels(peaks[2], peaks[3]);
    if (kept_.eqDisplay)
        kept_.eqDisplay->setBandLevels(pendingBandGains_[0].load(std::memory_order_relaxed),
                                       pendingBandGains_[1].load(std::memory_order_relaxed));
}

// --- the older update checker's callback

void YUF_GQO_Editor::progress(float fraction)
{
    char text[64];
    // Without a frame there is no status line to show progress on.
    if (!frame_)
        return;
    // A fraction of 0.5 shows "Download Progress: 50.00%".
    CoreFormatToBuffer(text, sizeof(text), "Download Progress: %.2f%%", double(fraction) * 100.0);
    frame_->setHintText(text);
}

void YUF_GQO_Editor::storeLastCheckTime(uint64_t seconds)
{
    char text[32];
    // Stored as decimal text: 1000 becomes "1000".
    std::snprintf(text, sizeof(text), "%llu", static_cast<unsigned long long>(seconds));
    CoreRegWriteString(editorRegistryKey(), Loriv::kLastUpdateCheckValue, text);
}

uint64_t YUF_GQO_Editor::readLastCheckTime()
{
    char text[256] = {};
    // A missing value reads as "0".
    CoreRegReadString(editorRegistryKey(), Loriv::kLastUpdateCheckValue, text, "0");
    // Parsed as decimal; text that is not a number reads as 0.
    return uint64_t(int64_t(int32_t(std::strtol(text, nullptr, 10))));
}
