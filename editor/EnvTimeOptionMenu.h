#pragma once
// The "Time Base" menu of the effect editor: one entry per time base, the current one checked,
// drawn as a rounded box with the current label; its hover text names the time base.

#include "gui/controls/OptionMenu.h"

#include <cstdint>

class CEnvTimeOptionMenu : public Vesk::COptionMenu
{
public:
    CEnvTimeOptionMenu(const CRectangle* size, Vesk::CControlListener* listener, int32_t tag,
                       const char* const* labels, int32_t count);

    void draw(Vesk::CDrawContext* context) override;
    // Over the menu: "Time Base: <label>" in the frame's hint line; elsewhere the empty text.
    MouseEventResult onMouseMoved(CPoint2D* where, int* buttons) override;
};
