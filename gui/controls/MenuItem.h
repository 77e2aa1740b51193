#pragma once
// One entry of an option menu: a title, flags, an optional submenu (a whole menu shown as a
// branch of the popup), and an icon and key text that are stored but not shown.

#include "gui/BaseObject.h"

#include <cstdint>
#include <string>

namespace Vesk
{

class CBitmap;
class COptionMenu;

enum MenuItemFlags : int32_t
{
    kMenuItemDisabled = 1,
    kMenuItemTitle = 2, // a heading
    kMenuItemChecked = 4,
    kMenuItemSeparator = 8,
};

class CMenuItem : public CBaseObject
{
public:
    // A null title makes an entry without one. The submenu and icon are remembered.
    explicit CMenuItem(const char* title, int32_t flags = 0, COptionMenu* submenu = nullptr,
                       CBitmap* icon = nullptr);
    // Title, flags, key text, modifiers and icon; the submenu is shared (remembered again).
    explicit CMenuItem(const CMenuItem& other);
    ~CMenuItem() override;

    virtual void setTitle(const char* title);
    virtual void setSubmenu(COptionMenu* submenu);
    virtual void setKey(const char* key, int32_t modifiers);
    virtual void setEnabled(bool enabled);
    virtual void setChecked(bool checked);
    virtual void setIsTitle(bool title);
    virtual void setIsSeparator(bool separator);
    virtual void setIcon(CBitmap* icon);

    // Null for an entry without a title.
    const char* getTitle() const { return hasTitle_ ? title_.c_str() : nullptr; }
    const char* getKey() const { return hasKey_ ? key_.c_str() : nullptr; }
    int32_t getKeyModifiers() const { return keyModifiers_; }
    COptionMenu* getSubmenu() const { return submenu_; }
    CBitmap* getIcon() const { return icon_; }
    int32_t getFlags() const { return flags_; }
    bool isEnabled() const { return (flags_ & kMenuItemDisabled) == 0; }
    bool isChecked() const { return (flags_ & kMenuItemChecked) != 0; }
    bool isTitle() const { return (flags_ & kMenuItemTitle) != 0; }
    bool isSeparator() const { return (flags_ & kMenuItemSeparator) != 0; }

private:
    void setFlag(int32_t flag, bool on) { flags_ = on ? (flags_ | flag) : (flags_ & ~flag); }

    std::string title_;
    bool hasTitle_ = false;
    std::string key_;
    bool hasKey_ = false;
    int32_t keyModifiers_ = 0;
    COptionMenu* submenu_ = nullptr;
    CBitmap* icon_ = nullptr;
    int32_t flags_ = 0;
};

} // namespace Vesk
