#pragma once
// The Keyrelay's editor: its background, the channel-name field and the note-activity display.
// The Keyrelay asks for a redraw twice per block from its audio thread; the editor's next idle
// marks the window and draws it. The activity itself reaches the display through the Keyrelay's
// scope provider. Opening and closing the window restart the activity curve from zero.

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

    bool open(void* parentWindow) override;
    // The base's close, then the Keyrelay's reset.
    void close() override;
    void openHook(Vesk::CFrame* frame) override;
    // The product frame, without a status line.
    Vesk::CFrame* createFrame(const CRectangle* rect, void* parentWindow, Vesk::CVeskaneEditor* editor) override;
    // Marks the window dirty when a redraw was asked for, then idles as the base.
    void idle() override;

    bool isShowing() const override { return showing_.load(std::memory_order_acquire); }
    // Asks for a redraw while the window is open. called on the audio thread; no allocation
    void refresh(int32_t unused) override;
    bool isRedrawPending() const { return redrawPending_.load(); }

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
    std::atomic<bool> redrawPending_{false};
};
