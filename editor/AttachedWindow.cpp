/*
 * A collapsible panel control hung from a header. A left click on the header, or on the open
 * panel, toggles it. Opening writes this window's id into a shared open-state parameter, and each
 * other listening window sees an id not its own and closes. draw animates currentRect_ between
 * headerRect_ and openRect_ and paints a blurred rounded background, the title, the arrow and the
 * contents. When a whole, resting draw is captured from the canvas, a later clipped redraw at rest
 * repaints from that copy. At rest it records its own area for the next idle; while moving it
 * dirties the parent.
 */
#include "editor/AttachedWindow.h"

#include "CORE/CoreSystem.h"
#include "gui/AggCanvas.h"
#include "gui/AnimationTiming.h"
#include "gui/Bitmap.h"
#include "gui/DrawContext.h"
#include "gui/FontDesc.h"
#include "gui/Frame.h"
#include "gui/controls/DisplayColors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vesk
{
namespace
{
char* copyText(const char* text)
{
    if (!text)
        return nullptr;
    const size_t length = std::strlen(text);
    // The window owns the copy and frees it with delete[] in the destructor; the copy constructor
    // makes its own, so two windows never share a title buffer.
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

bool sameEdges(const CRectangle& a, const CRectangle& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
} // namespace

CRectangle snapToPixelCentres(const CRectangle& r)
{
    // Puts each edge on a pixel centre, pulling right and bottom inward: {10.2, 4.0, 30.7, 20.0}
    // becomes {10.5, 4.5, 29.5, 19.5}.
    return CRectangle{std::floor(r.left) + 0.5, std::floor(r.top) + 0.5, std::floor(r.right) - 0.5,
                      std::floor(r.bottom) - 0.5};
}

void Vesk_AttachedWindow::CInfo::create()
{
    view = new Vesk_AttachedWindow(this);
}

Vesk_AttachedWindow::Vesk_AttachedWindow(const CInfo* info) : CControl(&info->rect, nullptr, 0, nullptr)
{
    id_ = info->id;
    fontHeight_ = info->fontHeight;
    arrowPlacement_ = info->arrowPlacement;
    title_ = copyText(info->title);
    setVisibilityParameter(info->visibilityParameter);
    size_ = snapToPixelCentres(size_);
    // The mouse area and openRect_ come from the snapped panel before the header is united into
    // size_.
    mouseableArea_ = size_;
    headerRect_ = snapToPixelCentres(info->headerRect);
    openRect_ = size_;
    // A header beside the panel is still the view's to draw: the container clips to the view.
    size_.unite(&headerRect_);
    mouseableArea_ = size_;
    // The drawn rectangle starts at the header and animates from there.
    currentRect_ = headerRect_;
    openStateParameter_ = info->openStateParameter;
    if (openStateParameter_)
        openStateParameter_->addListener(this, true);
}

Vesk_AttachedWindow::Vesk_AttachedWindow(const Vesk_AttachedWindow& other)
    : CControl(other), openRect_(other.openRect_), openStateParameter_(other.openStateParameter_),
      id_(other.id_), fillAlpha_(other.fillAlpha_), fontHeight_(other.fontHeight_),
      fillColor_(other.fillColor_), arrowPlacement_(other.arrowPlacement_), open_(other.open_),
      title_(copyText(other.title_)), headerRect_(other.headerRect_), arrowBox_(other.arrowBox_),
      currentRect_(other.currentRect_), animationTick_(other.animationTick_)
{
    setVisibilityParameter(other.visibilityParameter_);
    // Each copy registers itself, matching the removal in its own destructor.
    if (openStateParameter_)
        openStateParameter_->addListener(this, false);
}

Vesk_AttachedWindow::~Vesk_AttachedWindow()
{
    if (openStateParameter_)
        openStateParameter_->removeListener(this);
    delete[] title_;
}

void Vesk_AttachedWindow::setOpen(bool open)
{
    open_ = open ? 1 : 0;
    // Only opening writes the parameter; the other listeners then see an id not theirs and close
    // in parameterChanged. Closing leaves the parameter unchanged.
    if (open && openStateParameter_)
        openStateParameter_->setValueExcept(this, float(id_));
    setDirty(true);
}

void Vesk_AttachedWindow::parameterChanged(Tarsel::ParameterProperty* parameter)
{
    if (parameter && parameter == openStateParameter_)
    {
        // Its own id means this window did the opening, so it stays open.
        if (parameter->getIntValue() == id_)
            return;
        open_ = 0;
        setDirty(true);
        return;
    }
    CControl::parameterChanged(parameter);
}

void Vesk_AttachedWindow::setDirty(bool dirty)
{
    // The flag of the window itself, without recording its area.
    CView::dirty_ = dirty;
    // Passes the flag to the parent view or, with no parent view, to the frame.
    if (parentView_)
        parentView_->setDirty(dirty);
    else if (parentFrame_)
        parentFrame_->setDirty(dirty);
}

bool Vesk_AttachedWindow::hitTest(const CPoint2D* where, int)
{
    // Tests the target state, not the animated rectangle: open takes clicks on the whole panel,
    // closed only on the header.
    return open_ ? openRect_.pointInside(where) : headerRect_.pointInside(where);
}

MouseEventResult Vesk_AttachedWindow::onMouseDown(CPoint2D* where, int* buttons)
{
    if (!(*buttons & kMouseLeft) || !hitTest(where, *buttons))
        return kMouseEventNotHandled;
    setOpen(!open_);
    // Restarts the clock that draw passes to getAnimationProgress.
    animationTick_ = CoreGetTickCount();
    setDirty(true);
    return kMouseEventNotHandled;
}

MouseEventResult Vesk_AttachedWindow::onMouseUp(CPoint2D*, int*)
{
    return kMouseEventNotImplemented;
}

void Vesk_AttachedWindow::drawContents(CDrawContext*) {}

void Vesk_AttachedWindow::drawArrow(CDrawContext* context)
{
    const double side = fontHeight_ + 4.0;
    // Outside placements shift the arrow box 2 pixels to the left of the current rectangle.
    const bool outside = arrowPlacement_ == kArrowOutsideDown || arrowPlacement_ == kArrowOutsideUp;
    const double left = outside ? currentRect_.left - 2.0 : currentRect_.left;
    arrowBox_ = CRectangle{left, currentRect_.top, left + side, currentRect_.top + side};
    CPoint2D centre;
    arrowBox_.getCenter(&centre);
    const bool downWhenClosed = arrowPlacement_ == kArrowOutsideDown || arrowPlacement_ == kArrowOnEdgeDown;
    // Opening flips the arrow: one that points down while closed points up while open, and the
    // reverse.
    const bool pointsDown = downWhenClosed != (open_ != 0);
    // The apex y is centre.y - 1.1 - m and the base y is centre.y - 1.1 + m; m = -4 puts the apex
    // 8 pixels further along y than the base.
    const double m = pointsDown ? -4.0 : 4.0;
    const CPoint2D triangle[3] = {{centre.x + 3.0, centre.y - 1.1 - m},
                                  {centre.x, centre.y - 1.1 + m},
                                  {centre.x + 6.0, centre.y - 1.1 + m}};
    context->drawPolygon(triangle, 3, kDrawFilledAndStroked, true, false);
}

void Vesk_AttachedWindow::draw(CDrawContext* context)
{
    context->setLineWidth(1.0);
    const CRectangle target = open_ ? openRect_ : headerRect_;
    const CRectangle before = currentRect_;
    currentRect_.approach(&target, getAnimationProgress(&animationTick_, 2.0f));

    CRectangle savedClip;
    context->getLocalClipRect(&savedClip);
    const CRectangle snapped = snapToPixelCentres(currentRect_);
    // The canvas pixels the window draws, and whether the clip lets it draw all of them.
    const CPoint2D& origin = context->getOffset();
    // The inclusive canvas pixel box of the snapped rectangle: left 10.5 with an offset of 100
    // gives pixel 110, and right 29.5 gives 129.
    const int box[4] = {int(std::floor(snapped.left + origin.x)), int(std::floor(snapped.top + origin.y)),
                        int(std::floor(snapped.right + origin.x)), int(std::floor(snapped.bottom + origin.y))};
    // (The canvas's clip box holds the pixels from the truncated left and top edges to the
    // truncated right and bottom ones.)
    const bool whole = int(savedClip.left + origin.x) <= box[0] && int(savedClip.top + origin.y) <= box[1] &&
                       int(savedClip.right + origin.x) >= box[2] && int(savedClip.bottom + origin.y) >= box[3];
    // At rest means the rectangle did not move in this draw and already equals its target.
    const bool resting = sameEdges(before, currentRect_) && sameEdges(currentRect_, target);
    // Only a partly clipped redraw at rest can reuse the kept pixels; a box mismatch falls through
    // to a full draw.
    if (!whole && resting && paintKeptPicture(context, box[0], box[1], box[2], box[3]))
    {
        markForNextIdle(snapped);
        return;
    }
    CRectangle clip = snapped;
    clip.intersect(&savedClip);
    context->setClipRect(&clip);
    const CRectangle area{snapped.left, snapped.top, snapped.right - 1.0, snapped.bottom - 1.0};

    if (AggCanvas* canvas = context->getCanvas())
    {
        const CPoint2D& offset = context->getOffset();
        // Blurs what is already on the canvas under the panel before the fill goes over it.
        canvas->blurRect(int(area.left + offset.x), int(area.top + offset.y), int(area.right + offset.x),
                         int(area.bottom + offset.y), 5.0, 5.0);
    }

    CColorRGBA fill = fillColor_;
    // Caps the alpha at 255 so it fits the byte.
    fill.alpha = uint8_t(std::min(fillAlpha_, 255));
    context->setFillColor(&fill);
    context->setFrameColor(&kColorLine200);
    context->drawRoundRect(&area, 3.0f, kDrawFilledAndStroked);

    if (title_)
    {
        context->setFontColor(&kColorLine200);
        const int face = 0;
        context->setFont(gDefaultFont, &fontHeight_, &face);
        // The title follows the animated width but stays at the header's height, one pixel up.
        const CRectangle titleRect{currentRect_.left, headerRect_.top - 1.0, currentRect_.right,
                                   headerRect_.bottom - 1.0};
        context->drawString(title_, &titleRect, true, kAlignCenter);
    }

    drawArrow(context);

    const bool atHeader = sameEdges(currentRect_, headerRect_);
    // The contents are drawn while open and while the panel is still sliding back to the header.
    if (open_ || !atHeader)
        drawContents(context);

    context->setClipRect(&savedClip);
    // Keeps a copy only when the clip held the whole box, so the copy never contains clipped-out
    // pixels.
    if (whole)
        keepPicture(context, box[0], box[1], box[2], box[3]);
    if (resting)
        markForNextIdle(snapped);
    else
        setDirty(true); // the parent whole, for the views the moving panel uncovers to show again
}

void Vesk_AttachedWindow::markForNextIdle(const CRectangle& snapped)
{
    // Drawn again at the next idle, so that the channel names stay current: at rest, only its
    // own rectangle, which is all it draws.
    // Whole pixels, so that what is under the window is drawn again in full.
    recordArea(CRectangle{std::floor(snapped.left), std::floor(snapped.top), std::floor(snapped.right) + 1.0,
                          std::floor(snapped.bottom) + 1.0});
}

void Vesk_AttachedWindow::keepPicture(CDrawContext* context, int x1, int y1, int x2, int y2)
{
    AggCanvas* canvas = context->getCanvas();
    PixelBufferDesc pixels;
    if (canvas)
        canvas->getBuffer(&pixels);
    // Invalidates the kept copy first, so a failed capture leaves nothing that matches a box.
    keptBox_[2] = -1;
    const uint8_t* rows = PixelBufferDesc::firstRowOf(pixels.pixels, pixels.height, pixels.stride);
    // A box that reaches outside the canvas, or is inverted, keeps no copy.
    if (!canvas || !rows || x1 < 0 || y1 < 0 || x2 >= int(pixels.width) || y2 >= int(pixels.height) ||
        x2 < x1 || y2 < y1)
        return;
    // 4 bytes per pixel: the box 110..129 gives 20 pixels, or 80 bytes per row.
    const size_t rowBytes = size_t(x2 - x1 + 1) * 4;
    keptPixels_.resize(rowBytes * size_t(y2 - y1 + 1));
    for (int y = y1; y <= y2; ++y)
        std::memcpy(keptPixels_.data() + size_t(y - y1) * rowBytes,
                    rows + std::ptrdiff_t(y) * pixels.stride + 4 * std::ptrdiff_t(x1), rowBytes);
    keptBox_[0] = x1;
    keptBox_[1] = y1;
    keptBox_[2] = x2;
    keptBox_[3] = y2;
}

bool Vesk_AttachedWindow::paintKeptPicture(CDrawContext* context, int x1, int y1, int x2, int y2)
{
    AggCanvas* canvas = context->getCanvas();
    // Only a copy taken at exactly this pixel box is reused.
    if (!canvas || keptBox_[0] != x1 || keptBox_[1] != y1 || keptBox_[2] != x2 || keptBox_[3] != y2)
        return false;
    PixelBufferDesc kept;
    kept.width = uint32_t(x2 - x1 + 1);
    kept.height = uint32_t(y2 - y1 + 1);
    kept.stride = int32_t(kept.width * 4);
    kept.pixels = keptPixels_.data();
    kept.firstRow = keptPixels_.data();
    // The copy stays inside the context's clip: the canvas's clip box is inclusive.
    CRectangle inner;
    if (CBitmap::clipInside(context, &inner))
    {
        // Reports success whenever the box matched, even when clipInside gives no area and nothing
        // is copied.
        canvas->copyImageAt(&kept, double(x1), double(y1));
        CBitmap::restoreClip(context, &inner);
    }
    return true;
}

bool Vesk_AttachedWindow::isTypeOf(const char* name) const
{
    // Matches its own class name, then defers to CControl for the base names.
    return std::strcmp(name, "Vesk_AttachedWindow") == 0 || CControl::isTypeOf(name);
}

CView* Vesk_AttachedWindow::newCopy() const
{
    // The copy constructor gives the new view its own title buffer and its own listener
    // registration.
    return new Vesk_AttachedWindow(*this);
}

const char* Vesk_AttachedWindow::getClassName() const
{
    return "Vesk_AttachedWindow";
}

} // namespace Vesk
