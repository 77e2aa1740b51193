#pragma once
// The base of every view that shows and edits a value. A control is bound to one parameter whose
// value it edits, and may follow a visibility and an activity parameter. Its edit gesture
// (begin, perform, end) travels control -> frame -> editor -> plug-in -> host; widgets write the
// bound parameter before they perform, so the host hears the new value. Parameters and the
// listener are never counted.

#include "framework/ParameterProperty.h"
#include "gui/View.h"

#include <cstdint>

namespace Vesk
{

class CControl;
struct Vesk_ObjectConstructorInfoBase;

// Told of a control's edits; implemented by product editors and menus.
class CControlListener
{
public:
    virtual ~CControlListener() = default;
    virtual void valueChanged(CControl* control) = 0;
    // A click with a modifier held; non-zero keeps it from the control.
    virtual int onModifiedMouseDown(CControl* control, int buttons);
    virtual void editStarted(CControl* control);
    virtual void editFinished(CControl* control);
};

class CControl : public CView, public Tarsel::ParameterViewListener
{
public:
    static constexpr int kHintTextSize = 128;

    // A dirty control (old value -1) with value 0 in 0..1 and the default 0.5.
    CControl(const CRectangle* size, CControlListener* listener, int32_t tag, CBitmap* background);
    // Rectangle, tag and the hint, visibility and activity parameters from the record; clean
    // (old value 1) and listening to nothing: widgets made this way register themselves.
    explicit CControl(const Vesk_ObjectConstructorInfoBase* info);
    // Value, range, default, listener and tag; no parameters.
    CControl(const CControl& other);
    // Stops listening to the visibility and activity parameters (the bound one is the widget's).
    ~CControl() override;

    void draw(CDrawContext* context) override = 0;
    // The value differs from the one last drawn (NaN always does), or the flag is set.
    bool isDirty() const override;
    void setDirty(bool dirty) override;
    MouseEventResult onMouseMoved(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseEntered(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseExited(CPoint2D* where, int* buttons) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override = 0;

    // Widgets call it after they changed their value and marked themselves dirty.
    virtual void onValueUpdated() {}
    // Never clamps and never touches the parameter.
    virtual void setValue(float value) { value_ = double(value); }
    virtual float getValue() const { return float(value_); }
    virtual void setMin(float value) { min_ = value; }
    virtual float getMin() const { return min_; }
    virtual void setMax(float value) { max_ = value; }
    virtual float getMax() const { return max_; }
    virtual void setOldValue(float value) { oldValue_ = value; }
    virtual float getOldValue() const { return oldValue_; }
    virtual void setDefaultValue(float value) { defaultValue_ = value; }
    // The bound parameter's normalised default, else the stored default.
    virtual float getDefaultValue() const;
    // Clamps the value into the range; answers it.
    virtual double bounceValue();
    // The reset gesture (button word 4, or 0x22): one whole edit to the default value.
    virtual bool checkDefaultValue(int buttons);
    virtual void setTag(int tag) { tag_ = tag; }
    virtual int getTag() const { return tag_; }

    virtual void beginEditParameter(Tarsel::ParameterProperty* parameter);
    virtual void beginEdit();
    virtual void endEditParameter(Tarsel::ParameterProperty* parameter);
    virtual void endEdit();
    virtual void performEditParameter(Tarsel::ParameterProperty* parameter);
    virtual void performEdit();

    virtual CControlListener* getListener() const { return listener_; }
    virtual void setListener(CControlListener* listener) { listener_ = listener; }
    virtual void setOffsetPoint(const CPoint2D* point) { offset_ = *point; }
    // The offset becomes the size's top-left corner.
    virtual void resetOffsetPoint();
    virtual void setWheelIncrement(float increment) { wheelIncrement_ = increment; }
    virtual float getWheelIncrement() const { return wheelIncrement_; }

    // Binds the parameter the control edits.
    virtual void setParameter(Tarsel::ParameterProperty* parameter);
    virtual Tarsel::ParameterProperty* getParameter() const { return parameter_; }
    // Stored for the product; the library never reads it.
    virtual void setHintParameter(Tarsel::ParameterProperty* parameter) { hintParameter_ = parameter; }
    // Shows the parameter's name, value and unit (or its text) on the frame; inactive: nothing.
    virtual void showHint();
    // The control's visibility follows the parameter from now on.
    virtual void setVisibilityParameter(Tarsel::ParameterProperty* parameter);

    // The visibility or activity parameter changed: the control follows it.
    void parameterChanged(Tarsel::ParameterProperty* parameter) override;

    Tarsel::ParameterProperty* getHintParameter() const { return hintParameter_; }
    Tarsel::ParameterProperty* getVisibilityParameter() const { return visibilityParameter_; }
    Tarsel::ParameterProperty* getActivityParameter() const { return activityParameter_; }
    const CPoint2D& getOffsetPoint() const { return offset_; }
    const char* getHintText() const { return hintText_; }

protected:
    CControlListener* listener_ = nullptr;
    int32_t tag_ = 0;
    float oldValue_ = -1.0f;
    float defaultValue_ = 0.5f;
    double value_ = 0.0;
    float min_ = 0.0f;
    float max_ = 1.0f;
    float wheelIncrement_ = 0.1f;
    CPoint2D offset_{0, 0};
    char hintText_[kHintTextSize] = {};
    Tarsel::ParameterProperty* hintParameter_ = nullptr;
    Tarsel::ParameterProperty* visibilityParameter_ = nullptr;
    Tarsel::ParameterProperty* activityParameter_ = nullptr;
    Tarsel::ParameterProperty* parameter_ = nullptr;
};

} // namespace Vesk
