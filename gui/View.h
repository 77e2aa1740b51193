#pragma once
// The base of every visible element. A view's size is given in its parent container's
// coordinates, and events reach it in them. Views are reference counted: adding one to a container
// hands the creator's reference over, and the tree keeps its frame alive while attached.
// Everything here runs on the user-interface thread, except that counts may change anywhere.

#include "framework/EditorRecords.h"
#include "gui/BaseObject.h"
#include "gui/MouseCodes.h"

#include <cstdint>
#include <vector>

namespace Vesk
{

class CBitmap;
class CDragContainer;
class CDrawContext;
class CFrame;
class CVeskaneEditor;
class CViewContainer;

class CView : public CBaseObject
{
public:
    explicit CView(const CRectangle* size);
    // Copies geometry, flags and attributes; the copy is detached, visible, active and clean.
    CView(const CView& other);
    CView& operator=(const CView&) = delete;
    // Forgets the background and the parent frame (unless the view is its own frame).
    ~CView() override;

    // Draws the background bitmap over the size, then clears the dirty flag.
    virtual void draw(CDrawContext* context);
    virtual void drawRect(CDrawContext* context, const CRectangle* updateRect);
    // The size overlaps r, edges inclusive.
    virtual bool checkUpdate(const CRectangle* r) const;
    virtual bool isDirty() const { return dirty_; }
    // Stores the flag; true also records the visible area in the frame's dirty list.
    virtual void setDirty(bool dirty);
    // Asks the window to show the back buffer again there (r in the view's own coordinates);
    // redraws nothing.
    virtual void invalidRect(const CRectangle* r);
    virtual void setVisible(bool visible);
    bool isVisible() const { return visible_; }
    // Whether drawing the view leaves every pixel as it was (a view that only takes the mouse).
    virtual bool drawsNothing() const { return false; }
    // The area (the parent's coordinates, whole pixels) where the view's next drawing paints the
    // parent's plain backdrop itself, first thing and opaquely, when the parent leaves it there;
    // false when it offers none.
    virtual bool backdropArea(CRectangle* /*area*/) const { return false; }
    // Told by the parent before drawing the view whether it left the backdrop in that area to
    // this drawing, which takes the word.
    virtual void leaveBackdrop(bool /*left*/) {}
    virtual void setActive(bool active);
    bool isActive() const { return active_; }

    virtual MouseEventResult onMouseDown(CPoint2D* where, int* buttons);
    virtual MouseEventResult onMouseUp(CPoint2D* where, int* buttons);
    virtual MouseEventResult onMouseMoved(CPoint2D* where, int* buttons);
    virtual MouseEventResult onMouseEntered(CPoint2D* where, int* buttons);
    virtual MouseEventResult onMouseExited(CPoint2D* where, int* buttons);
    // where lies in the mouseable area, edges inclusive; the button word is ignored.
    virtual bool hitTest(const CPoint2D* where, int buttons);
    // Axis 0 turns the distance round; the window delivers only the vertical wheel, as axis 1.
    virtual bool onWheelAxis(const CPoint2D* where, const int* axis, const float* distance, int* buttons);
    virtual bool onWheel(const CPoint2D* where, const float* distance, int* buttons);
    virtual void setWheelEnabled(bool enabled) { wheelEnabled_ = enabled; }
    virtual bool getWheelEnabled() const { return wheelEnabled_; }
    virtual void setMouseEnabled(bool enabled) { mouseEnabled_ = enabled; }
    virtual bool getMouseEnabled() const { return mouseEnabled_; }
    virtual void setMouseableArea(const CRectangle* area) { mouseableArea_ = *area; }
    virtual CRectangle* getMouseableAreaPtr() { return &mouseableArea_; }
    virtual void getMouseableArea(CRectangle* out) const { *out = mouseableArea_; }

    virtual bool onDrop(CDragContainer* drag, const CPoint2D* where);
    virtual void onDragEnter(CDragContainer* drag, const CPoint2D* where);
    virtual void onDragLeave(CDragContainer* drag, const CPoint2D* where);
    virtual void onDragMove(CDragContainer* drag, const CPoint2D* where);

    // -1: not handled; any other answer: handled.
    virtual int onKeyDown(KeyStroke* key);
    virtual int onKeyUp(KeyStroke* key);

    // With invalidate, both the old and the new visible area are recorded as dirty. The
    // mouseable area stays.
    virtual void setViewSize(const CRectangle* r, bool invalidate);
    virtual CRectangle* getViewSizePtr() { return &size_; }
    virtual void getViewSize(CRectangle* out) const { *out = size_; }
    // The part of the view its ancestors do not clip away, in the parent's coordinates.
    virtual void getVisibleSize(CRectangle* out);
    virtual void parentSizeChanged() {}
    // Convert in place between frame coordinates and this view's (its parent's) coordinates.
    virtual CPoint2D* frameToLocal(CPoint2D* p);
    virtual CPoint2D* localToFrame(CPoint2D* p);
    virtual void looseFocus() {}
    virtual void takeFocus() {}
    virtual bool wantsFocus() const { return wantsFocus_; }
    virtual void setWantsFocus(bool wants) { wantsFocus_ = wants; }
    // Remembers the new bitmap, forgets the old one; either may be null.
    virtual void setBackground(CBitmap* background);
    virtual CBitmap* getBackground() const { return background_; }
    virtual void setTransparency(bool transparent) { transparency_ = transparent; }
    virtual bool getTransparency() const { return transparency_; }

    // Hooking into and out of a tree; false when already in that state.
    virtual bool removed(CView* parent);
    virtual bool attached(CView* parent);
    virtual void setParentView(CView* parent) { parentView_ = parent; }
    // Counted, except when the frame is the view itself.
    virtual void setParentFrame(CFrame* frame);
    CView* getParentView() const { return parentView_; }
    CFrame* getFrame() const { return parentFrame_; }
    bool isAttached() const { return attached_; }
    virtual CVeskaneEditor* getEditor();

    // True for the class's own name or that of a library base.
    virtual bool isTypeOf(const char* name) const;
    // A new object by the class's copy constructor, holding its first reference.
    virtual CView* newCopy() const;
    virtual const char* getClassName() const;
    // The plug-in's sample rate; 44100 outside a frame or without a plug-in.
    virtual float getSampleRate();

    // Byte blocks kept by int id, in creation order.
    bool setAttribute(int id, int size, const void* data);
    // False when the id is unknown or the buffer is smaller than the block.
    bool getAttribute(int id, int bufferSize, void* buffer, int* outSize) const;
    bool getAttributeSize(int id, int* outSize) const;

protected:
    // The parent as a container, when it is one.
    CViewContainer* parentContainer() const;
    // Records the current visible area in the frame's dirty list.
    void recordVisibleArea();
    // Marks the view dirty and records the area (view coordinates) in the frame's dirty list;
    // without a frame the view is only marked.
    void recordArea(CRectangle area);

    CRectangle size_;
    CRectangle mouseableArea_;
    bool dirty_ = false;
    bool mouseEnabled_ = true;
    bool transparency_ = false;
    bool wantsFocus_ = false;
    bool attached_ = false;
    bool visible_ = true;
    bool active_ = true;
    bool wheelEnabled_ = true;
    CBitmap* background_ = nullptr;
    CFrame* parentFrame_ = nullptr;
    CView* parentView_ = nullptr;

private:
    struct Attribute
    {
        int id;
        int size;
        std::vector<uint8_t> block;
    };
    std::vector<Attribute> attributes_;
};

// A view without a parent is shown when visible; one with a parent when it is visible, overlaps
// the parent's own area and the parent is shown.
bool isViewShown(const CView* view);

} // namespace Vesk
