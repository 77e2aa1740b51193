/*
 * Implements the base view: it keeps counted references to its background bitmap and its parent
 * frame, reports dirty areas to that frame, and hands coordinate conversion and visibility
 * clipping to its parent container or frame. Events are left to subclasses: mouse handlers answer
 * "not implemented", keys -1, wheel and drop false. Attributes are byte blocks kept per id in a
 * vector, searched in order.
 */
#include "gui/View.h"

#include "framework/TarselOS.h"
#include "gui/Bitmap.h"
#include "gui/Frame.h"
#include "gui/VeskaneEditor.h"
#include "gui/ViewContainer.h"

#include <cstring>

namespace Vesk
{

// The mouseable area starts as the whole size.
CView::CView(const CRectangle* size) : size_(*size), mouseableArea_(*size) {}

CView::CView(const CView& other)
    : CBaseObject(), size_(other.size_), mouseableArea_(other.mouseableArea_),
      mouseEnabled_(other.mouseEnabled_), transparency_(other.transparency_), wantsFocus_(other.wantsFocus_),
      wheelEnabled_(other.wheelEnabled_), background_(other.background_), attributes_(other.attributes_)
{
    // The copy shares the bitmap pointer, so it takes its own reference, which its destructor
    // gives back.
    if (background_)
        background_->remember();
}

CView::~CView()
{
    if (background_)
        background_->forget();
    background_ = nullptr;
    // setParentFrame never counts a frame that is the view itself, so forgetting it here would
    // give back a reference never taken.
    if (parentFrame_ && static_cast<CView*>(parentFrame_) != this)
        parentFrame_->forget();
    parentFrame_ = nullptr;
}

void CView::draw(CDrawContext* context)
{
    if (background_)
    {
        // The bitmap is drawn from its top-left corner over the view's size.
        const CPoint2D origin{0, 0};
        if (transparency_)
            background_->drawTransparent(context, &size_, &origin);
        else
            background_->draw(context, &size_, &origin);
    }
    // Clearing the flag records nothing, so drawing never adds dirty areas.
    setDirty(false);
}

void CView::drawRect(CDrawContext* context, const CRectangle*)
{
    draw(context);
}

bool CView::checkUpdate(const CRectangle* r) const
{
    // Edges count as overlap: size (0, 0, 10, 10) and r (10, 0, 20, 10) share only x = 10 and
    // still return true.
    return !(size_.left > r->right || r->left > size_.right || size_.top > r->bottom ||
             size_.bottom < r->top);
}

void CView::setDirty(bool dirty)
{
    dirty_ = dirty;
    // Only marking dirty records an area, and only once the view is in a frame.
    if (dirty && parentFrame_)
        recordVisibleArea();
}

void CView::recordVisibleArea()
{
    CRectangle r;
    getVisibleSize(&r);
    recordArea(r);
}

void CView::recordArea(CRectangle area)
{
    // The flag is set even without a frame, so a detached view still reports itself dirty.
    dirty_ = true;
    if (!parentFrame_)
        return;
    parentFrame_->convertRectToFrame(this, &area);
    parentFrame_->addDirtyRect(&area);
}

void CView::invalidRect(const CRectangle* r)
{
    // r goes up unchanged; a container parent's invalidRect shifts it by that container's origin.
    if (!attached_ || !visible_)
        return;
    if (parentView_)
        parentView_->invalidRect(r);
    else if (parentFrame_)
        parentFrame_->invalidRect(r);
}

void CView::setVisible(bool visible)
{
    visible_ = visible;
    setDirty(true);
}

void CView::setActive(bool active)
{
    active_ = active;
    setDirty(true);
}

MouseEventResult CView::onMouseDown(CPoint2D*, int*)
{
    return kMouseEventNotImplemented;
}

MouseEventResult CView::onMouseUp(CPoint2D*, int*)
{
    return kMouseEventNotImplemented;
}

MouseEventResult CView::onMouseMoved(CPoint2D*, int*)
{
    return kMouseEventNotImplemented;
}

MouseEventResult CView::onMouseEntered(CPoint2D*, int*)
{
    return kMouseEventNotImplemented;
}

MouseEventResult CView::onMouseExited(CPoint2D*, int*)
{
    return kMouseEventNotImplemented;
}

bool CView::hitTest(const CPoint2D* where, int)
{
    return where->x >= mouseableArea_.left && where->x <= mouseableArea_.right &&
           where->y >= mouseableArea_.top && where->y <= mouseableArea_.bottom;
}

bool CView::onWheelAxis(const CPoint2D* where, const int* axis, const float* distance, int* buttons)
{
    if (*axis != 0)
        return onWheel(where, distance, buttons);
    // The distance arrives through a const pointer, so the turned value needs its own variable:
    // 2.5 on axis 0 reaches onWheel as -2.5.
    const float turned = -*distance;
    return onWheel(where, &turned, buttons);
}

bool CView::onWheel(const CPoint2D*, const float*, int*)
{
    return false;
}

bool CView::onDrop(CDragContainer*, const CPoint2D*)
{
    return false;
}

void CView::onDragEnter(CDragContainer*, const CPoint2D*) {}

void CView::onDragLeave(CDragContainer*, const CPoint2D*) {}

void CView::onDragMove(CDragContainer*, const CPoint2D*) {}

int CView::onKeyDown(KeyStroke*)
{
    return -1;
}

int CView::onKeyUp(KeyStroke*)
{
    return -1;
}

void CView::setViewSize(const CRectangle* r, bool invalidate)
{
    // The old visible area is recorded before the size changes, and setDirty below records the new
    // one, so both get redrawn.
    if (invalidate && parentFrame_)
        recordVisibleArea();
    size_ = *r;
    if (invalidate)
        setDirty(true);
}

void CView::getVisibleSize(CRectangle* out)
{
    const CRectangle size = size_;
    // The parent clips the view's size to what its ancestors show; with neither container nor
    // frame the result is empty.
    if (CViewContainer* parent = parentContainer())
        parent->getVisibleRectOf(out, &size);
    else if (parentFrame_)
        parentFrame_->getVisibleRectOf(out, &size);
    else
        *out = CRectangle{};
}

CPoint2D* CView::frameToLocal(CPoint2D* p)
{
    // A view's coordinates are its parent's, so the parent's own chain of offsets does the
    // conversion; without a container parent p stays as it is.
    if (CViewContainer* parent = parentContainer())
        return parent->frameToLocal(p);
    return p;
}

CPoint2D* CView::localToFrame(CPoint2D* p)
{
    if (CViewContainer* parent = parentContainer())
        return parent->localToFrame(p);
    return p;
}

void CView::setBackground(CBitmap* background)
{
    // Remember first: the same bitmap set again must survive.
    if (background)
        background->remember();
    if (background_)
        background_->forget();
    background_ = background;
    setDirty(true);
}

bool CView::removed(CView*)
{
    // Already detached: nothing to undo. The frame hears of the removal while the links still
    // point to it, and clearing the frame gives back its reference.
    if (!attached_)
        return false;
    if (parentFrame_)
        parentFrame_->onViewRemoved(this);
    parentView_ = nullptr;
    setParentFrame(nullptr);
    attached_ = false;
    return true;
}

bool CView::attached(CView* parent)
{
    if (attached_)
        return false;
    parentView_ = parent;
    // The view takes its parent's frame; with no parent it has none.
    setParentFrame(parent ? parent->getFrame() : nullptr);
    attached_ = true;
    return true;
}

void CView::setParentFrame(CFrame* frame)
{
    // A frame that is the view itself is stored without counting, or it would keep itself alive.
    if (frame && static_cast<CView*>(frame) == this)
    {
        parentFrame_ = frame;
        return;
    }
    // The new frame is remembered before the old one is forgotten, so setting the same frame again
    // cannot drop its last reference.
    if (frame)
        frame->remember();
    if (parentFrame_ && static_cast<CView*>(parentFrame_) != this)
        parentFrame_->forget();
    parentFrame_ = frame;
}

CVeskaneEditor* CView::getEditor()
{
    return parentFrame_ ? parentFrame_->getEditor() : nullptr;
}

bool CView::isTypeOf(const char* name) const
{
    return std::strcmp(name, "CView") == 0;
}

CView* CView::newCopy() const
{
    return new CView(*this);
}

const char* CView::getClassName() const
{
    return "CView";
}

float CView::getSampleRate()
{
    if (!parentFrame_)
        return 44100.0f;
    CVeskaneEditor* editor = parentFrame_->getEditor();
    if (!editor || !editor->getPlugin())
        return 44100.0f;
    return editor->getPlugin()->getSampleRate();
}

bool CView::setAttribute(int id, int size, const void* data)
{
    // Sizes below 1 store an empty block. An existing entry's block only grows, and the entry's
    // size records the current length: 8 bytes then 4 keeps an 8-byte block with size 4. Null data
    // keeps the old bytes, or zeros in a new entry.
    const int stored = size < 1 ? 0 : size;
    for (Attribute& entry : attributes_)
    {
        if (entry.id == id)
        {
            if (entry.block.size() < size_t(stored))
                entry.block.assign(size_t(stored), 0);
            entry.size = stored;
            if (stored > 0 && data)
                std::memcpy(entry.block.data(), data, size_t(stored));
            return true;
        }
    }
    Attribute entry{id, stored, std::vector<uint8_t>(size_t(stored), 0)};
    if (stored > 0 && data)
        std::memcpy(entry.block.data(), data, size_t(stored));
    attributes_.push_back(std::move(entry));
    return true;
}

bool CView::getAttribute(int id, int bufferSize, void* buffer, int* outSize) const
{
    for (const Attribute& entry : attributes_)
    {
        if (entry.id != id)
            continue;
        // The buffer must hold the whole block; outSize is written only on success.
        if (bufferSize < entry.size)
            return false;
        if (outSize)
            *outSize = entry.size;
        if (entry.size > 0)
            std::memcpy(buffer, entry.block.data(), size_t(entry.size));
        return true;
    }
    return false;
}

bool CView::getAttributeSize(int id, int* outSize) const
{
    for (const Attribute& entry : attributes_)
    {
        if (entry.id == id)
        {
            if (outSize)
                *outSize = entry.size;
            return true;
        }
    }
    return false;
}

CViewContainer* CView::parentContainer() const
{
    // The type is checked by name; a parent that is not a container gives null, and the callers
    // then go to the frame.
    if (parentView_ && parentView_->isTypeOf("CViewContainer"))
        return static_cast<CViewContainer*>(parentView_);
    return nullptr;
}

bool isViewShown(const CView* view)
{
    if (!view->isVisible())
        return false;
    const CView* parent = view->getParentView();
    if (!parent)
        return true;
    CRectangle parentSize;
    parent->getViewSize(&parentSize);
    // The child's size is in the parent's coordinates, so it is tested against the parent's own
    // area from (0, 0). A 100 by 50 parent and a child at (110, 0, 130, 10) do not overlap, so the
    // child is not shown.
    CRectangle overlap{0, 0, parentSize.right - parentSize.left, parentSize.bottom - parentSize.top};
    CRectangle size;
    view->getViewSize(&size);
    overlap.intersect(&size);
    return !overlap.isEmpty() && isViewShown(parent);
}

} // namespace Vesk
