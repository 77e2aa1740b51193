/*
 * An option menu of time-base labels, drawn inside a thin rounded frame. While the pointer is over
 * it, it puts the selected time base into the parent frame's hint text.
 */
#include "editor/EnvTimeOptionMenu.h"

#include "CORE/CoreFormat.h"
#include "editor/TimeBase.h"
#include "gui/DrawContext.h"
#include "gui/FontDesc.h"
#include "gui/Frame.h"
#include "gui/controls/DisplayColors.h"
#include "gui/controls/ParamDisplay.h"

#include <cmath>

CEnvTimeOptionMenu::CEnvTimeOptionMenu(const CRectangle* size, Vesk::CControlListener* listener, int32_t tag,
                                       const char* const* labels, int32_t count)
    : COptionMenu(size, listener, tag, nullptr, nullptr, 0)
{
    // The entries keep the order of labels, so an entry's index is also its index into
    // kTimeBaseLabels.
    for (int32_t i = 0; i < count; ++i)
        addEntry(labels[i]);
    setTransparency(true);
    setStyle(Vesk::kStyleCheckCurrentOnly);
    // The label's look; set once, since setting a font always asks for a redraw.
    setFont(gDefaultFont, 10);
    setFontColor(kColorLine200);
}

void CEnvTimeOptionMenu::draw(Vesk::CDrawContext* context)
{
    context->setFrameColor(&kColorLine60);
    context->setLineWidth(1.0);
    // The rectangle is inset half a pixel so that the 1-pixel rounded frame lands on whole pixels.
    const CRectangle box{std::floor(size_.left) + 0.5, std::floor(size_.top) + 0.5,
                         std::floor(size_.right) - 0.5, std::floor(size_.bottom) - 0.5};
    context->drawRoundRect(&box, 3.0f, Vesk::kDrawStroked);
    // The frame is drawn first and the menu's own drawing goes on top of it.
    COptionMenu::draw(context);
}

MouseEventResult CEnvTimeOptionMenu::onMouseMoved(CPoint2D* where, int* buttons)
{
    // The base handler runs first, and its result is returned unchanged.
    const MouseEventResult result = CControl::onMouseMoved(where, buttons);
    char hint[64] = {};
    // Outside the view, the zero-filled buffer is passed to the frame unchanged.
    if (where->x >= size_.left && where->x <= size_.right && where->y >= size_.top &&
        where->y <= size_.bottom)
    {
        const int32_t index = getCurrentIndex(true);
        CoreFormatToBuffer(hint, sizeof(hint), "Time Base: %s",
                           index >= 0 && index < kTimeBaseCount ? kTimeBaseLabels[index] : "");
    }
    if (parentFrame_)
        parentFrame_->setHintText(hint);
    return result;
}
