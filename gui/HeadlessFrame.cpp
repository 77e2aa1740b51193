/*
 * Implements the window without a display: geometry calls keep a window rectangle and the frame's
 * size rectangle, and invalidated areas are rounded out to whole pixels and accumulated until
 * paint copies the back buffer, or the text fields composed over it, into an in-memory picture and
 * resets them. Each input handler converts window pixels to frame coordinates through the frame,
 * offers the event to the text-edit slot first and then to the frame, and records the pointer.
 * When each input handler's scope ends it runs the script on whichever popup menu is open. Menus
 * register with the window through popupOpened and popupClosed, so at most one is open.
 */
#include "gui/HeadlessFrame.h"

#include "gui/OSOptionMenu.h"

#include "gui/Frame.h"
#include "gui/VeskaneEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace Vesk
{

// The parent window is ignored, and size is dereferenced, so it must not be null. Text fields
// invalidate in window coordinates directly, bypassing the frame's rectToWindow mapping that
// invalidRect applies.
CHeadlessFrame::CHeadlessFrame(CFrame* frame, const CRectangle* size, void* /*parentWindow*/)
    : frame_(frame), windowRect_(initialWindowRect(frame, size)), sizeRect_(*size),
      textEdits_([this](const CRectangle& r) { invalidateWindowArea(r); })
{
}

IFrame* CHeadlessFrame::create(CFrame* frame, const CRectangle* size, void* parentWindow)
{
    return new CHeadlessFrame(frame, size, parentWindow);
}

bool CHeadlessFrame::getWindowPosition(CPoint2D* out)
{
    *out = CPoint2D{0, 0};
    return true;
}

// Only the rectangle's extent moves the window rectangle, truncated toward zero with its left and
// top kept: a rect from 10.7 to 110.2 gives a width of trunc(99.5) = 99. The size rectangle takes
// the rect as given and is then invalidated through the frame's mapping.
bool CHeadlessFrame::setWindowSize(const CRectangle* rect)
{
    const double width = std::trunc(rect->right - rect->left);
    const double height = std::trunc(rect->bottom - rect->top);
    windowRect_ =
        CRectangle{windowRect_.left, windowRect_.top, windowRect_.left + width, windowRect_.top + height};
    sizeRect_ = *rect;
    invalidRect(rect);
    return true;
}

// Reported with its top-left at 0,0 whatever windowRect_'s left and top are.
bool CHeadlessFrame::getWindowRect(CRectangle* out)
{
    *out = CRectangle{0, 0, windowRect_.right - windowRect_.left, windowRect_.bottom - windowRect_.top};
    return true;
}

bool CHeadlessFrame::getMousePosition(CPoint2D* out)
{
    *out = pointer_;
    return true;
}

bool CHeadlessFrame::getMouseButtons(int*)
{
    return false;
}

bool CHeadlessFrame::setCursor(int cursor)
{
    cursor_ = cursor;
    return true;
}

// The rect is in frame coordinates and is mapped to window coordinates when there is a frame;
// without one it is taken as window coordinates.
bool CHeadlessFrame::invalidRect(const CRectangle* rect)
{
    CRectangle r = *rect;
    if (frame_)
        frame_->rectToWindow(&r, &r);
    invalidateWindowArea(r);
    return true;
}

// For example, the area (1.5, 2.2, 10.1, 20.0) becomes (1, 2, 11, 20).
void CHeadlessFrame::invalidateWindowArea(const CRectangle& area)
{
    // Whole pixels that cover the area.
    const CRectangle r{std::trunc(area.left), std::trunc(area.top), std::ceil(area.right),
                       std::ceil(area.bottom)};
    // The first area since the last paint replaces the bounding area instead of being united with
    // the reset value. Every area counts, but only the first kRecordedInvalidAreas are stored one
    // by one.
    if (invalidCount_ == 0)
        invalidArea_ = r;
    else
        invalidArea_.unite(&r);
    ++invalidCount_;
    if (invalidAreas_.size() < kRecordedInvalidAreas)
        invalidAreas_.push_back(r);
}

namespace
{
// The notional screen of a window without a display.
constexpr double kScreenWidth = 1920;
constexpr double kScreenHeight = 1080;

// Runs when the scope ends, after the answer was made.
template <typename F> struct AtScopeEnd
{
    F run;
    ~AtScopeEnd() { run(); }
};
} // namespace

// Each menu holds the window through remember and forget for its whole life. Its session and done
// callback are set together on open and cleared together on close or when the script's turn ends.
class CHeadlessFrame::PopupMenu final : public IOSOptionMenu
{
public:
    explicit PopupMenu(CHeadlessFrame* window) : window_(window) { window_->remember(); }
    ~PopupMenu() override
    {
        close();
        window_->forget();
    }

    // A session already open is closed first, dropping its callback unreported. A session that is
    // done as soon as it is made is discarded and false returned, so the window's open menu is
    // unchanged. Otherwise registering closes any other menu the window had open.
    bool open(const PopupMenuList* menu, const CPoint2D* screenPoint, Done done) override
    {
        close();
        auto session =
            std::make_unique<CPopupMenuSession>(menu, screenPoint->x, screenPoint->y, kScreenWidth, kScreenHeight);
        if (session->isDone())
            return false;
        session_ = std::move(session);
        done_ = std::move(done);
        window_->popupOpened(this);
        return true;
    }

    // Closing never calls done; only act reports a result.
    void close() override
    {
        if (!session_)
            return;
        session_.reset();
        done_ = nullptr;
        window_->popupClosed(this);
    }

    bool isOpen() const override { return session_ != nullptr; }
    CPopupMenuSession* session() const { return session_.get(); }

    // The user's turn: the script acts, then the menu ends and reports.
    void act(const PopupScript& script)
    {
        remember(); // whoever holds the menu may let go of it inside done
        if (script)
            script(*session_);
        if (session_) // the script may have closed the menu's window
        {
            // A session the script left undecided is dismissed, so its result carries no choice.
            if (!session_->isDone())
                session_->dismiss();
            const PopupResult result = session_->result();
            // The callback is taken out, and the session reset and deregistered, before done runs.
            // Done may then reopen this menu or let it go without meeting the old session.
            Done done = std::move(done_);
            done_ = nullptr;
            session_.reset();
            window_->popupClosed(this);
            if (done)
                done(result);
        }
        forget();
    }

private:
    CHeadlessFrame* window_;
    std::unique_ptr<CPopupMenuSession> session_;
    Done done_;
};

IOSTextEdit* CHeadlessFrame::createTextEdit(CFrame*, ITextEditCallback* callback)
{
    return textEdits_.open(callback);
}

// The window keeps no pointer to the new menu until it opens.
IOSOptionMenu* CHeadlessFrame::createOptionMenu(CFrame*)
{
    return new PopupMenu(this);
}

// Closing the other menu calls popupClosed for it before this one becomes the open one.
void CHeadlessFrame::popupOpened(PopupMenu* menu)
{
    // One menu is open at a time, as on a screen.
    if (openPopup_ && openPopup_ != menu)
        openPopup_->close();
    openPopup_ = menu;
}

void CHeadlessFrame::popupClosed(PopupMenu* menu)
{
    if (openPopup_ == menu)
        openPopup_ = nullptr;
}

CPopupMenuSession* CHeadlessFrame::openPopupSession() const
{
    return openPopup_ ? openPopup_->session() : nullptr;
}

bool CHeadlessFrame::runOpenPopup()
{
    if (!openPopup_)
        return false;
    // The script may set another script while it runs.
    const PopupScript script = popupScript_;
    openPopup_->act(script);
    return true;
}

// Called when each input handler's scope ends, after its answer is computed, so a menu opened
// while the input was handled runs its script only then.
void CHeadlessFrame::serveOpenedPopup()
{
    if (openPopup_)
        runOpenPopup();
}

void CHeadlessFrame::drawFrame()
{
    drawRecordedAreas(frame_);
}

// With an active text field, its composition over the whole back buffer, rows 0 to height, is
// shown. Otherwise the back buffer blits itself through showPixels. The invalid bookkeeping is
// reset even when nothing was painted.
void CHeadlessFrame::paint()
{
    if (frame_ && frame_->getBackBuffer())
    {
        if (textEdits_.active())
        {
            const PixelBufferDesc back = frame_->getBackBuffer()->describe();
            showPixels(textEdits_.compose(&back, 0, int(back.height)), &windowRect_, &sizeRect_);
        }
        else
            frame_->getBackBuffer()->blitToDevice(this, &windowRect_, &sizeRect_);
    }
    invalidCount_ = 0;
    invalidArea_ = CRectangle{};
    invalidAreas_.clear();
}

// The picture is reallocated and zeroed only when the destination size changes, so pixels the
// source does not reach keep their earlier values. Scaling example: destination width 200, source
// width 100, x = 151 gives sx = left + 151 * 100 / 200 = left + 75. The 64-bit product keeps y *
// srcHeight from overflowing. Out-of-range source pixels are skipped, leaving their destination
// bytes as they were.
void CHeadlessFrame::showPixels(const PixelBufferDesc* pixels, const CRectangle* dest, const CRectangle* src)
{
    const int width = std::max(0, int(dest->right - dest->left));
    const int height = std::max(0, int(dest->bottom - dest->top));
    if (width != pictureWidth_ || height != pictureHeight_)
    {
        pictureWidth_ = width;
        pictureHeight_ = height;
        picture_.assign(size_t(width) * size_t(height) * 4, 0);
    }
    const int srcWidth = int(src->right - src->left);
    const int srcHeight = int(src->bottom - src->top);
    if (!pixels->firstRow || srcWidth <= 0 || srcHeight <= 0)
        return;
    // Equal sizes copy; a zoomed window takes the nearest source pixel.
    for (int y = 0; y < height; ++y)
    {
        const int sy = int(src->top) + (height == srcHeight ? y : int(int64_t(y) * srcHeight / height));
        if (sy < 0 || sy >= int(pixels->height))
            continue;
        for (int x = 0; x < width; ++x)
        {
            const int sx = int(src->left) + (width == srcWidth ? x : int(int64_t(x) * srcWidth / width));
            if (sx < 0 || sx >= int(pixels->width))
                continue;
            std::memcpy(&picture_[(size_t(y) * size_t(width) + size_t(x)) * 4],
                        pixels->firstRow + std::ptrdiff_t(sy) * pixels->stride + std::ptrdiff_t(sx) * 4, 4);
        }
    }
}

uint32_t CHeadlessFrame::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= pictureWidth_ || y >= pictureHeight_)
        return 0;
    const uint8_t* p = &picture_[(size_t(y) * size_t(pictureWidth_) + size_t(x)) * 4];
    // The picture's first byte is the lowest: bytes {1, 2, 3, 4} give 0x04030201.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Without a frame the window coordinates are returned unchanged.
CPoint2D CHeadlessFrame::toFrame(double x, double y) const
{
    CPoint2D p{x, y};
    if (frame_)
        frame_->pointFromWindow(&p, &p);
    return p;
}

// pointer_ is stored in frame coordinates; getMousePosition reports it and mouseLeft reuses it.
// The handler gets a pointer to the local copy of buttons.
int CHeadlessFrame::deliverMouse(double x, double y, int buttons,
                                 MouseEventResult (CFrame::*handler)(CPoint2D*, int*))
{
    if (!frame_)
        return kMouseEventNotHandled;
    CPoint2D where = toFrame(x, y);
    pointer_ = where;
    return (frame_->*handler)(&where, &buttons);
}

// A press the text field takes captures the mouse without reaching the frame. A press the frame
// gets captures it only when the frame handled it.
int CHeadlessFrame::mouseDown(double x, double y, int buttons)
{
    const AtScopeEnd afterInput{[this] { serveOpenedPopup(); }};
    if (textEdits_.mouseDown(x, y, buttons))
    {
        capture_ = true;
        return kMouseEventHandled;
    }
    const int answer = deliverMouse(x, y, buttons, &CFrame::onMouseDown);
    if (answer == kMouseEventHandled)
        capture_ = true;
    return answer;
}

// Capture ends whatever the frame answers.
int CHeadlessFrame::mouseUp(double x, double y, int buttons)
{
    const AtScopeEnd afterInput{[this] { serveOpenedPopup(); }};
    if (textEdits_.mouseUp(x, y, buttons))
    {
        capture_ = false;
        return kMouseEventHandled;
    }
    const int answer = deliverMouse(x, y, buttons, &CFrame::onMouseUp);
    capture_ = false;
    return answer;
}

int CHeadlessFrame::mouseMoved(double x, double y, int buttons)
{
    const AtScopeEnd afterInput{[this] { serveOpenedPopup(); }};
    if (textEdits_.mouseMoved(x, y, buttons))
        return kMouseEventHandled;
    return deliverMouse(x, y, buttons, &CFrame::onMouseMoved);
}

// The position is not taken anew: the last one recorded is passed.
void CHeadlessFrame::mouseLeft(int buttons)
{
    const AtScopeEnd afterInput{[this] { serveOpenedPopup(); }};
    if (!frame_)
        return;
    CPoint2D where = pointer_;
    frame_->onMouseExited(&where, &buttons);
}

// The modifiers are passed in the frame's buttons argument.
bool CHeadlessFrame::wheel(double x, double y, float distance, int modifiers)
{
    const AtScopeEnd afterInput{[this] { serveOpenedPopup(); }};
    if (!frame_)
        return false;
    CPoint2D where = toFrame(x, y);
    pointer_ = where;
    int buttons = modifiers;
    return frame_->onWheel(&where, &distance, &buttons);
}

bool CHeadlessFrame::keyDown(KeyStroke key)
{
    const AtScopeEnd afterInput{[this] { serveOpenedPopup(); }};
    // A negative character reaches the text field as 0. The frame's answer counts as used only
    // when positive.
    if (textEdits_.keyDown(key.virtualKey, key.modifiers, char32_t(key.character > 0 ? key.character : 0)))
        return true;
    return frame_ && frame_->onKeyDown(&key) > 0;
}

bool CHeadlessFrame::keyUp(KeyStroke key)
{
    const AtScopeEnd afterInput{[this] { serveOpenedPopup(); }};
    if (textEdits_.keyUp())
        return true;
    return frame_ && frame_->onKeyUp(&key) > 0;
}

// Unlike the other inputs, losing focus serves no popup menu.
void CHeadlessFrame::focusLost()
{
    textEdits_.focusLost();
}

// Positions are converted to frame coordinates before the drag session sees them; frame_ is passed
// as it is, null included.
void CHeadlessFrame::dragEnter(const Os::DragPayload* payload, double x, double y)
{
    const CPoint2D where = toFrame(x, y);
    drag_.enter(frame_, payload, &where);
}

void CHeadlessFrame::dragMove(double x, double y)
{
    const CPoint2D where = toFrame(x, y);
    drag_.move(frame_, &where);
}

void CHeadlessFrame::dragLeave(double x, double y)
{
    const CPoint2D where = toFrame(x, y);
    drag_.leave(frame_, &where);
}

bool CHeadlessFrame::drop(double x, double y)
{
    const CPoint2D where = toFrame(x, y);
    return drag_.drop(frame_, &where);
}

} // namespace Vesk
