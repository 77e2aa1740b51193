/*
 * Keeps a button bar in step with its parameter and the mouse, and paints it. The constructor and
 * parameterChanged feed setValue, which sets value_ and the pressed index. onMouseDown picks the
 * button under the pointer, keeps the old value in previousValue_ and restarts the fade from zero.
 * Each draw then advances fadeAlpha_, blending the old frame out and the new one in, and keeps the
 * view dirty until the fade is over.
 */
#include "gui/controls/ButtonBar.h"

#include "gui/AnimationTiming.h"
#include "gui/Bitmap.h"
#include "gui/DrawContext.h"
#include "gui/Frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vesk
{
namespace
{
constexpr CColorRGBA kCellLine{120, 120, 130, 255};
constexpr CColorRGBA kCellPressed{200, 200, 210, 255};
} // namespace

void Vesk_ButtonBar::CInfo::create()
{
    view = new Vesk_ButtonBar(this);
}

// There is at least one button, so the widths divided by buttonCount_ below never divide by zero.
Vesk_ButtonBar::Vesk_ButtonBar(const CInfo* info)
    : CControl(info), buttonCount_(std::max(1, info->stepCount)), buttonHeight_(int32_t(info->frameHeight)),
      fade_(info->animate != 0)
{
    hintParameter_ = info->hintParameter;
    parameter_ = info->parameter;
    if (parameter_)
    {
        // The parameter is read before listening begins, so the bar starts on the parameter's
        // current value.
        parameterChanged(parameter_);
        parameter_->addListener(this, true);
    }
    setBackground(info->bitmap);
}

Vesk_ButtonBar::Vesk_ButtonBar(const Vesk_ButtonBar& other)
    : CControl(other), buttonCount_(other.buttonCount_), buttonHeight_(other.buttonHeight_),
      currentIndex_(other.currentIndex_), fade_(other.fade_), previousValue_(other.previousValue_)
{
    parameter_ = other.parameter_;
    // The copy registers itself as a listener, matching the removal in its own destructor.
    if (parameter_)
        parameter_->addListener(this, true);
}

Vesk_ButtonBar::~Vesk_ButtonBar()
{
    if (parameter_)
        parameter_->removeListener(this);
}

void Vesk_ButtonBar::parameterChanged(Tarsel::ParameterProperty* parameter)
{
    if (parameter && parameter == parameter_)
        setValue(parameter->getNormalizedValue());
}

void Vesk_ButtonBar::setValue(float value)
{
    // Example: 4 buttons and value 0.5 give index int(5 x 0.5) = 2.
    currentIndex_ = int32_t(float(buttonCount_ + 1) * value);
    value_ = double(value);
    setDirty(true);
}

MouseEventResult Vesk_ButtonBar::onMouseDown(CPoint2D* where, int*)
{
    // The old value is kept for the fade, and alpha 0 shows only the old value's frame.
    previousValue_ = float(value_);
    fadeAlpha_ = 0;
    const CRectangle& area = mouseableArea_;
    const float width = float((1 + area.right - area.left) / double(buttonCount_));
    // Example: a mouseable area from 0 to 99 with 4 buttons gives a width of 25, so a click at x =
    // 60 lands on button 2. Points outside the area are clamped to the end buttons.
    int32_t index = width > 0 ? int32_t(std::floor(float(int(where->x - area.left)) / width)) : 0;
    index = std::clamp(index, 0, buttonCount_ - 1);
    if (index != currentIndex_)
    {
        currentIndex_ = index;
        setValue(float(index) / float(buttonCount_));
        if (parameter_)
            parameter_->setValue(float(index) + 0.01f);
        if (listener_)
            listener_->valueChanged(this);
    }
    // The fade is timed from the click; with no frame, the tick starts at 0.
    fadeTick_ = parentFrame_ ? parentFrame_->getTicks() : 0;
    setDirty(true);
    return kMouseEventHandled;
}

int32_t Vesk_ButtonBar::frameFor(double value) const
{
    // Example: 4 buttons and 20-row frames on a 100-row strip give 5 frames. Value 1.0 maps to
    // frame 5, which is clamped to 4. Without a strip, the number of buttons is the frame count.
    const int32_t frame = int32_t(double(buttonCount_ + 1) * value);
    int32_t frames = buttonCount_;
    if (background_ && buttonHeight_ > 0)
        frames = std::max(1, int32_t(background_->getHeight() / double(buttonHeight_)));
    // A value past the strip (the host may set the top of the range) shows the last frame.
    return std::clamp(frame, 0, frames - 1);
}

void Vesk_ButtonBar::drawFrame(CDrawContext* context, int32_t frame, int alpha)
{
    if (background_)
    {
        const CRectangle area{size_.left, size_.top, size_.right, size_.top + double(buttonHeight_)};
        const CPoint2D source{0, double(frame) * double(buttonHeight_)};
        if (alpha >= 255)
            background_->draw(context, &area, &source);
        else
            background_->drawAlphaBlend(context, &area, &source, uint8_t(std::max(0, alpha)));
        return;
    }
    // Without a strip: one cell per button, the pressed one filled.
    const double cell = (size_.right - size_.left) / double(buttonCount_);
    const CRectangle pressed{size_.left + cell * frame, size_.top, size_.left + cell * (frame + 1),
                             size_.bottom};
    CColorRGBA fill = kCellPressed;
    fill.alpha = uint8_t(std::clamp(alpha, 0, 255));
    context->setFillColor(&fill);
    context->drawRect(&pressed, kDrawFilled);
}

void Vesk_ButtonBar::draw(CDrawContext* context)
{
    bool fading = false;
    if (!fade_)
        drawFrame(context, frameFor(value_), 255);
    else
    {
        // Fade example: a step of 0.5 adds 50 per pass, so alpha goes 50, 100 and on up to 255.
        // The old frame is drawn at 255 minus alpha and the new one at alpha, added together. The
        // pass that reaches 255 still asks for one more draw, because wasFading was true.
        const bool wasFading = fadeAlpha_ > 0 && fadeAlpha_ < 255;
        const float step = getAnimationStep(&fadeTick_);
        if (fadeAlpha_ < 255)
            fadeAlpha_ = std::min(255.0f, fadeAlpha_ + std::max(1.0f, 100.0f * step));
        context->setDrawMode(kDrawModeAdditive);
        drawFrame(context, frameFor(previousValue_), int(255.0f - fadeAlpha_));
        if (fadeAlpha_ != 0)
            drawFrame(context, frameFor(value_), int(fadeAlpha_));
        context->setDrawMode(kDrawModeNormal);
        fading = wasFading || (fadeAlpha_ > 0 && fadeAlpha_ < 255);
    }
    if (!background_)
    {
        context->setLineWidth(1.0);
        context->setFrameColor(&kCellLine);
        const double cell = (size_.right - size_.left) / double(buttonCount_);
        for (int32_t i = 0; i < buttonCount_; ++i)
        {
            const CRectangle r{size_.left + cell * i, size_.top, size_.left + cell * (i + 1), size_.bottom};
            context->drawRect(&r, kDrawStroked);
        }
    }
    // Still fading: drawn again at the next idle.
    setDirty(fading);
}

bool Vesk_ButtonBar::isTypeOf(const char* name) const
{
    return std::strcmp(name, "Vesk_ButtonBar") == 0 || CControl::isTypeOf(name);
}

CView* Vesk_ButtonBar::newCopy() const
{
    return new Vesk_ButtonBar(*this);
}

const char* Vesk_ButtonBar::getClassName() const
{
    return "Vesk_ButtonBar";
}

} // namespace Vesk
