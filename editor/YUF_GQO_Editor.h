#pragma once
// The editor of the ducking effect. The effect makes it in its constructor (no window yet) and
// keeps it for its whole life; hosts open and close its window any number of times. Opening builds
// the view tree (YUF_GQO_EditorViews.cpp): knobs, value edits, meters, radio groups, the layout
// bar, the shared display area with the spectrum and EQ curve, the two band envelopes and the
// settings page, the preset name and browser, the channel choosers, the time base and the update
// notice. The editor then follows the layout, trigger mode and overlay parameters.
//
// Threads: construction, open, close, destruction and everything that touches a view on the
// user-interface thread. What the effect tells from the audio thread (onAudioBlock, setTempo,
// invalidateEnvelopeDisplays) or from whichever thread loads its state (setTimeMultiplier,
// setAudioTriggerMode) never enters a view: it is left in atomics, and the next idle hands it to
// the views. The audio thread feeds the spectrum renderer only while the window is open; close
// waits for a feed under way (a short spin on the user-interface thread).

#include "editor/TOVALiveCallback.h"
#include "effect/YUF_GQO_EditorLink.h"
#include "framework/ParameterProperty.h"
#include "gui/Control.h"
#include "gui/Frame.h"
#include "gui/VeskaneEditor.h"

#include <atomic>
#include <thread>
#include <cstdint>
#include <memory>

class CYUF_GQO;

namespace Tarsel
{
class CPropertyManager;
}

namespace Loriv
{
class CUpdateSession;
}

namespace EQDISPLAY
{
class CEQDisplay;
}

class CEnvelopeDisplay;
class CEnvTimeOptionMenu;

namespace Vesk
{
class CFFTRenderer;
class CNewScopeRenderer;
class CTextLabel;
class CKeyrelayWindow;
class CTransmitterWindow;
class Vesk_AnimKnob;
class Vesk_MiniDial;
class Vesk_VUBitmap;
} // namespace Vesk

// The frame of the effect's window: hint texts go to the status line.
class CMyFrame : public Vesk::CFrame
{
public:
    CMyFrame(const CRectangle* size, void* parentWindow, Vesk::CVeskaneEditor* editor);
    // Glyphs with automatic hinting, then the frame's drawing.
    void draw(Vesk::CDrawContext* context) override;
    void setHintText(const char* text) override;
    void setStatusLabel(Vesk::CTextLabel* label) { statusLabel_ = label; }
    Vesk::CTextLabel* getStatusLabel() const { return statusLabel_; }

private:
    Vesk::CTextLabel* statusLabel_ = nullptr;
};

class YUF_GQO_Editor : public Vesk::CVeskaneEditor,
                       public Tarsel::ParameterViewListener,
                       public ITOVALiveCallback,
                       public Vesk::CControlListener,
                       public IYUF_GQO_EditorLink
{
public:
    // The meters' own parameters (never in a property manager).
    static constexpr int32_t kOutputMeterId = int32_t(0x4F565530); // 'OVU0'
    static constexpr int32_t kInputMeterId = int32_t(0x49565530);  // 'IVU0'
    static constexpr int32_t kTimeBaseTag = int32_t(0x54494D45);   // 'TIME'
    static constexpr int32_t kScopePoints = 550;

    explicit YUF_GQO_Editor(CYUF_GQO* effect);
    ~YUF_GQO_Editor() override;

    // The effect's parameters, by index; the effect stores them right after making the editor.
    void setPropertyManager(Tarsel::CPropertyManager* manager) { properties_ = manager; }
    Tarsel::CPropertyManager* getPropertyManager() const { return properties_; }

    // --- editor base
    void close() override;
    void openHook(Vesk::CFrame* frame) override;
    void setBackground(Vesk::CBitmap* background) override;
    Vesk::CFrame* createFrame(const CRectangle* rect, void* parentWindow,
                              Vesk::CVeskaneEditor* editor) override;
    bool isOpen() override { return Vesk::CVeskaneEditor::isOpen(); }
    // The audio thread's meter levels and display marks reach the views, then the frame draws.
    // While the host runs no blocks, the effect takes a tempo the host changed meanwhile.
    void idle() override;
    // How often an open editor has the effect ask a stopped host its tempo.
    static constexpr uint32_t kHostTempoQueryMs = 200;

    // --- what the effect calls
    void openInParent(void* parentWindow);
    void closeFromHost() { close(); }
    // Scope lengths follow the tempo at once; envelope displays and the time knobs' wheel steps
    // at the next idle. called on the audio thread; no allocation
    void setTempo(float bpm) override;
    void setSampleRate(float rate) override { sampleRate_.store(rate); }
    // The restored time base: scopes follow at once, the displays and the time base menu at the
    // next idle; the effect is not told. Any thread; no allocation
    void setTimeMultiplier(float multiplier) override;
    // At the next idle, while open: the sensitivity knob snaps in level mode. Any thread.
    void setAudioTriggerMode(int32_t mode) override;
    // While the views are open. called on the audio thread; no allocation
    bool isShowing() const override { return viewsOpen_.load(std::memory_order_acquire); }
    // called on the audio thread; no allocation
    void invalidateEnvelopeDisplays() override;
    // The spectrum every block; meters, band levels and displays every 25 ms of audio, for the
    // next idle. called on the audio thread; no allocation
    void onAudioBlock(int32_t samples) override;

    // --- listeners
    void parameterChanged(Tarsel::ParameterProperty* parameter) override;
    void valueChanged(Vesk::CControl* control) override;

    // --- the older update checker's callback
    void progress(float fraction) override;
    void storeLastCheckTime(uint64_t seconds) override;
    uint64_t readLastCheckTime() override;
    const char* translate(const char* key) override { return translateLiveKey(key); }

    // The first entry whose multiplier equals the value exactly; the entry count when none does.
    static int32_t timeBaseEntryOf(float multiplier);

    // --- state the tests and the views read
    CYUF_GQO* getEffect() const { return effect_; }
    float getTempo() const { return tempo_.load(); }
    float getSampleRateValue() const { return sampleRate_.load(); }
    float getTimeMultiplier() const { return timeMultiplier_.load(); }
    int32_t getLayout() const { return layout_.load(); }
    int32_t getTriggerMode() const { return triggerMode_.load(); }
    int32_t getFeedCounter() const { return feedCounter_; }
    Tarsel::ParameterProperty* getOutputMeterParameter() { return &outputMeterParameter_; }
    Tarsel::ParameterProperty* getInputMeterParameter() { return &inputMeterParameter_; }
    Vesk::CFFTRenderer* getSpectrumRenderer() const { return spectrum_.get(); }
    Vesk::CNewScopeRenderer* getScopeRenderer(int32_t band) const { return scopes_[band == 1 ? 1 : 0].get(); }
    Loriv::CUpdateSession* getUpdateSession() const { return updateSession_.get(); }

    // The kept views (null while closed).
    struct KeptViews
    {
        EQDISPLAY::CEQDisplay* eqDisplay = nullptr;
        Vesk::CTransmitterWindow* transmitterChooser = nullptr;
        Vesk::CKeyrelayWindow* keyrelayChooser = nullptr;
        // Low band, high band.
        CEnvelopeDisplay* envelopes[2] = {};
        Vesk::CView* settingsPage = nullptr;
        Vesk::Vesk_VUBitmap* outputMeter = nullptr;
        Vesk::Vesk_VUBitmap* inputMeter = nullptr;
        // Attack, hold and release of the low band, then of the high band.
        Vesk::Vesk_AnimKnob* timeKnobs[6] = {};
        Vesk::Vesk_AnimKnob* releaseKnobs[2] = {};
        Vesk::Vesk_AnimKnob* sensitivityKnob = nullptr;
        CEnvTimeOptionMenu* timeBaseMenu = nullptr;
        Vesk::CView* timeBaseLabel = nullptr;
        Vesk::Vesk_MiniDial* offsetDial = nullptr;
        Vesk::CView* offsetLabel = nullptr;
    };
    const KeptViews& getKeptViews() const { return kept_; }

private:
    // YUF_GQO_EditorViews.cpp
    void buildKnobs(Vesk::CFrame* frame);
    void buildDisplayArea(Vesk::CFrame* frame);
    void buildSettingsPage(Vesk::CFrame* frame);
    void buildMetersAndSwitches(Vesk::CFrame* frame);
    void buildPresetControls(Vesk::CFrame* frame);
    void buildTriggerControls(Vesk::CFrame* frame);
    void buildTimeControls(Vesk::CFrame* frame);
    void listenToParameters();
    void stopListening();
    void applyLayout(int32_t layout);
    void applyTriggerMode(int32_t mode);
    void updateReleaseSnap(int32_t band);
    // The sensitivity knob's snap and the envelopes' threshold bands for the detection mode.
    void showAudioTriggerMode(int32_t mode);

    // The scope lengths for the tempo and multiplier. Any thread; no allocation
    void setScopeLengths(float bpm, float multiplier);
    // The envelope displays and time knobs' wheel steps for the tempo and multiplier.
    void showTempoAndMultiplier(float bpm, float multiplier);
    // The time base menu's entry for the multiplier (none when it matches no entry exactly).
    void showTimeBase(float multiplier);
    Tarsel::ParameterProperty* parameter(int32_t index) const;

    // An audio-thread feed of the spectrum: false (nothing fed) while the window is not open.
    bool enterFeed();
    void leaveFeed() { feedsRunning_.fetch_sub(1); }
    // Whether the spectrum shows, for the audio thread's feed.
    void noteSpectrumShown();
    // What other threads left for the views since the last idle; under the editor lock.
    void takeStateUpdates();
    // The effect takes its host's tempo where no block tells it; noted for idle's pace.
    void askHostTempo();
    void showStateUpdatesOnViewThread();
    void takeAudioUpdates();

    CYUF_GQO* effect_;
    Tarsel::CPropertyManager* properties_ = nullptr;
    Tarsel::ParameterProperty outputMeterParameter_;
    Tarsel::ParameterProperty inputMeterParameter_;
    std::unique_ptr<Vesk::CFFTRenderer> spectrum_;
    std::unique_ptr<Vesk::CNewScopeRenderer> scopes_[2];
    std::unique_ptr<Loriv::CUpdateSession> updateSession_;

    std::atomic<float> tempo_{120.0f};
    std::atomic<float> sampleRate_{44100.0f};
    std::atomic<float> timeMultiplier_{1.0f};
    int32_t feedCounter_ = 0; // audio thread only
    // When idle last asked the effect to take its host's tempo (user-interface thread).
    uint32_t lastTempoQuery_ = 0;
    std::atomic<int32_t> layout_{-1};
    std::atomic<int32_t> triggerMode_{-1};

    // Left by the audio thread for the next idle: the meters' peaks (the largest since the
    // last idle: output left, right, input left, right), the band gains, and the marks.
    std::atomic<float> pendingPeaks_[4] = {};
    std::atomic<float> pendingBandGains_[2] = {1.0f, 1.0f};
    std::atomic<bool> metersDue_{false};
    std::atomic<bool> envelopesDue_{false};
    // Left by any thread for the next idle: tempo or multiplier, the time base, the detection mode.
    std::atomic<bool> timesDue_{false};
    std::atomic<bool> timeBaseDue_{false};
    std::atomic<int32_t> audioTriggerMode_{0};
    std::atomic<bool> audioTriggerModeDue_{false};

    KeptViews kept_;
    std::atomic<bool> viewsOpen_{false};
    std::atomic<bool> spectrumShown_{false};
    // The thread that opened the window.
    std::atomic<std::thread::id> viewThread_{};
    std::atomic<int32_t> feedsRunning_{0};
};

// Installs the editor's maker in the effect: effects made afterwards have an editor.
void installYUF_GQO_Editor();
