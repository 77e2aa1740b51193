#pragma once
// A rotary knob: the value maps to an angle between a start angle and a signed range angle
// (negative turns clockwise), drawn as a handle (a bitmap, or two lines) over a background. The
// mouse turns it round its centre, or linearly with Alt (Shift for fine steps); the wheel and
// the arrow keys step it by the wheel increment (a tenth of it with Shift).

#include "gui/Color.h"
#include "gui/Control.h"

namespace Vesk
{

class CKnob : public CControl
{
public:
    // Radius half the width; the handle bitmap (remembered) sets the inset, else it is 3.
    // Starts at 5 pi / 4 with a range of -3 pi / 2; wants the focus.
    CKnob(const CRectangle* size, CControlListener* listener, int32_t tag, CBitmap* background,
          CBitmap* handle, const CPoint2D* offset);
    CKnob(const CKnob& other);
    ~CKnob() override;

    void draw(CDrawContext* context) override;
    MouseEventResult onMouseDown(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseUp(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseMoved(CPoint2D* where, int* buttons) override;
    bool onWheel(const CPoint2D* where, const float* distance, int* buttons) override;
    // Only while the knob has the focus: left and down step down, up and right step up.
    int onKeyDown(KeyStroke* key) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
    const char* getClassName() const override;

    virtual void setStartAngle(float angle);
    virtual float getStartAngle() const { return startAngle_; }
    virtual void setRangeAngle(float angle);
    virtual float getRangeAngle() const { return rangeAngle_; }
    // The handle's point for the value, relative to the view's top-left corner.
    virtual void valueToPoint(CPoint2D* out) const;
    // The value under a point relative to the view's top-left corner; the dead zone between
    // the range's ends gives the nearer end.
    virtual float valueFromPoint(const CPoint2D* point) const;
    virtual int32_t getInsetValue() const { return inset_; }
    virtual void setInsetValue(int32_t inset) { inset_ = inset; }
    virtual const CColorRGBA& getShadowColor() const { return shadowColor_; }
    virtual void setShadowColor(const CColorRGBA& colour);
    virtual const CColorRGBA& getHandleColor() const { return handleColor_; }
    virtual void setHandleColor(const CColorRGBA& colour);
    virtual CBitmap* getHandleBitmap() const { return handleBitmap_; }
    virtual void setHandleBitmap(CBitmap* bitmap);
    // Pixels per range of a fine drag over those of a plain one.
    virtual void setZoomFactor(float factor) { zoomFactor_ = factor; }
    virtual float getZoomFactor() const { return zoomFactor_; }
    virtual void drawHandle(CDrawContext* context);

protected:
    // The handle drawn as a line in the shadow colour and one in the handle colour.
    void drawHandleLines(CDrawContext* context, const CPoint2D& handle);
    void computeCoefficients();
    CPoint2D relativeToView(const CPoint2D* where) const
    {
        return CPoint2D{where->x - size_.left, where->y - size_.top};
    }
    // A step of the value by count wheel increments (a tenth with fine), clamped.
    void stepValue(float count, bool fine);
    // Left and down -1, up and right +1, other keys 0.
    static float arrowKeyCount(uint8_t virtualKey);

    CColorRGBA handleColor_{255, 255, 255, 255};
    CColorRGBA shadowColor_{127, 127, 127, 255};
    CBitmap* handleBitmap_ = nullptr;
    int32_t inset_ = 3;
    float startAngle_ = 3.9269907f;
    float rangeAngle_ = -4.712389f;
    float halfAngle_ = 0;
    float aCoef_ = 0;
    float bCoef_ = 0;
    float radius_;
    float zoomFactor_ = 10.0f;
    CPoint2D firstPoint_;
    CPoint2D lastPoint_{-1, -1};
    float startValue_ = 0;
    float entryValue_ = 0;
    float range_ = 200.0f;
    float coefficient_ = 0;
    int oldButtons_ = 0;
    bool linear_ = false;
};

} // namespace Vesk
