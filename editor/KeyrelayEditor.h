#pragma once
// The Keyrelay's editor: its background, the channel-name field and the note-activity display.
// The Keyrelay marks the window for redrawing twice per block from its audio thread; the
// activity itself reaches the display through the Keyrelay's scope provider. Opening and
// closing the window restarts the activity curve from zero.

#include "editor/KeyrelayDisplay.h"
#include "effect/CompanionEditorLink.h"
#include "gui/VeskaneEditor.h"

#include <atomic>
#include <cstdint>

class CYUF_Keyrelay;

namespace Vesk
{
class Vesk_TextEdit;
}

class CKeyrelayEditor : public Vesk::CVeskaneEditor, public IKeyrelayEditorLink
{
public:
    static constexpr int32_t kScopePoints = 496;
    static const CRectangle kDisplayRect;
    static const CRectangle kNameRect;

    explicit CKeyrelayEditor(CYUF_Keyrelay* plugin);
    ~CKeyrelayEditor() override;

    // The base's open under the editor lock, so the audio thread's refresh never meets a
    // half-made window.
    bool open(void* parentWindow) override;
    // The base's close, then the Keyrelay's reset.
    void close() override;
    void openHook(Vesk::CFrame* frame) override;

    bool isShowing() const override { return showing_.load(std::memory_order_acquire); }
    // Marks the frame dirty while the window is open; skipped when the editor lock is busy.
    // called on the audio thread; no allocation
    void refresh(int32_t unused) override;

    CKeyrelayScopeRenderer& getScopeRenderer() { return scopeRenderer_; }
    CKeyrelayDisplay* getDisplayView() const { return displayView_; }
    Vesk::Vesk_TextEdit* getNameField() const { return nameField_; }

    // The editors alive, and their shared background (null while none is).
    static int32_t getInstanceCount();
    static Vesk::CBitmap* getSharedBackground();

private:
    CYUF_Keyrelay* keyrelay_;
    CKeyrelayScopeRenderer scopeRenderer_;
    CKeyrelayDisplay* displayView_ = nullptr; // user-interface thread only
    Vesk::Vesk_TextEdit* nameField_ = nullptr;
    std::atomic<bool> showing_{false};
};
