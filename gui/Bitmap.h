#pragma once
// A 32-bit picture with premultiplied alpha, drawn into a drawing context through the canvas.
// It carries a canvas and a drawing context of its own, so widgets can draw into it (off-screen
// caches). Rows are top-down.
//
// This holds what the view tree draws with; decoding PNG pictures into it is still to come.

#include "framework/EditorRecords.h"
#include "gui/BaseObject.h"
#include "gui/DrawContext.h"
#include "gui/OSBitmap.h"
#include "gui/PixelBufferDesc.h"

#include <cstdint>
#include <memory>

class AggCanvas;

namespace Vesk
{

class CBitmap : public CBaseObject
{
public:
    // An empty, invalid 0 x 0 bitmap.
    CBitmap();
    ~CBitmap() override;
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    // Blends the picture into dest (local to the context) from the source offset, inside the
    // context's clip less its last row and column.
    virtual void draw(CDrawContext* context, const CRectangle* dest, const CPoint2D* src);
    // The same: the premultiplied alpha makes every bitmap blend.
    virtual void drawTransparent(CDrawContext* context, const CRectangle* dest, const CPoint2D* src);
    // Forgets the picture (the store keeps its memory).
    virtual void freePixels();

    // A transparent picture of that size to draw into.
    void create(uint32_t width, uint32_t height);
    bool isValid() const { return valid_; }
    double getWidth() const { return width_; }
    double getHeight() const { return height_; }
    const PixelBufferDesc* getPixelBuffer() const { return &desc_; }
    AggCanvas* getCanvas() const { return canvas_.get(); }
    // Draws into the picture.
    CDrawContext* getDrawContext() { return context_.get(); }

private:
    void attachCanvas();

    bool valid_ = false;
    double width_ = 0;
    double height_ = 0;
    CMemoryBitmap store_;
    PixelBufferDesc desc_;
    std::unique_ptr<AggCanvas> canvas_;
    // Embedded: never counted.
    std::unique_ptr<CDrawContext> context_;
};

} // namespace Vesk
