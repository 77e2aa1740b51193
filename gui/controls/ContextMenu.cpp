/*
 * Routes choices made in a popup into target parameters. contextMenuResultCallback finds the menu
 * or submenu that owns a command, sets its value and calls the menu's listener, which by default
 * is the menu itself. valueChanged then either writes the target parameter or passes the change on
 * to the submenu that changed.
 */
#include "gui/controls/ContextMenu.h"

#include "gui/Frame.h"

#include <cstring>

namespace Vesk
{
namespace
{
const CRectangle kEmptyArea{};
} // namespace

Vesk_ContextMenu::Vesk_ContextMenu(const ContextMenuCreateRecord* record)
    : COptionMenu(&kEmptyArea, nullptr, -1, nullptr, nullptr, 0),
      targetParameter_(record ? record->targetParameter : nullptr),
      resultCallback_(&contextMenuResultCallback), callbackData_(this)
{
    // The menu is its own listener, so its own changes reach valueChanged.
    listener_ = this;
}

// callbackData_ points at the copy, not at the menu it was copied from.
Vesk_ContextMenu::Vesk_ContextMenu(const Vesk_ContextMenu& other)
    : COptionMenu(other), CControlListener(), targetParameter_(other.targetParameter_),
      resultCallback_(other.resultCallback_), callbackData_(this)
{
    listener_ = this;
}

void Vesk_ContextMenu::popupAt(const CRectangle* rect)
{
    CRectangle moved = *rect;
    if (CView* parent = getParentView())
    {
        CRectangle parentSize;
        parent->getViewSize(&parentSize);
        const CPoint2D by{parentSize.left, parentSize.top};
        // Example: a rectangle at (10, 5) under a parent whose top-left is (100, 200) ends up at
        // (110, 205).
        moved.offset(&by);
    }
    setViewSize(&moved, true);
}

void Vesk_ContextMenu::valueChanged(CControl* control)
{
    if (control == this)
    {
        if (targetParameter_)
            targetParameter_->setValue(float(getCurrentIndex(false)));
        return;
    }
    for (CMenuItem* item : getItemList())
    {
        COptionMenu* submenu = item->getSubmenu();
        if (!submenu || submenu != control)
            continue;
        // A context submenu is told of its own change, so its own target parameter is written;
        // other submenus go to their own listener.
        if (submenu->isTypeOf("Vesk_ContextMenu"))
            static_cast<Vesk_ContextMenu*>(submenu)->valueChanged(submenu);
        else if (CControlListener* listener = submenu->getListener())
            listener->valueChanged(submenu);
    }
}

void contextMenuResultCallback(Vesk_ContextMenu* menu, int32_t command)
{
    // A command of -1, meaning no choice, changes nothing.
    if (!menu || command == -1)
        return;
    int32_t index = 0;
    int32_t base = 0;
    COptionMenu* owner = menu->getMenuForCommand(command, &index, &base);
    if (!owner)
        return;
    if (CFrame* frame = menu->getFrame())
        frame->setFocusView(nullptr);
    menu->endEdit();
    // The remember() here and the forget() at the end bracket the listener calls below.
    menu->remember();
    menu->setLastResultMenu(owner); // the index is left as it was
    owner->setValue(float(index));
    if (CControlListener* listener = menu->getListener())
    {
        if (listener == static_cast<CControlListener*>(menu))
            menu->valueChanged(owner);
        else
            listener->valueChanged(owner);
    }
    menu->forget();
}

bool Vesk_ContextMenu::isTypeOf(const char* name) const
{
    return std::strcmp(name, "Vesk_ContextMenu") == 0 || COptionMenu::isTypeOf(name);
}

CView* Vesk_ContextMenu::newCopy() const
{
    return new Vesk_ContextMenu(*this);
}

const char* Vesk_ContextMenu::getClassName() const
{
    return "Vesk_ContextMenu";
}

} // namespace Vesk
