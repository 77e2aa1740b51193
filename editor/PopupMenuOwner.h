#pragma once
// Option menus that widgets keep outside every container, only for their popups. A popup makes
// its menu the frame's focus view, so the frame must forget the menu before the menu goes.

namespace Vesk
{
class CFrame;
class COptionMenu;
} // namespace Vesk

// An empty option menu (no rectangle, listener, tag or bitmaps; style 0) whose popups open in
// the frame's window.
Vesk::COptionMenu* makePopupMenu(Vesk::CFrame* frame);
// Releases the widget's reference after the menu's frame has let go of it; a popup of the
// menu still open goes without acting. The pointer becomes null. Null is ignored.
void releasePopupMenu(Vesk::COptionMenu*& menu);
