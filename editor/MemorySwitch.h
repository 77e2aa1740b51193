#pragma once
// The effect editor's preset memory button: a click opens a menu that loads or saves a preset
// file, imports a bank file (through the effect's preset dialogs), initialises the preset or
// writes the factory presets into the preset folder. It glows while pressed.

#include "framework/ParameterProperty.h"
#include "gui/Control.h"
#include "gui/ObjectConstructorInfo.h"

#include <cstdint>
#include <memory>

namespace Vesk
{
class CBitmap;
class COptionMenu;
} // namespace Vesk

class CYUF_GQO;
class IPresetFileActions;

namespace MEMBUTTON
{

// The base record's rectangle and frame, then these.
struct GUIMemorySwitchInfo : Vesk::Vesk_ObjectConstructorInfoBase
{
    // Makes the switch into view.
    void create() override;

    CYUF_GQO* effect = nullptr;
    // Upper half the face, lower half the pressed glow; remembered by the switch. May be null.
    Vesk::CBitmap* bitmap = nullptr;
    // Empty: the view rectangle.
    CRectangle mouseableArea;
};

class CMemorySwitch : public Vesk::CControl
{
public:
    // Menu entries, separators not counted.
    enum Entry : int32_t
    {
        kLoadPreset = 0,
        kSavePresetAs = 1,
        kImportBank = 2,
        kInitPreset = 3,
        kRestoreFactoryPresets = 4,
    };

    explicit CMemorySwitch(const GUIMemorySwitchInfo* info);
    // Settings and state; a menu and dialogs of its own.
    CMemorySwitch(const CMemorySwitch& other);
    ~CMemorySwitch() override;

    void draw(Vesk::CDrawContext* context) override;
    // Left button: the menu, and the chosen action. Always handled and finished (3).
    MouseEventResult onMouseDown(CPoint2D* where, int* buttons) override;
    bool isTypeOf(const char* name) const override;
    Vesk::CView* newCopy() const override;
    const char* getClassName() const override;
    void parameterChanged(Tarsel::ParameterProperty* parameter) override;

    bool isPressed() const { return pressed_; }
    float getGlow() const { return glow_; }
    Vesk::COptionMenu* getMenu() const { return menu_; }
    Tarsel::ParameterProperty* getOwnParameter() { return &ownParameter_; }

private:
    void setUp(Vesk::CFrame* frame);
    void drawHalf(Vesk::CDrawContext* context, int half, uint8_t alpha);
    void runAction(int32_t entry);

    bool pressed_ = false;
    CYUF_GQO* effect_ = nullptr;
    Vesk::CBitmap* bitmap_ = nullptr;
    Tarsel::ParameterProperty ownParameter_;
    float glow_ = 0.0f;
    uint32_t lastTick_ = 0;
    Vesk::COptionMenu* menu_ = nullptr;
    std::unique_ptr<IPresetFileActions> dialogs_;
};

} // namespace MEMBUTTON
