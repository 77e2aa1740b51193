#pragma once
// The display-area menu: an invisible control over the effect editor's display area. A right
// click opens a menu that arranges the three displays of the area (spectrum, low-band and
// high-band envelope), copies or swaps the two bands' envelope settings, chooses the scope mode,
// toggles the envelope overlay and chooses the spectrum's source. Every command only sets effect
// parameters; the editor and the displays follow them.

#include "gui/Control.h"
#include "gui/ObjectConstructorInfo.h"

#include <cstdint>

class CYUF_GQO;

namespace Tarsel
{
class CPropertyManager;
}

namespace Vesk
{
class COptionMenu;
}

// Where a display sits in the display area (the value of FFTPOS, LOWBANDENVPOS and
// HIGHBANDENVPOS, read as floor(value + 0.02)).
enum DisplayPosition : int32_t
{
    kDisplayHidden = 0,
    kDisplayWhole = 1,
    kDisplayLeftHalf = 2,
    kDisplayRightHalf = 3,
    kDisplayTopHalf = 4,
    kDisplayTopLeft = 5,
    kDisplayTopRight = 6,
    kDisplayBottomHalf = 7,
    kDisplayBottomLeft = 8,
    kDisplayBottomRight = 9,
};

// The sub-area of the area for a position code; the empty rectangle for 0 and unknown codes.
CRectangle displayAreaRect(const CRectangle& area, int32_t code);

struct CMouseWatcherInfo : Vesk::Vesk_ObjectConstructorInfoBase
{
    // Makes the watcher into view.
    void create() override;

    CYUF_GQO* effect = nullptr;
};

class CMouseWatcher : public Vesk::CControl
{
public:
    // The DISPLAYSWITCH layout of the settings page: no menu there.
    static constexpr int32_t kSettingsLayout = 8;

    explicit CMouseWatcher(const CMouseWatcherInfo* info);
    // Menus of its own, the same effect, point and layout.
    CMouseWatcher(const CMouseWatcher& other);
    ~CMouseWatcher() override;

    // Nothing to see.
    void draw(Vesk::CDrawContext*) override { setDirty(false); }
    bool drawsNothing() const override { return true; }
    // The right button: the menu (answers 1, chosen or not); other clicks are not handled.
    MouseEventResult onMouseDown(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseUp(CPoint2D*, int*) override { return kMouseEventNotHandled; }
    MouseEventResult onMouseMoved(CPoint2D*, int*) override { return kMouseEventNotHandled; }
    bool isTypeOf(const char* name) const override;
    Vesk::CView* newCopy() const override;
    const char* getClassName() const override;
    void parameterChanged(Tarsel::ParameterProperty* parameter) override;

    // The sub-area of the current layout that holds the last right-click point.
    int32_t areaUnderMouse() const;
    // "Display" entry 0 (Fullscreen) or 1, 2, 3 (FFT, Lowband, Highband).
    void applyDisplayChoice(int32_t entry);

    int32_t getLayout() const { return layout_; }
    Vesk::COptionMenu* getRootMenu() const { return menus_[0]; }

private:
    enum Menu
    {
        kRoot = 0,
        kDisplay = 1,
        kCopySwap = 2,
        kScope = 3,
        kFft = 4,
        kMenuCount = 5,
    };

    void makeMenus(Vesk::CFrame* frame);
    void buildMenus();
    void serveChoice(Vesk::COptionMenu* menu, int32_t index);
    void copyBands(bool lowToHigh, bool swap);
    int32_t rounded(int32_t id) const;
    void set(int32_t id, float value);

    CYUF_GQO* effect_ = nullptr;
    Tarsel::CPropertyManager* manager_ = nullptr;
    Tarsel::ParameterProperty* displaySwitch_ = nullptr;
    Vesk::COptionMenu* menus_[kMenuCount] = {};
    CPoint2D point_;
    int32_t layout_ = 0;
};
