#pragma once
// The platform's popup menu for an option menu: made by the frame for one popup and released by
// its user. The option menu describes its entries and submenus as a PopupMenuList (its own
// object as each list's owner) and places the menu with optionMenuPosition.
//
// The menu never holds the host's user-interface thread: open returns at once, the menu lives
// on through the window's events and the interface timers, and its end is reported afterwards
// on the same thread.

#include "framework/EditorRecords.h"
#include "gui/BaseObject.h"
#include "gui/PopupMenu.h"

#include <functional>

namespace Vesk
{

class IOSOptionMenu : public CBaseObject
{
public:
    // The list's owner and the entry's index, {null, 0} when the menu closed without a choice.
    using Done = std::function<void(const PopupResult& result)>;

    // Shows the menu with its top-left at the point (screen pixels) and returns at once; done
    // runs once, later, when the user chose or dismissed. The list must stay as it is until then
    // or until close. False (done never runs) when the menu cannot open.
    virtual bool open(const PopupMenuList* menu, const CPoint2D* screenPoint, Done done) = 0;
    // Takes an open menu away without running done; nothing when none is open.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
};

// Closes the holder's menu without acting and lets go of its reference; the pointer becomes
// null. Null is ignored.
inline void closeAndRelease(IOSOptionMenu*& menu)
{
    IOSOptionMenu* held = menu;
    menu = nullptr;
    if (held)
    {
        held->close();
        held->forget();
    }
}

} // namespace Vesk
