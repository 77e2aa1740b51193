/*
 * Implements the menu entry. Titles and key text keep a flag that tells a null string from an
 * empty one, and the flag bits are set and cleared through setFlag. The submenu and icon are held
 * as counted references through remember and forget: copying an entry takes a new reference on
 * both, and destroying it drops them.
 */
#include "gui/controls/MenuItem.h"

#include "gui/Bitmap.h"
#include "gui/controls/OptionMenu.h"

namespace Vesk
{

// The flags come from the initializer. The setters then store the title and take a reference on
// the submenu and icon.
CMenuItem::CMenuItem(const char* title, int32_t flags, COptionMenu* submenu, CBitmap* icon) : flags_(flags)
{
    setTitle(title);
    setSubmenu(submenu);
    setIcon(icon);
}

// The submenu and icon go through the setters rather than the initializer list, so each gets its
// own reference. Both start null, so nothing is forgotten here.
CMenuItem::CMenuItem(const CMenuItem& other)
    : CBaseObject(), title_(other.title_), hasTitle_(other.hasTitle_), key_(other.key_),
      hasKey_(other.hasKey_), keyModifiers_(other.keyModifiers_), flags_(other.flags_)
{
    setSubmenu(other.submenu_);
    setIcon(other.icon_);
}

// Setting null drops the one reference this entry holds on each.
CMenuItem::~CMenuItem()
{
    setIcon(nullptr);
    setSubmenu(nullptr);
}

void CMenuItem::setTitle(const char* title)
{
    // A null title leaves an empty string with hasTitle_ false, so getTitle returns null rather
    // than "".
    hasTitle_ = title != nullptr;
    title_ = title ? title : "";
}

void CMenuItem::setSubmenu(COptionMenu* submenu)
{
    // Remember first: the same menu set again must survive.
    if (submenu)
        submenu->remember();
    if (submenu_)
        submenu_->forget();
    submenu_ = submenu;
}

void CMenuItem::setKey(const char* key, int32_t modifiers)
{
    hasKey_ = key != nullptr;
    key_ = key ? key : "";
    keyModifiers_ = modifiers;
}

void CMenuItem::setEnabled(bool enabled)
{
    setFlag(kMenuItemDisabled, !enabled);
}

void CMenuItem::setChecked(bool checked)
{
    setFlag(kMenuItemChecked, checked);
}

void CMenuItem::setIsTitle(bool title)
{
    setFlag(kMenuItemTitle, title);
}

void CMenuItem::setIsSeparator(bool separator)
{
    setFlag(kMenuItemSeparator, separator);
}

void CMenuItem::setIcon(CBitmap* icon)
{
    // This keeps the same order as setSubmenu: remember before forget, so setting the held icon
    // again never drops its last reference.
    if (icon)
        icon->remember();
    if (icon_)
        icon_->forget();
    icon_ = icon;
}

} // namespace Vesk
