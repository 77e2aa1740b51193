#pragma once
// The Transmitter's editor: its background, the channel-name field, a stereo level meter and the
// spectrum-and-scope display. The Transmitter feeds it after every block on its audio thread:
// the analyser takes the block, the meter gets the peak of one block about every 25 ms of audio,
// and the display is to be redrawn. The audio thread only leaves these as flags and numbers; the
// editor's idle (user-interface thread) hands them to the views and draws, so the audio thread
// takes no lock of the window's.
//
// The editor lock keeps the audio feed away from an editor that is closing: the feed only tries
// it and skips a block that meets a closing editor; close waits for it.

#include "CORE/CoreMutex.h"
#include "editor/SpectrumAnalyserModel.h"
#include "effect/CompanionEditorLink.h"
#include "gui/VeskaneEditor.h"
#include "gui/controls/ScopeRenderer.h"

#include <atomic>
#include <cstdint>

class CTransmitterDisplay;
class CYUF_Transmitter;

namespace Vesk
{
class Vesk_TextEdit;
class Vesk_VUBitmap;
} // namespace Vesk

class CTransmitterEditor : public Vesk::CVeskaneEditor, public ITransmitterEditorLink
{
public:
    static constexpr int32_t kScopePoints = 576;
    static constexpr int32_t kInitialMeterPeriod = 1000;
    static const CRectangle kDisplayRect;
    static const CRectangle kNameRect;
    static const CRectangle kMeterRect;

    explicit CTransmitterEditor(CYUF_Transmitter* plugin);
    ~CTransmitterEditor() override;

    // The base's open, after which the audio feed reaches the views.
    bool open(void* parentWindow) override;
    // Under the editor lock the views are forgotten, then the base closes the window.
    void close() override;
    void openHook(Vesk::CFrame* frame) override;
    // The product frame, without a status line.
    Vesk::CFrame* createFrame(const CRectangle* rect, void* parentWindow, Vesk::CVeskaneEditor* editor) override;
    // Hands the latest meter peaks and the display's redraw to the views, then idles as the base.
    void idle() override;

    // Meter period = int(rate x 25 / 1000) in single precision.
    void setSampleRate(float rate) override;
    bool isShowing() const override { return showing_.load(std::memory_order_acquire); }
    // called on the audio thread; no allocation
    void onAudioBlock(const float* left, const float* right, int32_t n) override;

    SpectrumAnalyserModel& getAnalyser() { return analyser_; }
    Vesk::CNewScopeRenderer& getScopeRenderer() { return scopeRenderer_; }
    Vesk::Vesk_VUBitmap* getMeterView() const { return meterView_.load(); }
    CTransmitterDisplay* getDisplayView() const { return displayView_.load(); }
    Vesk::Vesk_TextEdit* getNameField() const { return nameField_; }
    int32_t getMeterPeriod() const { return meterPeriod_.load(std::memory_order_relaxed); }
    int32_t getMeterSamples() const { return meterSamples_; }
    // A meter update or a display redraw waits for the next idle.
    bool hasPendingMeterUpdate() const { return meterPending_.load(); }
    bool hasPendingDisplayRedraw() const { return displayPending_.load(); }
    // Holds the editor lock as close does (tests stand in for a close under way with it).
    void lockEditor() { CoreMutexLock(&editorLock_); }
    void unlockEditor() { CoreMutexUnlock(&editorLock_); }

    // The editors alive, and their shared pictures (null while none is).
    static int32_t getInstanceCount();
    static Vesk::CBitmap* getSharedBitmap(int32_t index);

private:
    CYUF_Transmitter* transmitter_;
    SpectrumAnalyserModel analyser_;
    Vesk::CNewScopeRenderer scopeRenderer_;
    std::atomic<Vesk::Vesk_VUBitmap*> meterView_{nullptr};
    std::atomic<CTransmitterDisplay*> displayView_{nullptr};
    Vesk::Vesk_TextEdit* nameField_ = nullptr; // user-interface thread only
    int32_t meterSamples_ = 0;                 // under the editor lock
    std::atomic<int32_t> meterPeriod_{kInitialMeterPeriod};
    std::atomic<float> pendingPeakLeft_{0.0f};
    std::atomic<float> pendingPeakRight_{0.0f};
    std::atomic<bool> meterPending_{false};
    std::atomic<bool> displayPending_{false};
    std::atomic<bool> showing_{false};
    CoreMutex editorLock_ = nullptr;
};
