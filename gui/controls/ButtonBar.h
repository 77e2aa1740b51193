#pragma once
// A row of equal-width buttons painted from one film-strip bitmap: frame k of the strip shows
// button k pressed over the whole bar, and a click cross-fades from the old frame to the new
// one. A click writes the bound parameter's plain value (the button's number) with no edit
// gesture at all.

#include "gui/controls/AnimKnob.h"

namespace Vesk
{

class Vesk_ButtonBar : public CControl
{
public:
    // The film-strip record: the strip, its frame height (one button's height), the step count
    // (the number of buttons) and animate (the fade).
    struct CInfo : CMultiBMPControlInfo
    {
        // Makes a Vesk_ButtonBar into view.
        void create() override;
    };

    explicit Vesk_ButtonBar(const CInfo* info);
    Vesk_ButtonBar(const Vesk_ButtonBar& other);
    ~Vesk_ButtonBar() override;

    void draw(CDrawContext* context) override;
    // Any button: the button under the point (over the mouseable area) is pressed.
    MouseEventResult onMouseDown(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseUp(CPoint2D*, int*) override { return kMouseEventNotImplemented; }
    // The bar shows no hint.
    void showHint() override {}
    // The pressed button follows (n + 1) x value.
    void setValue(float value) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
    const char* getClassName() const override;
    // Only the bound parameter is followed.
    // called on the thread that changes the parameter (possibly the audio thread); no allocation
    void parameterChanged(Tarsel::ParameterProperty* parameter) override;

    int32_t getCurrentIndex() const { return currentIndex_; }
    int32_t getButtonCount() const { return buttonCount_; }
    float getFadeAlpha() const { return fadeAlpha_; }

private:
    // The strip's frame for a value, never past the strip.
    int32_t frameFor(double value) const;
    void drawFrame(CDrawContext* context, int32_t frame, int alpha);

    int32_t buttonCount_;
    int32_t buttonHeight_;
    int32_t currentIndex_ = 0;
    bool fade_;
    unsigned fadeTick_ = 0;
    float previousValue_ = 0;
    float fadeAlpha_ = 255;
};

} // namespace Vesk
