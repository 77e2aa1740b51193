#pragma once
// The user's hand on an editor that a host opened headless (host::kHeadlessParent): presses,
// drags, wheel turns and keys delivered through the editor's window, as its X window would
// deliver them, to the view under them.

#include "gui/Frame.h"
#include "gui/HeadlessFrame.h"
#include "gui/MouseCodes.h"
#include "gui/View.h"

#include <gtest/gtest.h>

namespace host
{

// Types the text into the window's open text field (its whole text selected at first), then
// Return; false when no field took the keys.
inline bool typeIntoOpenField(Vesk::CHeadlessFrame* window, const char* text)
{
    for (const char* c = text; *c; ++c)
    {
        if (!window->keyDown(KeyStroke{*c, 0, 0}))
            return false;
    }
    return window->keyDown(KeyStroke{0, 4, 0});
}

class HeadlessEditorInput
{
public:
    explicit HeadlessEditorInput(Vesk::CFrame* frame)
        : window(frame ? static_cast<Vesk::CHeadlessFrame*>(frame->getPlatformFrame()) : nullptr)
    {
        EXPECT_NE(window, nullptr) << "no headless editor window";
    }

    // The centre of the view, in window pixels.
    static CPoint2D centreOf(Vesk::CView* view)
    {
        const CRectangle* size = view->getViewSizePtr();
        CPoint2D centre{(size->left + size->right) / 2.0, (size->top + size->bottom) / 2.0};
        view->localToFrame(&centre);
        return centre;
    }

    // The left button goes down on the view and the pointer moves up by each offset in turn
    // (negative: down), from where it went down; the button comes up after the last.
    void drag(Vesk::CView* view, std::initializer_list<double> upBy)
    {
        press(view);
        for (const double dy : upBy)
            moveTo(dy);
        release();
    }
    void press(Vesk::CView* view, int buttons = kMouseLeft) { pressAt(centreOf(view), buttons); }
    // The button goes down at a point of the window (window pixels).
    void pressAt(CPoint2D at, int buttons = kMouseLeft)
    {
        start = at;
        held = buttons;
        last = start;
        window->mouseDown(start.x, start.y, held);
    }
    // The held pointer, up by dy (and right by dx) from where it went down.
    void moveTo(double dy, double dx = 0.0)
    {
        last = CPoint2D{start.x + dx, start.y - dy};
        window->mouseMoved(last.x, last.y, held);
    }
    void release() { window->mouseUp(last.x, last.y, held); }
    void click(Vesk::CView* view, int buttons = kMouseLeft)
    {
        press(view, buttons);
        release();
    }
    // A click at a point of the window (window pixels).
    void clickAt(double x, double y, int buttons = kMouseLeft)
    {
        window->mouseDown(x, y, buttons);
        window->mouseUp(x, y, buttons & ~kMouseDoubleClick);
    }
    // A double click on a text field opens it for typing.
    void doubleClick(Vesk::CView* view)
    {
        const CPoint2D at = centreOf(view);
        clickAt(at.x, at.y, kMouseLeft | kMouseDoubleClick);
    }
    bool type(const char* text) { return typeIntoOpenField(window, text); }
    Vesk::CHeadlessFrame* headless() const { return window; }

private:
    Vesk::CHeadlessFrame* window;
    CPoint2D start{};
    CPoint2D last{};
    int held = kMouseLeft;
};

} // namespace host
