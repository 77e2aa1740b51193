/*
 * Shows preset arrows and a preset menu over a preset list reached through presets_. Left clicks
 * on the left or right arrow step through the list; a right click, or a left click on the down
 * arrow, rebuilds the popup in showMenu and opens it. The menu holds save, delete and rename
 * commands, one submenu per preset group and the ungrouped presets, and its callback passes the
 * choice to handleMenuResult. Submenus live in submenus_ and are rebuilt on each opening; saving
 * goes through savePreset, directly or after the dialog in savePresetAs.
 */
#include "editor/PresetBrowser.h"

#include "CORE/CoreFileQuestions.h"
#include "CORE/CorePath.h"
#include "CORE/CoreString.h"
#include "editor/PopupMenuOwner.h"
#include "effect/YUF_GQO.h"
#include "gui/Bitmap.h"
#include "gui/DrawContext.h"
#include "gui/Frame.h"
#include "gui/controls/ContextMenu.h"
#include "gui/controls/DisplayColors.h"
#include "gui/controls/FileSelector.h"
#include "gui/controls/MenuItem.h"
#include "gui/controls/OptionMenu.h"
#include "gui/controls/ParamDisplay.h"
#include "gui/controls/preset/PresetInterface.h"

#include <algorithm>
#include <cstring>

namespace
{
// Packs four characters into one integer, the first in the top byte: "ABCD" gives 0x41424344.
constexpr int32_t fourCharacterCode(const char (&code)[5])
{
    return int32_t(uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 |
                   uint32_t(uint8_t(code[2])) << 8 | uint32_t(uint8_t(code[3])));
}

std::string baseNameOf(const char* path)
{
    // The buffer holds the whole path plus a terminator, and the result is cut at the first
    // terminator the base-name call leaves.
    std::string out(std::strlen(path) + 1, '\0');
    CoreGetFileBaseName(path, out.data());
    out.resize(std::strlen(out.c_str()));
    return out;
}

// A bitmap counts only when valid and of non-zero size; otherwise the arrows fall back to drawn
// triangles.
bool usable(const Vesk::CBitmap* bitmap)
{
    return bitmap && bitmap->isValid() && bitmap->getWidth() > 0 && bitmap->getHeight() > 0;
}
} // namespace

void CPresetBrowser::CInfo::create()
{
    view = new CPresetBrowser(this);
}

// The frame forgets the submenu before the node drops its reference.
CPresetBrowser::PresetSubmenu::~PresetSubmenu()
{
    if (menu)
    {
        if (Vesk::CFrame* frame = menu->getFrame())
            frame->onViewRemoved(menu);
        menu->forget();
    }
}

CPresetBrowser::CPresetBrowser(const CInfo* info)
    : CControl(&info->rect, nullptr, 0, nullptr), ownerFrame_(info->ownerFrame),
      presetName_(info->presetName), presets_(info->presets), arrowOffsetX_(info->arrowOffsetX),
      arrowOffsetY_(info->arrowOffsetY), nameEdit_(info->nameEdit), drawFrame_(info->drawFrame != 0)
{
    // Listening to the browser's own parameter makes its changes redraw the browser through
    // parameterChanged.
    ownParameter_.setIdentifier("BROWSERCTC");
    ownParameter_.setId(fourCharacterCode("CNTX"));
    ownParameter_.setMax(2550.0f);
    ownParameter_.addListener(this, false);
    if (presetName_)
        presetName_->addListener(this, false);
    menu_ = makePopupMenu(ownerFrame_);
    // Without an owner the dialog has no parent window, but still works.
    fileSelector_ = std::make_unique<Vesk::CFileSelector>(ownerFrame_);
    setDirty(true);

    arrows_[kLeftArrow] = info->leftArrow;
    arrows_[kRightArrow] = info->rightArrow;
    arrows_[kDownArrow] = info->downArrow;
    for (Vesk::CBitmap* bitmap : arrows_)
    {
        if (bitmap)
            bitmap->remember();
    }
    // Without pictures the arrows keep a plain size and are drawn as triangles.
    const bool pictures = usable(arrows_[kLeftArrow]) && usable(arrows_[kRightArrow]);
    const double w = pictures ? arrows_[kLeftArrow]->getWidth() : kPlainArrowSize;
    // A picture holds the released image above the pressed one, so each arrow is half its height
    // and drawArrow reads the pressed half from that offset; without pictures h is doubled,
    // leaving a square of kPlainArrowSize.
    const double h = pictures ? arrows_[kLeftArrow]->getHeight() : 2.0 * kPlainArrowSize;
    const double step = double(int(w));
    const double x0 = size_.left + arrowOffsetX_;
    const double y0 = size_.top + arrowOffsetY_;
    // For a 16 by 32 picture at offset 0 the left arrow spans x 0 to 16, the right arrow moves 17
    // to span 17 to 33, and the down arrow 15 more to span 32 to 48.
    arrowRects_[kLeftArrow] = CRectangle{std::min(x0, x0 + w), std::min(y0, y0 + h / 2), std::max(x0, x0 + w),
                                         std::max(y0, y0 + h / 2)};
    arrowRects_[kRightArrow] = arrowRects_[kLeftArrow];
    const CPoint2D toRight{step + 1.0, 0};
    arrowRects_[kRightArrow].offset(&toRight);
    arrowRects_[kDownArrow] = arrowRects_[kRightArrow];
    // The second and the third arrow share one pixel column.
    const CPoint2D toDown{step - 1.0, 0};
    arrowRects_[kDownArrow].offset(&toDown);
    hasArrows_ = true;
}

CPresetBrowser::~CPresetBrowser()
{
    if (presetName_)
        presetName_->removeListener(this);
    releasePopupMenu(menu_);
    fileSelector_.reset();
    for (Vesk::CBitmap*& bitmap : arrows_)
    {
        if (bitmap)
            bitmap->forget();
        bitmap = nullptr;
    }
    clearSubmenus();
    ownParameter_.removeListener(this);
}

void CPresetBrowser::drawArrow(Vesk::CDrawContext* context, int arrow)
{
    const CRectangle& r = arrowRects_[arrow];
    Vesk::CBitmap* bitmap = arrows_[arrow];
    if (usable(bitmap))
    {
        const CPoint2D source{0, pressed_[arrow] ? r.bottom - r.top : 0.0};
        bitmap->draw(context, &r, &source);
        return;
    }
    // No picture: a triangle pointing the arrow's way.
    CPoint2D centre;
    r.getCenter(&centre);
    // Each triangle reaches 0.3 of the arrow width from the centre.
    const double s = (r.right - r.left) * 0.3;
    CPoint2D points[3];
    if (arrow == kLeftArrow)
        points[0] = {centre.x - s, centre.y}, points[1] = {centre.x + s, centre.y - s},
        points[2] = {centre.x + s, centre.y + s};
    else if (arrow == kRightArrow)
        points[0] = {centre.x + s, centre.y}, points[1] = {centre.x - s, centre.y - s},
        points[2] = {centre.x - s, centre.y + s};
    else
        points[0] = {centre.x, centre.y + s}, points[1] = {centre.x - s, centre.y - s},
        points[2] = {centre.x + s, centre.y - s};
    const CColorRGBA& colour = pressed_[arrow] ? kColorHighlight : kColorLine200;
    context->setFillColor(&colour);
    context->setFrameColor(&colour);
    context->drawPolygon(points, 3, Vesk::kDrawFilled, true, false);
}

void CPresetBrowser::draw(Vesk::CDrawContext* context)
{
    if (drawFrame_)
    {
        context->setLineWidth(1.0);
        context->setFrameColor(&kColorLine120);
        context->drawRect(&size_, Vesk::kDrawStroked);
    }
    const bool pictures = usable(arrows_[kLeftArrow]) && usable(arrows_[kRightArrow]);
    if (hasArrows_)
    {
        drawArrow(context, kLeftArrow);
        drawArrow(context, kRightArrow);
        // The down arrow is skipped only when the side arrows have pictures and it has none.
        if (!pictures || usable(arrows_[kDownArrow]))
            drawArrow(context, kDownArrow);
    }
    setDirty(false);
}

// Left clicks on the side arrows come first; the down arrow and the right button both open the
// menu.
MouseEventResult CPresetBrowser::onMouseDown(CPoint2D* where, int* buttons)
{
    const int word = *buttons;
    if (word & kMouseLeft)
    {
        for (int arrow : {kLeftArrow, kRightArrow})
        {
            if (!arrowRects_[arrow].pointInside(where))
                continue;
            pressed_[arrow] = true;
            if (presets_)
            {
                presets_->rescan();
                if (arrow == kLeftArrow)
                    presets_->selectPrevious();
                else
                    presets_->selectNext();
            }
            setDirty(true);
            return kMouseEventHandled;
        }
    }
    const bool onDown = (word & kMouseLeft) && arrowRects_[kDownArrow].pointInside(where);
    if ((word & kMouseRight) || onDown)
    {
        if (onDown)
            pressed_[kDownArrow] = true;
        setDirty(true);
        // The arrow stays pressed while the menu is open.
        if (!showMenu())
        {
            pressed_[kDownArrow] = false;
            setDirty(true);
        }
        // The down arrow is released by the menu callback, or at once when the menu does not open.
        return kMouseEventHandledNoCapture;
    }
    return kMouseEventNotHandled;
}

// Any mouse-up releases every arrow.
MouseEventResult CPresetBrowser::onMouseUp(CPoint2D*, int*)
{
    for (bool& pressed : pressed_)
        pressed = false;
    setDirty(true);
    return kMouseEventHandled;
}

void CPresetBrowser::parameterChanged(Tarsel::ParameterProperty* parameter)
{
    // A rename started from the menu waits for the next change of presetName_ and gives its text,
    // or an empty name without one, to the current preset; other changes only redraw.
    if (parameter && parameter == presetName_ && renamePending_)
    {
        renamePending_ = false;
        if (presets_)
        {
            const char* text = static_cast<const char*>(parameter->getUserData());
            presets_->renamePreset(presets_->getCurrentIndex(), text ? text : "");
        }
        return;
    }
    setDirty(true);
}

void CPresetBrowser::clearSubmenus()
{
    // Listening stops before the nodes are destroyed, and each node's destructor then releases its
    // menu.
    for (std::unique_ptr<PresetSubmenu>& node : submenus_)
        node->target.removeListener(this);
    submenus_.clear();
}

// Groups are matched by name, a null group joining the empty-named one; a new submenu gets its own
// target parameter, which the browser listens to, and opens in the owner frame at submenuRect_.
CPresetBrowser::PresetSubmenu* CPresetBrowser::findOrAddSubmenu(const char* group)
{
    const std::string name = group ? group : "";
    for (std::unique_ptr<PresetSubmenu>& node : submenus_)
    {
        if (node->groupName == name)
            return node.get();
    }
    auto node = std::make_unique<PresetSubmenu>();
    node->groupName = name;
    node->target.setId(fourCharacterCode("SCTX"));
    node->target.setMax(255.0f);
    node->target.setName(name.c_str());
    Vesk::ContextMenuCreateRecord record;
    record.rect = submenuRect_;
    record.targetParameter = &node->target;
    node->menu = new Vesk::Vesk_ContextMenu(&record);
    node->menu->setParentFrame(ownerFrame_);
    node->target.addListener(this, false);
    submenus_.push_back(std::move(node));
    return submenus_.back().get();
}

void CPresetBrowser::addSubmenuEntry(PresetSubmenu* node, const char* name, int32_t presetIndex,
                                     bool isCurrent)
{
    // entryMap ties the row in the submenu to the preset's index; a current preset is checked and
    // marks its node so showMenu checks the submenu too.
    node->entryMap[node->entryCount] = presetIndex;
    node->menu->addEntry(skipPresetNumberPrefix(name));
    if (isCurrent)
    {
        node->menu->setStyle(Vesk::kStyleCheckCurrentOnly);
        node->menu->checkOnly(node->entryCount);
        node->menu->setValue(float(node->entryCount));
        node->holdsCurrent = true;
    }
    ++node->entryCount;
}

bool CPresetBrowser::showMenu()
{
    // When the shown name no longer matches the current entry with its number prefix skipped, the
    // current index is cleared before the menu is built from it.
    if (presetName_ && presets_)
    {
        const char* text = static_cast<const char*>(presetName_->getUserData());
        const char* entry = presets_->getPresetName(presets_->getCurrentIndex());
        // The program was renamed or replaced since it was chosen: it is no longer the entry.
        if (text && entry && std::strcmp(text, skipPresetNumberPrefix(entry)) != 0)
            presets_->clearCurrentIndex();
    }
    // Returns false, so onMouseDown releases the down arrow, when there is no menu or no list.
    if (!menu_)
        return false;
    menu_->removeAllItems();
    if (!presets_)
        return false;
    presets_->rescan();
    clearSubmenus();
    entryTable_.clear();

    // Places the menu over the browser's rectangle in frame coordinates.
    CPoint2D topLeft{size_.left, size_.top};
    localToFrame(&topLeft);
    const CRectangle at{topLeft.x, topLeft.y, topLeft.x + (size_.right - size_.left),
                        topLeft.y + (size_.bottom - size_.top)};
    menu_->setViewSize(&at, true);
    menu_->setItemsPerColumn(kItemsPerColumn);

    const int32_t current = presets_->getCurrentIndex();
    entryCounter_ = 0;
    // Save needs a current index other than -1; Delete and Rename need a non-negative one. The six
    // fixed rows take positions 0 to 5, but entryCounter_ counts only the four commands.
    menu_->addEntry("Save Preset", -1, current == -1 ? Vesk::kMenuItemDisabled : 0);
    menu_->addEntry("Save Preset as..");
    menu_->addEntry("-");
    menu_->addEntry("Delete Preset", -1, current < 0 ? Vesk::kMenuItemDisabled : 0);
    menu_->addEntry("Rename Preset", -1, current < 0 ? Vesk::kMenuItemDisabled : 0);
    menu_->addEntry("-");
    entryCounter_ += 4;

    const int32_t count = presets_->getPresetCount();
    for (int32_t i = 0; i < count; ++i)
    {
        // Presets with a non-zero value go into group submenus; value-0 presets are listed at the
        // top level afterwards.
        if (presets_->getPresetValue(i) == 0)
            continue;
        PresetSubmenu* node = findOrAddSubmenu(presets_->getPresetGroup(i));
        if (const char* name = presets_->getPresetName(i))
            addSubmenuEntry(node, name, i, i == current);
    }

    // The style is reset so a check from an earlier opening stays only if a current entry sets it
    // again.
    menu_->setStyle(0);
    for (std::unique_ptr<PresetSubmenu>& node : submenus_)
    {
        menu_->addSubmenu(node->menu, node->groupName.c_str());
        if (node->holdsCurrent)
        {
            const int32_t position = menu_->getItemCount() - 1;
            menu_->setStyle(Vesk::kStyleCheckCurrentOnly);
            menu_->checkOnly(position);
            menu_->setValue(float(position));
        }
    }
    // Submenu rows are counted too, so entryCounter_ is the row position minus the two separators.
    entryCounter_ += int32_t(submenus_.size());

    for (int32_t i = 0; i < count; ++i)
    {
        if (presets_->getPresetValue(i) != 0)
            continue;
        const char* name = presets_->getPresetName(i);
        menu_->addEntry(name ? skipPresetNumberPrefix(name) : "");
        if (i == current)
        {
            menu_->setStyle(Vesk::kStyleCheckCurrentOnly);
            // The check uses the real row, two past the counter: with two submenus the first
            // ungrouped preset is keyed 6 in entryTable_ and checked at row 8.
            menu_->checkOnly(entryCounter_ + 2);
            menu_->setValue(float(entryCounter_ + 2));
        }
        entryTable_[entryCounter_] = i;
        ++entryCounter_;
    }

    // The browser releases its menu when it goes, which takes an open popup away unserved.
    return menu_->openPopup(
        [this](Vesk::COptionMenu* chosen, int32_t)
        {
            remember(); // the menu's commands may reshape the view tree
            pressed_[kDownArrow] = false;
            setDirty(true);
            if (chosen)
                handleMenuResult(chosen->getCurrentIndex(false), chosen);
            forget();
        });
}

void CPresetBrowser::selectAndRedraw(int32_t presetIndex)
{
    presets_->selectPreset(presetIndex);
    setDirty(true);
    // The parent frame is marked dirty as well as the browser.
    if (parentFrame_)
        parentFrame_->setDirty(true);
}

void CPresetBrowser::handleMenuResult(int32_t index, Vesk::COptionMenu* menu)
{
    // A submenu choice selects through that node's entryMap; an unknown menu or unmapped index
    // does nothing.
    if (menu != menu_)
    {
        for (std::unique_ptr<PresetSubmenu>& node : submenus_)
        {
            if (node->menu != menu)
                continue;
            const auto found = node->entryMap.find(index);
            if (found != node->entryMap.end())
                selectAndRedraw(found->second);
            return;
        }
        return;
    }
    const int32_t current = presets_->getCurrentIndex();
    // Indexes from kFirstListEntry on are looked up in entryTable_, filled by showMenu.
    if (index >= kFirstListEntry)
    {
        const auto found = entryTable_.find(index);
        if (found != entryTable_.end())
            selectAndRedraw(found->second);
        return;
    }
    switch (index)
    {
    case kSavePreset:
        // The name is copied into a string of its own and handed to savePreset, which writes to
        // the current preset's own file when its base name equals that name.
        if (const char* name = presets_->getPresetName(current))
            savePreset(std::string(name).c_str(), true);
        break;
    case kSavePresetAs:
        savePresetAs();
        break;
    case kDeletePreset:
        presets_->deletePreset(current);
        break;
    case kRenamePreset:
        if (nameEdit_)
        {
            const CRectangle* edit = nameEdit_->getViewSizePtr();
            CPoint2D at{edit->left + 2.0, edit->top + 2.0};
            // A left double-click two pixels inside the name edit's corner starts its editing;
            // renamePending_ turns the next name change into a rename.
            int buttons = kMouseLeft | kMouseDoubleClick;
            nameEdit_->onMouseDown(&at, &buttons);
            renamePending_ = true;
        }
        break;
    default:
        break;
    }
}

// Writes the current preset's own file when the base name equals its name, else, with
// inPresetFolder, a file of that name in the preset folder with the list's extension, else the
// path as given. Example: current Warm and name Cold in the folder gives folder + Cold +
// extension.
void CPresetBrowser::savePreset(const char* nameOrPath, bool inPresetFolder)
{
    if (!presets_ || !nameOrPath)
        return;
    const int32_t current = presets_->getCurrentIndex();
    std::string target = nameOrPath;
    const std::string base = baseNameOf(nameOrPath);
    const char* currentName = current != -1 ? presets_->getPresetName(current) : nullptr;
    if (currentName && base == currentName)
    {
        if (const char* path = presets_->getPresetFilePath(current))
            target = path;
    }
    else if (inPresetFolder)
    {
        target = std::string(presets_->getPresetFolder()) + base;
        const char* extension = presets_->getFileExtension();
        if (extension && !CoreHasExtension(target.c_str(), extension))
            target += extension;
    }
    // Stops without writing when overwriting is not confirmed.
    if (!CoreConfirmOverwrite(target.c_str(), true, nullptr))
        return;
    // The list is given the name, the file is written, and the current entry then follows the
    // written path.
    presets_->presetSelected(base.c_str());
    presets_->savePresetFile(target.c_str());
    presets_->setCurrentByPath(target.c_str());
}

void CPresetBrowser::savePresetAs()
{
    if (!presets_ || !fileSelector_)
        return;
    const char* extension = presets_->getFileExtension();
    // The filter takes the extension without its leading dot; no extension gives an empty one.
    const std::string withoutDot =
        extension && extension[0] == '.' ? extension + 1 : (extension ? extension : "");
    fileSelector_->setInitialDirectory(presets_->getPresetFolder(), false);
    fileSelector_->clear();
    fileSelector_->addFileType(
        Vesk::FileTypeFilter(presets_->getDefaultPresetName(), withoutDot, withoutDot));
    fileSelector_->setTitle("Save Preset as...");
    fileSelector_->setMultiSelect(false);
    // Only a dialog result of 1 continues, and only the first selected file is used.
    if (fileSelector_->runDialog(Vesk::kFileSelectorSave) != 1)
        return;
    const std::vector<std::string> files = fileSelector_->getSelectedFiles();
    if (files.empty())
        return;
    // The path is cut at its first NUL and gets the extension when it lacks it; with
    // inPresetFolder false the chosen folder is kept, unless the base name is the current
    // preset's.
    std::string path = CoreStringCutAtNul(files.front());
    if (extension && !CoreHasExtension(path.c_str(), extension))
        path += extension;
    savePreset(path.c_str(), false);
}

bool CPresetBrowser::isTypeOf(const char* name) const
{
    return std::strcmp(name, "CPresetBrowser") == 0 || CControl::isTypeOf(name);
}

const char* CPresetBrowser::getClassName() const
{
    return "CPresetBrowser";
}
