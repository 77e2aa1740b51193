/*
 * Turns right clicks on the display area into parameter writes through a tree of popup menus. The
 * constructor finds the effect's property manager and display-switch parameter, listens to the
 * switch to keep layout_ current, and makes five empty popup menus; the destructor stops listening
 * and releases them. On each right click onMouseDown stores the point, buildMenus refills every
 * menu from the present parameter values, and the root popup opens. Its callback hands the chosen
 * submenu and index to serveChoice, which dispatches to applyDisplayChoice, copyBands or set.
 * applyDisplayChoice uses the stored point and layout_ through areaUnderMouse.
 */
#include "editor/MouseWatcher.h"

#include "editor/PopupMenuOwner.h"
#include "effect/YUF_GQO.h"
#include "framework/PropertyManager.h"
#include "gui/controls/OptionMenu.h"
#include "gui/controls/ParamDisplay.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Edges count as inside, so a point on the column shared by two adjoining sub-areas hits whichever
// is tried first.
bool inside(const CRectangle& r, const CPoint2D& p)
{
    return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom;
}

// The band parameters copied and swapped, low band and high band.
constexpr int32_t kLowBandFirst = kParamAttackTime;
constexpr int32_t kHighBandFirst = kParamAttackTimeHi;
// Each band's six parameters are taken as consecutive ids from its first id, and the i-th of one
// band pairs with the i-th of the other.
constexpr int32_t kBandParameterCount = 6;

// The three displays, in the order they are looked for under the mouse.
constexpr int32_t kDisplayPositionIds[3] = {kParamFftPos, kParamLowBandEnvPos, kParamHighBandEnvPos};
} // namespace

// Splits the area at its centre, and the right and bottom pieces start one pixel before the centre
// so they overlap their neighbours by a pixel. For an area 0 to 100 wide, cx is 50, the left half
// runs 0 to 50 and the right half 49 to 100.
CRectangle displayAreaRect(const CRectangle& area, int32_t code)
{
    const double l = area.left, t = area.top, r = area.right, b = area.bottom;
    const double cx = l + (r - l) / 2.0;
    const double cy = t + (b - t) / 2.0;
    const double w = cx - l;
    const double h = cy - t;
    switch (code)
    {
    case kDisplayWhole:
        return CRectangle{l, t, r, b};
    case kDisplayLeftHalf:
        return CRectangle{l, t, cx, b};
    case kDisplayRightHalf:
        return CRectangle{cx - 1, t, cx + w, b};
    case kDisplayTopHalf:
        return CRectangle{l, t, r, cy};
    case kDisplayTopLeft:
        return CRectangle{l, t, cx, cy};
    case kDisplayTopRight:
        return CRectangle{cx - 1, t, cx + w, cy};
    case kDisplayBottomHalf:
        return CRectangle{l, cy - 1, r, cy + h};
    case kDisplayBottomLeft:
        return CRectangle{l, cy - 1, cx, cy + h};
    case kDisplayBottomRight:
        return CRectangle{cx - 1, cy - 1, cx + w, cy + h};
    default:
        return CRectangle{};
    }
}

void CMouseWatcherInfo::create()
{
    view = new CMouseWatcher(this);
}

// Without an effect there is no manager or switch, so rounded answers 0, set writes nothing and
// layout_ stays 0.
CMouseWatcher::CMouseWatcher(const CMouseWatcherInfo* info)
    : CControl(&info->rect, nullptr, 0, nullptr), effect_(info->effect)
{
    if (effect_)
    {
        manager_ = &effect_->getPropertyManager();
        displaySwitch_ = manager_->getPropertyById(kParamDisplaySwitch);
    }
    if (displaySwitch_)
        displaySwitch_->addListener(this, true);
    makeMenus(info->frame);
    setDirty(true);
}

// Shares the other watcher's effect, manager, switch, point and layout but registers as a further
// listener and makes its own menus, on the frame of the other's root menu or on none when that
// menu is missing.
CMouseWatcher::CMouseWatcher(const CMouseWatcher& other)
    : CControl(other), effect_(other.effect_), manager_(other.manager_), displaySwitch_(other.displaySwitch_),
      point_(other.point_), layout_(other.layout_)
{
    if (displaySwitch_)
        displaySwitch_->addListener(this, false);
    makeMenus(other.menus_[kRoot] ? other.menus_[kRoot]->getFrame() : nullptr);
}

// Stops listening before the menus go; each release also nulls its slot in menus_.
CMouseWatcher::~CMouseWatcher()
{
    if (displaySwitch_)
        displaySwitch_->removeListener(this);
    for (Vesk::COptionMenu*& menu : menus_)
        releasePopupMenu(menu);
}

void CMouseWatcher::makeMenus(Vesk::CFrame* frame)
{
    for (Vesk::COptionMenu*& menu : menus_)
        menu = makePopupMenu(frame);
}

// Only the display switch updates layout_; every other parameter goes to CControl's handling.
void CMouseWatcher::parameterChanged(Tarsel::ParameterProperty* parameter)
{
    if (parameter && parameter == displaySwitch_)
    {
        // Adding 0.02 before flooring absorbs a value stored a little under a whole number, so
        // 2.99 reads as 3.
        const int32_t layout = int32_t(std::floor(parameter->getValue() + 0.02f));
        // A rounded value of 9 leaves layout_ at the previous layout.
        if (layout != 9)
            layout_ = layout;
        return;
    }
    CControl::parameterChanged(parameter);
}

// Reads a parameter as a whole number the same way; a missing manager or property reads as 0.
int32_t CMouseWatcher::rounded(int32_t id) const
{
    Tarsel::ParameterProperty* p = manager_ ? manager_->getPropertyById(id) : nullptr;
    return p ? int32_t(std::floor(p->getValue() + 0.02f)) : 0;
}

void CMouseWatcher::set(int32_t id, float value)
{
    if (Tarsel::ParameterProperty* p = manager_ ? manager_->getPropertyById(id) : nullptr)
        p->setValue(value);
}

// Empties and refills every menu on each click, so check marks and the FFT source show the values
// at that moment; submenus are filled before being attached to the root.
void CMouseWatcher::buildMenus()
{
    for (Vesk::COptionMenu* menu : menus_)
        menu->removeAllItems();
    Vesk::COptionMenu* root = menus_[kRoot];

    for (const char* title : {"Fullscreen", "FFT", "Lowband", "Highband"})
        menus_[kDisplay]->addEntry(title);
    root->addSubmenu(menus_[kDisplay], "Display");

    for (const char* title : {"Copy Low --> Hi", "Copy Hi  --> Low", "Swap Low <-> High"})
        menus_[kCopySwap]->addEntry(title);
    root->addSubmenu(menus_[kCopySwap], "Copy / Swap");

    Vesk::COptionMenu* scope = menus_[kScope];
    scope->setStyle(Vesk::kStyleCheckMarks | Vesk::kStyleCheckCurrentOnly);
    // Entry 4 is a separator, so the overlay toggle is entry 5 both in the check marks below and
    // in serveChoice.
    for (const char* title : {"Flowing Scope", "Synced Scope", "Flowing Trigger", "Synced Trigger", "-",
                              "Toggle Envelope Overlay"})
        scope->addEntry(title);
    // Mode 1 is read as synced and source 2 as trigger, the same pairs serveChoice writes; the
    // four combinations of the two flags check exactly one of the first four entries.
    const bool synced = effect_ && effect_->getScopeMode() == 1;
    const bool trigger = effect_ && effect_->getScopeSource() == 2;
    scope->checkItem(0, !synced && !trigger);
    scope->checkItem(1, synced && !trigger);
    scope->checkItem(2, trigger && !synced);
    scope->checkItem(3, synced && trigger);
    Tarsel::ParameterProperty* overlay = manager_ ? manager_->getPropertyById(kParamToggleOverlay) : nullptr;
    scope->checkItem(5, overlay && overlay->getBoolValue());
    root->addSubmenu(scope, "Scope Settings");

    Vesk::COptionMenu* fft = menus_[kFft];
    fft->addEntry("Show Audio Input");
    fft->addEntry("Show Audio Output");
    fft->setStyle(Vesk::kStyleCheckCurrentOnly);
    // Marks entry 0 or 1 from the rounded source, the index serveChoice writes back.
    fft->setValue(float(rounded(kParamFftSource)));
    root->addSubmenu(fft, "FFT Settings");
}

// The point is stored before the settings-layout test, so areaUnderMouse sees the latest right
// click even when no menu opens.
MouseEventResult CMouseWatcher::onMouseDown(CPoint2D* where, int* buttons)
{
    if (!(*buttons & kMouseRight))
        return kMouseEventNotHandled;
    point_ = *where;
    if (rounded(kParamDisplaySwitch) == kSettingsLayout)
        return kMouseEventNotHandled;
    // A zero-size rectangle at the click anchors the root menu at the mouse.
    const CRectangle at{where->x, where->y, where->x, where->y};
    menus_[kRoot]->setViewSize(&at, false);
    buildMenus();
    // The watcher releases its menus when it goes, which takes an open popup away unserved.
    if (rounded(kParamDisplaySwitch) != kSettingsLayout)
        menus_[kRoot]->openPopup(
            [this](Vesk::COptionMenu* menu, int32_t index)
            {
                remember(); // a new layout may reshape the view tree
                if (menu)
                    serveChoice(menu, index);
                forget();
            });
    return kMouseEventHandled;
}

// Submenus are told apart by pointer; unknown menus and out-of-range indices do nothing.
void CMouseWatcher::serveChoice(Vesk::COptionMenu* menu, int32_t index)
{
    if (menu == menus_[kDisplay])
    {
        applyDisplayChoice(index);
    }
    else if (menu == menus_[kCopySwap])
    {
        // Entry 0 copies low to high and entry 1 high to low; entry 2 swaps, done as a low-to-high
        // copy followed by writing the saved high values into the low band.
        if (index == 0 || index == 1)
            copyBands(index == 0, false);
        else if (index == 2)
            copyBands(true, true);
    }
    else if (menu == menus_[kScope])
    {
        // Entries 1 and 3 set mode 1 and entries 2 and 3 set source 2, so entry 0 gives mode 0
        // with source 1 and entry 3 mode 1 with source 2.
        if (index >= 0 && index <= 3)
        {
            set(kParamScopeMode, (index == 1 || index == 3) ? 1.0f : 0.0f);
            set(kParamScopeSource, index >= 2 ? 2.0f : 1.0f);
        }
        else if (index == 5)
        {
            set(kParamToggleOverlay, rounded(kParamToggleOverlay) == 0 ? 1.0f : 0.0f);
        }
    }
    else if (menu == menus_[kFft])
    {
        if (index == 0 || index == 1)
            set(kParamFftSource, float(index));
    }
}

// Returns before any gesture begins when the manager or effect is missing.
void CMouseWatcher::copyBands(bool lowToHigh, bool swap)
{
    if (!manager_ || !effect_)
        return;
    // One edit of the user's: every row it moves is in its gesture, so that the host hears each
    // inside its own begin and end.
    std::vector<Tarsel::ParameterProperty*> moved;
    for (int32_t i = 0; i < kBandParameterCount; ++i)
    {
        for (const int32_t id : {kLowBandFirst + i, kHighBandFirst + i})
        {
            // A swap moves both bands; a copy moves only the destination band, the ids at or above
            // kHighBandFirst when copying low to high. Missing properties are left out.
            const bool target = swap || (id >= kHighBandFirst) == lowToHigh;
            if (Tarsel::ParameterProperty* p = manager_->getPropertyById(id); p && target)
                moved.push_back(p);
        }
    }
    // Every gesture begins before the first write, and all are performed and then ended after the
    // last one.
    for (Tarsel::ParameterProperty* p : moved)
        beginEditParameter(p);
    {
        // The effect's envelope link must not copy values back while they change.
        CYUF_GQO::LinksAtRest rest(*effect_);
        // The high band is saved before the copy overwrites it: for low attack 10 and high attack
        // 40, the copy sets high to 10 and the swap then sets low to the saved 40. Missing high
        // properties save as 0.
        float high[kBandParameterCount] = {};
        for (int32_t i = 0; i < kBandParameterCount; ++i)
        {
            Tarsel::ParameterProperty* p = manager_->getPropertyById(kHighBandFirst + i);
            high[i] = p ? p->getValue() : 0.0f;
        }
        for (int32_t i = 0; i < kBandParameterCount; ++i)
        {
            Tarsel::ParameterProperty* low = manager_->getPropertyById(kLowBandFirst + i);
            Tarsel::ParameterProperty* hi = manager_->getPropertyById(kHighBandFirst + i);
            if (!low || !hi)
                continue;
            if (lowToHigh)
                hi->setValue(low->getValue());
            else
                low->setValue(hi->getValue());
        }
        if (swap)
        {
            for (int32_t i = 0; i < kBandParameterCount; ++i)
                set(kLowBandFirst + i, high[i]);
        }
    }
    for (Tarsel::ParameterProperty* p : moved)
        performEditParameter(p);
    for (Tarsel::ParameterProperty* p : moved)
        endEditParameter(p);
}

int32_t CMouseWatcher::areaUnderMouse() const
{
    auto hits = [this](int32_t code) { return inside(displayAreaRect(size_, code), point_); };
    // Each layout's sub-areas in the order they are tried; later layouts fall through.
    static constexpr int32_t kWhole[] = {kDisplayWhole};
    static constexpr int32_t kHalves[] = {kDisplayLeftHalf, kDisplayRightHalf};
    static constexpr int32_t kLayout6[] = {kDisplayTopHalf, kDisplayBottomLeft, kDisplayBottomRight};
    static constexpr int32_t kLayout7[] = {kDisplayLeftHalf, kDisplayTopRight, kDisplayBottomRight};
    const int32_t layout = layout_;
    // Layouts outside 0 to 7, the settings layout 8 among them, report no area.
    if (layout < 0 || layout > 7)
        return kDisplayHidden;
    // Layouts 0 to 2, the values the Fullscreen entry writes, use the whole area; since it covers
    // every point inside, the later lists only see points outside it.
    if (layout <= 2)
    {
        for (int32_t code : kWhole)
            if (hits(code))
                return code;
    }
    if (layout <= 5)
    {
        for (int32_t code : kHalves)
            if (hits(code))
                return code;
    }
    if (layout <= 6)
    {
        for (int32_t code : kLayout6)
            if (hits(code))
                return code;
    }
    // Layout 7 reaches only this list; earlier layouts come here only after their own areas
    // missed, and those areas cover the same ground.
    for (int32_t code : kLayout7)
        if (hits(code))
            return code;
    return kDisplayHidden;
}

// Finds the first display, in the order FFT, low band, high band, whose rounded position matches
// the area under the last right click.
void CMouseWatcher::applyDisplayChoice(int32_t entry)
{
    const int32_t under = areaUnderMouse();
    int32_t positions[3];
    int32_t displayUnder = -1;
    for (int32_t d = 0; d < 3; ++d)
    {
        positions[d] = rounded(kDisplayPositionIds[d]);
        if (displayUnder < 0 && under != kDisplayHidden && positions[d] == under)
            displayUnder = d;
    }
    // Fullscreen writes that display's index plus 0.02, which rounding reads back as 0, 1 or 2;
    // with no display under the mouse nothing changes.
    if (entry == 0)
    {
        if (displayUnder >= 0)
            set(kParamDisplaySwitch, float(displayUnder) + 0.02f);
        return;
    }
    if (entry < 1 || entry > 3)
        return;
    // Entries 1 to 3 map to 0 FFT, 1 low band and 2 high band, the order of kDisplayPositionIds.
    const int32_t chosen = entry - 1;
    // On a fullscreen display the chosen one takes over the whole area instead of swapping.
    if (under == kDisplayWhole)
    {
        set(kParamDisplaySwitch, float(chosen) + 0.02f);
        return;
    }
    // Example: FFT at the left half (2) and low band at the right half (3); a click on the right
    // half choosing FFT gives FFT position 3 and low band position 2. Choosing the display already
    // there changes nothing.
    if (displayUnder < 0 || displayUnder == chosen)
        return;
    // The two displays change places.
    Tarsel::ParameterProperty* other = manager_->getPropertyById(kDisplayPositionIds[displayUnder]);
    set(kDisplayPositionIds[chosen], other ? other->getValue() : 0.0f);
    set(kDisplayPositionIds[displayUnder], float(positions[chosen]));
}

bool CMouseWatcher::isTypeOf(const char* name) const
{
    return std::strcmp(name, "CMouseWatcher") == 0 || CControl::isTypeOf(name);
}

// Goes through the copy constructor, so the copy has menus of its own.
Vesk::CView* CMouseWatcher::newCopy() const
{
    return new CMouseWatcher(*this);
}

const char* CMouseWatcher::getClassName() const
{
    return "CMouseWatcher";
}
