/*
 * Implements the preset memory switch. Every switch, copies included, gets its own listener
 * parameter, popup menu and preset dialogs in setUp. A left click refills the menu, sets pressed_
 * and opens the menu. While pressed_ is set, draw fades the glow half in. The menu's callback runs
 * the chosen action and clears pressed_, and the glow then fades out. File actions go to the
 * dialogs; init and factory presets go to the effect.
 */
#include "editor/MemorySwitch.h"

#include "CORE/CoreSystem.h"
#include "editor/PopupMenuOwner.h"
#include "editor/PresetFileActions.h"
#include "effect/YUF_GQO.h"
#include "gui/Bitmap.h"
#include "gui/DrawContext.h"
#include "gui/Frame.h"
#include "gui/controls/DisplayColors.h"
#include "gui/controls/OptionMenu.h"

#include <algorithm>
#include <cstring>

namespace MEMBUTTON
{

void GUIMemorySwitchInfo::create()
{
    view = new CMemorySwitch(this);
}

CMemorySwitch::CMemorySwitch(const GUIMemorySwitchInfo* info)
    : CControl(&info->rect, nullptr, 0, nullptr), effect_(info->effect), bitmap_(info->bitmap)
{
    // An empty area keeps the base's mouseable area.
    if (!info->mouseableArea.isEmpty())
        mouseableArea_ = info->mouseableArea;
    if (bitmap_)
        bitmap_->remember();
    // Shared with the copy constructor, so a copy never reuses the original's menu or dialogs.
    setUp(info->frame);
}

CMemorySwitch::CMemorySwitch(const CMemorySwitch& other)
    : CControl(other), pressed_(other.pressed_), effect_(other.effect_), bitmap_(other.bitmap_),
      glow_(other.glow_), lastTick_(other.lastTick_)
{
    if (bitmap_)
        bitmap_->remember();
    // The copy's frame comes from the original's menu; when the original has no menu, setUp gets a
    // null frame.
    setUp(other.menu_ ? other.menu_->getFrame() : nullptr);
}

void CMemorySwitch::setUp(Vesk::CFrame* frame)
{
    ownParameter_.setIdentifier("BROWSERCONTEXT");
    ownParameter_.setMax(100.0f);
    ownParameter_.addListener(this, false);
    menu_ = makePopupMenu(frame);
    dialogs_.reset(makePresetFileActions(frame, effect_));
}

CMemorySwitch::~CMemorySwitch()
{
    if (bitmap_)
        bitmap_->forget();
    releasePopupMenu(menu_);
    dialogs_.reset();
    ownParameter_.removeListener(this);
}

// Any change of the listened parameter only marks the switch for redrawing.
void CMemorySwitch::parameterChanged(Tarsel::ParameterProperty*)
{
    setDirty(true);
}

void CMemorySwitch::drawHalf(Vesk::CDrawContext* context, int half, uint8_t alpha)
{
    if (bitmap_ && bitmap_->isValid())
    {
        // Source y is half times half the bitmap height: a 40-pixel bitmap draws the glow half
        // from y 20.
        const CPoint2D source{0, double(half) * double(int(bitmap_->getHeight() / 2))};
        // Full alpha uses the plain draw; any lower value is blended.
        if (alpha == 255)
            bitmap_->draw(context, &size_, &source);
        else
            bitmap_->drawAlphaBlend(context, &size_, &source, alpha);
        return;
    }
    // No picture: an outlined button that fills while it glows.
    const CRectangle box{size_.left + 0.5, size_.top + 0.5, size_.right - 0.5, size_.bottom - 0.5};
    CColorRGBA colour = kColorLine200;
    colour.alpha = uint8_t(colour.alpha * alpha / 255);
    context->setLineWidth(1.0);
    context->setFrameColor(&colour);
    context->setFillColor(&colour);
    context->drawRoundRect(&box, 2.0f, half ? Vesk::kDrawFilled : Vesk::kDrawStroked);
}

void CMemorySwitch::draw(Vesk::CDrawContext* context)
{
    // The face is always drawn first at full alpha, and the glow goes over it.
    drawHalf(context, 0, 255);
    const uint32_t now = CoreGetTickCount();
    // The glow moves 120 units per 60 ticks: 30 ticks since the last draw give 60. The signed cast
    // makes a tick earlier than lastTick_ give a negative step.
    const float step = float(int32_t(now - lastTick_)) / 60.0f * 120.0f;
    lastTick_ = now;
    const bool wasGlowing = glow_ > 0.0f && glow_ < 255.0f;
    if (pressed_)
        glow_ = std::min(255.0f, glow_ + step);
    else if (glow_ > 0.0f)
        glow_ = std::max(0.0f, glow_ - step);
    if (glow_ > 0.0f)
        drawHalf(context, 1, uint8_t(glow_));
    // Stays dirty while the glow is between its ends, and for one draw more after it reaches an
    // end.
    setDirty(wasGlowing || (glow_ > 0.0f && glow_ < 255.0f));
}

void CMemorySwitch::runAction(int32_t entry)
{
    switch (entry)
    {
    case kLoadPreset:
        if (dialogs_)
            dialogs_->loadPreset();
        break;
    case kSavePresetAs:
        if (dialogs_)
            dialogs_->savePresetAs();
        break;
    case kImportBank:
        if (dialogs_)
            dialogs_->importBank();
        break;
    case kInitPreset:
        if (effect_)
            effect_->resetToInitPreset();
        break;
    case kRestoreFactoryPresets:
        if (effect_)
            effect_->loadDefaultBank();
        break;
    default:
        break;
    }
}

MouseEventResult CMemorySwitch::onMouseDown(CPoint2D*, int* buttons)
{
    // Other buttons, or a switch without a menu, still report the event as handled but do nothing.
    if (!(*buttons & kMouseLeft) || !menu_)
        return kMouseEventHandledNoCapture;
    pressed_ = true;
    // Restarts the tick count, so the first glow step counts from the click.
    lastTick_ = CoreGetTickCount();
    // Glows while the menu is open.
    setDirty(true);
    // A zero-size rectangle at the switch's top-left corner, where the popup is placed.
    const CRectangle at{size_.left, size_.top, size_.left, size_.top};
    menu_->setViewSize(&at, false);
    // The menu is rebuilt on every click, so the entries never pile up.
    menu_->removeAllItems();
    for (const char* title : {"Load Preset...", "Save Preset as...", "-", "Import Bank file...", "-",
                              "Init Preset", "Restore Factory Presets"})
        menu_->addEntry(title);
    // The switch releases its menu when it goes, which takes an open popup away unserved.
    const bool opened = menu_->openPopup(
        [this](Vesk::COptionMenu* chosen, int32_t)
        {
            // The switch stays while the action runs, whatever the action does to the view tree.
            remember();
            // A null chosen menu runs no action but still clears the pressed state.
            if (chosen)
                runAction(chosen->getCurrentIndex(false));
            pressed_ = false;
            setDirty(true);
            forget();
        });
    // When the popup does not open, the pressed state and glow are dropped here.
    if (!opened)
    {
        pressed_ = false;
        setDirty(true);
    }
    return kMouseEventHandledNoCapture;
}

bool CMemorySwitch::isTypeOf(const char* name) const
{
    return std::strcmp(name, "CMemorySwitch") == 0 || CControl::isTypeOf(name);
}

Vesk::CView* CMemorySwitch::newCopy() const
{
    return new CMemorySwitch(*this);
}

const char* CMemorySwitch::getClassName() const
{
    return "CMemorySwitch";
}

} // namespace MEMBUTTON
