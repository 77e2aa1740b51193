#pragma once
// A drop-down panel: closed, only its header (a title and an arrow) shows; a left click on the
// header unfolds it, animated, to its full rectangle over the views around it, and another click
// folds it back. Windows that share an open-state parameter exclude each other: opening one
// writes its id there, which closes the others. Subclasses draw their contents into the open
// panel (drawContents).
//
// The window marks its parent dirty instead of itself, so the parent redraws whole and the views
// it covered reappear; it does so after every draw while shown, which keeps the animation and
// its contents current.

#include "gui/Color.h"
#include "gui/Control.h"
#include "gui/ObjectConstructorInfo.h"

#include <cstdint>
#include <vector>

namespace Vesk
{

class Vesk_AttachedWindow : public CControl
{
public:
    // Where the arrow sits and which way it points: 0 and 1 point down while closed, 2 and 3 up;
    // 0 and 2 stand 2 pixels left of the left edge, 1 and 3 on it.
    enum ArrowPlacement : int32_t
    {
        kArrowOutsideDown = 0,
        kArrowOnEdgeDown = 1,
        kArrowOutsideUp = 2,
        kArrowOnEdgeUp = 3,
    };

    // The base record's rectangle (the open window), visibility parameter and frame, then these.
    struct CInfo : Vesk_ObjectConstructorInfoBase
    {
        void create() override;

        const char* title = nullptr; // copied; null: no title
        double fontHeight = 10.0;
        int32_t arrowPlacement = kArrowOutsideDown;
        CRectangle headerRect; // the closed window
        Tarsel::ParameterProperty* openStateParameter = nullptr;
        int32_t id = 0;
    };

    explicit Vesk_AttachedWindow(const CInfo* info);
    Vesk_AttachedWindow(const Vesk_AttachedWindow& other);
    ~Vesk_AttachedWindow() override;

    void draw(CDrawContext* context) override;
    // Marks the parent view (or the frame) instead of the window.
    void setDirty(bool dirty) override;
    // A left click on the header (closed) or the open window toggles it; answers 2 all the same,
    // so no view becomes the mouse-down view.
    MouseEventResult onMouseDown(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseUp(CPoint2D* where, int* buttons) override;
    // The open rectangle while open, the header while closed (right and bottom edges outside).
    bool hitTest(const CPoint2D* where, int buttons) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
    const char* getClassName() const override;
    // called on the thread that changes the parameter; no allocation
    void parameterChanged(Tarsel::ParameterProperty* parameter) override;

    // Opening writes the id to the open-state parameter (this window is not told).
    virtual void setOpen(bool open);
    // What the open panel shows; the clip is the panel.
    virtual void drawContents(CDrawContext* context);

    void setFillColor(const CColorRGBA& colour) { fillColor_ = colour; }
    void setFontHeight(double height) { fontHeight_ = height; }
    void setFillAlpha(int32_t alpha) { fillAlpha_ = alpha; }

    bool isOpen() const { return open_ != 0; }
    int32_t getId() const { return id_; }
    const CRectangle& getOpenRect() const { return openRect_; }
    const CRectangle& getHeaderRect() const { return headerRect_; }
    const CRectangle& getCurrentRect() const { return currentRect_; }
    const char* getTitle() const { return title_; }

protected:
    CRectangle openRect_;
    Tarsel::ParameterProperty* openStateParameter_ = nullptr;
    int32_t id_ = 0;
    int32_t fillAlpha_ = 100;
    double fontHeight_ = 10.0;
    CColorRGBA fillColor_ = gColorWhite;
    int32_t arrowPlacement_ = kArrowOutsideDown;
    uint8_t open_ = 0;
    char* title_ = nullptr;
    CRectangle headerRect_;
    CRectangle arrowBox_;
    CRectangle currentRect_;
    unsigned animationTick_ = 0;

private:
    void drawArrow(CDrawContext* context);
    void markForNextIdle(const CRectangle& snapped);
    // Keeps the pixels a whole draw left in the canvas box (x1, y1) .. (x2, y2), inclusive.
    void keepPicture(CDrawContext* context, int x1, int y1, int x2, int y2);
    // Paints the kept pixels again inside the context's clip; false when they are not of that box.
    bool paintKeptPicture(CDrawContext* context, int x1, int y1, int x2, int y2);

    // What the last whole draw left: a draw of a part (where another view changed) paints it
    // again, since the blur under the panel cannot be redone from a part of it.
    std::vector<uint8_t> keptPixels_;
    int keptBox_[4] = {0, 0, -1, -1};
};

// Left and top to the next pixel centre (floor + 0.5), right and bottom to the one before
// (floor - 0.5).
CRectangle snapToPixelCentres(const CRectangle& r);

} // namespace Vesk
