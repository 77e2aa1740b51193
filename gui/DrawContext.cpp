/*
 * Draws in view-local coordinates onto an AggCanvas: every shape, line and text position is
 * shifted by offset_, and the clip is kept in canvas coordinates. When the frame has a canvas, the
 * context borrows that canvas and the frame's back buffer; otherwise it makes and owns a memory
 * bitmap and canvas sized to the clip, which releaseOwnedCanvas frees. Colours, line width and
 * font are stored in fields and pushed to the canvas when set, and prepareStyle turns fill and
 * stroke on or off for each shape. Pixels are four bytes in blue, green, red, alpha order.
 */
#include "gui/DrawContext.h"

#include "gui/AggCanvas.h"
#include "gui/FontDesc.h"
#include "gui/Frame.h"
#include "gui/OSBitmap.h"
#include "gui/PathBuilder.h"
#include "gui/PlatformFrame.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace Vesk
{
namespace
{
// Pi divided by 180.
constexpr double kDegreesToRadians = 0.017453292519943295;
// The clip for a context without a frame, and the fallback area in resetClipRect.
constexpr CRectangle kFreeStandingArea{0, 0, 1000, 1000};

CRectangle shifted(const CRectangle& r, const CPoint2D& d)
{
    return CRectangle{r.left + d.x, r.top + d.y, r.right + d.x, r.bottom + d.y};
}
} // namespace

CDrawContext::CDrawContext(CFrame* frame, IPixelSink* systemContext, void* window)
    : systemContext_(systemContext), window_(window), frame_(frame)
{
    if (frame)
        frame->getViewSize(&clip_);
    else
        clip_ = kFreeStandingArea;
    // windowOffset_ is set only when the platform frame answers its window rectangle; otherwise it
    // keeps its default.
    if (frame && frame->getPlatformFrame())
    {
        CRectangle windowRect;
        if (frame->getPlatformFrame()->getWindowRect(&windowRect))
            windowOffset_ = CPoint2D{windowRect.left, windowRect.top};
    }
    if (frame && frame->getCanvas())
    {
        canvas_ = frame->getCanvas();
        backBuffer_ = frame->getBackBuffer();
    }
    else
    {
        auto store = std::make_unique<CMemoryBitmap>();
        auto canvas = std::make_unique<AggCanvas>();
        // A clip with negative width or height gives a store of size 0. When create fails, the
        // canvas stays unattached but is still owned and freed.
        if (store->create(uint32_t(std::max(0.0, clip_.right - clip_.left)),
                          uint32_t(std::max(0.0, clip_.bottom - clip_.top))))
        {
            const PixelBufferDesc desc = store->describe();
            canvas->attach(&desc);
        }
        backBuffer_ = store.release();
        canvas_ = canvas.release();
        ownsCanvas_ = true;
    }
    // These calls also reset a borrowed frame canvas to the context's default colours and width.
    canvas_->lineColor(frameColor_);
    canvas_->lineWidth(lineWidth_);
    canvas_->fillColor(fillColor_);
    font_ = gDefaultFont;
    // The face is reset on the shared default font object itself.
    font_->setFace(0);
    fontHeight_ = font_->getHeight();
    const char* data = nullptr;
    int dataSize = 0;
    font_->getFontData(&data, &dataSize);
    // A font without data is not loaded, so the canvas keeps whatever font it had.
    if (data)
        canvas_->font(font_->getFontName(), data, dataSize, fontHeight_, font_->getRenderType(), 0.0);
    canvas_->blendMode(AggCanvas::kBlendAlpha);
}

// Borrows both; ownsCanvas_ stays false, so the destructor frees neither, and no colour, width or
// font is pushed to the canvas.
CDrawContext::CDrawContext(AggCanvas* canvas, IOSBitmap* backBuffer)
    : clip_(kFreeStandingArea), canvas_(canvas), backBuffer_(backBuffer)
{
    font_ = gDefaultFont;
    fontHeight_ = font_->getHeight();
}

CDrawContext::~CDrawContext()
{
    releaseOwnedCanvas();
    canvas_ = nullptr;
}

void CDrawContext::releaseOwnedCanvas()
{
    if (!ownsCanvas_)
        return;
    if (backBuffer_)
    {
        backBuffer_->release();
        delete backBuffer_;
    }
    backBuffer_ = nullptr;
    delete canvas_;
    canvas_ = nullptr;
    ownsCanvas_ = false;
}

void CDrawContext::setCanvas(AggCanvas* canvas)
{
    // Freeing an owned canvas also frees and nulls its back buffer, so copyToScreen has nothing to
    // blit afterwards; the new canvas is borrowed.
    releaseOwnedCanvas();
    canvas_ = canvas;
}

void CDrawContext::copyToScreen(IPixelSink* sink)
{
    // With a sink or a system context, the whole back buffer is blitted and the call ends there,
    // even when there is no back buffer. Only when there is neither does it invalidate the frame's
    // view.
    IPixelSink* target = sink ? sink : systemContext_;
    if (target)
    {
        if (backBuffer_)
            backBuffer_->blitToDevice(target, nullptr, nullptr);
        return;
    }
    // Windows here show a frame's back buffer when asked to repaint it.
    if (frame_ && frame_->getPlatformFrame())
    {
        CRectangle whole;
        frame_->getViewSize(&whole);
        frame_->getPlatformFrame()->invalidRect(&whole);
    }
}

void CDrawContext::setFrameColor(const CColorRGBA* colour)
{
    // Without a canvas the colour is not even stored, unlike in setLineWidth.
    if (!canvas_)
        return;
    frameColor_ = *colour;
    canvas_->lineColor(frameColor_);
}

void CDrawContext::setFillColor(const CColorRGBA* colour)
{
    if (!canvas_)
        return;
    fillColor_ = *colour;
    canvas_->fillColor(fillColor_);
}

void CDrawContext::setLineWidth(double width)
{
    lineWidth_ = width;
    if (canvas_)
        canvas_->lineWidth(width);
}

void CDrawContext::setDrawMode(int mode)
{
    drawMode_ = mode;
    if (canvas_)
        canvas_->blendMode(mode == kDrawModeAdditive ? AggCanvas::kBlendPlus : AggCanvas::kBlendAlpha);
}

void CDrawContext::setGlobalAlpha(float alpha)
{
    if (canvas_)
        canvas_->masterAlpha(double(alpha));
}

void CDrawContext::applyClip()
{
    if (canvas_)
        canvas_->clipBox(clip_.left, clip_.top, clip_.right, clip_.bottom);
}

void CDrawContext::setClipRect(const CRectangle* r)
{
    // The rectangle is in local coordinates: offset (10,20) and r {0,0,50,30} store {10,20,60,50},
    // which getLocalClipRect turns back.
    clip_ = shifted(*r, offset_);
    applyClip();
}

void CDrawContext::resetClipRect()
{
    CRectangle area = kFreeStandingArea;
    if (frame_)
        frame_->getViewSize(&area);
    clip_ = shifted(area, offset_);
    applyClip();
}

CRectangle* CDrawContext::getClipRect(CRectangle* out) const
{
    *out = clip_;
    return out;
}

CRectangle* CDrawContext::getLocalClipRect(CRectangle* out) const
{
    *out = shifted(clip_, CPoint2D{-offset_.x, -offset_.y});
    return out;
}

void CDrawContext::setFont(CFontDesc* font, const double* height, const int* face)
{
    if (!canvas_ || !font)
        return;
    font_ = font;
    font_->setFace(face ? *face : 0);
    // A null or zero height takes the font's own height; a null face means face 0.
    fontHeight_ = (height && *height != 0.0) ? *height : font_->getHeight();
    const char* data = nullptr;
    int dataSize = 0;
    font_->getFontData(&data, &dataSize);
    if (data)
        canvas_->font(font_->getFontName(), data, dataSize, fontHeight_, font_->getRenderType(), 0.0);
}

void CDrawContext::clear()
{
    if (canvas_)
        canvas_->clearAll(0, 0, 0, 0);
}

void CDrawContext::drawLine(double x1, double y1, double x2, double y2)
{
    canvas_->line(x1 + offset_.x, y1 + offset_.y, x2 + offset_.x, y2 + offset_.y);
}

void CDrawContext::moveTo(const CPoint2D* p)
{
    // Only stores the shifted point. lineTo draws from it and moves it, so a run of lineTo calls
    // draws a connected path.
    pen_ = CPoint2D{p->x + offset_.x, p->y + offset_.y};
}

void CDrawContext::lineTo(const CPoint2D* p)
{
    const CPoint2D to{p->x + offset_.x, p->y + offset_.y};
    canvas_->line(pen_.x, pen_.y, to.x, to.y);
    pen_ = to;
}

void CDrawContext::drawPoint(double x, double y, const CColorRGBA* colour)
{
    if (!canvas_)
        return;
    PixelBufferDesc buffer;
    canvas_->getBuffer(&buffer);
    if (!buffer.firstRow)
        return;
    const int column = int(x + offset_.x);
    // One row above y: y 5 with a zero offset writes row 4.
    const int row = int(y - 1 + offset_.y);
    // The canvas clip box is inclusive on all four sides, and never reaches past the buffer.
    const int left = std::max(0, int(std::min(clip_.left, clip_.right)));
    const int right = std::min(int(buffer.width) - 1, int(std::max(clip_.left, clip_.right)));
    const int top = std::max(0, int(std::min(clip_.top, clip_.bottom)));
    const int bottom = std::min(int(buffer.height) - 1, int(std::max(clip_.top, clip_.bottom)));
    if (column < left || column > right || row < top || row > bottom)
        return;
    const int a = colour->alpha;
    if (a == 0)
        return;
    const int cover = uint8_t(int(a * canvas_->masterAlpha()));
    const int alpha = cover == 255 ? a : (a * (cover + 1)) >> 8;
    uint8_t* pixel = buffer.firstRow + std::ptrdiff_t(row) * buffer.stride + std::ptrdiff_t(column) * 4;
    // An opaque result overwrites the pixel in blue, green, red order with full alpha.
    if (alpha == 255)
    {
        pixel[0] = colour->blue;
        pixel[1] = colour->green;
        pixel[2] = colour->red;
        pixel[3] = 255;
        return;
    }
    // Computes dst + (src - dst) * alpha / 256: dst 0, src 255 and alpha 128 give 127.
    auto blend = [alpha](uint8_t& dst, int src) { dst = uint8_t(((src - dst) * alpha + (dst << 8)) >> 8); };
    blend(pixel[0], colour->blue);
    blend(pixel[1], colour->green);
    blend(pixel[2], colour->red);
    // Destination alpha is composited as alpha + dst - alpha * dst / 255: alpha 128 over 0 gives
    // 128, and over 255 it stays 255.
    pixel[3] = uint8_t(alpha + pixel[3] - ((alpha * pixel[3] + 255) >> 8));
}

CColorRGBA* CDrawContext::getPoint(CColorRGBA* out, double x, double y)
{
    *out = CColorRGBA{0, 0, 0, 0};
    if (!canvas_)
        return out;
    PixelBufferDesc buffer;
    canvas_->getBuffer(&buffer);
    // x and y are canvas coordinates: offset_ is not added. Outside the buffer, or when there is
    // no buffer, the answer stays transparent black.
    const int column = int(x);
    const int row = int(y);
    if (!buffer.firstRow || column < 0 || row < 0 || column >= int(buffer.width) || row >= int(buffer.height))
        return out;
    const uint8_t* pixel = buffer.firstRow + std::ptrdiff_t(row) * buffer.stride + std::ptrdiff_t(column) * 4;
    *out = CColorRGBA{pixel[2], pixel[1], pixel[0], pixel[3]};
    return out;
}

void CDrawContext::prepareStyle(int style)
{
    if (!canvas_)
        return;
    // Filled and stroked sets both colours, undoing an earlier noLine or noFill; an unknown style
    // leaves the canvas as the last call set it.
    switch (style)
    {
    case kDrawFilledAndStroked:
        canvas_->fillColor(fillColor_);
        canvas_->lineColor(frameColor_);
        break;
    case kDrawFilled:
        canvas_->noLine();
        canvas_->fillColor(fillColor_);
        break;
    case kDrawStroked:
        canvas_->noFill();
        canvas_->lineColor(frameColor_);
        break;
    default:
        break;
    }
}

void CDrawContext::drawRect(const CRectangle* r, int style)
{
    prepareStyle(style);
    canvas_->rectangle(r->left + offset_.x, r->top + offset_.y, r->right + offset_.x, r->bottom + offset_.y);
}

void CDrawContext::drawRoundRect(const CRectangle* r, float radius, int style)
{
    prepareStyle(style);
    canvas_->roundedRect(r->left + offset_.x, r->top + offset_.y, r->right + offset_.x, r->bottom + offset_.y,
                         double(radius));
}

void CDrawContext::drawRoundRectCorners(const CRectangle* r, float r1, float r2, float r3, float r4,
                                        int style)
{
    prepareStyle(style);
    double x1 = r->left + offset_.x, y1 = r->top + offset_.y;
    double x2 = r->right + offset_.x, y2 = r->bottom + offset_.y;
    // Both corners snap to the pixel grid before the four radii are applied.
    canvas_->alignPoint(&x1, &y1);
    canvas_->alignPoint(&x2, &y2);
    canvas_->roundedRect(x1, y1, x2, y2, double(r1), double(r2), double(r3), double(r4));
}

void CDrawContext::drawEllipse(const CRectangle* r, int style)
{
    prepareStyle(style);
    const double rx = (r->right - r->left) * 0.5;
    const double ry = (r->bottom - r->top) * 0.5;
    // Centre and radii come from the rectangle: {0,0,20,10} gives centre (10,5) and radii 10 and
    // 5.
    canvas_->ellipse(r->left + rx + offset_.x, r->top + ry + offset_.y, rx, ry);
}

void CDrawContext::drawArc(const CRectangle* r, float startDegrees, float sweepDegrees, int style)
{
    if (!canvas_)
        return;
    prepareStyle(style);
    const double rx = (r->right - r->left) * 0.5;
    const double ry = (r->bottom - r->top) * 0.5;
    // Angles arrive in degrees and are converted to radians for the canvas.
    canvas_->arc(r->left + rx + offset_.x, r->top + ry + offset_.y, rx, ry, startDegrees * kDegreesToRadians,
                 sweepDegrees * kDegreesToRadians);
}

void CDrawContext::drawPolygon(const CPoint2D* points, int count, int style, bool close, bool alignToPixels)
{
    if (count <= 0)
        return;
    auto place = [&](const CPoint2D& p)
    {
        double x = p.x + offset_.x, y = p.y + offset_.y;
        if (alignToPixels)
            canvas_->alignPoint(&x, &y);
        return CPoint2D{x, y};
    };
    // The path is reset before and after, so no earlier path is drawn with this one or left
    // behind.
    canvas_->resetPath();
    const CPoint2D first = place(points[0]);
    canvas_->moveTo(first.x, first.y);
    for (int i = 0; i < count; ++i)
    {
        const CPoint2D p = place(points[i]);
        canvas_->lineTo(p.x, p.y);
    }
    if (close)
        canvas_->closePolygon();
    // drawPath takes 0 to fill, 1 to stroke and 2 for both; an unknown style draws nothing.
    switch (style)
    {
    case kDrawFilledAndStroked:
        canvas_->drawPath(2);
        break;
    case kDrawFilled:
        canvas_->drawPath(0);
        break;
    case kDrawStroked:
        canvas_->drawPath(1);
        break;
    default:
        break;
    }
    canvas_->resetPath();
}

void CDrawContext::drawPolyline(const CPoint2D* points, const int* count)
{
    // Always stroked, whatever fill is set; a null or non-positive count draws nothing.
    if (!count || *count <= 0)
        return;
    canvas_->resetPath();
    canvas_->moveTo(points[0].x + offset_.x, points[0].y + offset_.y);
    for (int i = 1; i < *count; ++i)
        canvas_->lineTo(points[i].x + offset_.x, points[i].y + offset_.y);
    canvas_->drawPath(1);
    canvas_->resetPath();
}

void CDrawContext::drawNormalizedPolygon(const CPoint2D* points, int count, const CRectangle* r, int style)
{
    if (count < 1 || !canvas_)
        return;
    const float left = float(r->left), top = float(r->top);
    const float width = float(r->right - r->left), height = float(r->bottom - r->top);
    CPathBuilder path;
    path.init(this);
    // Points are fractions of the rectangle: r {10,20,110,70} maps (0.5,1) to (60,70). The path is
    // always closed.
    path.moveTo(left + float(points[0].x) * width, top + float(points[0].y) * height);
    for (int i = 1; i < count; ++i)
        path.lineTo(left + float(points[i].x) * width, top + float(points[i].y) * height);
    path.closePath();
    path.draw(style);
}

void CDrawContext::drawString(const char* utf8, const CRectangle* r, bool useFontColor, int alignment)
{
    if (!utf8 || !canvas_)
        return;
    CRectangle saved;
    getLocalClipRect(&saved);
    CRectangle clipped = *r;
    clipped.intersect(&saved);
    // Text is clipped to r within the current clip, one pixel short of the bottom. The old clip is
    // put back at the end even when nothing is drawn.
    clipped.bottom -= 1;
    setClipRect(&clipped);
    if (!clipped.isEmpty())
    {
        double x = r->left + (r->right - r->left) * 0.5;
        const double y = r->top + (r->bottom - r->top) * 0.5;
        CColorRGBA oldFill{}, oldLine{};
        if (useFontColor)
        {
            oldFill = canvas_->fillColor();
            oldLine = canvas_->lineColor();
            canvas_->fillColor(fontColor_);
            canvas_->lineColor(fontColor_);
        }
        // Horizontal code 2 goes with the middle x, 0 with the left edge and 1 with the right
        // edge. The vertical code is always 2, with y at the middle of r, so r {0,0,100,20}
        // centred draws at (50,10).
        int horizontal = 2;
        if (alignment == kAlignLeft)
        {
            x = r->left;
            horizontal = 0;
        }
        else if (alignment == kAlignRight)
        {
            x = r->right;
            horizontal = 1;
        }
        canvas_->textAlignment(horizontal, 2);
        canvas_->text(x + offset_.x, y + offset_.y, utf8, false, 0.0, 0.0);
        if (useFontColor)
        {
            // Put back exactly as read: the master alpha is already in them.
            const double masterAlpha = canvas_->masterAlpha();
            canvas_->masterAlpha(1.0);
            canvas_->fillColor(oldFill);
            canvas_->lineColor(oldLine);
            canvas_->masterAlpha(masterAlpha);
        }
    }
    setClipRect(&saved);
}

void CDrawContext::drawMultiLineString(const char* utf8, const CRectangle* r, bool useFontColor,
                                       int alignment)
{
    if (!utf8 || !canvas_)
        return;
    // There is one line per newline plus one. fit counts the whole lines of font height that r
    // holds, and lines past fit are not drawn.
    const int lines = 1 + int(std::count(utf8, utf8 + std::strlen(utf8), '\n'));
    const int pitch = int(canvas_->fontHeight());
    if (pitch <= 0)
        return;
    const int fit = int((r->bottom - r->top) / pitch);
    CRectangle box{r->left, r->top, r->right, r->top + pitch + 2};
    if (lines <= fit)
    {
        // Lines are centred only when every line fits: r 50 high, pitch 12 and 3 lines give fit 4
        // and a shift of (50 - 36) / 2 = 7.
        const double centring = double(float(r->bottom - lines * pitch - r->top)) * 0.5;
        box.top += centring;
        box.bottom += centring;
    }
    std::string line;
    const char* cursor = utf8;
    for (int i = 0; i < std::min(fit, lines); ++i)
    {
        const char* end = std::strchr(cursor, '\n');
        const size_t length = end ? size_t(end - cursor) : std::strlen(cursor);
        line.assign(cursor, length);
        // An empty line draws nothing but still moves the box down one pitch.
        if (!line.empty())
        {
            CRectangle lineRect = box;
            lineRect.intersect(r);
            drawString(line.c_str(), &lineRect, useFontColor, alignment);
        }
        cursor = end ? end + 1 : cursor + length;
        box.top += pitch;
        box.bottom += pitch;
    }
}

double CDrawContext::getStringWidth(const char* utf8)
{
    // Answers 0 when there is no canvas or no text.
    return canvas_ && utf8 ? canvas_->textWidth(utf8) : 0.0;
}

} // namespace Vesk
