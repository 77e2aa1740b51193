#pragma once
// The top view container of one editor window. It owns the window (its platform frame), the
// back buffer every view draws into and the canvas over it, and the list of dirty rectangles
// views record. Each idle tick draws exactly the recorded areas (or everything, after more than
// 64 of them or a full invalidation) into the back buffer and then has the window show the buffer
// again there, so that only what changed goes to the screen; the window's paint only copies. It
// is the root of mouse, wheel and key dispatch, keeps the modal, focus and mouse state, and passes
// the controls' edit gestures to the editor.
//
// The frame is its own parent frame (uncounted) and is attached from construction. Every view in
// its tree holds a reference to it; the editor holds the first.

#include "CORE/CoreMutex.h"
#include "gui/DirtyRectHelper.h"
#include "gui/OSOptionMenu.h"
#include "gui/ViewContainer.h"

#include <cstdint>
#include <memory>
#include <mutex>

class AggCanvas;

namespace Tarsel
{
class ParameterProperty;
}

namespace Vesk
{

class CControl;
class CDrawContext;
class CMemoryBitmap;
class IFrame;
class IOSBitmap;
class IOSTextEdit;
class ITextEditCallback;

class CFrame : public CViewContainer
{
public:
    static constexpr int32_t kMaxDirtyRects = CDirtyRectHelper::kDefaultCapacity;
    // A draw has the window show again at most this many rectangles; two areas whose bounding
    // box covers at most the slack beyond them are shown as that box.
    static constexpr int32_t kMaxShownAreas = 8;
    static constexpr double kShownAreaSlack = 64.0 * 64.0;

    // Makes the window inside parentWindow, a back buffer of the size and its canvas; the first
    // draw repaints everything.
    CFrame(const CRectangle* size, void* parentWindow, CVeskaneEditor* editor);
    ~CFrame() override;

    // Draws the recorded areas into the back buffer under the drawing lock, then has the window
    // show the buffer again where it drew: the recorded areas (clipped to the frame) in at most
    // kMaxShownAreas rectangles, or the whole frame after a full redraw.
    void draw(CDrawContext* context) override;
    // One area, without the lock and without the window.
    void drawRect(CDrawContext* context, const CRectangle* updateRect) override;
    // The flag means "redraw everything"; it never records a rectangle.
    void setDirty(bool dirty) override;
    bool isDirty() const override;
    // Has the window show the back buffer again there; draws nothing.
    void invalidRect(const CRectangle* r) override;
    void invalid() override;
    // Left with Control arrives as 4; a click outside the focus view takes the focus away.
    MouseEventResult onMouseDown(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseUp(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseMoved(CPoint2D* where, int* buttons) override;
    // The mouse left the window.
    MouseEventResult onMouseExited(CPoint2D* where, int* buttons) override;
    bool onWheelAxis(const CPoint2D* where, const int* axis, const float* distance, int* buttons) override;
    // The focus view, the modal view, then every child; an unused tab moves the focus.
    int onKeyDown(KeyStroke* key) override;
    int onKeyUp(KeyStroke* key) override;
    void setViewSize(const CRectangle* r, bool invalidate) override;
    CVeskaneEditor* getEditor() override { return editor_; }
    bool isTypeOf(const char* name) const override;
    // A frame is never copied: null.
    CView* newCopy() const override;
    const char* getClassName() const override;
    bool removeView(CView* view, bool forget) override;
    bool removeAll(bool forget) override;
    bool advanceNextFocusView(CView* current, bool reverse) override;

    // The editor's idle tick: the window draws the frame.
    virtual void idle();
    virtual uint32_t getTicks() const;
    virtual bool getScreenPosition(double* x, double* y);
    // Resizes the window, the frame and its back buffer to width x height; both areas are
    // recorded.
    virtual bool setSize(double width, double height);
    virtual bool getPosition(CRectangle* out);
    virtual bool getSize(CRectangle* out);
    // Mouse events go only to the modal view while one is set.
    virtual bool setModalView(CView* view);
    virtual CView* getModalView() const { return modalView_; }
    virtual void beginEdit(Tarsel::ParameterProperty* parameter);
    // A change made through a control: the hint on show follows it when it describes the
    // parameter.
    virtual void endEdit(Tarsel::ParameterProperty* parameter);
    virtual void performEdit(Tarsel::ParameterProperty* parameter);
    virtual CPoint2D getLastMousePosition() const { return lastMousePosition_; }
    virtual bool getCurrentMouseLocation(CPoint2D* out) const;
    virtual int getCurrentMouseButtons();
    virtual void setCursor(int cursor);
    // Ignored while any frame is inside a focus change.
    virtual void setFocusView(CView* view);
    virtual CView* getFocusView() const { return focusView_; }
    // A view left the tree: it stops being the mouse-over and focus view.
    virtual void onViewRemoved(CView* view);
    virtual IOSOptionMenu* createOptionMenu();
    // Opens a popup menu in the window and returns at once (IOSOptionMenu::open); a menu of the
    // window still open closes first without acting. The caller holds a reference to the menu;
    // null when none opened.
    IOSOptionMenu* openOptionMenu(const PopupMenuList* menu, const CPoint2D* screenPoint,
                                  IOSOptionMenu::Done done);
    // Takes the window's open popup menu away without acting (the editor closes).
    void closeOptionMenu();
    virtual IOSTextEdit* createTextEdit(ITextEditCallback* callback);
    // Product frames show the text; the library's does nothing.
    virtual void setHintText(const char* text);
    // The control whose own hint the text is (null: none); it shows its hint again when a
    // control changes its parameter. Forgotten when it leaves the tree.
    void setHintOwner(CControl* control) { hintOwner_ = control; }
    CControl* getHintOwner() const { return hintOwner_; }
    // -1 without an editor, 0 without a plug-in.
    virtual float getHostTempo();

    IFrame* getPlatformFrame() const { return platformFrame_; }
    void* getParentWindow() const { return parentWindow_; }
    AggCanvas* getCanvas() const { return canvas_.get(); }
    IOSBitmap* getBackBuffer() const;
    // A new context drawing into the back buffer; the caller holds its reference.
    CDrawContext* createDrawContext();
    // Window pixels and frame units, through the editor's zoom.
    void pointFromWindow(CPoint2D* out, const CPoint2D* in);
    void rectFromWindow(CRectangle* out, const CRectangle* in);
    void rectToWindow(CRectangle* out, const CRectangle* in);

    // Adds the ancestors' offsets (below the frame) to r. Any thread.
    void convertRectToFrame(CView* view, CRectangle* r);
    // Records r (frame coordinates) for the next draw: skipped when a recorded rectangle equals
    // or holds it; beyond 64 the whole frame is redrawn. Any thread.
    void addDirtyRect(const CRectangle* r);
    void addDirtyView(CView* view);
    bool isDirtyRectCovered(const CRectangle* r);
    int32_t getDirtyRectCount();
    // True when the next draw has something to draw: recorded areas or a full redraw. Any thread.
    bool hasAreasToDraw();
    // Recorded rectangle by index; false outside the list.
    bool getDirtyRect(int32_t index, CRectangle* out);

private:
    void showHintOf(Tarsel::ParameterProperty* parameter);
    void drawArea(CDrawContext* context, const CRectangle* area);
    void resizeBackBuffer();
    void recordLocked(const CRectangle* r);

    void* parentWindow_;
    CVeskaneEditor* editor_;
    CView* modalView_ = nullptr;
    CView* focusView_ = nullptr;
    CControl* hintOwner_ = nullptr;
    IOSOptionMenu* openMenu_ = nullptr; // one reference while set
    std::unique_ptr<AggCanvas> canvas_;
    std::unique_ptr<CMemoryBitmap> backBuffer_;
    IFrame* platformFrame_ = nullptr;
    // Views may record from other threads (displays fed by the audio thread): the collecting
    // list and the redraw-everything flag are kept under a short lock of their own.
    std::mutex dirtyLock_;
    CDirtyRectHelper collecting_;
    CDirtyRectHelper drawing_;
    CPoint2D lastMousePosition_{-1, -1};
    int lastButtons_ = 0;
    CoreMutex drawLock_ = nullptr;
};

} // namespace Vesk
