#pragma once
// Film-strip knobs: the frames of the knob's picture are stacked vertically in one bitmap,
// frame k at rows k x frame height, and the knob draws the frame that matches its value.

#include "gui/ObjectConstructorInfo.h"
#include "gui/controls/Knob.h"

namespace Vesk
{

// What a film-strip control knows of its strip.
class IMultiBitmapControl
{
public:
    virtual ~IMultiBitmapControl() = default;
    virtual void setFrameHeight(const double* height) { frameHeight_ = *height; }
    virtual double getFrameHeight() const { return frameHeight_; }
    virtual void autoComputeFrameCount() {}

    int32_t getFrameCount() const { return frameCount_; }
    void setFrameCount(int32_t count) { frameCount_ = count; }

protected:
    double frameHeight_ = 0;
    int32_t frameCount_ = 0;
};

// The info record of the film-strip controls (knobs, the button bar).
struct CMultiBMPControlInfo : Vesk_ObjectConstructorInfoBase
{
    int32_t frameCount = 0;
    double frameHeight = 0;
    CBitmap* bitmap = nullptr;
    CPoint2D offset;
    uint8_t snapEnabled = 0;
    float snapWidth = 0.05f;
    float snapValue = 0.5f;
    float fineFactor = 10.0f;
    float hitRadius = 0; // 0: half the view's width
    uint8_t circularHitArea = 0;
    uint8_t resetOnRelease = 0;
    uint8_t stepped = 0;
    int32_t stepCount = 10;
    uint8_t animate = 1;
    Tarsel::ParameterProperty* secondParameter = nullptr;
};

class CAnimKnob : public CKnob, public IMultiBitmapControl
{
public:
    // Frames as tall as the view, as many as the background holds.
    CAnimKnob(const CRectangle* size, CControlListener* listener, int32_t tag, CBitmap* background,
              const CPoint2D* offset);
    // The count is the background's height over the frame height when both are there.
    CAnimKnob(const CRectangle* size, CControlListener* listener, int32_t tag, int32_t frameCount,
              double frameHeight, CBitmap* background, const CPoint2D* offset);
    CAnimKnob(const CAnimKnob& other);

    // The frame of the value (the handle's lines without a background).
    void draw(CDrawContext* context) override;
    // Clean while the flag is clear and the handle would land where it was last drawn.
    bool isDirty() const override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
    const char* getClassName() const override;

    // The strip's row of the frame for the value.
    double frameOffsetFor(double value) const;

protected:
    CPoint2D lastDrawnPoint_{-1, -1};
};

} // namespace Vesk
