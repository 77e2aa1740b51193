#include "gui/controls/VerticalValueDrag.h"

#include <gtest/gtest.h>

using Vesk::CVerticalValueDrag;

TEST(VerticalValueDrag, PixelsAboveTheStartMoveTheValueAtTheButtonsRate)
{
    struct Case
    {
        int buttons;
        float pixelsUp;
        float expected;
    };
    const Case cases[] = {
        {kMouseLeft, 100.0f, 0.7f},                     // 200 pixels span the range
        {kMouseLeft, -50.0f, -0.05f},                   // below the start: down, unclamped
        {kMouseRight, 100.0f, 0.25f},                   // right button: ten times finer
        {kMouseLeft | kMouseShift, 200.0f, 0.3f}, // Shift: as fine
    };
    for (const Case& c : cases)
    {
        CVerticalValueDrag drag;
        drag.begin(CPoint2D{10, 300}, c.buttons, 0.2f, 1.0f, 200.0f, 10.0f);
        EXPECT_NEAR(drag.valueAt(CPoint2D{10, 300 - c.pixelsUp}, c.buttons), c.expected, 1e-5f) << c.buttons;
    }
}

TEST(VerticalValueDrag, ChangingButtonsMidDragKeepsTheValueAndGoesOnAtTheNewRate)
{
    CVerticalValueDrag drag;
    drag.begin(CPoint2D{0, 500}, kMouseLeft, 0.0f, 1.0f, 200.0f, 10.0f);
    EXPECT_NEAR(drag.valueAt(CPoint2D{0, 400}, kMouseLeft), 0.5f, 1e-6f);
    // Shift pressed at the same point: no jump, then 100 more pixels add a twentieth.
    EXPECT_NEAR(drag.valueAt(CPoint2D{0, 400}, kMouseLeft | kMouseShift), 0.5f, 1e-6f);
    EXPECT_NEAR(drag.valueAt(CPoint2D{0, 300}, kMouseLeft | kMouseShift), 0.55f, 1e-6f);
    // Shift released, seen at the next point: that move still counts fine, the next ones at full
    // rate.
    EXPECT_NEAR(drag.valueAt(CPoint2D{0, 200}, kMouseLeft), 0.6f, 1e-5f);
    EXPECT_NEAR(drag.valueAt(CPoint2D{0, 100}, kMouseLeft), 1.1f, 1e-5f);
}

TEST(VerticalValueDrag, OnlyTheLeftOrRightButtonTakesTheStartingPoint)
{
    CVerticalValueDrag drag;
    drag.begin(CPoint2D{4, 5}, kMouseMiddle, 0.5f, 1.0f, 200.0f, 10.0f);
    EXPECT_EQ(drag.lastPoint.x, -1);
    EXPECT_EQ(drag.lastPoint.y, -1);
    drag.begin(CPoint2D{4, 5}, kMouseRight, 0.5f, 1.0f, 200.0f, 10.0f);
    EXPECT_EQ(drag.lastPoint.x, 4);
    EXPECT_EQ(drag.lastPoint.y, 5);
}
