/*
 * Manages a bitmap's pixel store together with its own canvas and drawing context. create sizes
 * the store and attaches the canvas to the store's buffer description; freePixels only forgets the
 * picture. Each draw method narrows the target context's clip through clipInside, blends through
 * the target's canvas, and then puts the clip back with restoreClip. copyFrom writes another
 * context's buffer into this bitmap's own canvas.
 */
#include "gui/Bitmap.h"

#include "gui/AggCanvas.h"

#include <cmath>

namespace Vesk
{

CBitmap::CBitmap() : canvas_(std::make_unique<AggCanvas>())
{
    // The context is built on this bitmap's canvas and store, so canvas_ must exist first.
    context_ = std::make_unique<CDrawContext>(canvas_.get(), &store_);
}

CBitmap::~CBitmap()
{
    desc_ = PixelBufferDesc{};
    // The context was given canvas_'s pointer, so it is cleared before canvas_ is destroyed.
    context_->setCanvas(nullptr);
    canvas_.reset();
    store_.release();
    context_.reset();
}

void CBitmap::freePixels()
{
    // Dropping the runs keeps draw from filling colours of a forgotten picture.
    forgetRuns();
    desc_ = PixelBufferDesc{};
    width_ = 0;
    height_ = 0;
    valid_ = false;
}

void CBitmap::create(uint32_t width, uint32_t height)
{
    freePixels();
    // A failed allocation leaves the bitmap invalid and 0 x 0, as freePixels set it.
    if (!store_.create(width, height))
        return;
    attachCanvas();
    width_ = double(width);
    height_ = double(height);
    valid_ = true;
}

void CBitmap::attachCanvas()
{
    desc_ = store_.describe();
    // An empty description leaves the canvas unattached.
    if (desc_.pixels)
        canvas_->attach(&desc_);
}

bool CBitmap::clipInside(CDrawContext* context, CRectangle* inner, bool evenWhenEmpty)
{
    const CPoint2D origin = context->getOffset();
    CRectangle clip;
    context->getClipRect(&clip);
    // The canvas clip box is inclusive: one pixel in at the right and bottom keeps the picture
    // inside the context's clip.
    *inner = CRectangle{clip.left - origin.x, clip.top - origin.y, clip.right - origin.x - 1,
                        clip.bottom - origin.y - 1};
    // The inner box is inclusive: a clip of one row or column keeps that row or column.
    if (!evenWhenEmpty && (inner->left > inner->right || inner->bottom < inner->top))
        return false;
    context->setClipRect(inner);
    return true;
}

void CBitmap::restoreClip(CDrawContext* context, const CRectangle* inner)
{
    // This undoes the inclusive box: with no offset, a clip of 0..10 became inner 0..9 and returns
    // to 0..10.
    const CRectangle restored{inner->left, inner->top, inner->right + 1, inner->bottom + 1};
    context->setClipRect(&restored);
}

void CBitmap::draw(CDrawContext* context, const CRectangle* dest, const CPoint2D* src)
{
    AggCanvas* canvas = context->getCanvas();
    CRectangle inner;
    // With no canvas or an empty clip, nothing is drawn and the clip is left untouched.
    if (!canvas || !clipInside(context, &inner))
        return;
    if (desc_.pixels)
    {
        const CPoint2D origin = context->getOffset();
        // This is the last source column, inclusive: a dest 20 wide from src x 5 gives x2 = 24.
        const int x2 = int(std::fabs(dest->right - dest->left) - 1 + src->x);
        const int y2 = int(std::fabs(dest->bottom - dest->top) - 1 + src->y);
        canvas->blendImage(&desc_, int(src->x), int(src->y), x2, y2, origin.x + dest->left,
                           origin.y + dest->top, 255, runs());
    }
    restoreClip(context, &inner);
}

void CBitmap::drawAlphaBlend(CDrawContext* context, const CRectangle* dest, const CPoint2D* src,
                             uint8_t alpha)
{
    AggCanvas* canvas = context->getCanvas();
    CRectangle inner;
    if (!canvas || !clipInside(context, &inner))
        return;
    if (desc_.pixels)
    {
        const CPoint2D origin = context->getOffset();
        double dx = origin.x + dest->left;
        double dy = origin.y + dest->top;
        double sx = src->x;
        double sy = src->y;
        canvas->alignPoint(&dx, &dy);
        canvas->alignPoint(&sx, &sy);
        canvas->blendImage(&desc_, int(sx), int(sy), int(sx + dest->right - dest->left),
                           int(sy + dest->bottom - 0.5 - dest->top), dx, dy, alpha, runs());
    }
    restoreClip(context, &inner);
}

void CBitmap::drawScaled(CDrawContext* context, const CRectangle* src, const CRectangle* dest)
{
    AggCanvas* canvas = context->getCanvas();
    CRectangle inner;
    if (!canvas)
        return;
    // With evenWhenEmpty the clip is always set and later restored, so nothing returns early once
    // a canvas is found.
    clipInside(context, &inner, true);
    if (desc_.pixels)
    {
        const CPoint2D origin = context->getOffset();
        canvas->imageFilter(1);
        canvas->imageBlendColor(CColorRGBA{255, 0, 0, 255});
        canvas->imageBlendMode(2);
        canvas->transformImage(&desc_, int(src->left), int(src->top), int(src->right), int(src->bottom),
                               dest->left + origin.x, dest->top + origin.y, dest->right + origin.x,
                               dest->bottom + origin.y);
    }
    restoreClip(context, &inner);
}

void CBitmap::copyFrom(CDrawContext* context, const CRectangle* source, const CPoint2D* dest)
{
    // Nothing happens without a source canvas or without pixels of its own.
    AggCanvas* from = context ? context->getCanvas() : nullptr;
    if (!from || !desc_.pixels)
        return;
    // Writing into the picture makes the found opaque runs stale, so they are dropped first.
    forgetRuns();
    PixelBufferDesc buffer;
    from->getBuffer(&buffer);
    canvas_->copyImage(&buffer, int(source->left), int(source->top), int(source->right), int(source->bottom),
                       dest->x, dest->y);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRectangle* dest, const CPoint2D* src)
{
    draw(context, dest, src);
}

} // namespace Vesk
