#pragma once
// The knob of the editors: a film-strip knob bound to a parameter that it writes itself. It drags
// vertically (200 pixels span the range; the fine factor times that with Shift or the right
// button), can stick to a snap value, be stepped to a number of positions, cross-fades between
// neighbouring frames and, when animated, glides its shown value towards the value. It renders
// into a pixel buffer of its own and blends that onto the frame (faded when inactive).
// A middle click (or Control with the left button) resets the parameter to its default.

#include "gui/PixelBufferDesc.h"
#include "gui/controls/AnimKnob.h"
#include "gui/controls/VerticalValueDrag.h"

#include <memory>
#include <vector>

class AggCanvas;

namespace Vesk
{

class Vesk_AnimKnob : public CAnimKnob
{
public:
    struct CInfo : CMultiBMPControlInfo
    {
        // Makes a Vesk_AnimKnob into view.
        void create() override;
    };

    Vesk_AnimKnob(const CRectangle* size, CControlListener* listener, int32_t tag, int32_t frameCount,
                  double frameHeight, CBitmap* strip, const CPoint2D* offset,
                  Tarsel::ParameterProperty* parameter);
    explicit Vesk_AnimKnob(const CInfo* info);
    // A copy renders into a buffer of its own.
    Vesk_AnimKnob(const Vesk_AnimKnob& other);
    ~Vesk_AnimKnob() override;

    void draw(CDrawContext* context) override;
    // The shown value jumps to the value.
    void setVisible(bool visible) override;
    MouseEventResult onMouseDown(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseUp(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseMoved(CPoint2D* where, int* buttons) override;
    // Within the hit radius of the centre with the circular hit area, else the mouseable area.
    bool hitTest(const CPoint2D* where, int buttons) override;
    // One whole edit of the parameter (no glide, no snap, no steps).
    bool onWheel(const CPoint2D* where, const float* distance, int* buttons) override;
    // The arrow keys step like the wheel, as one whole edit of the parameter.
    int onKeyDown(KeyStroke* key) override;
    // Stores and redraws; the shown value glides there.
    void setValue(float value) override;
    void setParameter(Tarsel::ParameterProperty* parameter) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
    const char* getClassName() const override;

    // The bound parameter sets the value (stepped: its position), the second one only
    // redraws; others go to the control.
    // called on the thread that changes the parameter (possibly the audio thread); no allocation
    void parameterChanged(Tarsel::ParameterProperty* parameter) override;

    virtual void setSnapValue(float value) { snapValue_ = value; }
    virtual void setSnapWidth(float width) { snapWidth_ = width; }
    virtual void setSnapEnabled(int enabled) { snapEnabled_ = enabled != 0; }
    virtual void setDragRange(float pixels) { dragRange_ = pixels; }
    // Kept (remembered) until the knob goes; null is ignored.
    virtual void setAttachedObject(CBaseObject* object);
    // A new size and a new buffer of that size.
    virtual void resize(const CRectangle* size);
    virtual void setStepped(int stepped);
    virtual void setStepCount(int count) { stepCount_ = count; }
    // Upwards positive; subclasses may measure another way.
    virtual float getDragDistance(const CPoint2D* first, const CPoint2D* current)
    {
        return float(first->y - current->y);
    }

    void setAnimate(bool on) { animate_ = on; }
    void setResetOnRelease(bool on) { resetOnRelease_ = on; }
    void setCircularHitArea(bool on) { circularHitArea_ = on; }
    void setHitRadius(int radius) { hitRadius_ = radius; }
    void setSecondParameter(Tarsel::ParameterProperty* parameter);
    float getShownValue() const { return shownValue_; }
    float getSecondValue() const { return secondValue_; }
    bool isDragging() const { return dragging_; }
    const PixelBufferDesc* getPixelBuffer() const { return &desc_; }

private:
    // What the buffer holds: the strip and its frames' rows and weights, or (without a strip)
    // the shown value and the knob's angle coefficients.
    struct RenderedFrames
    {
        bool valid = false;
        const uint8_t* strip = nullptr;
        double top = 0;
        unsigned alpha = 0;
        unsigned nextAlpha = 0;
        float shownValue = 0;
        float aCoef = 0;
        float bCoef = 0;
        bool operator==(const RenderedFrames&) const = default;
    };

    void allocateBuffer();
    // The strip's frame at row top with the alpha, and the next one's added with nextAlpha.
    void renderFrames(const PixelBufferDesc& strip, double top, unsigned alpha, double nextTop,
                      unsigned nextAlpha);
    // Without a strip: a round knob with a pointer.
    void renderFallback();
    bool steps() const { return stepped_ && stepCount_ > 1; }
    // The wheel's and the keys' step: one whole edit of the parameter, no glide.
    void stepAsOneEdit(float count, bool fine);

    float snapValue_ = 0.5f;
    float snapWidth_ = 0.03f;
    bool snapEnabled_ = false;
    float dragRange_ = 200.0f;
    int hitRadius_ = 0;
    bool circularHitArea_ = true;
    bool resetOnRelease_ = false;
    bool dragging_ = false;
    CBaseObject* attachedObject_ = nullptr;
    Tarsel::ParameterProperty* secondParameter_ = nullptr;
    float secondValue_ = 0;
    std::vector<uint8_t> pixels_;
    PixelBufferDesc desc_;
    std::unique_ptr<AggCanvas> canvas_;
    RenderedFrames rendered_;
    float shownValue_ = 0;
    bool stepped_ = false;
    int stepCount_ = 0;
    bool animate_ = false;
};

} // namespace Vesk
