#pragma once
// The choice control: a display that shows the title of its current entry and, when clicked,
// opens the window's popup menu with its entries (entries may carry submenus, so one popup shows
// a tree). The popup never holds the host's user-interface thread: it opens and returns, and
// the choice is served when the user makes it. A choice sets the value of the menu that owns
// the entry, writes that menu's bound parameter (a plain value, the entry's index) and tells its
// listener, inside an edit gesture of the clicked menu. Programs may also open the popup
// themselves and act on the choice once it is served. A popup whose menu goes, or leaves its
// frame, closes without serving anything.
//
// Style bits read (ParamDisplayStyle): 0x1 check marks (making an entry current toggles its
// mark), 0x200 the popup opens over the control, 0x400 the current entry alone is checked.

#include "gui/controls/MenuItem.h"
#include "gui/controls/ParamDisplay.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Vesk
{

class IOSOptionMenu;
struct PopupMenuList;
struct PopupResult;

class COptionMenu : public CParamDisplay
{
public:
    COptionMenu(const CRectangle* size, CControlListener* listener, int32_t tag,
                CBitmap* background = nullptr, CBitmap* menuBitmap = nullptr, int32_t style = 0);
    // Entries from a table ("-" a separator, null an entry without a title), bound to the
    // parameter.
    COptionMenu(const CRectangle* size, Tarsel::ParameterProperty* parameter, const char* const* titles,
                int32_t count);
    // Settings, menu bitmap, columns and the same entries; nothing current, no last result.
    COptionMenu(const COptionMenu& other);
    ~COptionMenu() override;

    // "-" appends a separator; otherwise a new entry placed as insertItem places it.
    virtual CMenuItem* addEntry(const char* title, int32_t index = -1, int32_t flags = 0);
    virtual CMenuItem* addSubmenu(COptionMenu* submenu, const char* title);
    // -1 appends, other negative indexes insert at the front, i >= 0 before position i (counted
    // round the list and its end position). The menu takes over the caller's reference.
    virtual CMenuItem* insertItem(CMenuItem* item, int32_t index);
    virtual CMenuItem* addSeparator();
    virtual CMenuItem* getCurrentItem() const;
    // Without counting separators, those up to the current index are taken off.
    virtual int32_t getCurrentIndex(bool countSeparators) const;
    // An index of 0 or less gives the first entry; null past the end.
    virtual CMenuItem* getItem(int32_t index) const;
    virtual const std::vector<CMenuItem*>& getItemList() const { return items_; }
    virtual int32_t getItemCount() const { return int32_t(items_.size()); }
    // False (and nothing changed) for a missing entry or a separator when counting them.
    virtual bool setCurrent(int32_t index, bool countSeparators = true);
    virtual bool removeItem(int32_t index);
    // The current index stays.
    virtual bool removeAllItems();
    virtual bool checkItem(int32_t index, bool on);
    virtual bool checkOnly(int32_t index);
    virtual bool isChecked(int32_t index) const;
    // A column break every that many entries in the popup; -1 none.
    virtual void setItemsPerColumn(int32_t count) { itemsPerColumn_ = count; }
    virtual int32_t getItemsPerColumn() const { return itemsPerColumn_; }
    // 0 to 4 (2 to 4 number the entries with 1, 2 or 3 digits); other values are ignored.
    virtual void setNumberingStyle(int32_t style);
    virtual int32_t getNumberingStyle() const { return numberingStyle_; }
    // What runs when a popup of the menu has ended: the (sub)menu of the choice and the entry's
    // index, the choice already served, or null and -1 when the user chose nothing.
    using PopupDone = std::function<void(COptionMenu* chosen, int32_t index)>;
    // Opens the popup (the menu needs a frame) and returns at once; true when it opened. A popup
    // of the menu still open closes first without serving anything.
    virtual bool popup();
    // popup, with done run after the choice is served; done never runs when no popup opened or
    // the popup was closed without acting.
    bool openPopup(PopupDone done);
    // Takes an open popup away without serving anything.
    void closePopup();
    bool isPopupOpen() const;

    // The title of the current entry; the menu bitmap behind it while the menu has the focus.
    void draw(CDrawContext* context) override;
    // Left, right (or 0x80): the popup; answers 3. Other buttons are not handled.
    MouseEventResult onMouseDown(CPoint2D* where, int* buttons) override;
    // floor(value + 0.02) becomes current when it names an entry; the value is kept as given.
    void setValue(float value) override;
    // Listens to the new parameter instead of the old one; its value shows at once.
    void setParameter(Tarsel::ParameterProperty* parameter) override;
    // An open popup closes when the menu leaves its frame.
    void setParentFrame(CFrame* frame) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
    const char* getClassName() const override;
    // The bound parameter's plain value becomes the value; the menu and the frame redraw.
    // called on the thread that changes the parameter (possibly the audio thread); no allocation
    void parameterChanged(Tarsel::ParameterProperty* parameter) override;

    // The (sub)menu of the last choice and its index (-1 and null when there is none).
    COptionMenu* getLastResult(int32_t* index) const;
    void setLastResultMenu(COptionMenu* menu) { lastResultMenu_ = menu; }
    COptionMenu* getSubmenu(int32_t index) const;
    // The (sub)menu owning command number command (entries numbered depth-first in blocks of
    // each menu's entry count, *base the start of this menu's block) and the index in it.
    COptionMenu* getMenuForCommand(int32_t command, int32_t* index, int32_t* base);
    CBitmap* getMenuBitmap() const { return menuBitmap_; }

protected:
    // What the popup shows: this menu and its submenus as lists owned by the menus.
    void describe(PopupMenuList* list, std::vector<std::unique_ptr<PopupMenuList>>* store, int depth) const;
    // The menu in this tree whose address a popup answered with; null when it left the tree.
    COptionMenu* findMenu(const void* owner, int depth);
    void setLastResult(COptionMenu* menu, int32_t index);

private:
    struct ShownLists;
    COptionMenu* getMenuForCommandAt(int32_t command, int32_t* index, int32_t* base, int depth);
    void popupEnded(const PopupResult& result, const PopupDone& done);

    std::vector<CMenuItem*> items_;
    int32_t currentIndex_ = -1;
    CBitmap* menuBitmap_ = nullptr;
    int32_t itemsPerColumn_ = -1;
    int32_t numberingStyle_ = 0;
    COptionMenu* lastResultMenu_ = nullptr;
    int32_t lastResultIndex_ = -1;
    // While a popup is open: the window's menu (one reference) and the lists it shows.
    IOSOptionMenu* openPopup_ = nullptr;
    std::unique_ptr<ShownLists> shownLists_;
};

} // namespace Vesk
