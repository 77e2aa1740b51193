/*
 * Holds an ordered list of child views, one counted reference per child, and runs drawing, hit
 * testing and event delivery over them in the container's own coordinates, whose origin is its
 * size's top-left. Children are drawn first to last, so the last is on top, and mouse, wheel and
 * key events go last to first. The container tracks a mouse-down, a mouse-over and a drag-over
 * child. Each handler clears these links before calling out, and each checks with isChild
 * afterwards, since a handler may remove views. Attaching and removing pass down the tree, so
 * children always share their container's frame. While drawing, one child may take over painting
 * the plain background under it; the container then paints the background only around that child.
 */
#include "gui/ViewContainer.h"

#include "gui/AggCanvas.h"
#include "gui/Bitmap.h"
#include "gui/Control.h"
#include "gui/DrawContext.h"
#include "gui/Frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vesk
{

// notify compares the message pointer with this array, not the text, so only senders passing this
// very array get the answer 1.
const char kMsgCheckIfViewContainer[] = "kMsgCheckIfViewContainer";
const char kMsgLooseFocus[] = "LooseFocus";

namespace
{
CViewContainer* asContainer(CView* view)
{
    return view && view->isTypeOf("CViewContainer") ? static_cast<CViewContainer*>(view) : nullptr;
}

bool hasArea(const CRectangle& r)
{
    return r.right - r.left > 0 && r.bottom - r.top > 0;
}

bool whole(double v)
{
    return v == std::floor(v);
}

// A picture drawn through a clip keeps a pixel inside its right and bottom edges: a band less
// than a pixel wide draws nothing, though drawing the whole clip reached the pixel under its
// fractional edge. On the right and bottom the band and the whole drawing lose that pixel alike.
bool bandsReachAsWhole(const CRectangle& clip, const CRectangle& area)
{
    // A band between clip and area that is thinner than a pixel fails: clip.left 9.5 with
    // area.left 10 leaves a 0.5 band, and the function returns false.
    auto thin = [](double outer, double inner) { return outer < inner && inner - outer < 1.0; };
    return !thin(clip.left, area.left) && !thin(clip.top, area.top);
}
} // namespace

CViewContainer::CViewContainer(const CRectangle* size, CFrame* frame, CBitmap* background) : CView(size)
{
    // The frame is counted unless it is this container; the background bitmap is remembered.
    setParentFrame(frame);
    setBackground(background);
}

CViewContainer::CViewContainer(const CViewContainer& other)
    : CView(other), backgroundColor_(other.backgroundColor_), backgroundOffset_(other.backgroundOffset_),
      mode_(other.mode_)
{
    for (CView* child : other.children_)
    {
        // Each copy arrives holding its first reference, which addView hands to this container. A
        // copy that comes back attached is released instead.
        CView* copy = child->newCopy();
        if (!copy)
            continue;
        if (copy->isAttached())
            copy->forget();
        else
            addView(copy);
    }
}

CViewContainer::~CViewContainer()
{
    std::vector<CView*> children;
    // The list is emptied first, so calls made while children are removed see no children. The
    // mouse and drag links are cleared so nothing points at freed views.
    children.swap(children_);
    mouseOverView_ = mouseDownView_ = dragOverView_ = nullptr;
    for (CView* child : children)
    {
        if (attached_)
            child->removed(this);
        // This gives back the reference the container took in addView.
        child->forget();
    }
}

int CViewContainer::notify(CBaseObject* sender, const char* message)
{
    if (message == kMsgCheckIfViewContainer)
        return 1;
    // The search stops at the first child that answers 1. Otherwise the last child's answer is
    // returned, and 0 when there are no children.
    int answer = 0;
    for (size_t i = 0; i < children_.size(); ++i)
    {
        answer = children_[i]->notify(sender, message);
        if (answer == 1)
            break;
    }
    return answer;
}

CRectangle CViewContainer::ownArea() const
{
    // The container's own area, from (0, 0), in the coordinates its children use.
    return CRectangle{0, 0, size_.right - size_.left, size_.bottom - size_.top};
}

void CViewContainer::draw(CDrawContext* context)
{
    const CRectangle area = ownArea();
    drawInside(context, &area);
}

void CViewContainer::drawRect(CDrawContext* context, const CRectangle* updateRect)
{
    // Exact edges here; the drawing offset moves by whole pixels.
    const CRectangle update{updateRect->left - size_.left, updateRect->top - size_.top,
                            updateRect->right - size_.left, updateRect->bottom - size_.top};
    drawInside(context, &update);
}

void CViewContainer::drawInside(CDrawContext* context, const CRectangle* update)
{
    const CPoint2D savedOffset = context->getOffset();
    const CPoint2D savedWindowOffset = context->getWindowOffset();
    // Only whole pixels shift the context: a container at left 10.6 moves the offset by 10, and
    // the fraction stays in the exact edges passed to the children.
    const double shiftX = std::floor(size_.left);
    const double shiftY = std::floor(size_.top);
    context->setOffset(CPoint2D{savedOffset.x + shiftX, savedOffset.y + shiftY});
    context->setWindowOffset(CPoint2D{savedWindowOffset.x + shiftX, savedWindowOffset.y + shiftY});

    CRectangle old;
    context->getLocalClipRect(&old);
    // Drawing stays inside both the update and the clip the caller already set; both are restored
    // at the end.
    CRectangle clip = *update;
    clip.intersect(&old);
    context->setClipRect(&clip);

    CRectangle leftArea;
    // When one child takes over the backdrop, the background is painted only around its area;
    // otherwise the whole update is painted first.
    CView* leftTo = childLeftBackdrop(context, update, clip, &leftArea);
    if (leftTo)
        drawBackgroundAround(context, clip, leftArea);
    else
        drawBackgroundRect(context, update);

    for (size_t i = 0; i < children_.size(); ++i)
    {
        CView* child = children_[i];
        CRectangle childClip;
        if (!drawsChild(child, update, clip, &childClip))
        {
            // No longer drawn after all: the background it was left, as nothing drawn before
            // reaches in.
            if (child == leftTo)
            {
                context->setClipRect(&clip);
                drawBackgroundRect(context, &leftArea);
            }
            continue;
        }
        // Each child draws under the clip of its own size within the update, so a child cannot
        // paint past its bounds.
        context->setClipRect(&childClip);
        if (child == leftTo)
            child->leaveBackdrop(true);
        child->drawRect(context, update);
    }

    context->setClipRect(&old);
    context->setOffset(savedOffset);
    context->setWindowOffset(savedWindowOffset);
    // The frame's own flag means "redraw everything" and is the frame's to clear.
    if (static_cast<CView*>(parentFrame_) != this)
        dirty_ = false;
}

bool CViewContainer::drawsChild(CView* child, const CRectangle* update, const CRectangle& clip,
                                CRectangle* childClip)
{
    if (!isChildVisibleIn(child, update))
        return false;
    // A child shown in the update still gets no drawing when its size and the clip share no area.
    child->getViewSize(childClip);
    childClip->intersect(&clip);
    return hasArea(*childClip);
}

CView* CViewContainer::childLeftBackdrop(CDrawContext* context, const CRectangle* update,
                                         const CRectangle& clip, CRectangle* area)
{
    const AggCanvas* canvas = context->getCanvas();
    const CPoint2D offset = context->getOffset();
    // The background is then blitted pixel for pixel, as the child paints the area.
    const bool plain = canvas && canvas->drawsPlainly() && whole(offset.x) && whole(offset.y);
    CView* leftTo = nullptr;
    for (CView* child : children_)
    {
        CRectangle offered;
        if (!child->backdropArea(&offered))
            continue;
        // Each offering child first hears false. Only the first child that meets every test is
        // chosen; later ones are checked no further.
        child->leaveBackdrop(false);
        if (leftTo || !plain || !hasArea(offered) || !whole(offered.left) || !whole(offered.top) ||
            !whole(offered.right) || !whole(offered.bottom) || !clip.contains(&offered) ||
            !bandsReachAsWhole(clip, offered))
            continue;
        CRectangle size, childClip;
        child->getViewSize(&size);
        // The area must lie inside the child's own size, the child must really be drawn, and the
        // background there must be one solid colour per row.
        if (size.contains(&offered) && drawsChild(child, update, clip, &childClip) &&
            plainBackdrop(child, int(offered.left), int(offered.top), int(offered.right - offered.left),
                          int(offered.bottom - offered.top), nullptr))
        {
            leftTo = child;
            *area = offered;
        }
    }
    return leftTo;
}

void CViewContainer::drawBackgroundAround(CDrawContext* context, const CRectangle& clip,
                                          const CRectangle& area)
{
    // Top and bottom bands span the whole clip width; the side bands fill the rest beside the
    // area. Clip (0, 0, 100, 100) and area (10, 20, 50, 60) give (0, 0, 100, 20), (0, 20, 10, 60),
    // (50, 20, 100, 60) and (0, 60, 100, 100).
    const CRectangle bands[4] = {{clip.left, clip.top, clip.right, area.top},
                                 {clip.left, area.top, area.left, area.bottom},
                                 {area.right, area.top, clip.right, area.bottom},
                                 {clip.left, area.bottom, clip.right, clip.bottom}};
    for (const CRectangle& band : bands)
        if (hasArea(band))
            drawBackgroundRect(context, &band);
}

bool CViewContainer::plainBackdrop(const CView* child, int left, int top, int width, int height,
                                   std::vector<uint32_t>* rows) const
{
    // rows is filled only when every test passes; on failure it is left empty.
    if (rows)
        rows->clear();
    const AggCanvas::OpaqueRuns* runs = background_ ? background_->runs() : nullptr;
    if (!runs || transparency_ || width <= 0 || height <= 0)
        return false;
    // Nothing drawn before the child may reach into the area.
    const CRectangle area{double(left), double(top), double(left + width), double(top + height)};
    bool found = false;
    // Children before the given one are drawn earlier. A visible one that draws something over the
    // area would be painted over by the child, so the answer is false.
    for (const CView* view : children_)
    {
        if (view == child)
        {
            found = true;
            break;
        }
        CRectangle size;
        view->getViewSize(&size);
        if (view->isVisible() && !view->drawsNothing() && size.overlaps(&area))
            return false;
    }
    // The picture is drawn unscaled from the background offset at the container's origin.
    const double x = double(left) + backgroundOffset_.x, y = double(top) + backgroundOffset_.y;
    // found rejects children that are not in the list. The area, moved by the background offset,
    // must start at a whole, non-negative pixel.
    if (!found || x != std::floor(x) || y != std::floor(y) || x < 0 || y < 0)
        return false;
    const uint32_t first = uint32_t(x), end = first + uint32_t(width);
    const size_t firstRow = size_t(y);
    // rowStarts holds one more entry than there are rows, since each row's runs end where the next
    // row's begin: rows 5 to 7 need at least 9 entries.
    if (firstRow + size_t(height) + 1 > runs->rowStarts.size())
        return false;
    if (rows)
        rows->reserve(size_t(height));
    for (size_t row = firstRow; row < firstRow + size_t(height); ++row)
    {
        const AggCanvas::OpaqueRuns::Run* run = nullptr;
        // One opaque run must cover the whole width in every row; runs are not joined. With x = 12
        // and width 20, a run must cover pixels 12 to 32.
        for (uint32_t i = runs->rowStarts[row]; i < runs->rowStarts[row + 1] && !run; ++i)
            if (runs->runs[i].first <= first && end <= runs->runs[i].end)
                run = &runs->runs[i];
        if (!run)
        {
            if (rows)
                rows->clear();
            return false;
        }
        if (rows)
            rows->push_back(run->pixel);
    }
    return true;
}

void CViewContainer::drawBackgroundRect(CDrawContext* context, const CRectangle* r)
{
    if (background_)
    {
        CRectangle saved;
        context->getLocalClipRect(&saved);
        // The whole picture is drawn from the background offset at the container's origin, clipped
        // to r, so background pieces drawn separately line up.
        CRectangle clip = *r;
        clip.intersect(&saved);
        context->setClipRect(&clip);
        const CRectangle area = ownArea();
        if (transparency_)
            background_->drawTransparent(context, &area, &backgroundOffset_);
        else
            background_->draw(context, &area, &backgroundOffset_);
        context->setClipRect(&saved);
        return;
    }
    // Without a bitmap, a transparent container paints nothing; otherwise r is filled and stroked
    // in the background colour.
    if (transparency_)
        return;
    context->setFillColor(&backgroundColor_);
    context->setFrameColor(&backgroundColor_);
    context->drawRect(r, kDrawFilledAndStroked);
}

bool CViewContainer::isDirty() const
{
    // A container is dirty when its own flag is set, or when a shown dirty child overlaps its own
    // area. A dirty child outside the area does not count.
    if (dirty_)
        return true;
    const CRectangle area = ownArea();
    for (CView* child : children_)
    {
        if (!child->isDirty() || !isViewShown(child))
            continue;
        CRectangle overlap;
        child->getViewSize(&overlap);
        overlap.intersect(&area);
        if (hasArea(overlap))
            return true;
    }
    return false;
}

void CViewContainer::invalidRect(const CRectangle* r)
{
    if (!visible_)
        return;
    // r is in the container's own coordinates; it is moved into the parent's coordinates and
    // clipped to the container's size before going up.
    CRectangle shown{r->left + size_.left, r->top + size_.top, r->right + size_.left, r->bottom + size_.top};
    shown.intersect(&size_);
    if (!shown.isEmpty())
        invalidateInParent(&shown);
}

void CViewContainer::invalidateInParent(const CRectangle* r)
{
    if (parentView_)
        parentView_->invalidRect(r);
    else if (parentFrame_)
        parentFrame_->invalidRect(r);
}

void CViewContainer::invalid()
{
    if (!visible_)
        return;
    // The whole size, in the parent's coordinates.
    const CRectangle whole = size_;
    invalidateInParent(&whole);
}

int CViewContainer::invalidateDirtyChildren()
{
    // Always returns 1. A hidden container invalidates nothing, and a dirty container invalidates
    // its whole size once instead of asking its children.
    if (!visible_)
        return 1;
    if (dirty_)
    {
        const CRectangle whole = size_;
        invalidateInParent(&whole);
        return 1;
    }
    for (size_t i = 0; i < children_.size(); ++i)
    {
        CView* child = children_[i];
        if (!child->isDirty() || !isViewShown(child))
            continue;
        // Containers pass the question down; any other shown dirty child records its visible area
        // through setDirty(true).
        if (CViewContainer* container = asContainer(child))
            container->invalidateDirtyChildren();
        else
            child->setDirty(true);
    }
    return 1;
}

void CViewContainer::setChildrenVisible(bool visible)
{
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->setVisible(visible);
}

void CViewContainer::setVisible(bool visible)
{
    // Children change first, so each one records its own area before the container marks itself.
    setChildrenVisible(visible);
    CView::setVisible(visible);
}

CRectangle* CViewContainer::getVisibleRectOf(CRectangle* out, const CRectangle* r)
{
    // r is moved into the parent's coordinates and clipped to this size. Each ancestor up to the
    // frame clips it further, and the result is moved back. Size (10, 10, 60, 60) and r (40, 0,
    // 80, 20) give (50, 10, 90, 30), then (50, 10, 60, 30), then (40, 0, 50, 20).
    CRectangle visible{r->left + size_.left, r->top + size_.top, r->right + size_.left,
                       r->bottom + size_.top};
    visible.intersect(&size_);
    // The frame has no parent to clip against.
    if (static_cast<CView*>(parentFrame_) != this)
    {
        if (CViewContainer* parent = parentContainer())
            parent->getVisibleRectOf(&visible, &visible);
        else if (parentFrame_)
            parentFrame_->getVisibleRectOf(&visible, &visible);
    }
    *out = CRectangle{visible.left - size_.left, visible.top - size_.top, visible.right - size_.left,
                      visible.bottom - size_.top};
    return out;
}

bool CViewContainer::isChildVisibleIn(CView* view, const CRectangle* r)
{
    return view->checkUpdate(r) && isViewShown(view);
}

void CViewContainer::setViewSize(const CRectangle* r, bool invalidate)
{
    CView::setViewSize(r, invalidate);
    // Children hear of the new size after it is stored.
    parentSizeChanged();
}

void CViewContainer::parentSizeChanged()
{
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->parentSizeChanged();
}

CPoint2D* CViewContainer::frameToLocal(CPoint2D* p)
{
    // Subtracting this container's origin and then each ancestor's gives coordinates in this
    // container's own space, the space its children use.
    p->x -= size_.left;
    p->y -= size_.top;
    if (CViewContainer* parent = parentContainer())
        parent->frameToLocal(p);
    return p;
}

CPoint2D* CViewContainer::localToFrame(CPoint2D* p)
{
    p->x += size_.left;
    p->y += size_.top;
    if (CViewContainer* parent = parentContainer())
        parent->localToFrame(p);
    return p;
}

CPoint2D CViewContainer::toLocal(const CPoint2D* where) const
{
    return CPoint2D{where->x - size_.left, where->y - size_.top};
}

bool CViewContainer::takesMouse(CView* child, const CPoint2D* where, int buttons)
{
    // The child must be shown, take the mouse, contain the point and be active. The point is in
    // this container's coordinates, the same space as the child's size.
    return isViewShown(child) && child->getMouseEnabled() && child->hitTest(where, buttons) &&
           child->isActive();
}

MouseEventResult CViewContainer::onMouseDown(CPoint2D* where, int* buttons)
{
    if (children_.empty())
        return kMouseEventNotHandled;
    CPoint2D local = toLocal(where);
    // Last to first, so the child drawn on top is asked first.
    for (size_t i = children_.size(); i-- > 0;)
    {
        if (i >= children_.size())
            continue; // a handler removed children
        CView* child = children_[i];
        if (!takesMouse(child, &local, *buttons))
            continue;
        // With a modifier held, a control's listener may take the press; a non-zero answer ends it
        // there, and no mouse-down view is captured.
        if ((*buttons & kMouseModifierMask) != 0 && child->isTypeOf("CControl"))
        {
            CControl* control = static_cast<CControl*>(child);
            if (CControlListener* listener = control->getListener())
            {
                if (listener->onModifiedMouseDown(control, *buttons) != 0)
                    return kMouseEventHandled;
            }
        }
        const MouseEventResult result = child->onMouseDown(&local, buttons);
        if (result == kMouseEventHandled)
        {
            // A handler that took itself out of the list leaves no mouse-down view behind.
            mouseDownView_ = isChild(child) ? child : nullptr;
            return kMouseEventHandled;
        }
        // The child used the press without capturing, so no later mouse-up or move goes to it.
        if (result == kMouseEventHandledNoCapture)
            return kMouseEventHandledNoCapture;
    }
    return kMouseEventNotHandled;
}

MouseEventResult CViewContainer::onMouseUp(CPoint2D* where, int* buttons)
{
    // The release goes to the captured view wherever the mouse is now, and always counts as
    // handled.
    if (!mouseDownView_)
        return kMouseEventNotHandled;
    CPoint2D local = toLocal(where);
    CView* view = mouseDownView_;
    view->onMouseUp(&local, buttons);
    mouseDownView_ = nullptr;
    return kMouseEventHandled;
}

MouseEventResult CViewContainer::onMouseMoved(CPoint2D* where, int* buttons)
{
    CPoint2D local = toLocal(where);
    MouseEventResult downAnswer = kMouseEventNotHandled;
    if (mouseDownView_)
    {
        // The captured view gets moves first; if it does not take them, the children under the
        // mouse are asked, and the captured view's answer is returned when none takes the move.
        downAnswer = mouseDownView_->onMouseMoved(&local, buttons);
        if (downAnswer == kMouseEventHandled)
        {
            trackMouseOver(&local, buttons);
            return kMouseEventHandled;
        }
    }
    for (size_t i = children_.size(); i-- > 0;)
    {
        if (i >= children_.size())
            continue;
        CView* child = children_[i];
        if (!takesMouse(child, &local, *buttons))
            continue;
        if (child->onMouseMoved(&local, buttons) == kMouseEventHandled)
        {
            trackMouseOver(&local, buttons);
            return kMouseEventHandled;
        }
    }
    trackMouseOver(&local, buttons);
    return downAnswer;
}

void CViewContainer::trackMouseOver(CPoint2D* where, int* buttons)
{
    // Only this container's direct children are tracked; nested containers track their own.
    CView* target = getViewAt(where, false);
    if (target == mouseOverView_)
        return;
    if (CView* old = mouseOverView_)
    {
        // The link is cleared before the call, so a nested event during the exit finds no
        // mouse-over view.
        mouseOverView_ = nullptr;
        old->onMouseExited(where, buttons);
    }
    mouseOverView_ = nullptr;
    if (target && isChild(target))
    {
        target->onMouseEntered(where, buttons);
        // The handler may have removed it.
        if (isChild(target))
            mouseOverView_ = target;
    }
}

MouseEventResult CViewContainer::onMouseEntered(CPoint2D* where, int* buttons)
{
    CPoint2D local = toLocal(where);
    trackMouseOver(&local, buttons);
    return kMouseEventHandled;
}

MouseEventResult CViewContainer::onMouseExited(CPoint2D* where, int* buttons)
{
    if (CView* old = mouseOverView_)
    {
        mouseOverView_ = nullptr;
        old->onMouseExited(where, buttons);
    }
    // Children exit, but the container itself reports no handling.
    return kMouseEventNotImplemented;
}

bool CViewContainer::onWheelAxis(const CPoint2D* where, const int* axis, const float* distance, int* buttons)
{
    if (children_.empty())
        return false;
    const CPoint2D local = toLocal(where);
    for (size_t i = children_.size(); i-- > 0;)
    {
        if (i >= children_.size())
            continue;
        CView* child = children_[i];
        // Children that take the mouse but have the wheel disabled are passed over.
        if (!takesMouse(child, &local, *buttons) || !child->getWheelEnabled())
            continue;
        if (child->onWheelAxis(&local, axis, distance, buttons))
        {
            // The child that took the wheel becomes the mouse-down view, so later mouse-ups and
            // moves go to it.
            mouseDownView_ = isChild(child) ? child : nullptr;
            return true;
        }
    }
    return false;
}

bool CViewContainer::onWheel(const CPoint2D* where, const float* distance, int* buttons)
{
    // Axis 1 passes the distance unchanged, while axis 0 would turn it round.
    const int vertical = 1;
    return onWheelAxis(where, &vertical, distance, buttons);
}

void CViewContainer::onDragEnter(CDragContainer* drag, const CPoint2D* where)
{
    if (!parentFrame_)
        return;
    const CPoint2D local = toLocal(where);
    // Any earlier drag-over view is left before the new one is entered; the target may be null.
    leaveDragOver(drag, &local);
    CView* target = getViewAt(&local, false);
    dragOverView_ = target;
    if (target)
        target->onDragEnter(drag, &local);
}

void CViewContainer::onDragMove(CDragContainer* drag, const CPoint2D* where)
{
    if (!parentFrame_)
        return;
    const CPoint2D local = toLocal(where);
    CView* target = getViewAt(&local, false);
    if (target != dragOverView_)
    {
        if (CView* old = dragOverView_)
            old->onDragLeave(drag, &local);
        if (target)
            target->onDragEnter(drag, &local);
        // The new target is kept only if its enter handler left it in the list.
        dragOverView_ = target && isChild(target) ? target : nullptr;
    }
    else if (dragOverView_)
        dragOverView_->onDragMove(drag, &local);
}

void CViewContainer::onDragLeave(CDragContainer* drag, const CPoint2D* where)
{
    if (!parentFrame_)
        return;
    const CPoint2D local = toLocal(where);
    leaveDragOver(drag, &local);
}

void CViewContainer::leaveDragOver(CDragContainer* drag, const CPoint2D* local)
{
    if (CView* old = dragOverView_)
    {
        // Cleared before the call, so a nested drag event cannot leave the same view twice.
        dragOverView_ = nullptr;
        old->onDragLeave(drag, local);
    }
}

bool CViewContainer::onDrop(CDragContainer* drag, const CPoint2D* where)
{
    if (!parentFrame_)
        return false;
    const CPoint2D local = toLocal(where);
    CView* target = getViewAt(&local, false);
    if (target != dragOverView_)
    {
        // A target change since the last move still gives the old view its leave. The new target
        // is dropped on directly, without an enter.
        if (CView* old = dragOverView_)
            old->onDragLeave(drag, &local);
        dragOverView_ = target;
    }
    if (!target)
    {
        dragOverView_ = nullptr;
        return false;
    }
    const bool dropped = target->onDrop(drag, &local);
    // After the drop the target gets a leave only if it is still a child, and the drag-over link
    // is cleared either way.
    if (isChild(target))
        target->onDragLeave(drag, &local);
    dragOverView_ = nullptr;
    return dropped;
}

int CViewContainer::askChildrenForKey(KeyStroke* key, int (CView::*handler)(KeyStroke*))
{
    // Shown or not, last to first, until one uses the key.
    for (size_t i = children_.size(); i-- > 0;)
    {
        if (i >= children_.size())
            continue;
        // The member pointer calls each child's own override, since onKeyDown and onKeyUp are
        // virtual.
        const int answer = (children_[i]->*handler)(key);
        if (answer != -1)
            return answer;
    }
    return -1;
}

int CViewContainer::onKeyDown(KeyStroke* key)
{
    return askChildrenForKey(key, &CView::onKeyDown);
}

int CViewContainer::onKeyUp(KeyStroke* key)
{
    return askChildrenForKey(key, &CView::onKeyUp);
}

void CViewContainer::looseFocus()
{
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->looseFocus();
}

void CViewContainer::takeFocus()
{
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->takeFocus();
}

bool CViewContainer::advanceNextFocusView(CView* current, bool reverse)
{
    if (children_.empty())
        return false;
    const int count = int(children_.size());
    // Without a current view the search starts at the first child, or the last one when reversed;
    // otherwise it starts next to current. A current view that is not a child ends the search with
    // false.
    int position = reverse ? count - 1 : 0;
    const int step = reverse ? -1 : 1;
    if (current)
    {
        const auto found = std::find(children_.begin(), children_.end(), current);
        if (found == children_.end())
            return false;
        position = int(found - children_.begin()) + step;
    }
    for (; position >= 0 && position < int(children_.size()); position += step)
    {
        CView* candidate = children_[size_t(position)];
        if (candidate->wantsFocus())
        {
            // Focus goes to the frame only when there is one, but finding a candidate returns true
            // either way.
            if (parentFrame_)
                parentFrame_->setFocusView(candidate);
            return true;
        }
        // A container that wants no focus is searched from its own first, or last, child.
        if (CViewContainer* container = asContainer(candidate))
        {
            if (container->advanceNextFocusView(nullptr, reverse))
                return true;
        }
    }
    return false;
}

bool CViewContainer::attached(CView* parent)
{
    if (attached_)
        return false;
    // The frame is set before the children attach, since each child takes its frame from this
    // container.
    setParentFrame(parent ? parent->getFrame() : nullptr);
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->attached(this);
    return CView::attached(parent);
}

bool CViewContainer::removed(CView* parent)
{
    // Children are removed first, while this container still has its frame, so the frame hears of
    // each removal.
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->removed(this);
    return CView::removed(parent);
}

bool CViewContainer::isTypeOf(const char* name) const
{
    return std::strcmp(name, "CViewContainer") == 0 || CView::isTypeOf(name);
}

CView* CViewContainer::newCopy() const
{
    return new CViewContainer(*this);
}

const char* CViewContainer::getClassName() const
{
    return "CViewContainer";
}

bool CViewContainer::addView(CView* view)
{
    // The caller's reference passes to the container. An attached view is refused, so a view has
    // at most one parent.
    if (!view || view->isAttached())
        return false;
    children_.push_back(view);
    // A detached container only lists the view; attached() hooks it in when the container joins a
    // tree.
    if (attached_)
    {
        view->attached(this);
        view->setDirty(true);
    }
    return true;
}

bool CViewContainer::addViewWithArea(CView* view, const CRectangle* mouseableArea, bool mouseEnabled)
{
    if (!addView(view))
        return false;
    view->setMouseEnabled(mouseEnabled);
    view->setMouseableArea(mouseableArea);
    return true;
}

bool CViewContainer::addViewBefore(CView* view, CView* before)
{
    if (!view || view->isAttached())
        return false;
    // A missing before puts the view at the end, on top.
    const auto found = std::find(children_.begin(), children_.end(), before);
    children_.insert(found, view);
    return true;
}

bool CViewContainer::removeView(CView* view, bool forget)
{
    if (view && view == mouseOverView_)
        mouseOverView_ = nullptr;
    const auto found = std::find(children_.begin(), children_.end(), view);
    if (!view || found == children_.end())
        return false;
    children_.erase(found);
    // Links to the view are cleared so no later event reaches it through this container.
    forgetLinksTo(view);
    if (attached_)
        view->removed(this);
    // With forget false the caller takes over the container's reference.
    if (forget)
        view->forget();
    return true;
}

bool CViewContainer::removeAll(bool forget)
{
    std::vector<CView*> children;
    // As in the destructor, the list is emptied first and every link is cleared; this always
    // returns true.
    children.swap(children_);
    mouseOverView_ = mouseDownView_ = dragOverView_ = nullptr;
    for (CView* child : children)
    {
        if (attached_)
            child->removed(this);
        if (forget)
            child->forget();
    }
    return true;
}

void CViewContainer::forgetLinksTo(const CView* view)
{
    if (mouseOverView_ == view)
        mouseOverView_ = nullptr;
    if (mouseDownView_ == view)
        mouseDownView_ = nullptr;
    if (dragOverView_ == view)
        dragOverView_ = nullptr;
}

bool CViewContainer::isChild(const CView* view) const
{
    return view && std::find(children_.begin(), children_.end(), view) != children_.end();
}

CView* CViewContainer::getView(int index) const
{
    // Out-of-range indexes, negative ones included, give null.
    if (index < 0 || size_t(index) >= children_.size())
        return nullptr;
    return children_[size_t(index)];
}

CView* CViewContainer::getViewAt(const CPoint2D* where, bool deep)
{
    // where is in this container's coordinates. The topmost shown child whose mouseable area holds
    // it wins. With deep, a container child answers in its own coordinates, and that answer, null
    // included, is returned without trying lower children.
    if (!parentFrame_ || !visible_)
        return nullptr;
    for (size_t i = children_.size(); i-- > 0;)
    {
        CView* child = children_[i];
        if (!isViewShown(child) || !child->hitTest(where, -1))
            continue;
        if (deep)
        {
            if (CViewContainer* container = asContainer(child))
            {
                CRectangle size;
                container->getViewSize(&size);
                const CPoint2D inner{where->x - size.left, where->y - size.top};
                return container->getViewAt(&inner, deep);
            }
        }
        return child;
    }
    return nullptr;
}

CViewContainer* CViewContainer::getContainerAt(const CPoint2D* where, bool deep)
{
    if (!parentFrame_)
        return nullptr;
    // Unlike getViewAt, where is in the parent's coordinates. The answer is the deepest container
    // under the point, or this container when no child there is a container.
    const CPoint2D local = toLocal(where);
    for (size_t i = children_.size(); i-- > 0;)
    {
        CView* child = children_[i];
        if (!isViewShown(child))
            continue;
        CRectangle area;
        child->getMouseableArea(&area);
        if (local.x < area.left || local.x > area.right || local.y < area.top || local.y > area.bottom)
            continue;
        if (deep)
        {
            if (CViewContainer* container = asContainer(child))
                return container->getContainerAt(&local, deep);
        }
        return this;
    }
    return this;
}

bool CViewContainer::hitTestSubViews(const CPoint2D* where, int buttons)
{
    const CPoint2D local = toLocal(where);
    // Visibility is not checked here: a hidden child that takes the mouse still counts.
    for (size_t i = children_.size(); i-- > 0;)
    {
        CView* child = children_[i];
        if (child->getMouseEnabled() && child->hitTest(&local, buttons))
            return true;
    }
    return false;
}

void CViewContainer::setBackgroundColor(const CColorRGBA* colour)
{
    backgroundColor_ = *colour;
    setDirty(true);
}

void CViewContainer::bringViewToFront(CView* view)
{
    const auto found = std::find(children_.begin(), children_.end(), view);
    if (found == children_.end())
        return;
    children_.erase(found);
    // The view moves to the end of the list, so it is drawn last and asked first for the mouse.
    children_.push_back(view);
}

} // namespace Vesk
