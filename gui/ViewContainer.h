#pragma once
// A view that holds child views. Children's sizes are in the container's own coordinates (origin
// at its top-left corner). They are drawn first to last, so later children lie on top, and asked
// for events last to first. The container owns one reference to each child: adding hands the
// caller's reference over; removing with forgetting, or destroying the container, gives it up.

#include "gui/Color.h"
#include "gui/View.h"

#include <cstdint>
#include <vector>

namespace Vesk
{

// Message pointers (compared by address): every container answers the first with 1.
extern const char kMsgCheckIfViewContainer[];
extern const char kMsgLooseFocus[];

inline constexpr CColorRGBA gColorDarkRed{40, 0, 0, 255};

class CViewContainer : public CView
{
public:
    // frame may be null (the frame itself passes none); the background marks it dirty.
    CViewContainer(const CRectangle* size, CFrame* frame, CBitmap* background);
    // A detached copy with copies of all children.
    CViewContainer(const CViewContainer& other);
    ~CViewContainer() override;

    int notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    // Background, then every shown child that overlaps the update rectangle, each clipped to
    // its size.
    void drawRect(CDrawContext* context, const CRectangle* updateRect) override;
    bool isDirty() const override;
    void invalidRect(const CRectangle* r) override;
    void setVisible(bool visible) override;
    MouseEventResult onMouseDown(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseUp(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseMoved(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseEntered(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseExited(CPoint2D* where, int* buttons) override;
    bool onWheelAxis(const CPoint2D* where, const int* axis, const float* distance, int* buttons) override;
    bool onWheel(const CPoint2D* where, const float* distance, int* buttons) override;
    bool onDrop(CDragContainer* drag, const CPoint2D* where) override;
    void onDragEnter(CDragContainer* drag, const CPoint2D* where) override;
    void onDragLeave(CDragContainer* drag, const CPoint2D* where) override;
    void onDragMove(CDragContainer* drag, const CPoint2D* where) override;
    // Every child is asked, shown or not, last to first.
    int onKeyDown(KeyStroke* key) override;
    int onKeyUp(KeyStroke* key) override;
    void setViewSize(const CRectangle* r, bool invalidate) override;
    void parentSizeChanged() override;
    CPoint2D* frameToLocal(CPoint2D* p) override;
    CPoint2D* localToFrame(CPoint2D* p) override;
    void looseFocus() override;
    void takeFocus() override;
    bool removed(CView* parent) override;
    bool attached(CView* parent) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
    const char* getClassName() const override;

    // Inserts in front of before (at the end when before is no child), without attaching.
    virtual bool addViewBefore(CView* view, CView* before);
    virtual bool addViewWithArea(CView* view, const CRectangle* mouseableArea, bool mouseEnabled);
    // Appends; false for null or a view already in a tree. The container takes the reference.
    virtual bool addView(CView* view);
    // False when view is no child (nothing changes).
    virtual bool removeView(CView* view, bool forget);
    virtual bool removeAll(bool forget);
    virtual bool isChild(const CView* view) const;
    virtual int getNbViews() const { return int(children_.size()); }
    // Null outside the list.
    virtual CView* getView(int index) const;
    // The topmost shown child hit at where (container coordinates), searched into child
    // containers when deep; null outside a frame or while hidden.
    virtual CView* getViewAt(const CPoint2D* where, bool deep);
    // where in the parent's coordinates.
    virtual CViewContainer* getContainerAt(const CPoint2D* where, bool deep);
    virtual void setBackgroundColor(const CColorRGBA* colour);
    virtual void getBackgroundColor(CColorRGBA* out) const { *out = backgroundColor_; }
    virtual void setBackgroundOffset(const CPoint2D* offset) { backgroundOffset_ = *offset; }
    virtual const CPoint2D* getBackgroundOffset() const { return &backgroundOffset_; }
    // The bitmap over the whole area, or r filled with the background colour unless transparent.
    virtual void drawBackgroundRect(CDrawContext* context, const CRectangle* r);
    virtual void setMode(int mode) { mode_ = mode; }
    // Gives the focus to the next child that wants it (searching child containers), after
    // current when given; false when none is left.
    virtual bool advanceNextFocusView(CView* current, bool reverse);
    virtual void invalid();
    virtual int invalidateDirtyChildren();
    virtual void setChildrenVisible(bool visible);
    // The part of r (container coordinates) that no ancestor clips away.
    virtual CRectangle* getVisibleRectOf(CRectangle* out, const CRectangle* r);
    virtual bool isChildVisibleIn(CView* view, const CRectangle* r);
    // where in the parent's coordinates.
    virtual bool hitTestSubViews(const CPoint2D* where, int buttons);
    // Moves a child to the end: drawn last, asked first.
    void bringViewToFront(CView* view);
    // The colour of each row of the area (container pixels: left, top, width, height), top
    // first, as the container draws what lies under child there: true when that is the
    // container's opaque background picture alone, one colour across the area in each row.
    // Without rows, only whether.
    bool plainBackdrop(const CView* child, int left, int top, int width, int height,
                       std::vector<uint32_t>* rows) const;

    int getMode() const { return mode_; }
    CView* getMouseOverView() const { return mouseOverView_; }
    CView* getMouseDownView() const { return mouseDownView_; }
    CView* getDragOverView() const { return dragOverView_; }

protected:
    // Draws with update in the container's own coordinates. A child that paints the plain
    // background under an area itself, first thing, is left it there: the background is drawn
    // around it.
    void drawInside(CDrawContext* context, const CRectangle* update);
    // Whether the child is drawn for update, clipped to clip (update within the context's
    // clip): then childClip is where.
    bool drawsChild(CView* child, const CRectangle* update, const CRectangle& clip, CRectangle* childClip);
    // The first child that offers an area the background drawn whole would reach inside clip,
    // all plain picture under nothing drawn before, that it will paint when drawn; null when
    // none. Every child offering one hears it is not left it, until it is drawn.
    CView* childLeftBackdrop(CDrawContext* context, const CRectangle* update, const CRectangle& clip,
                             CRectangle* area);
    // The background in clip except area (whole pixels), in up to four bands.
    void drawBackgroundAround(CDrawContext* context, const CRectangle& clip, const CRectangle& area);
    CPoint2D toLocal(const CPoint2D* where) const;
    int askChildrenForKey(KeyStroke* key, int (CView::*handler)(KeyStroke*));
    // The drag-over view (if any) hears the drag leave and is cleared.
    void leaveDragOver(CDragContainer* drag, const CPoint2D* local);
    // r in the parent's coordinates: to the parent view, or the frame.
    void invalidateInParent(const CRectangle* r);
    // Shown, mouse enabled, hit and active.
    bool takesMouse(CView* child, const CPoint2D* where, int buttons);
    // The mouse-over view follows the view under where (container coordinates).
    void trackMouseOver(CPoint2D* where, int* buttons);
    // Drops every link to a view that left the list.
    void forgetLinksTo(const CView* view);
    CRectangle ownArea() const;

    std::vector<CView*> children_;
    CView* mouseOverView_ = nullptr;
    CColorRGBA backgroundColor_ = gColorBlack;
    CPoint2D backgroundOffset_;
    int mode_ = 0;
    CView* dragOverView_ = nullptr;
    CView* mouseDownView_ = nullptr;
};

} // namespace Vesk
