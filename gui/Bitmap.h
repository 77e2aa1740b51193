#pragma once
// A 32-bit picture with premultiplied alpha, drawn into a drawing context through the canvas.
// It carries a canvas and a drawing context of its own, so widgets can draw into it (off-screen
// caches). Rows are top-down. Pictures are decoded from PNG data: a member of the module's
// resource archive (every editor picture), a file, or a block of the module's resource table.

#include "framework/EditorRecords.h"
#include "gui/AggCanvas.h"
#include "gui/BaseObject.h"
#include "gui/DrawContext.h"
#include "gui/OSBitmap.h"
#include "gui/PNGStream.h"
#include "gui/PixelBufferDesc.h"

#include <cstdint>
#include <memory>

namespace Vesk
{

class CBitmap : public CBaseObject
{
public:
    // An empty, invalid 0 x 0 bitmap.
    CBitmap();
    // A picture from a member of the module's resource archive or, with fromFile, a file;
    // invalid and empty when there is no such member or file.
    CBitmap(const char* name, bool fromFile);
    ~CBitmap() override;
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    // Blends the picture into dest (local to the context) from the source offset, inside the
    // context's clip less its last row and column.
    virtual void draw(CDrawContext* context, const CRectangle* dest, const CPoint2D* src);
    // The same: the premultiplied alpha makes every bitmap blend.
    virtual void drawTransparent(CDrawContext* context, const CRectangle* dest, const CPoint2D* src);
    // As draw, with the alpha (0..255) over the picture's own; both points snapped to pixel
    // centres.
    virtual void drawAlphaBlend(CDrawContext* context, const CRectangle* dest, const CPoint2D* src,
                                uint8_t alpha);
    // The source area resampled (bilinear) into dest.
    virtual void drawScaled(CDrawContext* context, const CRectangle* src, const CRectangle* dest);
    // Forgets the picture (the store keeps its memory).
    virtual void freePixels();

    // The loaders forget the picture first. A stream or file whose data is no PNG, or ends
    // early, answers false; the bitmap is then valid and keeps what was decoded (0 x 0 when
    // the header was bad), premultiplied.
    virtual bool loadFromFile(const char* path);
    // A member of the module's resource archive; nothing happens to a missing member but the
    // picture being forgotten.
    virtual void loadFromResourceArchive(const char* name);
    // A block of the module's resource table; false when there is none.
    virtual bool loadFromModuleResource(const char* name);
    virtual bool loadFromStream(IVeskPNGStream* stream);

    // A transparent picture of that size to draw into.
    void create(uint32_t width, uint32_t height);
    // Copies the source area (left, top, right, bottom) of the buffer the context draws into to
    // the destination point of this picture, without blending.
    void copyFrom(CDrawContext* context, const CRectangle* source, const CPoint2D* dest);
    bool isValid() const { return valid_; }
    double getWidth() const { return width_; }
    double getHeight() const { return height_; }
    // For reading; pixels written through it must follow create().
    const PixelBufferDesc* getPixelBuffer() const { return &desc_; }
    // Draw into the picture: once either is asked for, the picture counts as changing.
    AggCanvas* getCanvas() const
    {
        forgetRuns();
        return canvas_.get();
    }
    CDrawContext* getDrawContext()
    {
        forgetRuns();
        return context_.get();
    }

    // Sets the context's clip one pixel inside its own at the right and bottom, so that a
    // picture blended straight through the canvas (whose clip box is inclusive) stays inside
    // the context's clip; false, and nothing set, when that leaves nothing. restoreClip puts
    // the clip back.
    static bool clipInside(CDrawContext* context, CRectangle* inner, bool evenWhenEmpty = false);
    static void restoreClip(CDrawContext* context, const CRectangle* inner);
    // A decoded picture's runs of one opaque colour, found once: drawing fills them. Forgotten
    // for good once anything may draw into the picture (null then).
    const AggCanvas::OpaqueRuns* runs() const { return runsKept_ ? &runs_ : nullptr; }

private:
    class PixelTarget;

    void attachCanvas();
    void forgetRuns() const { runsKept_ = false; }

    bool valid_ = false;
    double width_ = 0;
    double height_ = 0;
    CMemoryBitmap store_;
    PixelBufferDesc desc_;
    AggCanvas::OpaqueRuns runs_;
    mutable bool runsKept_ = false;
    std::unique_ptr<AggCanvas> canvas_;
    // Embedded: never counted.
    std::unique_ptr<CDrawContext> context_;
};

} // namespace Vesk
