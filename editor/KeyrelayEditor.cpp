/*
 * Builds and runs the Keyrelay's editor window. Every editor holds the same function-local bitmap
 * set: it acquires it in the constructor and releases it in the destructor, so the set's holder
 * count is the number of live editors. refresh, called from the audio thread, only sets an atomic
 * flag while showing_ is true. idle, on the user-interface thread, takes that flag and marks the
 * frame dirty. openHook adds the name field and the display. close clears those pointers before
 * the base closes the window.
 */
#include "editor/KeyrelayEditor.h"

#include "editor/ChannelNameField.h"
#include "editor/CompanionEditorBitmaps.h"
#include "editor/CompanionScopeStyle.h"
#include "effect/YUF_Keyrelay.h"
#include "editor/YUF_GQO_Editor.h"
#include "gui/Frame.h"

namespace
{
CCompanionBitmapSet& sharedBitmaps()
{
    // Built on first use and shared by every editor instance.
    static CCompanionBitmapSet set(kKeyrelayEditorBitmaps);
    return set;
}
} // namespace

const CRectangle CKeyrelayEditor::kDisplayRect{42, 57, 535, 96};
const CRectangle CKeyrelayEditor::kNameRect{76, 12, 339, 34};

CKeyrelayEditor::CKeyrelayEditor(CYUF_Keyrelay* plugin) : Vesk::CVeskaneEditor(plugin), keyrelay_(plugin)
{
    sharedBitmaps().acquire();
    const Vesk::CBitmap* background = sharedBitmaps().get(0);
    // Without a background bitmap, the size falls back to kKeyrelayBackground's stored width and
    // height.
    setSize(background ? int(background->getWidth()) : kKeyrelayBackground.width,
            background ? int(background->getHeight()) : kKeyrelayBackground.height);
    if (plugin)
        scopeRenderer_.setProvider(plugin->getScopeDataProvider(), kScopePoints, &kCompanionScopeStyle);
}

CKeyrelayEditor::~CKeyrelayEditor()
{
    close();
    sharedBitmaps().release();
}

int32_t CKeyrelayEditor::getInstanceCount()
{
    return sharedBitmaps().getHolderCount();
}

Vesk::CBitmap* CKeyrelayEditor::getSharedBackground()
{
    return sharedBitmaps().get(0);
}

bool CKeyrelayEditor::open(void* parentWindow)
{
    const bool opened = Vesk::CVeskaneEditor::open(parentWindow);
    // showing_ follows whether a frame now exists, not the value the base open returned.
    showing_.store(getFrame() != nullptr, std::memory_order_release);
    return opened;
}

void CKeyrelayEditor::close()
{
    // Read before the base close, so the reset below runs only when a window was really open. The
    // destructor's close on an editor that is already closed then skips the reset.
    const bool wasOpen = getFrame() != nullptr;
    // Cleared first, so a refresh arriving from the audio thread during the close no longer sets
    // redrawPending_.
    showing_.store(false, std::memory_order_release);
    redrawPending_.store(false);
    displayView_ = nullptr;
    nameField_ = nullptr;
    Vesk::CVeskaneEditor::close();
    if (wasOpen && keyrelay_)
        keyrelay_->reset();
}

void CKeyrelayEditor::openHook(Vesk::CFrame* frame)
{
    if (!frame)
        return;
    setBackground(sharedBitmaps().get(0));
    if (keyrelay_)
    {
        CChannelNameField::CInfo name(kNameRect, keyrelay_->getNameParameter());
        addViewFromInfo(&name, nullptr);
        nameField_ = static_cast<Vesk::Vesk_TextEdit*>(name.view);
    }
    displayView_ = new CKeyrelayDisplay(kDisplayRect, &scopeRenderer_);
    frame->addView(displayView_);
    if (keyrelay_)
        keyrelay_->reset();
    Vesk::CVeskaneEditor::idle();
}

void CKeyrelayEditor::refresh(int32_t)
{
    if (showing_.load(std::memory_order_acquire))
        redrawPending_.store(true, std::memory_order_release);
}

void CKeyrelayEditor::idle()
{
    // exchange reads and clears the flag in one step, so several refresh calls between two idles
    // lead to a single dirty mark.
    if (redrawPending_.exchange(false, std::memory_order_acquire) && frame_)
        frame_->setDirty(true);
    Vesk::CVeskaneEditor::idle();
}

Vesk::CFrame* CKeyrelayEditor::createFrame(const CRectangle* rect, void* parentWindow, Vesk::CVeskaneEditor* editor)
{
    return new CMyFrame(rect, parentWindow, editor);
}
