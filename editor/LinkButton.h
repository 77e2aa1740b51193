#pragma once
// The effect editor's link button: switches the parameter it is bound to (LINKENVELOPES: both
// bands' envelopes follow each other) and shows its state as a lamp that fades in and out.

#include "gui/Control.h"
#include "gui/ObjectConstructorInfo.h"

#include <cstdint>

namespace Vesk
{
class CBitmap;
}

namespace LINKBUTTON
{

// The base record's rectangle and bound parameter, then these.
struct LinkButtonInfo : Vesk::Vesk_ObjectConstructorInfoBase
{
    // Makes the button into view.
    void create() override;

    // Two states stacked: off above, lit below; remembered by the button. May be null.
    Vesk::CBitmap* bitmap = nullptr;
    // Empty: the view rectangle.
    CRectangle mouseableArea;
};

class CLinkButton : public Vesk::CControl
{
public:
    // The lamp's side when there is no bitmap.
    static constexpr double kPlainLampSize = 12.0;
    // Glow gained or lost per 60 ms.
    static constexpr float kGlowPerStep = 100.0f;

    explicit CLinkButton(const LinkButtonInfo* info);
    CLinkButton(const CLinkButton& other);
    ~CLinkButton() override;

    void draw(Vesk::CDrawContext* context) override;
    // Left button: the parameter steps to its next integer, back to 0 past its maximum.
    MouseEventResult onMouseDown(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseMoved(CPoint2D* where, int* buttons) override;
    bool isTypeOf(const char* name) const override;
    Vesk::CView* newCopy() const override;
    const char* getClassName() const override;
    // called on the thread that changes the parameter (possibly the audio thread); no allocation
    void parameterChanged(Tarsel::ParameterProperty* parameter) override;

    int32_t getState() const { return state_; }
    float getGlow() const { return glow_; }
    const CRectangle& getLampRect() const { return lampRect_; }

private:
    void drawLamp(Vesk::CDrawContext* context, int half, uint8_t alpha);

    CRectangle lampRect_;
    Vesk::CBitmap* bitmap_ = nullptr;
    int32_t halfHeight_ = 0;
    int32_t state_ = 0;
    unsigned lastTick_ = 0;
    float glow_ = 0.0f;
};

} // namespace LINKBUTTON
