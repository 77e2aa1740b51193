/*
 * Joins a frame to an X11 child window of the host's window. create makes that window from the
 * parent's window id and falls back to the headless frame when no window opens. Showing is pushed:
 * invalidRect maps frame coordinates to window pixels, and paint sends those back-buffer pixels,
 * with an open drawn text field composed over them, straight to the window. Mouse, key, wheel and
 * drop events are turned into frame units. Text fields get the first chance at input, and nothing
 * reaches the frame until it has an editor.
 */
#include "gui/FrameX11.h"

#include "gui/Frame.h"
#include "gui/HeadlessFrame.h"
#include "gui/OSBitmap.h"
#include "gui/VeskaneEditor.h"
#include "gui/X11PopupMenu.h"
#include "platform/window/X11Connection.h"
#include "platform/window/X11SharedPixels.h"

#include <algorithm>
#include <cmath>

namespace Vesk
{
namespace
{

// The frame's key record: the window layer passes no character.
KeyStroke strokeOf(const Os::X11Key& key)
{
    KeyStroke stroke;
    stroke.virtualKey = key.vstKey;
    stroke.modifiers = key.modifiers;
    return stroke;
}

} // namespace

// Truncation example: viewRect {left 5, top 10, bottom 30.7}, no 0x200 bit, screen origin (100,
// 200): gap = int(20.7) = 20, so the menu opens at (105, 230).
CPoint2D optionMenuPosition(const CRectangle& viewRect, int32_t style, double screenX, double screenY)
{
    const double gap = (style & 0x200) ? 0.0 : double(int(viewRect.bottom - viewRect.top));
    return CPoint2D{double(int(screenX + viewRect.left)), double(int(gap + viewRect.top + screenY))};
}

// The text fields' repaint callback goes straight to invalidateWindowArea, so the rectangles it
// reports are window pixels and are never zoomed.
CFrameX11::CFrameX11(CFrame* frame, const CRectangle* size, void* parentWindow)
    : frame_(frame), windowRect_(initialWindowRect(frame, size)), sizeRect_(*size),
      textEdits_([this](const CRectangle& r) { invalidateWindowArea(r); })
{
    Os::IX11WindowListener* listener = this;
    Os::IXdndListener* dropListener = this;
    // The opaque parent pointer carries the X11 window id; the child takes the size of
    // windowRect_.
    window_ = std::make_unique<Os::X11Window>(reinterpret_cast<unsigned long>(parentWindow),
                                              int(windowRect_.right - windowRect_.left),
                                              int(windowRect_.bottom - windowRect_.top), listener);
    window_->acceptDrops(dropListener);
}

CFrameX11::~CFrameX11() = default;

IFrame* CFrameX11::create(CFrame* frame, const CRectangle* size, void* parentWindow)
{
    if (parentWindow != nullptr)
    {
        // No window opens without a parent, so that case goes straight to the headless frame.
        auto* x11 = new CFrameX11(frame, size, parentWindow);
        if (x11->hasWindow())
            return x11;
        // A window that failed to open gives up this object's reference before the headless
        // fallback.
        x11->forget();
    }
    return CHeadlessFrame::create(frame, size, parentWindow);
}

bool CFrameX11::ready() const
{
    // pointFromWindow needs the editor's zoom, so events are dropped until an editor exists.
    return frame_ != nullptr && frame_->getEditor() != nullptr;
}

CPoint2D CFrameX11::toFrame(double x, double y) const
{
    CPoint2D p{x, y};
    // Without a frame the window pixels are returned unchanged.
    if (frame_)
        frame_->pointFromWindow(&p, &p);
    return p;
}

bool CFrameX11::getWindowPosition(CPoint2D* out)
{
    int x = 0;
    int y = 0;
    // The position query's result is not checked, so this always reports success.
    window_->screenPosition(&x, &y);
    *out = CPoint2D{double(x), double(y)};
    return true;
}

bool CFrameX11::setWindowSize(const CRectangle* rect)
{
    window_->resize(int(rect->right - rect->left), int(rect->bottom - rect->top));
    // The new area is sent from the back buffer as it stands, without waiting for a redraw.
    invalidRect(rect);
    return true;
}

bool CFrameX11::getWindowRect(CRectangle* out)
{
    *out = CRectangle{0, 0, double(window_->width()), double(window_->height())};
    return true;
}

bool CFrameX11::getMousePosition(CPoint2D* out)
{
    int x = 0;
    int y = 0;
    int32_t buttons = 0;
    // When the pointer cannot be queried the position is reset to a default point and false is
    // returned.
    if (!window_->pointer(&x, &y, &buttons))
    {
        *out = CPoint2D{};
        return false;
    }
    *out = toFrame(x, y);
    return true;
}

bool CFrameX11::getMouseButtons(int* out)
{
    int x = 0;
    int y = 0;
    int32_t buttons = 0;
    // The buttons are written even when the query fails, so the caller gets 0 and false.
    const bool known = window_->pointer(&x, &y, &buttons);
    *out = buttons;
    return known;
}

bool CFrameX11::setCursor(int cursor)
{
    window_->setCursor(cursor);
    return true;
}

bool CFrameX11::invalidRect(const CRectangle* rect)
{
    CRectangle r = *rect;
    // Without an editor the rectangle is taken as window pixels already.
    if (frame_ && frame_->getEditor())
        frame_->rectToWindow(&r, &r);
    invalidateWindowArea(r);
    return true;
}

void CFrameX11::invalidateWindowArea(const CRectangle& r)
{
    // The back buffer already holds what the area is to show: it goes to the server now rather
    // than after a round trip through an expose event, so that each editor's idle sends its own
    // areas, inside its own drawing time, instead of one later call sending every editor's.
    const int left = int(std::trunc(r.left));
    // Rounds outward so partly covered pixels are sent: left 10.6 and right 20.2 give x 10 and
    // width 21 - 10 = 11.
    const int top = int(std::trunc(r.top));
    paint(left, top, int(std::ceil(r.right)) - left, int(std::ceil(r.bottom)) - top);
}

IOSTextEdit* CFrameX11::createTextEdit(CFrame*, ITextEditCallback* callback)
{
    return textEdits_.open(callback);
}

IOSOptionMenu* CFrameX11::createOptionMenu(CFrame*)
{
    // No menu without an open window; the frame then gets null.
    return window_->isOpen() ? new CX11PopupMenu() : nullptr;
}

void* CFrameX11::getWindowHandle()
{
    return reinterpret_cast<void*>(window_->handle());
}

void CFrameX11::drawFrame()
{
    // The hold brackets the whole draw, including the sends that drawing starts through
    // invalidRect.
    window_->holdPixels(true);
    drawRecordedAreas(frame_);
    window_->holdPixels(false);
}

uint8_t* CFrameX11::allocatePixels(size_t bytes)
{
    // Null without an open window; the back buffer then has no shared memory.
    return window_->isOpen() ? window_->connection()->sharedPixels()->allocateImage(bytes) : nullptr;
}

void CFrameX11::freePixels(uint8_t* pixels)
{
    window_->connection()->sharedPixels()->freeImage(pixels);
}

void CFrameX11::waitUntilShown(const uint8_t* pixels)
{
    window_->connection()->sharedPixels()->waitUntilRead(pixels);
}

void CFrameX11::paint(int x, int y, int width, int height)
{
    // Before a back buffer exists there is nothing to show.
    if (!frame_ || !frame_->getBackBuffer())
        return;
    const PixelBufferDesc back = frame_->getBackBuffer()->describe();
    // Only rows y to y + height are composed, so the open text field is drawn over just the sent
    // band; a null first row sends nothing.
    const PixelBufferDesc* shown = textEdits_.compose(&back, y, height);
    if (shown->firstRow)
        window_->showPixels(shown->firstRow, int(shown->width), int(shown->height), shown->stride, x, y,
                            width, height);
}

int CFrameX11::mouseDown(double x, double y, std::int32_t buttons)
{
    if (!ready())
        return kMouseEventNotImplemented;
    // A click an open text field takes never reaches the frame's views.
    if (textEdits_.mouseDown(x, y, buttons))
        return kMouseEventHandled;
    CPoint2D where = toFrame(x, y);
    // Copied into an int because the frame's handlers take the button word by pointer.
    int word = buttons;
    return frame_->onMouseDown(&where, &word);
}

void CFrameX11::mouseUp(double x, double y, std::int32_t buttons)
{
    if (!ready())
        return;
    if (textEdits_.mouseUp(x, y, buttons))
        return;
    CPoint2D where = toFrame(x, y);
    int word = buttons;
    frame_->onMouseUp(&where, &word);
}

void CFrameX11::mouseMoved(double x, double y, std::int32_t buttons)
{
    if (!ready())
        return;
    if (textEdits_.mouseMoved(x, y, buttons))
        return;
    CPoint2D where = toFrame(x, y);
    int word = buttons;
    frame_->onMouseMoved(&where, &word);
}

void CFrameX11::mouseExited(double, double, std::int32_t)
{
    if (!ready())
        return;
    CPoint2D where;
    int buttons = 0;
    // The event's own coordinates are ignored; the frame gets the pointer's current position and
    // buttons.
    getMousePosition(&where);
    getMouseButtons(&buttons);
    frame_->onMouseExited(&where, &buttons);
}

void CFrameX11::wheel(double x, double y, float distance, std::int32_t modifiers)
{
    if (!ready())
        return;
    const CPoint2D where = toFrame(x, y);
    int word = modifiers;
    // The modifiers go in as the button word; the wheel is never offered to text fields.
    frame_->onWheel(&where, &distance, &word);
}

bool CFrameX11::keyDown(const Os::X11Key& key)
{
    if (!ready())
        return false;
    if (textEdits_.keyDown(key.vstKey, key.modifiers, key.character))
        return true;
    KeyStroke stroke = strokeOf(key);
    // A key with no virtual key code reaches no view; only a positive result counts as handled.
    return key.vstKey != 0 && frame_->onKeyDown(&stroke) > 0;
}

bool CFrameX11::keyUp(const Os::X11Key& key)
{
    if (!ready())
        return false;
    if (textEdits_.keyUp())
        return true;
    KeyStroke stroke = strokeOf(key);
    return key.vstKey != 0 && frame_->onKeyUp(&stroke) > 0;
}

void CFrameX11::focusLost()
{
    textEdits_.focusLost();
}

void CFrameX11::dragEntered(const Os::DragPayload* payload, int x, int y)
{
    const CPoint2D where = toFrame(x, y);
    // When not ready the session gets a null frame instead of losing the event.
    drag_.enter(ready() ? frame_ : nullptr, payload, &where);
}

void CFrameX11::dragMoved(const Os::DragPayload*, int x, int y)
{
    const CPoint2D where = toFrame(x, y);
    drag_.move(ready() ? frame_ : nullptr, &where);
}

void CFrameX11::dragLeft(const Os::DragPayload*, int x, int y)
{
    const CPoint2D where = toFrame(x, y);
    drag_.leave(ready() ? frame_ : nullptr, &where);
}

void CFrameX11::dropped(const Os::DragPayload*, int x, int y)
{
    const CPoint2D where = toFrame(x, y);
    drag_.drop(ready() ? frame_ : nullptr, &where);
}

} // namespace Vesk
