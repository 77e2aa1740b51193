#pragma once
// The platform's popup menu for an option menu: made by the frame for one popup and released by
// its user. The option menu describes its entries and submenus as a PopupMenuList (its own
// object as each list's owner) and places the menu with optionMenuPosition.

#include "framework/EditorRecords.h"
#include "gui/BaseObject.h"
#include "gui/PopupMenu.h"

namespace Vesk
{

class IOSOptionMenu : public CBaseObject
{
public:
    // Shows the menu with its top-left at the point (screen pixels), waits for the choice and
    // answers it: the list's owner and the entry's index, {null, 0} for none.
    virtual PopupResult popup(const PopupMenuList* menu, const CPoint2D* screenPoint) = 0;
};

} // namespace Vesk
