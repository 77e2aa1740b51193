#pragma once
// A popup menu on an X11 screen: each open panel of the session in a popup window, the pointer
// and keyboard grabbed, and a loop of its own until the user chooses or dismisses. The
// user-interface timers keep running inside the loop (unless the menu was opened from inside
// one of them, which the timer service does not nest).

#include "gui/PopupMenu.h"

namespace Os
{
class X11Connection;
}

namespace Vesk
{

// The menu's top-left at (screenX, screenY); {null, 0} when nothing was chosen or the pointer
// could not be grabbed.
PopupResult runX11PopupMenu(Os::X11Connection* connection, const PopupMenuList* menu, double screenX,
                            double screenY);

} // namespace Vesk
