// The rows of the settings page.

#include "editor/SysPage.h"

#include "CORE/CoreMessageBox.h"
#include "CORE/CoreSystem.h"
#include "editor/MiniDial.h"
#include "editor/PopupMenuOwner.h"
#include "effect/YUF_GQO.h"
#include "effect/YUF_GQO_EditorLink.h"
#include "framework/ParameterValueText.h"
#include "framework/PropertyManager.h"
#include "gui/DrawContext.h"
#include "gui/FontDesc.h"
#include "gui/Frame.h"
#include "gui/VeskaneEditor.h"
#include "gui/controls/DisplayColors.h"
#include "gui/controls/FileSelector.h"
#include "gui/controls/OptionMenu.h"
#include "gui/controls/ParamDisplay.h"
#include "gui/controls/VeskTextEdit.h"

#include <cmath>
#include <cstring>

namespace SYSPAGE
{
namespace
{
// Appears after a fixed prefix in the version line of the credits row.
constexpr const char* kModuleVersion = "3.0.5";
// Drawn one per line under the version line; the empty last entry ends the loop in
// CSyspageCredits::draw, so new credits go before it.
constexpr const char* kCredits[] = {"Drawn with Anti-Grain Geometry, set in Liberation Sans",
                                    "Spectrum analysis with KissFFT", ""};

// Sets the default font at the given height with face 0; the context takes both values by address.
void setFont(Vesk::CDrawContext* context, double height)
{
    const int face = 0;
    context->setFont(gDefaultFont, &height, &face);
}

// Unlike a half-open test, a point on any of the four edges counts as inside, e.g. x == r.right.
bool insideInclusive(const CRectangle& r, const CPoint2D* p)
{
    return r.left <= p->x && p->x <= r.right && r.top <= p->y && p->y <= r.bottom;
}

// Moves each edge onto a half pixel inside its whole-pixel bounds, so a one-pixel stroke covers
// whole pixels: left 150.3 becomes 150.5 and right 205.0 becomes 204.5.
CRectangle snapped(const CRectangle& r)
{
    return CRectangle{std::floor(r.left) + 0.5, std::floor(r.top) + 0.5, std::floor(r.right) - 0.5,
                      std::floor(r.bottom) - 0.5};
}

// The length of the UTF-8 character that starts with the byte.
size_t characterLength(unsigned char lead)
{
    // Lead bytes below 0xC0 (ASCII and stray continuation bytes) count as 1, 0xC0 to 0xDF as 2,
    // 0xE0 to 0xEF as 3 and anything higher as 4, so 0xE2 gives 3; no byte after the lead is
    // checked.
    return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}
} // namespace

// --- CSyspageEntry

CSyspageEntry::CSyspageEntry(Vesk::CFrame* frame, CSysPageDisplay* page) : frame_(frame), page_(page) {}

// The base row takes no mouse input; rows with controls override these three handlers.
MouseEventResult CSyspageEntry::onMouseDown(CPoint2D*, int*)
{
    return kMouseEventNotHandled;
}

MouseEventResult CSyspageEntry::onMouseMoved(CPoint2D*, int*)
{
    return kMouseEventNotHandled;
}

MouseEventResult CSyspageEntry::onMouseUp(CPoint2D*, int*)
{
    return kMouseEventNotHandled;
}

void CSyspageEntry::setRect(const CRectangle& rect)
{
    rect_ = rect;
    // The label fills the left 138 units of the row, 3 to 17 below its top; the subclasses'
    // controls start 150 in.
    labelRect_ = CRectangle{rect.left, rect.top + 3.0, rect.left + 138.0, rect.top + 17.0};
    // Sets the label again from a copy, so setLabel never reads from the string it is overwriting.
    setLabel(std::string(label_).c_str());
}

void CSyspageEntry::setLabel(const char* text)
{
    label_ = text ? text : "";
}

void CSyspageEntry::draw(Vesk::CDrawContext* context)
{
    setFont(context, 11.0);
    // Enabled and disabled rows draw their label in different line colours.
    context->setFontColor(enabled_ ? &kColorLine200 : &kColorLine60);
    context->drawString(label_.c_str(), &labelRect_, true, Vesk::kAlignRight);
}

bool CSyspageEntry::hitTest(const CPoint2D* where)
{
    // The whole row rect counts, label included; subclasses narrow or widen this.
    return rect_.pointInside(where);
}

void CSyspageEntry::handOverHint(const char* text, char* buffer, int32_t length,
                                 Tarsel::ParameterProperty* hint)
{
    // With a null buffer or hint, or no room in the buffer, the hint stays as it was.
    if (!buffer || !hint || length <= 0)
        return;
    // Copies at most length - 1 bytes and always terminates, so a length of 1 gives an empty hint.
    std::strncpy(buffer, text, size_t(length) - 1);
    buffer[length - 1] = 0;
    // The hint parameter takes the text as its own and tells its listeners.
    hint->setValueFromText(buffer);
}

void CSyspageEntry::showHint(const CPoint2D* where, char* buffer, int32_t length,
                             Tarsel::ParameterProperty* hint)
{
    if (!buffer || !hint)
        return;
    // Starts empty, so pointing away from the row, or at a row without a parameter, clears the
    // hint.
    char text[Tarsel::kParameterPairTextSize] = {};
    if (parameter_ && hitTest(where))
        Tarsel::formatParameterPair(parameter_, nullptr, text, sizeof(text));
    handOverHint(text, buffer, length, hint);
}

// --- CSingleSyspageControl

CSingleSyspageControl::CSingleSyspageControl(Vesk::CFrame* frame, CSysPageDisplay* page,
                                             Tarsel::CPropertyManager* manager, int32_t id, bool snap,
                                             float snapValue)
    : CSyspageEntry(frame, page)
{
    // A null manager leaves parameter_ null; the dial is still made with it.
    parameter_ = manager ? manager->getPropertyById(id) : nullptr;
    Vesk::Vesk_MiniDial::CInfo info;
    info.kind = Vesk::kInfoKindCreate;
    info.parameter = parameter_;
    info.flags = 74;
    info.fontSize = 10.0;
    info.dialRect = CRectangle{0, 0, 12, 12};
    // The snap settings come from the caller; the snap width is fixed at 0.1.
    info.snapEnabled = snap ? 1 : 0;
    info.snapValue = snapValue;
    info.snapWidth = 0.1f;
    info.labelText = "";
    info.frame = frame;
    info.valueTextEditable = 0;
    info.valueTextAlignment = Vesk::kAlignLeft;
    dial_ = new Vesk::Vesk_MiniDial(&info);
    // The page is the dial's parent; the dial is in no container.
    dial_->setParentView(page);
}

CSingleSyspageControl::~CSingleSyspageControl()
{
    if (dial_)
        dial_->forget();
}

MouseEventResult CSingleSyspageControl::onMouseDown(CPoint2D* where, int* buttons)
{
    // The dial takes all mouse input; a row without a dial ignores it.
    return dial_ ? dial_->onMouseDown(where, buttons) : kMouseEventNotHandled;
}

MouseEventResult CSingleSyspageControl::onMouseMoved(CPoint2D* where, int* buttons)
{
    return dial_ ? dial_->onMouseMoved(where, buttons) : kMouseEventNotHandled;
}

MouseEventResult CSingleSyspageControl::onMouseUp(CPoint2D* where, int* buttons)
{
    return dial_ ? dial_->onMouseUp(where, buttons) : kMouseEventNotHandled;
}

void CSingleSyspageControl::setRect(const CRectangle& rect)
{
    CSyspageEntry::setRect(rect);
    if (!dial_)
        return;
    // The dial area starts 150 in from the row's left, past the label. With the row at left 10,
    // the area starts at 160, the knob sits at 160.5 and 4.5 below the top, and the value text
    // runs from 176 to 246.
    const CRectangle area{rect.left + 150.0, rect.top, rect.right, rect.bottom};
    dial_->setViewSize(&area, true);
    // The knob keeps the 12 by 12 size it was made with in the constructor and is only moved.
    CRectangle knob = dial_->getDialRect();
    const CPoint2D knobSize{knob.right - knob.left, knob.bottom - knob.top};
    const CPoint2D knobTopLeft{area.left + 0.5, area.top + 4.5};
    knob.setTopLeft(&knobTopLeft);
    knob.setSize(&knobSize);
    dial_->setDialRect(knob);
    if (Vesk::Vesk_TextEdit* text = dial_->getValueText())
    {
        const CRectangle textArea{area.left + 16.0, area.top + 1.5, area.left + 86.0, area.bottom + 1.5};
        text->setViewSize(&textArea, true);
    }
    dial_->setDirty(true);
}

void CSingleSyspageControl::draw(Vesk::CDrawContext* context)
{
    CSyspageEntry::draw(context);
    if (dial_)
        dial_->draw(context);
}

bool CSingleSyspageControl::hitTest(const CPoint2D* where)
{
    // Only the dial counts and the label does not, so hints and clicks over the label are ignored.
    return dial_ && dial_->hitTest(where, -1);
}

void CSingleSyspageControl::setEnabled(bool enabled)
{
    // Updates the base's flag, then sets the dial's active state and its look together and redraws
    // it.
    CSyspageEntry::setEnabled(enabled);
    if (!dial_)
        return;
    dial_->setActive(enabled);
    dial_->setEnabledLook(enabled);
    dial_->setDirty(true);
}

// --- CSyspageDropdown

CSyspageDropdown::CSyspageDropdown(Vesk::CFrame* frame, CSysPageDisplay* page, CYUF_GQO* effect)
    : CSyspageEntry(frame, page), effect_(effect)
{
    // The two entries have indices 0 and 1, and applyMode passes that index on as the audio
    // trigger mode.
    menu_ = makePopupMenu(frame);
    menu_->setTransparency(true);
    menu_->setStyle(Vesk::kStyleCheckCurrentOnly);
    menu_->setFontColor(kColorLine200);
    menu_->removeAllItems();
    menu_->addEntry("Transient");
    menu_->addEntry("Level");
    // Starts on the effect's current mode, or on the first entry when there is no effect.
    menu_->setValue(float(effect_ ? effect_->getAudioTriggerMode() : 0));
}

CSyspageDropdown::~CSyspageDropdown()
{
    releasePopupMenu(menu_);
}

void CSyspageDropdown::setRect(const CRectangle& rect)
{
    CSyspageEntry::setRect(rect);
    // The menu sits 150 to 205 from the row's left, 3 below its top and 2 above its bottom; draw
    // outlines the same rect.
    menuRect_ = CRectangle{rect.left + 150.0, rect.top + 3.0, rect.left + 205.0, rect.bottom - 2.0};
    if (menu_)
        menu_->setViewSize(&menuRect_, true);
}

void CSyspageDropdown::draw(Vesk::CDrawContext* context)
{
    CSyspageEntry::draw(context);
    context->setFrameColor(&kColorLine200);
    const CRectangle outline = snapped(menuRect_);
    context->drawRect(&outline, Vesk::kDrawStroked);
    if (menu_)
        menu_->draw(context);
}

MouseEventResult CSyspageDropdown::onMouseDown(CPoint2D*, int*)
{
    if (!menu_)
        return kMouseEventNotHandled;
    // The row releases its menu when it goes, which takes an open popup away unserved.
    menu_->openPopup(
        [this](Vesk::COptionMenu* chosen, int32_t)
        {
            // Applies the menu's current index only when the callback is given a menu.
            if (chosen)
                applyMode(menu_->getCurrentIndex(false));
        });
    // Reported as handled at once; the choice arrives later through the callback.
    return kMouseEventHandled;
}

// Sends the mode to the effect, then to the editor if it implements the editor link, then enables
// enabledRow_ only for a non-zero mode: "Level" (1) enables it and "Transient" (0) disables it.
// Each target is skipped when null.
void CSyspageDropdown::applyMode(int32_t mode)
{
    if (effect_)
        effect_->setAudioTriggerMode(mode);
    if (frame_)
    {
        if (auto* link = dynamic_cast<IYUF_GQO_EditorLink*>(frame_->getEditor()))
            link->setAudioTriggerMode(mode);
    }
    if (enabledRow_)
        enabledRow_->setEnabled(mode != 0);
}

// --- CSysPagePresetFolderEntrie

CSysPagePresetFolderEntrie::CSysPagePresetFolderEntrie(Vesk::CFrame* frame, CSysPageDisplay* page,
                                                       CYUF_GQO* effect)
    : CSyspageEntry(frame, page), effect_(effect)
{
}

void CSysPagePresetFolderEntrie::setRect(const CRectangle& rect)
{
    CSyspageEntry::setRect(rect);
    // Both buttons share one vertical span on half pixels: with the top at 100 it runs from 102.5
    // to 115.5.
    const double top = std::floor(rect.top + 2.0) + 0.5;
    const double bottom = std::floor(rect.top + 16.0) - 0.5;
    // Two buttons, each 75 wide and 5 apart, are anchored to the right edge: with the right edge
    // at 400, Open spans 240.5 to 314.5 and Change spans 320.5 to 394.5.
    openRect_ =
        CRectangle{std::floor(rect.right - 160.0) + 0.5, top, std::floor(rect.right - 85.0) - 0.5, bottom};
    changeRect_ =
        CRectangle{std::floor(rect.right - 80.0) + 0.5, top, std::floor(rect.right - 5.0) - 0.5, bottom};
}

bool CSysPagePresetFolderEntrie::hitTest(const CPoint2D* where)
{
    // Edges count, the same test the buttons use in onMouseDown and showHint.
    return insideInclusive(rect_, where);
}

std::string CSysPagePresetFolderEntrie::fitFolderText(const std::string& folder, double width,
                                                      const std::function<double(const char*)>& measure)
{
    std::string text = folder;
    bool dropped = false;
    // Drops whole UTF-8 characters from the front until the text fits; an empty text ends the loop
    // whatever the width.
    while (!text.empty() && measure(text.c_str()) > width)
    {
        // The min keeps a truncated sequence at the end from erasing past the string.
        text.erase(0, std::min(text.size(), characterLength(static_cast<unsigned char>(text[0]))));
        dropped = true;
    }
    if (!dropped)
        return text;
    // The first four characters of what remains give way to "....".
    size_t cut = 0;
    for (int i = 0; i < 4 && cut < text.size(); ++i)
        cut += characterLength(static_cast<unsigned char>(text[cut]));
    // Example: "abcdefgh" that first fits as "cdefgh" becomes "....gh". A text that fits at once
    // comes back unchanged, with no dots.
    return "...." + text.substr(std::min(cut, text.size()));
}

void CSysPagePresetFolderEntrie::drawButton(Vesk::CDrawContext* context, const CRectangle& rect,
                                            int32_t* flash, const char* text)
{
    // While flashing, the button is filled with a colour whose alpha is 6 times the counter,
    // capped at 255, and the counter drops by 2 on each draw: 10 gives alpha 60, then 48, and so
    // on down to 0.
    if (*flash > 0)
    {
        const CColorRGBA colour{161, 163, 193, uint8_t(std::min(255, 6 * *flash))};
        const CColorRGBA saved = context->getFrameColor();
        context->setFillColor(&colour);
        context->setFrameColor(&colour);
        context->drawRect(&rect, Vesk::kDrawFilledAndStroked);
        context->setFrameColor(&saved);
        *flash -= 2;
        // Marks the page dirty so it is drawn again and the fade goes on with no further input.
        if (page_)
            page_->setDirty(true);
    }
    else
    {
        context->drawRect(&rect, Vesk::kDrawStroked);
    }
    context->drawString(text, &rect, true, Vesk::kAlignCenter);
}

void CSysPagePresetFolderEntrie::draw(Vesk::CDrawContext* context)
{
    CSyspageEntry::draw(context);
    // The folder box lies below the label, 18 to 32 from the top, 4 in from the left edge and 5 in
    // from the right.
    const CRectangle box{rect_.left + 4.0, rect_.top + 18.0, rect_.right - 5.0, rect_.top + 32.0};
    const std::string folder = effect_ ? effect_->getPresetFolder() : "";
    // The display buffer holds 1023 bytes.
    const std::string shown = fitFolderText(folder.substr(0, 1023), box.right - box.left,
                                            [context](const char* t) { return context->getStringWidth(t); });
    context->setFillColor(&kColorLine60);
    context->drawRect(&box, Vesk::kDrawFilled);
    context->drawString(shown.c_str(), &box, true, Vesk::kAlignCenter);
    drawButton(context, openRect_, &openFlash_, "Open");
    drawButton(context, changeRect_, &changeFlash_, "Change");
}

MouseEventResult CSysPagePresetFolderEntrie::onMouseDown(CPoint2D* where, int* buttons)
{
    // Only the left button acts; any other button falls through as not handled.
    if (!(*buttons & kMouseLeft))
        return kMouseEventNotHandled;
    if (insideInclusive(openRect_, where))
    {
        // The flash starts on the click whether or not there is an effect.
        openFlash_ = kFlashFrames;
        // The desktop's file manager shows the folder.
        if (effect_)
            CoreFrameShellOpen(frame_, "Open Preset Folder", effect_->getPresetFolder());
        return kMouseEventHandledNoCapture;
    }
    if (insideInclusive(changeRect_, where))
    {
        changeFlash_ = kFlashFrames;
        if (!effect_)
            return kMouseEventHandledNoCapture;
        Vesk::CFileSelector selector(frame_);
        selector.setInitialDirectory(effect_->getPresetFolder(), false);
        if (selector.runDialog(Vesk::kFileSelectorFolder))
        {
            const std::vector<std::string> chosen = selector.getSelectedFiles();
            // Only the first selected folder is used; a cancelled dialog or an empty selection
            // leaves the folder as it was.
            if (!chosen.empty())
            {
                effect_->setPresetFolder(chosen.front().c_str());
                // The folder is stored at once; the message asks the user to reopen the editor.
                CoreShowError("Information", "You need to close and reopen the editor");
            }
        }
        return kMouseEventHandledNoCapture;
    }
    return kMouseEventNotHandled;
}

void CSysPagePresetFolderEntrie::showHint(const CPoint2D* where, char* buffer, int32_t length,
                                          Tarsel::ParameterProperty* hint)
{
    if (!buffer || !hint)
        return;
    // The hint depends on the button under the pointer, with Open tested first; anywhere else on
    // the row it is cleared.
    const char* text = insideInclusive(openRect_, where)     ? "Click to open Folder"
                       : insideInclusive(changeRect_, where) ? "Click to select new Folder"
                                                             : "";
    handOverHint(text, buffer, length, hint);
}

// --- CSyspageCredits

CSyspageCredits::CSyspageCredits(Vesk::CFrame* frame, CSysPageDisplay* page, CYUF_GQO* effect)
    : CSyspageEntry(frame, page)
{
    // Built once here; the host format name comes from the effect, or is NO_CALLBACK when there is
    // no effect.
    version_ = std::string("Version: YUF Duckband ") + kModuleVersion + " 64bit " +
               (effect ? effect->getHostFormatName() : "NO_CALLBACK");
}

void CSyspageCredits::draw(Vesk::CDrawContext* context)
{
    setFont(context, 9.0);
    context->setFontColor(&kColorText);
    // The version takes the first line, 8 units high and starting 2 below the top; each credit
    // goes 8 units lower than the one before.
    CRectangle line{rect_.left, rect_.top + 2.0, rect_.right, rect_.top + 10.0};
    context->drawString(version_.c_str(), &line, true, Vesk::kAlignCenter);
    const CPoint2D down{0, 8.0};
    for (const char* credit : kCredits)
    {
        if (!credit[0])
            break;
        line.offset(&down);
        context->drawString(credit, &line, true, Vesk::kAlignCenter);
    }
}

} // namespace SYSPAGE
