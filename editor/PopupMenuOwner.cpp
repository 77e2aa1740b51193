/*
 * Creates bare option menus bound to a frame for popups, and releases them by closing any popup,
 * making the frame forget the menu, then dropping the reference.
 */
#include "editor/PopupMenuOwner.h"

#include "gui/Frame.h"
#include "gui/controls/OptionMenu.h"

Vesk::COptionMenu* makePopupMenu(Vesk::CFrame* frame)
{
    const CRectangle none;
    auto* menu = new Vesk::COptionMenu(&none, nullptr, 0, nullptr, nullptr, 0);
    menu->setParentFrame(frame);
    return menu;
}

void releasePopupMenu(Vesk::COptionMenu*& menu)
{
    if (!menu)
        return;
    menu->closePopup();
    if (Vesk::CFrame* frame = menu->getFrame())
        frame->onViewRemoved(menu);
    menu->forget();
    menu = nullptr;
}
