#pragma once
// A two-state button bound to a parameter, drawn in one of six styles: an outlined box, a power
// symbol, a labelled box, a two-frame bitmap, a bitmap with a fading label, and a momentary
// bitmap button that steps an integer parameter through its values and shows the value. Its
// edit gesture is begin and end only, through the frame. A ready component of the toolkit.

#include "gui/Color.h"
#include "gui/Control.h"
#include "gui/ObjectConstructorInfo.h"

#include <cstdint>

namespace Vesk
{
class CBitmap;
}

namespace Veskane
{

class Vesk_StyleOnOffSwitch : public Vesk::CControl
{
public:
    enum Style : int32_t
    {
        kStyleBox = 0,
        kStylePowerSymbol = 1,
        kStyleLabelledBox = 2,
        kStyleBitmap = 3,
        kStyleBitmapLabel = 4,
        kStyleValueButton = 5,
    };
    static constexpr int32_t kStyleCount = 6;

    // The base record's rectangle, bound, activity and hint parameters, then these.
    struct CInfo : Vesk::Vesk_ObjectConstructorInfoBase
    {
        // Makes the switch into view.
        void create() override;

        // Two frames stacked: off above, on below; remembered by the switch. May be null.
        Vesk::CBitmap* bitmap = nullptr;
        // Replaces the mouseable area when not empty.
        CRectangle mouseableRect;
        uint8_t animate = 0;
        int32_t style = kStyleBox;
        // Kept as a pointer: the text must outlive the switch.
        const char* label = nullptr;
        CColorRGBA onColor = gColorWhite;
        CColorRGBA offColor = gColorGrey;
    };

    explicit Vesk_StyleOnOffSwitch(const CInfo* info);
    // The same settings and state, listening to the same parameters.
    Vesk_StyleOnOffSwitch(const Vesk_StyleOnOffSwitch& other);
    ~Vesk_StyleOnOffSwitch() override;

    void draw(Vesk::CDrawContext* context) override;
    // Left button: styles 0 to 4 toggle the parameter between 0 and 1, style 5 steps it to its
    // next integer (back to its minimum past the maximum). Other buttons change nothing.
    MouseEventResult onMouseDown(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseUp(CPoint2D* where, int* buttons) override;
    bool isTypeOf(const char* name) const override;
    Vesk::CView* newCopy() const override;
    const char* getClassName() const override;
    // Frame-only gestures: no focus change, no listener.
    void beginEdit() override;
    void endEdit() override;
    // called on the thread that changes the parameter (possibly the audio thread); no allocation
    void parameterChanged(Tarsel::ParameterProperty* parameter) override;

    // Values 0 to 5; others are ignored.
    void setStyle(int32_t style);
    int32_t getStyle() const { return style_; }
    bool isOn() const { return on_ != 0; }
    bool isPressed() const { return pressed_ != 0; }
    float getFadeAlpha() const { return fadeAlpha_; }

private:
    void register_();
    // Styles 3 to 5 with animate: moves the fade alpha toward the state, 2 per millisecond.
    void fadeStep();
    // One frame of the bitmap (0 off, 1 on) into the bitmap rectangle at the alpha; without a
    // bitmap, a box in the off or on colour.
    void drawFace(Vesk::CDrawContext* context, int frameIndex, uint8_t alpha);
    void drawBitmapFaces(Vesk::CDrawContext* context);
    void drawLabelText(Vesk::CDrawContext* context, const char* text);
    void resetFadeColors();

    CRectangle bitmapRect_;
    Vesk::CBitmap* bitmap_ = nullptr;
    int32_t frameHeight_ = 0;
    int32_t on_ = 0;
    uint8_t clipReset_ = 1;
    uint32_t lastTick_ = 0;
    float fadeAlpha_ = 0.0f;
    uint8_t animate_ = 0;
    uint8_t pressed_ = 0;
    int32_t style_ = kStyleBox;
    CColorRGBA onColor_;
    CColorRGBA offColor_;
    CColorRGBA fadeOnColor_;
    CColorRGBA fadeOffColor_;
    const char* label_ = nullptr;
};

} // namespace Veskane
