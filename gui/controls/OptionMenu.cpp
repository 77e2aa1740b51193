/*
 * Implements the choice control. Entries are counted CMenuItem references in items_, and
 * currentIndex_ names the one shown. Opening a popup turns the menu tree into PopupMenuList
 * records through describe, hands them to the frame's openOptionMenu, and keeps both the lists and
 * the returned popup until closePopup. When the popup ends, popupEnded closes it first and then
 * finds the chosen menu again by address through findMenu. That menu's value, parameter and
 * listener are served inside an edit gesture of this menu, and done runs last. Every walk over
 * submenus stops at kMaxMenuDepth.
 */
#include "gui/controls/OptionMenu.h"

#include "gui/Bitmap.h"
#include "gui/Frame.h"
#include "gui/FrameX11.h"
#include "gui/OSOptionMenu.h"
#include "gui/PopupMenu.h"
#include "gui/controls/ParameterBinding.h"

#include <cmath>
#include <cstring>

namespace Vesk
{
namespace
{
// Deeper trees are not shown: a menu that holds itself somewhere below would never end.
constexpr int kMaxMenuDepth = 32;
} // namespace

// The root list plus every submenu list made by describe. Entries of a parent list point at child
// lists, so all of them must live as long as the popup.
struct COptionMenu::ShownLists
{
    PopupMenuList root;
    std::vector<std::unique_ptr<PopupMenuList>> submenus;
};

COptionMenu::COptionMenu(const CRectangle* size, CControlListener* listener, int32_t tag, CBitmap* background,
                         CBitmap* menuBitmap, int32_t style)
    : CParamDisplay(size, background, style), menuBitmap_(menuBitmap)
{
    // The menu bitmap's reference taken here is dropped in the destructor.
    listener_ = listener;
    tag_ = tag;
    if (menuBitmap_)
        menuBitmap_->remember();
}

COptionMenu::COptionMenu(const CRectangle* size, Tarsel::ParameterProperty* parameter,
                         const char* const* titles, int32_t count)
    : CParamDisplay(size, nullptr, 0)
{
    for (int32_t i = 0; titles && i < count; ++i)
    {
        // A null titles pointer adds nothing. A null title becomes an entry without a title, never
        // a separator.
        if (titles[i] && std::strcmp(titles[i], "-") == 0)
            addSeparator();
        else
            insertItem(new CMenuItem(titles[i]), -1);
    }
    parameter_ = parameter;
    if (parameter)
        parameter->addListener(this, true);
}

// The copy shares the same entry objects, each remembered once more. Its current index, last
// result and popup keep their defaults.
COptionMenu::COptionMenu(const COptionMenu& other)
    : CParamDisplay(other), items_(other.items_), menuBitmap_(other.menuBitmap_),
      itemsPerColumn_(other.itemsPerColumn_)
{
    for (CMenuItem* item : items_)
        item->remember();
    if (menuBitmap_)
        menuBitmap_->remember();
}

COptionMenu::~COptionMenu()
{
    // The popup's callback captures this, so it is closed before anything else goes.
    closePopup();
    for (CMenuItem* item : items_)
        item->forget();
    items_.clear();
    if (menuBitmap_)
        menuBitmap_->forget();
    if (parameter_)
        parameter_->removeListener(this);
}

CMenuItem* COptionMenu::addEntry(const char* title, int32_t index, int32_t flags)
{
    // "-" always appends a separator, ignoring index and flags.
    if (title && std::strcmp(title, "-") == 0)
        return addSeparator();
    return insertItem(new CMenuItem(title, flags), index);
}

CMenuItem* COptionMenu::addSubmenu(COptionMenu* submenu, const char* title)
{
    return insertItem(new CMenuItem(title, 0, submenu), -1);
}

CMenuItem* COptionMenu::insertItem(CMenuItem* item, int32_t index)
{
    if (!item)
        return nullptr;
    if (index == -1)
        items_.push_back(item);
    else if (index < 0)
        items_.insert(items_.begin(), item);
    else
    {
        // Positions run round the entries and the one end position after them.
        const size_t position = size_t(index) % (items_.size() + 1);
        items_.insert(items_.begin() + std::ptrdiff_t(position), item);
    }
    return item;
}

CMenuItem* COptionMenu::addSeparator()
{
    // A separator has an empty title, not a null one.
    return insertItem(new CMenuItem("", kMenuItemSeparator), -1);
}

CMenuItem* COptionMenu::getItem(int32_t index) const
{
    if (items_.empty() || index >= getItemCount())
        return nullptr;
    // Negative indexes clamp to the first entry: getItem(-3) returns items_[0] whenever the list
    // is not empty.
    return items_[size_t(index > 0 ? index : 0)];
}

CMenuItem* COptionMenu::getCurrentItem() const
{
    return getItem(currentIndex_);
}

int32_t COptionMenu::getCurrentIndex(bool countSeparators) const
{
    if (countSeparators)
        return currentIndex_;
    int32_t separators = 0;
    // Example: with entries A, "-", B and current index 2, one separator lies at or before it, so
    // the result is 1.
    for (int32_t i = 0; i <= currentIndex_ && i < getItemCount(); ++i)
    {
        if (items_[size_t(i)]->isSeparator())
            ++separators;
    }
    return currentIndex_ - separators;
}

bool COptionMenu::setCurrent(int32_t index, bool countSeparators)
{
    if (countSeparators)
    {
        CMenuItem* item = getItem(index);
        if (!item || item->isSeparator())
            return false;
        currentIndex_ = index;
    }
    else
    {
        // Each separator met at or before the running target pushes the target one further. With
        // A, "-", B and index 1, position 1 is a separator, so converted becomes 2, which names B.
        int32_t converted = index;
        for (int32_t position = 0; position < getItemCount() && position <= converted; ++position)
        {
            if (items_[size_t(position)]->isSeparator())
                ++converted;
        }
        currentIndex_ = converted;
    }
    if (style_ & kStyleCheckMarks)
    {
        if (CMenuItem* item = getItem(currentIndex_))
            item->setChecked(!item->isChecked());
    }
    setDirty(true);
    return true;
}

bool COptionMenu::removeItem(int32_t index)
{
    CMenuItem* item = getItem(index);
    if (!item)
        return false;
    // The index is clamped as getItem clamps it, so the erased slot is the entry just fetched.
    items_.erase(items_.begin() + (index > 0 ? index : 0));
    item->forget();
    return true;
}

bool COptionMenu::removeAllItems()
{
    std::vector<CMenuItem*> items;
    // The list is swapped out first, so items_ no longer names an entry when its reference is
    // dropped.
    items.swap(items_);
    for (CMenuItem* item : items)
        item->forget();
    return true;
}

bool COptionMenu::checkItem(int32_t index, bool on)
{
    CMenuItem* item = getItem(index);
    if (!item)
        return false;
    item->setChecked(on);
    return true;
}

bool COptionMenu::checkOnly(int32_t index)
{
    // A missing index leaves chosen null, which unchecks every entry.
    CMenuItem* chosen = getItem(index);
    for (CMenuItem* item : items_)
        item->setChecked(item == chosen);
    return true;
}

bool COptionMenu::isChecked(int32_t index) const
{
    const CMenuItem* item = getItem(index);
    return item && item->isChecked();
}

void COptionMenu::setNumberingStyle(int32_t style)
{
    if (style >= 0 && style <= 4)
        numberingStyle_ = style;
}

COptionMenu* COptionMenu::getSubmenu(int32_t index) const
{
    const CMenuItem* item = getItem(index);
    return item ? item->getSubmenu() : nullptr;
}

void COptionMenu::setValue(float value)
{
    // Examples: 2.99 gives floor(3.01) = 3, while -0.5 gives floor(-0.48) = -1 and is rejected.
    // NaN fails the >= test and returns too.
    const double rounded = std::floor(double(value) + 0.02);
    if (!(rounded >= 0.0) || rounded >= double(getItemCount()))
        return; // also NaN
    currentIndex_ = int32_t(rounded);
    if (style_ & kStyleCheckCurrentOnly)
        checkOnly(currentIndex_);
    // value_ keeps the value as given, not the rounded index.
    value_ = double(value);
    setDirty(true);
}

void COptionMenu::setParameter(Tarsel::ParameterProperty* parameter)
{
    bindListenedParameter(this, parameter);
}

void COptionMenu::setParentFrame(CFrame* frame)
{
    // Changing the frame closes the popup before the frame is swapped.
    if (frame != parentFrame_)
        closePopup();
    CParamDisplay::setParentFrame(frame);
}

void COptionMenu::parameterChanged(Tarsel::ParameterProperty* parameter)
{
    // Another parameter only causes a redraw.
    if (parameter && parameter == parameter_)
        setValue(parameter->getValue());
    setDirty(true);
    if (parentFrame_)
        parentFrame_->setDirty(true);
}

void COptionMenu::draw(CDrawContext* context)
{
    const CMenuItem* item = getItem(currentIndex_);
    const bool focused = parentFrame_ && parentFrame_->getFocusView() == this;
    drawText(context, item ? item->getTitle() : nullptr, focused ? menuBitmap_ : nullptr);
}

MouseEventResult COptionMenu::onMouseDown(CPoint2D*, int* buttons)
{
    if (!(*buttons & (kMouseLeft | kMouseRight | 0x80)))
        return kMouseEventNotHandled;
    // Only a menu with a bitmap redraws, since its drawing depends on the focus.
    if (menuBitmap_)
        setDirty(true);
    popup();
    return kMouseEventHandledNoCapture;
}

void COptionMenu::describe(PopupMenuList* list, std::vector<std::unique_ptr<PopupMenuList>>* store,
                           int depth) const
{
    // A popup answers with this address, which findMenu later matches.
    list->owner = this;
    list->style = style_;
    list->numberingStyle = numberingStyle_;
    // The default of -1 is passed on as 0.
    list->entriesPerColumn = itemsPerColumn_ > 0 ? itemsPerColumn_ : 0;
    list->entries.reserve(items_.size());
    for (const CMenuItem* item : items_)
    {
        PopupMenuEntry entry;
        entry.title = item->getTitle() ? item->getTitle() : "";
        entry.flags = item->getFlags();
        // A submenu at the depth limit is shown as a plain entry without a branch.
        if (COptionMenu* submenu = item->getSubmenu(); submenu && depth < kMaxMenuDepth)
        {
            // Each child list lives on the heap inside store, so its address stays valid as the
            // vector grows.
            store->push_back(std::make_unique<PopupMenuList>());
            PopupMenuList* child = store->back().get();
            submenu->describe(child, store, depth + 1);
            entry.submenu = child;
        }
        list->entries.push_back(std::move(entry));
    }
}

COptionMenu* COptionMenu::findMenu(const void* owner, int depth)
{
    // Only addresses are compared: owner is never dereferenced, so a menu that has gone is simply
    // not found.
    if (owner == this)
        return this;
    if (depth >= kMaxMenuDepth)
        return nullptr;
    for (CMenuItem* item : items_)
    {
        if (COptionMenu* submenu = item->getSubmenu())
        {
            if (COptionMenu* found = submenu->findMenu(owner, depth + 1))
                return found;
        }
    }
    return nullptr;
}

void COptionMenu::setLastResult(COptionMenu* menu, int32_t index)
{
    lastResultMenu_ = menu;
    lastResultIndex_ = index;
}

bool COptionMenu::popup()
{
    return openPopup(nullptr);
}

bool COptionMenu::openPopup(PopupDone done)
{
    // Without a frame nothing changes, not even a popup already open.
    if (!parentFrame_)
        return false;
    closePopup();
    // The last result is cleared on each open, so getLastResult reports nothing until a choice.
    setLastResult(nullptr, -1);
    auto lists = std::make_unique<ShownLists>();
    describe(&lists->root, &lists->submenus, 0);
    CPoint2D topLeft{size_.left, size_.top};
    localToFrame(&topLeft);
    // The control's rectangle is moved to frame and then window coordinates; optionMenuPosition
    // places the popup from it, the style and the window's screen position.
    CRectangle area{topLeft.x, topLeft.y, topLeft.x + (size_.right - size_.left),
                    topLeft.y + (size_.bottom - size_.top)};
    parentFrame_->rectToWindow(&area, &area);
    double screenX = 0, screenY = 0;
    parentFrame_->getScreenPosition(&screenX, &screenY);
    const CPoint2D at = optionMenuPosition(area, style_, screenX, screenY);
    // The popup ends before this menu goes or leaves its frame (both close it), so it may call
    // back into the menu.
    IOSOptionMenu* opened = parentFrame_->openOptionMenu(
        &lists->root, &at, [this, done](const PopupResult& result) { popupEnded(result, done); });
    if (!opened)
        return false;
    // Both are kept only when the popup opened; otherwise the lists are freed with the unique_ptr.
    openPopup_ = opened;
    shownLists_ = std::move(lists);
    return true;
}

void COptionMenu::closePopup()
{
    closeAndRelease(openPopup_);
    // The lists are freed only after the popup is taken away, since the popup points into them.
    shownLists_.reset();
}

bool COptionMenu::isPopupOpen() const
{
    return openPopup_ && openPopup_->isOpen();
}

void COptionMenu::popupEnded(const PopupResult& result, const PopupDone& done)
{
    // The choice or done may reshape the view tree: this menu stays until the end.
    remember();
    // The popup is over before anything is served (the result names its menu, not a list), so a
    // listener or done may open the next one.
    closePopup();
    COptionMenu* chosen = nullptr;
    int32_t index = -1;
    // Only a menu still in this tree is served.
    if (COptionMenu* menu = result.menu ? findMenu(result.menu, 0) : nullptr)
    {
        chosen = menu;
        index = result.index;
        // The chosen submenu is kept alive as well while its parameter and listener run.
        menu->remember();
        // The edit gesture belongs to this clicked menu, even when a submenu is the one served.
        beginEdit();
        setLastResult(menu, result.index);
        // The entry index becomes the value; setValue rounds it back to the same index.
        menu->setValue(float(result.index));
        setDirty(true);
        if (Tarsel::ParameterProperty* parameter = menu->getParameter())
            parameter->setValue(float(result.index));
        if (CControlListener* listener = menu->getListener())
            listener->valueChanged(menu);
        endEdit();
        menu->forget();
    }
    // done also runs when nothing was chosen, with null and -1.
    if (done)
        done(chosen, index);
    // The last reference may go here, so nothing follows it.
    forget();
}

COptionMenu* COptionMenu::getLastResult(int32_t* index) const
{
    // A menu that has left the tree may be gone: only one still in it is answered.
    COptionMenu* menu =
        lastResultMenu_ ? const_cast<COptionMenu*>(this)->findMenu(lastResultMenu_, 0) : nullptr;
    // The index comes from the menu's current value, not from lastResultIndex_.
    if (index)
        *index = menu ? int32_t(menu->getValue()) : -1;
    return menu;
}

COptionMenu* COptionMenu::getMenuForCommand(int32_t command, int32_t* index, int32_t* base)
{
    return getMenuForCommandAt(command, index, base, 0);
}

COptionMenu* COptionMenu::getMenuForCommandAt(int32_t command, int32_t* index, int32_t* base, int depth)
{
    // Example: a root with 3 entries and a submenu of 2, with *base at 0. Command 4 misses 0 to 2,
    // *base becomes 3, and the submenu's block 3 to 4 answers with index 1.
    const int32_t start = *base;
    const int32_t count = getItemCount();
    if (command >= start && command < start + count)
    {
        if (index)
            *index = command - start;
        return this;
    }
    *base = start + count;
    if (depth >= kMaxMenuDepth)
        return nullptr;
    for (CMenuItem* item : items_)
    {
        if (COptionMenu* submenu = item->getSubmenu())
        {
            if (COptionMenu* found = submenu->getMenuForCommandAt(command, index, base, depth + 1))
                return found;
        }
    }
    return nullptr;
}

bool COptionMenu::isTypeOf(const char* name) const
{
    // The class name is checked here, and the base class answers for its own names.
    return std::strcmp(name, "COptionMenu") == 0 || CParamDisplay::isTypeOf(name);
}

CView* COptionMenu::newCopy() const
{
    return new COptionMenu(*this);
}

const char* COptionMenu::getClassName() const
{
    return "COptionMenu";
}

} // namespace Vesk
