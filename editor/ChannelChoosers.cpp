/*
 * Implements the field-and-menu chooser that the Transmitter and Keyrelay windows share. A press
 * inside fieldRect_ rebuilds the popup from the shared channel registry. It keeps only channels of
 * the window's channel type and records each listed channel's registry index and name side by
 * side. When the menu closes, applyChoice resolves the chosen entry with channelOfEntry and passes
 * the channel to the subclass's connect, which hands it to the effect. drawContents shows the
 * result through getFieldText. The Transmitter subclass adds an AUX entry that switches the effect
 * to its side-chain input instead of a channel.
 */
#include "editor/ChannelChoosers.h"

#include "CORE/CoreFormat.h"
#include "editor/PopupMenuOwner.h"
#include "effect/SharedChannelRegistry.h"
#include "effect/YUF_GQO.h"
#include "gui/DrawContext.h"
#include "gui/FontDesc.h"
#include "gui/controls/DisplayColors.h"
#include "gui/controls/MenuItem.h"
#include "gui/controls/OptionMenu.h"
#include "gui/controls/ParamDisplay.h"

#include <cstring>

namespace Vesk
{
namespace
{
// Serves as both the menu entry's text and the field text while the effect uses its aux input, so
// the two read alike.
constexpr const char* kAuxEntry = "AUX In / Sidechain In";

// The context's setFont takes height and face by pointer; copying them into parameters lets
// callers pass literals.
void setFont(CDrawContext* context, double height, int face)
{
    context->setFont(gDefaultFont, &height, &face);
}
} // namespace

// The field is 200 by 15 pixels, placed 50 right of and 19 below the open panel's corner; the 50
// pixels on its left hold the "Select" label. For example, openRect_ at (100, 40) gives the field
// (150, 59, 350, 74). The menu made here is freed in the destructor.
CChannelChooserWindow::CChannelChooserWindow(const CInfo* info, int32_t channelType)
    : Vesk_AttachedWindow(info), effect_(info->effect), channelType_(channelType)
{
    fillAlpha_ = 190;
    fillColor_ = CColorRGBA{75, 50, 50, 255};
    fontHeight_ = 10.0;
    fieldRect_ =
        CRectangle{openRect_.left + 50, openRect_.top + 19, openRect_.left + 250, openRect_.top + 34};
    menu_ = makePopupMenu(info->frame);
}

CChannelChooserWindow::CChannelChooserWindow(const CChannelChooserWindow& other)
    : Vesk_AttachedWindow(other), effect_(other.effect_), channelType_(other.channelType_),
      indexList_(other.indexList_), listedNames_(other.listedNames_), fieldRect_(other.fieldRect_)
{
    // A menu of its own: copies never share what they delete.
    menu_ = makePopupMenu(other.menu_ ? other.menu_->getFrame() : nullptr);
}

CChannelChooserWindow::~CChannelChooserWindow()
{
    releasePopupMenu(menu_);
}

bool CChannelChooserWindow::isTypeOf(const char* name) const
{
    return Vesk_AttachedWindow::isTypeOf(name);
}

// Callers hold a CSharedChannelReadGuard. Example: "Bus 2" was listed at slot 3, and a channel
// before it was removed while the menu was open. Slot 3 now holds another name, so "Bus 2" is
// looked up by name instead.
CSharedChannel* CChannelChooserWindow::channelOfEntry(int32_t entry)
{
    CSharedChannelRegistry& registry = CSharedChannelRegistry::instance();
    // An entry past the index list is used directly as a registry index.
    const int32_t slot = entry < int32_t(indexList_.size()) ? indexList_[size_t(entry)] : entry;
    CSharedChannel* channel = registry.getChannel(slot);
    if (entry >= int32_t(listedNames_.size()))
        return channel;
    // Channels created or removed while the menu was open move the registry's indexes.
    const char* name = channel ? channel->getName() : nullptr;
    // When no channel or no name is at the slot, or the names differ, the lookup is by the listed
    // name; a channel that has gone yields null.
    if (!name || listedNames_[size_t(entry)] != name)
        channel = registry.findByName(listedNames_[size_t(entry)].c_str());
    // The type check rejects a channel of the same name but a different type.
    return channel && channel->getType() == channelType_ ? channel : nullptr;
}

// Entries outside indexList_, such as the disabled "none found" entry or appended extras, return
// false. A listed entry returns true even when its channel has vanished and nothing connects. The
// lookup and the connect happen within one guard scope.
bool CChannelChooserWindow::applyChoice(int32_t entry)
{
    if (entry < 0 || entry >= int32_t(indexList_.size()))
        return false;
    CSharedChannelReadGuard guard;
    if (CSharedChannel* channel = channelOfEntry(entry))
        connect(channel);
    return true;
}

MouseEventResult CChannelChooserWindow::onMouseDown(CPoint2D* where, int* buttons)
{
    const bool inField = where->x >= fieldRect_.left && where->x <= fieldRect_.right &&
                         where->y >= fieldRect_.top && where->y <= fieldRect_.bottom;
    if (!inField || !menu_)
        return Vesk_AttachedWindow::onMouseDown(where, buttons);

    // All three are cleared together so menu positions, indexList_ and listedNames_ stay aligned
    // entry for entry.
    menu_->removeAllItems();
    indexList_.clear();
    listedNames_.clear();
    {
        CSharedChannelReadGuard guard;
        CSharedChannelRegistry& registry = CSharedChannelRegistry::instance();
        const int32_t count = registry.getCount();
        for (int32_t i = 0; i < count; ++i)
        {
            CSharedChannel* channel = registry.getChannel(i);
            const char* name = channel ? channel->getName() : nullptr;
            // Skipped channels leave gaps that indexList_ maps over. Example: registry 0 audio
            // "A", 1 MIDI, 2 audio "B" gives the transmitter menu "A", "B" with indexList_ {0, 2}.
            if (!channel || channel->getType() != channelType_ || !name)
                continue;
            menu_->addEntry(name);
            indexList_.push_back(i);
            listedNames_.emplace_back(name);
        }
    }
    // A disabled placeholder keeps the menu from being empty; it is outside indexList_, so
    // applyChoice rejects it.
    if (indexList_.empty())
        menu_->addEntry(noneFoundText(), -1, kMenuItemDisabled);
    // Subclass extras follow the channel entries, so entry numbers of channels start at 0.
    addExtraEntries();

    menu_->setViewSize(&fieldRect_, false);
    // A window that goes while its menu is open takes the menu with it, unserved.
    const bool opened = menu_->openPopup(
        [this](COptionMenu* chosen, int32_t)
        {
            // The choice may close the window: it stays alive until the end.
            remember();
            // A null menu means nothing was chosen; the field is redrawn either way.
            if (chosen)
                applyChoice(chosen->getCurrentIndex(false));
            setDirty(true);
            forget();
        });
    // If the popup never opens, its callback never runs, so the redraw happens here.
    if (!opened)
        setDirty(true);
    return kMouseEventHandledNoCapture;
}

// The override wins. Otherwise, the stored name is shown, wrapped as "not found( Bus 1 )" while no
// channel is connected. The zeroed buffer gives an empty name when copyStoredName writes nothing.
void CChannelChooserWindow::getFieldText(char* out, int32_t size) const
{
    if (const char* fixed = fieldTextOverride())
    {
        CoreFormatToBuffer(out, size_t(size), "%s", fixed);
        return;
    }
    char name[CYUF_GQO::kChannelNameSize] = {};
    copyStoredName(name);
    CoreFormatToBuffer(out, size_t(size), isConnected() ? "%s" : "not found( %s )", name);
}

void CChannelChooserWindow::drawContents(CDrawContext* context)
{
    setFont(context, 11.0, 1);
    // The label takes the 50 pixels left of the field that the constructor reserved.
    const CRectangle select{fieldRect_.left - 50, fieldRect_.top, fieldRect_.left, fieldRect_.bottom};
    context->drawString("Select", &select, true, kAlignCenter);

    setFont(context, 11.0, 0);
    char text[kDisplayTextSize] = {};
    getFieldText(text, sizeof(text));
    context->setFrameColor(&kColorLine120);
    context->setLineWidth(0.5);
    context->drawRect(&fieldRect_, kDrawStroked);
    // The text is inset 3 pixels from the stroked frame on each side.
    const CRectangle inner{fieldRect_.left + 3, fieldRect_.top, fieldRect_.right - 3, fieldRect_.bottom};
    context->drawString(text, &inner, true, kAlignLeft);
    // Leaves the context at height 10, the constructor's fontHeight_.
    setFont(context, 10.0, 0);
}

// --- Transmitter chooser

CTransmitterWindow::CTransmitterWindow(const CInfo* info) : CChannelChooserWindow(info, kSharedChannelAudio)
{
}

CTransmitterWindow::CTransmitterWindow(const CTransmitterWindow& other)
    : CChannelChooserWindow(other), auxEntryIndex_(other.auxEntryIndex_)
{
}

// With one separator not counted, the aux entry's number is the item count minus two. Example:
// channels A and B give items A, B, separator, aux, so the count is 4 and auxEntryIndex_ is 2.
// checkOnly, by contrast, takes the item position, 3.
void CTransmitterWindow::addExtraEntries()
{
    // Only the aux item carries a check mark, set while the effect's aux input is on.
    menu_->setStyle(kStyleCheckCurrentOnly);
    menu_->addEntry("-");
    menu_->addEntry(kAuxEntry);
    auxEntryIndex_ = menu_->getItemCount() - 2;
    if (effect_ && effect_->getAuxInput())
        menu_->checkOnly(menu_->getItemCount() - 1);
}

const char* CTransmitterWindow::fieldTextOverride() const
{
    return effect_ && effect_->getAuxInput() ? kAuxEntry : nullptr;
}

// Choosing aux drops any transmitter before switching aux on. Any other entry switches aux off
// first, even if the base then rejects the entry.
bool CTransmitterWindow::applyChoice(int32_t entry)
{
    if (!effect_)
        return false;
    if (entry == auxEntryIndex_)
    {
        effect_->connectTransmitter(nullptr);
        effect_->setAuxInput(true);
        return true;
    }
    effect_->setAuxInput(false);
    return CChannelChooserWindow::applyChoice(entry);
}

void CTransmitterWindow::connect(CSharedChannel* channel)
{
    if (effect_)
        effect_->connectTransmitter(channel);
}

bool CTransmitterWindow::isConnected() const
{
    return effect_ && effect_->getConnectedTransmitter() != nullptr;
}

void CTransmitterWindow::copyStoredName(char* out) const
{
    if (effect_)
        effect_->getTransmitterName(out);
}

// Always reports the release as handled without passing it to the base window.
MouseEventResult CTransmitterWindow::onMouseUp(CPoint2D*, int*)
{
    return kMouseEventHandled;
}

bool CTransmitterWindow::isTypeOf(const char* name) const
{
    return std::strcmp(name, "CTransmitterWindow") == 0 || CChannelChooserWindow::isTypeOf(name);
}

CView* CTransmitterWindow::newCopy() const
{
    return new CTransmitterWindow(*this);
}

const char* CTransmitterWindow::getClassName() const
{
    return "CTransmitterWindow";
}

// --- Keyrelay chooser

CKeyrelayWindow::CKeyrelayWindow(const CInfo* info) : CChannelChooserWindow(info, kSharedChannelMidi) {}

CKeyrelayWindow::CKeyrelayWindow(const CKeyrelayWindow& other) : CChannelChooserWindow(other) {}

void CKeyrelayWindow::connect(CSharedChannel* channel)
{
    if (effect_)
        effect_->connectKeyrelay(channel);
}

bool CKeyrelayWindow::isConnected() const
{
    return effect_ && effect_->getConnectedKeyrelay() != nullptr;
}

void CKeyrelayWindow::copyStoredName(char* out) const
{
    if (effect_)
        effect_->getKeyrelayName(out);
}

bool CKeyrelayWindow::isTypeOf(const char* name) const
{
    return std::strcmp(name, "CKeyrelayWindow") == 0 || CChannelChooserWindow::isTypeOf(name);
}

CView* CKeyrelayWindow::newCopy() const
{
    return new CKeyrelayWindow(*this);
}

const char* CKeyrelayWindow::getClassName() const
{
    return "CKeyrelayWindow";
}

} // namespace Vesk
