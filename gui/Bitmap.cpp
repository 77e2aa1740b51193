#include "gui/Bitmap.h"

#include "gui/AggCanvas.h"

#include <cmath>

namespace Vesk
{

CBitmap::CBitmap() : canvas_(std::make_unique<AggCanvas>())
{
    context_ = std::make_unique<CDrawContext>(canvas_.get(), &store_);
}

CBitmap::~CBitmap()
{
    desc_ = PixelBufferDesc{};
    context_->setCanvas(nullptr);
    canvas_.reset();
    store_.release();
    context_.reset();
}

void CBitmap::freePixels()
{
    desc_ = PixelBufferDesc{};
    width_ = 0;
    height_ = 0;
    valid_ = false;
}

void CBitmap::create(uint32_t width, uint32_t height)
{
    freePixels();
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
    if (desc_.pixels)
        canvas_->attach(&desc_);
}

void CBitmap::draw(CDrawContext* context, const CRectangle* dest, const CPoint2D* src)
{
    AggCanvas* canvas = context->getCanvas();
    if (!canvas)
        return;
    const CPoint2D origin = context->getOffset();
    CRectangle clip;
    context->getClipRect(&clip);
    // The canvas clip box is inclusive: one pixel in at the right and bottom keeps the picture
    // inside the context's clip.
    CRectangle inner{clip.left - origin.x, clip.top - origin.y, clip.right - origin.x - 1,
                     clip.bottom - origin.y - 1};
    if (inner.left >= inner.right || inner.bottom <= inner.top)
        return;
    context->setClipRect(&inner);
    if (desc_.pixels)
    {
        const int x2 = int(std::fabs(dest->right - dest->left) - 1 + src->x);
        const int y2 = int(std::fabs(dest->bottom - dest->top) - 1 + src->y);
        canvas->blendImage(&desc_, int(src->x), int(src->y), x2, y2, origin.x + dest->left,
                           origin.y + dest->top, 255);
    }
    const CRectangle restored{inner.left, inner.top, inner.right + 1, inner.bottom + 1};
    context->setClipRect(&restored);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRectangle* dest, const CPoint2D* src)
{
    draw(context, dest, src);
}

} // namespace Vesk
