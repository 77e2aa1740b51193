#pragma once
// A small vector-drawn control for one parameter: a thin ring with a pointer (a box for an on/off
// parameter, or a power symbol), an optional caption, and an optional value text to its right
// that can also be typed into. Dragged vertically like a knob (200 pixels span the range, 2000
// with the right button or Shift), it can stick to a snap value, be quantised to steps, reset
// to its default on a middle click and act as a momentary button. Its edit gesture is begin and
// end only, through the frame.
//
// The value text is a text edit the dial owns and draws itself; it is in no container.

#include "gui/Color.h"
#include "gui/Control.h"
#include "gui/DrawContext.h"
#include "gui/ObjectConstructorInfo.h"
#include "gui/controls/VerticalValueDrag.h"

#include <cstdint>

namespace Vesk
{

class Vesk_TextEdit;

enum MiniDialFlags : int32_t
{
    kMiniDialCaption = 0x1,
    kMiniDialValueText = 0x2,
    kMiniDialCaptionLeft = 0x10,
    kMiniDialMomentary = 0x80,
    kMiniDialPowerSymbol = 0x100,
};

class Vesk_MiniDial : public CControl
{
public:
    // The base record's rectangle, bound parameter, hint parameter and frame, then these.
    struct CInfo : Vesk_ObjectConstructorInfoBase
    {
        // Makes the dial into view.
        void create() override;

        double fontSize = 10.0;
        int32_t flags = kMiniDialCaption | kMiniDialValueText;
        // Only its size counts: the dial stands at the control's top-left plus the offset.
        CRectangle dialRect{0, 0, 12, 12};
        CPoint2D dialOffset;
        uint8_t stepped = 0;
        int32_t stepCount = 0;
        uint8_t snapEnabled = 0;
        float snapValue = 0.5f;
        float snapWidth = 0.1f;
        // Null: the parameter's name.
        const char* labelText = nullptr;
        CColorRGBA colour{161, 163, 193, 200};
        CPoint2D labelOffset;
        // Clicks reach the value text first, and its area counts as the dial's.
        uint8_t valueTextEditable = 1;
        int32_t valueTextAlignment = kAlignCenter;
    };

    static constexpr float kDragRange = 200.0f;
    static constexpr float kFineFactor = 10.0f;

    explicit Vesk_MiniDial(const CInfo* info);
    // The same settings; the copy shares the value text.
    Vesk_MiniDial(const Vesk_MiniDial& other);
    ~Vesk_MiniDial() override;

    void draw(CDrawContext* context) override;
    // The dirty flag alone.
    bool isDirty() const override { return CView::isDirty(); }
    MouseEventResult onMouseDown(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseUp(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseMoved(CPoint2D* where, int* buttons) override;
    // The dial itself (edges inside), or the editable value text.
    bool hitTest(const CPoint2D* where, int buttons) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
    const char* getClassName() const override;
    // Frame-only gestures: no focus change, no listener.
    void beginEdit() override;
    void endEdit() override;
    // Listens to the new parameter (told at once) instead of the old one.
    void setParameter(Tarsel::ParameterProperty* parameter) override;
    // called on the thread that changes the parameter (possibly the audio thread); no allocation
    void parameterChanged(Tarsel::ParameterProperty* parameter) override;

    // Bright or dim colours; owners set it together with setActive.
    void setEnabledLook(bool on) { enabledLook_ = on ? 1 : 0; }
    bool hasEnabledLook() const { return enabledLook_ != 0; }
    const CRectangle& getDialRect() const { return dialRect_; }
    void setDialRect(const CRectangle& rect) { dialRect_ = rect; }
    Vesk_TextEdit* getValueText() const { return valueText_; }
    bool isDragging() const { return dragging_ != 0; }
    int32_t getFlags() const { return flags_; }

private:
    int32_t flags_ = 0;
    double fontSize_ = 10.0;
    CPoint2D dialOffset_;
    CRectangle dialRect_;
    CVerticalValueDrag drag_;
    float dragRange_ = kDragRange;
    float fineFactor_ = kFineFactor;
    uint8_t dragging_ = 0;
    uint8_t snapEnabled_ = 0;
    float snapValue_ = 0.5f;
    float snapWidth_ = 0.1f;
    uint8_t stepped_ = 0;
    int32_t stepCount_ = 0;
    uint8_t valueTextEditable_ = 1;
    CPoint2D labelOffset_;
    const char* labelText_ = nullptr;
    CColorRGBA colour_;
    uint8_t enabledLook_ = 1;
    Vesk_TextEdit* valueText_ = nullptr;
};

} // namespace Vesk
