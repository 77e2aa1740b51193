/*
 * Acts as the root view container of one window. It owns the platform frame, a memory back buffer
 * that may live in that window's pixel memory, and the AGG canvas drawn into it. Dirty rectangles
 * are gathered under dirtyLock_ by addDirtyRect and addDirtyView. draw then paints them, or the
 * whole frame, into the buffer under drawLock_ and asks the window to show only what changed.
 * Mouse and key events go to the modal view first when there is one. The frame tracks the focus,
 * mouse-over, mouse-down and hint views, which onViewRemoved clears when they leave, and it
 * forwards parameter edits to the editor.
 */
#include "gui/Frame.h"

#include "CORE/CoreMessageBox.h"
#include "framework/TarselOS.h"
#include "gui/AggCanvas.h"
#include "gui/Control.h"
#include "gui/DrawContext.h"
#include "gui/OSBitmap.h"
#include "gui/PlatformFrame.h"
#include "gui/VeskaneEditor.h"
#include "platform/os/TickClock.h"

#include <algorithm>
#include <cstring>

namespace Vesk
{
namespace
{
// One guard for every frame of the process: a focus change never nests.
bool gInFocusChange = false;

// Edges count as inside, so a rectangle equal to one already recorded is contained and dropped.
bool contains(const CRectangle& outer, const CRectangle& inner)
{
    return outer.left <= inner.left && outer.top <= inner.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Zero or negative width or height counts as no area.
bool hasArea(const CRectangle& r)
{
    return r.right - r.left > 0 && r.bottom - r.top > 0;
}

// Handed to the core as its window lookup: a null frame, or one without a platform frame, gives 0.
CoreWindowHandle frameWindow(CFrame* frame)
{
    IFrame* platform = frame ? frame->getPlatformFrame() : nullptr;
    return platform ? CoreWindowHandle(platform->getWindowHandle()) : 0;
}

// The frame must not be null.
void showInStatusLine(CFrame* frame, const char* text)
{
    frame->setHintText(text);
}
} // namespace

// The platform frame is created before the back buffer, which may use its pixel memory. A failed
// create leaves the canvas unattached. dirty_ starts true so the first draw paints the whole
// frame.
CFrame::CFrame(const CRectangle* size, void* parentWindow, CVeskaneEditor* editor)
    : CViewContainer(size, nullptr, nullptr), parentWindow_(parentWindow), editor_(editor)
{
    CoreMutexCreate(&drawLock_);
    attached_ = true;
    setParentFrame(this);
    CoreSetFrameWindowLookup(&frameWindow);
    CoreSetFrameStatusSink(&showInStatusLine);
    platformFrame_ = createPlatformFrame(this, &size_, parentWindow);
    const double width = size_.right - size_.left;
    const double height = size_.bottom - size_.top;
    backBuffer_ = std::make_unique<CMemoryBitmap>(platformFrame_ ? platformFrame_->pixelMemory() : nullptr);
    canvas_ = std::make_unique<AggCanvas>();
    // A negative extent is clamped to 0 before becoming an unsigned size.
    if (backBuffer_->create(uint32_t(std::max(0.0, width)), uint32_t(std::max(0.0, height))))
    {
        const PixelBufferDesc desc = backBuffer_->describe();
        canvas_->attach(&desc);
    }
    dirty_ = true;
}

CFrame::~CFrame()
{
    closeOptionMenu();
    if (modalView_)
        setModalView(nullptr);
    if (platformFrame_)
        platformFrame_->setCursor(kCursorDefault);
    // Cleared before removeAll so that removing children reaches no stale focus, modal or
    // mouse-over view.
    modalView_ = focusView_ = mouseOverView_ = nullptr;
    hintOwner_ = nullptr;
    removeAll(true);
    // The back buffer may live in the window's memory: it goes first.
    canvas_.reset();
    if (backBuffer_)
        backBuffer_->release();
    backBuffer_.reset();
    // The platform frame goes after the buffer that may live in its memory.
    if (platformFrame_)
        platformFrame_->forget();
    platformFrame_ = nullptr;
    // The mutex goes last, after everything that could draw.
    CoreMutexDestroy(&drawLock_);
}

IOSBitmap* CFrame::getBackBuffer() const
{
    return backBuffer_.get();
}

// Each call returns a new context.
CDrawContext* CFrame::createDrawContext()
{
    // The window may still be reading what it was last shown of the back buffer.
    if (backBuffer_)
        backBuffer_->waitUntilShown();
    return new CDrawContext(this, nullptr, platformFrame_ ? platformFrame_->getWindowHandle() : nullptr);
}

// Clips to the area within the current clip, draws the children there and restores the old clip;
// an area without extent draws nothing but still restores it.
void CFrame::drawArea(CDrawContext* context, const CRectangle* area)
{
    CRectangle saved;
    context->getLocalClipRect(&saved);
    CRectangle clip = *area;
    clip.intersect(&saved);
    context->setClipRect(&clip);
    if (hasArea(*area))
        CViewContainer::drawRect(context, area);
    context->setClipRect(&saved);
}

// Takes drawLock_ and then, briefly, dirtyLock_. Rectangles recorded while this draws go into
// collecting_ and are drawn next time.
void CFrame::draw(CDrawContext* context)
{
    CoreMutexLock(&drawLock_);
    if (AggCanvas* canvas = context->getCanvas())
        canvas->masterAlpha(1.0);
    bool everything = false;
    {
        std::lock_guard<std::mutex> hold(dirtyLock_);
        everything = dirty_;
        if (everything)
        {
            dirty_ = false;
            collecting_.clear();
            drawing_.clear();
        }
        else
        {
            // Copying and clearing here lets other callers add rectangles during the drawing
            // without touching drawing_.
            drawing_.copyFrom(collecting_);
            collecting_.clear();
        }
    }
    // What the window is asked to show again: only what was drawn, in a few rectangles.
    CRectangle shown[kMaxShownAreas];
    int32_t shownCount = 0;
    if (everything)
    {
        const CRectangle whole = size_;
        drawArea(context, &whole);
        shown[shownCount++] = whole;
    }
    else
    {
        for (int32_t i = 0; i < drawing_.getCount(); ++i)
        {
            const CRectangle area = drawing_.getRect(i);
            drawArea(context, &area);
        }
        // The canvas's clip takes in the column and row on its right and bottom edges: drawing
        // an area may change those pixels too, so they are shown with it.
        drawing_.grow(1.0, 1.0);
        // Merges the grown areas into at most kMaxShownAreas rectangles within the frame.
        drawing_.coalesce(size_, kMaxShownAreas, kShownAreaSlack);
        for (int32_t i = 0; i < drawing_.getCount(); ++i)
            shown[shownCount++] = drawing_.getRect(i);
        drawing_.clear();
    }
    context->resetClipRect();
    // The lock is released before the window is asked to show, so that platform call never runs
    // under drawLock_.
    CoreMutexUnlock(&drawLock_);
    for (int32_t i = 0; i < shownCount; ++i)
        invalidRect(&shown[i]);
}

void CFrame::drawRect(CDrawContext* context, const CRectangle* updateRect)
{
    drawArea(context, updateRect);
}

void CFrame::setDirty(bool dirty)
{
    std::lock_guard<std::mutex> hold(dirtyLock_);
    dirty_ = dirty;
}

bool CFrame::isDirty() const
{
    std::lock_guard<std::mutex> hold(const_cast<std::mutex&>(dirtyLock_));
    return dirty_;
}

void CFrame::invalidRect(const CRectangle* r)
{
    if (platformFrame_)
        platformFrame_->invalidRect(r);
}

void CFrame::invalid()
{
    // Only the window is asked to show the buffer again: a pending full redraw stays pending,
    // since showing the buffer draws nothing into it.
    const CRectangle whole = size_;
    invalidRect(&whole);
}

// Adds the top-left of each ancestor below the frame: a view at 5,5 in a container at 100,40 ends
// at 105,45.
void CFrame::convertRectToFrame(CView* view, CRectangle* r)
{
    for (CView* parent = view->getParentView(); parent && parent != this; parent = parent->getParentView())
    {
        CRectangle size;
        parent->getViewSize(&size);
        r->left += size.left;
        r->right += size.left;
        r->top += size.top;
        r->bottom += size.top;
    }
}

// The caller holds dirtyLock_. Past kMaxDirtyRects everything is redrawn instead. A rectangle
// inside a recorded one is dropped, but a larger one does not remove those it covers.
void CFrame::recordLocked(const CRectangle* r)
{
    if (collecting_.getCount() >= kMaxDirtyRects)
    {
        dirty_ = true;
        return;
    }
    for (int32_t i = 0; i < collecting_.getCount(); ++i)
    {
        if (contains(collecting_.getRect(i), *r))
            return;
    }
    collecting_.addRect(r);
}

void CFrame::addDirtyRect(const CRectangle* r)
{
    std::lock_guard<std::mutex> hold(dirtyLock_);
    recordLocked(r);
}

void CFrame::addDirtyView(CView* view)
{
    // A null view or the frame itself records nothing.
    if (!view || view == this)
        return;
    CRectangle r;
    view->getViewSize(&r);
    convertRectToFrame(view, &r);
    // The view's area is clipped to its parent's, or to the frame's for a direct child.
    CRectangle parentArea = size_;
    if (CView* parent = view->getParentView(); parent && parent != this)
    {
        parent->getViewSize(&parentArea);
        convertRectToFrame(parent, &parentArea);
    }
    r.intersect(&parentArea);
    std::lock_guard<std::mutex> hold(dirtyLock_);
    if (collecting_.getCount() >= kMaxDirtyRects)
    {
        dirty_ = true;
        return;
    }
    // A view wholly outside its parent's area records nothing.
    if (!r.isEmpty())
        recordLocked(&r);
}

bool CFrame::isDirtyRectCovered(const CRectangle* r)
{
    std::lock_guard<std::mutex> hold(dirtyLock_);
    for (int32_t i = 0; i < collecting_.getCount(); ++i)
    {
        if (contains(collecting_.getRect(i), *r))
            return true;
    }
    return false;
}

int32_t CFrame::getDirtyRectCount()
{
    std::lock_guard<std::mutex> hold(dirtyLock_);
    return collecting_.getCount();
}

// A pending full redraw counts even with no rectangle recorded.
bool CFrame::hasAreasToDraw()
{
    std::lock_guard<std::mutex> hold(dirtyLock_);
    return dirty_ || collecting_.getCount() > 0;
}

bool CFrame::getDirtyRect(int32_t index, CRectangle* out)
{
    std::lock_guard<std::mutex> hold(dirtyLock_);
    if (index < 0 || index >= collecting_.getCount())
        return false;
    *out = collecting_.getRect(index);
    return true;
}

MouseEventResult CFrame::onMouseDown(CPoint2D* where, int* buttons)
{
    // Left with control is replaced by the middle button alone; the other bits are dropped.
    if ((*buttons & kMouseLeft) && (*buttons & kMouseControl))
        *buttons = kMouseMiddle;
    lastMousePosition_ = *where;
    lastButtons_ = *buttons;
    mouseDownView_ = nullptr;
    if (focusView_)
    {
        CPoint2D local = *where;
        focusView_->frameToLocal(&local);
        // A click outside the focused view takes its focus away.
        if (!focusView_->hitTest(&local, *buttons))
            setFocusView(nullptr);
    }
    if (modalView_)
    {
        // While a modal view exists, a click outside it reaches no other view.
        if (!modalView_->hitTest(where, *buttons))
            return kMouseEventNotHandled;
        CView* modal = modalView_;
        if (modal->onMouseDown(where, buttons) == kMouseEventHandled)
        {
            // The modal view becomes the mouse-down view only if it is still modal after its own
            // handler.
            mouseDownView_ = modal == modalView_ ? modal : nullptr;
            return kMouseEventHandled;
        }
        return kMouseEventNotHandled;
    }
    return CViewContainer::onMouseDown(where, buttons);
}

MouseEventResult CFrame::onMouseUp(CPoint2D* where, int* buttons)
{
    lastMousePosition_ = *where;
    lastButtons_ = *buttons;
    if (mouseDownView_)
    {
        CRectangle size;
        mouseDownView_->getViewSize(&size);
        // A release outside the view that took the press, edges counting as inside, tells that
        // view the pointer left.
        if (where->x < size.left || where->x > size.right || where->y < size.top || where->y > size.bottom)
            mouseDownView_->onMouseExited(where, buttons);
    }
    return CViewContainer::onMouseUp(where, buttons);
}

MouseEventResult CFrame::onMouseMoved(CPoint2D* where, int* buttons)
{
    lastMousePosition_ = *where;
    lastButtons_ = *buttons;
    // A modal view receives every move, wherever the pointer is.
    if (modalView_)
        return modalView_->onMouseMoved(where, buttons);
    return CViewContainer::onMouseMoved(where, buttons);
}

MouseEventResult CFrame::onMouseExited(CPoint2D* where, int* buttons)
{
    lastMousePosition_ = *where;
    lastButtons_ = *buttons;
    if (CView* old = mouseOverView_)
    {
        // Cleared before the call so a handler that asks finds no mouse-over view.
        mouseOverView_ = nullptr;
        old->onMouseExited(where, buttons);
    }
    return kMouseEventHandled;
}

bool CFrame::onWheelAxis(const CPoint2D* where, const int*, const float* distance, int* buttons)
{
    lastMousePosition_ = *where;
    lastButtons_ = *buttons;
    // A view takes the wheel only if shown, enabled for the mouse, hit, active and handling it.
    auto takes = [&](CView* view)
    {
        return isViewShown(view) && view->getMouseEnabled() && view->hitTest(where, *buttons) &&
               view->isActive() && view->onWheel(where, distance, buttons);
    };
    if (modalView_)
    {
        CView* modal = modalView_;
        if (!takes(modal))
            return false;
        mouseDownView_ = modal == modalView_ ? modal : nullptr;
        return true;
    }
    // Children are tried from the last, topmost, down to the first.
    for (size_t i = children_.size(); i-- > 0;)
    {
        // A handler may remove children during the loop, so the index is checked again.
        if (i >= children_.size())
            continue;
        CView* child = children_[i];
        if (takes(child))
        {
            // The child is kept only if its handler left it in the frame.
            mouseDownView_ = isChild(child) ? child : nullptr;
            return true;
        }
    }
    return false;
}

// -1 means not handled. The focus view, the modal view and then the container are tried in turn;
// an unhandled tab moves the focus, and modifier bit 1 reverses it.
int CFrame::onKeyDown(KeyStroke* key)
{
    int answer = -1;
    if (focusView_)
        answer = focusView_->onKeyDown(key);
    if (answer == -1 && modalView_)
        answer = modalView_->onKeyDown(key);
    if (answer == -1)
        answer = CViewContainer::onKeyDown(key);
    if (answer == -1 && key->virtualKey == 2) // tab
    {
        const bool reverse = (key->modifiers & 1) != 0;
        return advanceNextFocusView(focusView_, reverse) ? 1 : -1;
    }
    return answer;
}

// The container itself never receives key releases.
int CFrame::onKeyUp(KeyStroke* key)
{
    if (focusView_)
    {
        const int answer = focusView_->onKeyUp(key);
        if (answer != -1)
            return answer;
    }
    if (modalView_)
        return modalView_->onKeyUp(key);
    return -1;
}

void CFrame::setFocusView(CView* view)
{
    // One global guard: a focus change asked for while another runs, from looseFocus for instance,
    // is ignored.
    if (view == focusView_ || gInFocusChange)
        return;
    gInFocusChange = true;
    CView* previous = focusView_;
    // The new focus is set before the old view loses it, so that view sees the new focus.
    focusView_ = view;
    if (view && view->wantsFocus())
        view->setDirty(true);
    if (previous)
    {
        if (previous->wantsFocus())
            previous->setDirty(true);
        previous->looseFocus();
    }
    gInFocusChange = false;
}

void CFrame::onViewRemoved(CView* view)
{
    if (view == mouseOverView_)
        mouseOverView_ = nullptr;
    if (view == focusView_)
        focusView_ = nullptr;
    if (view == hintOwner_)
        hintOwner_ = nullptr;
    // No event may reach a view that left the tree.
    if (view == mouseDownView_)
        mouseDownView_ = nullptr;
}

bool CFrame::advanceNextFocusView(CView* current, bool reverse)
{
    if (modalView_)
    {
        // A modal container moves the focus only among its own views; any other modal view takes
        // the focus once.
        if (modalView_->isTypeOf("CViewContainer"))
            return static_cast<CViewContainer*>(modalView_)->advanceNextFocusView(current, reverse);
        if (current == modalView_)
            return false;
        setFocusView(modalView_);
        return true;
    }
    if (!current)
    {
        current = focusView_;
        if (!current)
            return CViewContainer::advanceNextFocusView(nullptr, reverse);
    }
    // Walk up to the frame: each ancestor container tries after the child it came from.
    CView* from = current;
    CView* parent = current->getParentView();
    while (parent && parent != this)
    {
        if (parent->isTypeOf("CViewContainer") &&
            static_cast<CViewContainer*>(parent)->advanceNextFocusView(from, reverse))
            return true;
        from = parent;
        parent = parent->getParentView();
    }
    // A view outside this frame's tree moves nothing.
    if (!parent)
        return false;
    if (CViewContainer::advanceNextFocusView(from, reverse))
        return true;
    // Past the last view the focus is cleared, so a further tab starts again from the beginning.
    setFocusView(nullptr);
    return false;
}

bool CFrame::setModalView(CView* view)
{
    if (view)
    {
        // Refused while another view is modal or when the view already belongs to a tree.
        if (modalView_ || view->isAttached())
            return false;
        modalView_ = view;
        if (addView(view))
            return true;
        // On a failed add the frame has no modal view again.
        modalView_ = nullptr;
        return false;
    }
    if (CView* modal = modalView_)
    {
        modalView_ = nullptr;
        // Removed without forgetting, so the view stays with the caller.
        CViewContainer::removeView(modal, false);
    }
    return true;
}

bool CFrame::removeView(CView* view, bool forget)
{
    if (view && view == modalView_)
        modalView_ = nullptr;
    return CViewContainer::removeView(view, forget);
}

bool CFrame::removeAll(bool forget)
{
    modalView_ = nullptr;
    focusView_ = nullptr;
    mouseOverView_ = nullptr;
    return CViewContainer::removeAll(forget);
}

void CFrame::setViewSize(const CRectangle* r, bool invalidate)
{
    // Resizes from the current origin first; the base call then applies the rectangle's own
    // origin.
    setSize(r->right - r->left, r->bottom - r->top);
    CViewContainer::setViewSize(r, invalidate);
}

bool CFrame::setSize(double width, double height)
{
    // The top-left stays; only the extent changes.
    const CRectangle next{size_.left, size_.top, size_.left + width, size_.top + height};
    const bool resized = platformFrame_ ? platformFrame_->setWindowSize(&next) : false;
    // The view size and the buffer follow even when the window refuses the size.
    CViewContainer::setViewSize(&next, true);
    resizeBackBuffer();
    return resized;
}

void CFrame::resizeBackBuffer()
{
    // A buffer of the old size would leave a grown window partly undrawn.
    const uint32_t width = uint32_t(std::max(0.0, size_.right - size_.left));
    const uint32_t height = uint32_t(std::max(0.0, size_.bottom - size_.top));
    // An unchanged size keeps the buffer and the pending redraw state as they are.
    if (width == backBuffer_->getWidth() && height == backBuffer_->getHeight())
        return;
    // Held so that draw never uses a buffer while it is being recreated.
    CoreMutexLock(&drawLock_);
    if (backBuffer_->create(width, height))
    {
        const PixelBufferDesc desc = backBuffer_->describe();
        canvas_->attach(&desc);
    }
    CoreMutexUnlock(&drawLock_);
    // A new buffer holds nothing yet, so the next draw paints everything.
    setDirty(true);
}

bool CFrame::isTypeOf(const char* name) const
{
    return std::strcmp(name, "CFrame") == 0 || CViewContainer::isTypeOf(name);
}

CView* CFrame::newCopy() const
{
    // A frame cannot be copied.
    return nullptr;
}

const char* CFrame::getClassName() const
{
    return "CFrame";
}

void CFrame::idle()
{
    if (platformFrame_)
        platformFrame_->drawFrame();
}

uint32_t CFrame::getTicks() const
{
    return Os::tickCount();
}

bool CFrame::getScreenPosition(double* x, double* y)
{
    CPoint2D position;
    // A missing platform frame or a failed query reports 0,0.
    if (!platformFrame_ || !platformFrame_->getWindowPosition(&position))
    {
        *x = *y = 0;
        return false;
    }
    *x = position.x;
    *y = position.y;
    return true;
}

bool CFrame::getSize(CRectangle* out)
{
    return platformFrame_ ? platformFrame_->getWindowRect(out) : false;
}

bool CFrame::getPosition(CRectangle* out)
{
    return getSize(out);
}

void CFrame::beginEdit(Tarsel::ParameterProperty* parameter)
{
    if (editor_ && parameter)
        editor_->beginEdit(parameter);
}

void CFrame::endEdit(Tarsel::ParameterProperty* parameter)
{
    if (editor_ && parameter)
        editor_->endEdit(parameter);
    // A control whose parameter just changed refreshes its hint at once.
    showHintOf(parameter);
}

void CFrame::performEdit(Tarsel::ParameterProperty* parameter)
{
    if (editor_ && parameter)
        editor_->performEdit(parameter);
    showHintOf(parameter);
}

void CFrame::showHintOf(Tarsel::ParameterProperty* parameter)
{
    // The text of a control under the pointer follows a change at once, not at the next move.
    if (hintOwner_ && parameter && hintOwner_->getParameter() == parameter)
        hintOwner_->showHint();
}

// The position comes from the last mouse event, not a poll, so this always succeeds.
bool CFrame::getCurrentMouseLocation(CPoint2D* out) const
{
    *out = lastMousePosition_;
    return true;
}

int CFrame::getCurrentMouseButtons()
{
    int polled = 0;
    if (platformFrame_ && platformFrame_->getMouseButtons(&polled))
        return polled;
    // Falls back to the buttons of the last event when the platform cannot poll.
    return lastButtons_;
}

void CFrame::setCursor(int cursor)
{
    if (platformFrame_)
        platformFrame_->setCursor(cursor);
}

IOSOptionMenu* CFrame::createOptionMenu()
{
    return platformFrame_ ? platformFrame_->createOptionMenu(this) : nullptr;
}

IOSOptionMenu* CFrame::openOptionMenu(const PopupMenuList* menu, const CPoint2D* screenPoint,
                                      IOSOptionMenu::Done done)
{
    // Only one menu is open at a time: any earlier one is closed first.
    closeOptionMenu();
    IOSOptionMenu* opened = createOptionMenu();
    if (!opened)
        return nullptr;
    if (!opened->open(menu, screenPoint, std::move(done)))
    {
        // A menu that fails to open is forgotten at once; an opened one stays in openMenu_ until
        // closeOptionMenu.
        opened->forget();
        return nullptr;
    }
    opened->remember();
    openMenu_ = opened;
    return opened;
}

void CFrame::closeOptionMenu()
{
    closeAndRelease(openMenu_);
}

IOSTextEdit* CFrame::createTextEdit(ITextEditCallback* callback)
{
    return platformFrame_ ? platformFrame_->createTextEdit(this, callback) : nullptr;
}

void CFrame::setHintText(const char*) {}

float CFrame::getHostTempo()
{
    // -1 without an editor, 0 without a plugin.
    if (!editor_)
        return -1.0f;
    if (!editor_->getPlugin())
        return 0.0f;
    return editor_->getPlugin()->getHostTempo();
}

void CFrame::pointFromWindow(CPoint2D* out, const CPoint2D* in)
{
    // Copying the input first lets in and out name the same point.
    CPoint2D p = *in;
    if (editor_)
        editor_->pointFromWindow(out, &p);
    else
        *out = p;
}

void CFrame::rectFromWindow(CRectangle* out, const CRectangle* in)
{
    CRectangle r = *in;
    if (editor_)
        editor_->rectFromWindow(out, &r);
    else
        *out = r;
}

void CFrame::rectToWindow(CRectangle* out, const CRectangle* in)
{
    CRectangle r = *in;
    if (editor_)
        editor_->rectToWindow(out, &r);
    else
        *out = r;
}

} // namespace Vesk
