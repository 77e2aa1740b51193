// Canvas state: construction, attachment, clipping, clearing, colours and blend mode.

#include "gui/AggCanvasImpl.h"

#include <agg_gamma_functions.h>

#include <algorithm>
#include <cmath>

using namespace CanvasDetail;

namespace CanvasDetail
{
// Multiplies the byte value of alpha by factor. NaN and non-positive results give 0 and results of
// 255 or more give 255; anything else is truncated. For example, 200 × 0.5 gives 100, and 255 ×
// 1.2 = 306 gives 255.
uint8_t scaleAlpha(int alpha, double factor)
{
    const double scaled = toByte(alpha) * factor;
    if (!(scaled > 0)) // also a NaN
        return 0;
    return scaled >= 255 ? 255 : uint8_t(scaled);
}

// Values truncate toward zero: 2.7 gives 2 and −2.7 gives −2. Magnitudes of 1e9 or more clamp to
// ±1e9, and NaN, which passes neither comparison, gives 0.
int truncateCoordinate(double v)
{
    if (!(std::fabs(v) < 1e9))
        return v > 0 ? 1000000000 : (v < 0 ? -1000000000 : 0);
    return int(v);
}
} // namespace CanvasDetail

namespace
{
// The rasterizer counts in 1/256 pixel within 32 bits.
double rasterLimit(double v)
{
    // 8e6 × 256 = 2.048e9, which stays under the int32 limit of about 2.147e9. NaN maps to 0.
    if (!(std::fabs(v) < 8e6))
        return v > 0 ? 8e6 : (v < 0 ? -8e6 : 0);
    return v;
}

// min(1, x^g): the rasterizer's coverage gamma.
struct PowerGamma
{
    double exponent;
    // pow can exceed 1 for inputs above 1, so the result is capped to keep coverage at full at
    // most.
    double operator()(double x) const { return std::min(1.0, std::pow(x, exponent)); }
};
} // namespace

AggCanvas::Impl::Impl()
{
    // The premultiplied composite path is told that its source colours are already premultiplied.
    premultipliedCompositePixels.blender().premultipliedSource = true;
    rasterizer.filling_rule(agg::fill_non_zero);
    rasterizer.auto_close(true);
    rasterizer.gamma(agg::gamma_none());
    curves.approximation_method(agg::curve_div);
    curves.approximation_scale(1.0);
    curves.angle_tolerance(0.0);
    curves.cusp_limit(0.0);
    // The stroker starts from the member lineWidth's initial value; attach later sets both to 1.0.
    stroke.width(lineWidth);
    stroke.line_cap(agg::round_cap);
    stroke.line_join(agg::round_join);
    stroke.miter_limit(4.0);
    stroke.inner_join(agg::inner_miter);
    stroke.inner_miter_limit(1.01);
    stroke.approximation_scale(1.0);
    // AGG builds the bilinear filter table once, normalized.
    filterTable.calculate(agg::image_filter_bilinear(), true);
}

void AggCanvas::Impl::setClipBox(double x1, double y1, double x2, double y2)
{
    clip[0] = x1;
    clip[1] = y1;
    clip[2] = x2;
    clip[3] = y2;
    // Renderer bases clip on integers. A box of (10.7, 0, 100.2, 50) becomes (10, 0, 100, 50), and
    // each base then narrows it to its buffer.
    const int ix1 = truncateCoordinate(x1), iy1 = truncateCoordinate(y1);
    const int ix2 = truncateCoordinate(x2), iy2 = truncateCoordinate(y2);
    plainBase.clip_box(ix1, iy1, ix2, iy2);
    compositeBase.clip_box(ix1, iy1, ix2, iy2);
    premultipliedBase.clip_box(ix1, iy1, ix2, iy2);
    premultipliedCompositeBase.clip_box(ix1, iy1, ix2, iy2);
    // The LCD clip counts three subpixel columns per pixel, taken from the base's box after
    // clamping: pixels 10 to 100 become columns 30 to 300. A box that misses the buffer leaves the
    // base with xmin > xmax and the LCD clip empty.
    if (plainBase.xmin() <= plainBase.xmax() && plainBase.ymin() <= plainBase.ymax())
        lcdClip = {3 * plainBase.xmin(), plainBase.ymin(), 3 * plainBase.xmax(), plainBase.ymax()};
    else
        lcdClip = {};
    // The rasterizer keeps fractional bounds, limited to what its fixed-point coordinates can
    // hold.
    rasterizer.clip_box(rasterLimit(x1), rasterLimit(y1), rasterLimit(x2), rasterLimit(y2));
}

// Maps (1, 1) through the linear part and scales by its length over √2. A uniform scale of 2 gives
// (2, 2), length 2.828, × 0.7071 = 2, so lengths double.
double AggCanvas::Impl::worldToDevice(double length) const
{
    if (transform.is_identity())
        return length;
    double x = 1.0, y = 1.0;
    transform.transform_2x2(&x, &y);
    return std::sqrt(x * x + y * y) * 0.7071068 * length;
}

AggCanvas::AggCanvas() : impl_(std::make_unique<Impl>()) {}

AggCanvas::~AggCanvas() = default;

void AggCanvas::attach(const PixelBufferDesc* desc)
{
    // A null description detaches, leaving an empty buffer.
    if (!desc)
        return attach(nullptr, 0, 0, 0);
    attach(desc->pixels, desc->width, desc->height, desc->stride);
}

void AggCanvas::attach(uint8_t* pixels, unsigned width, unsigned height, int stride)
{
    Impl& s = *impl_;
    // A buffer without pixels is drawn as an empty one.
    const bool usable = pixels && width && height;
    // Null pixels, or a zero width or height, attach an empty buffer, so clears and drawing find
    // nothing to write.
    s.buffer.attach(usable ? pixels : nullptr, usable ? width : 0, usable ? height : 0, usable ? stride : 0);
    s.plainBase.reset_clipping(true);
    s.compositeBase.reset_clipping(true);
    s.premultipliedBase.reset_clipping(true);
    s.premultipliedCompositeBase.reset_clipping(true);
    // A 100-pixel-wide buffer gives LCD columns 0 to 297, the same as 3 × the last pixel index
    // that setClipBox derives.
    if (usable)
        s.lcdClip = {0, 0, 3 * int(width) - 3, int(height) - 1};
    else
        s.lcdClip = {};
    s.transform.reset();
    lineWidth(1.0);
    s.line = {0, 0, 0, scaleAlpha(255, s.masterAlpha)};
    s.fill = {255, 255, 255, scaleAlpha(255, s.masterAlpha)};
    s.fillGradient.kind = kSolid;
    s.lineGradient.kind = kSolid;
    s.alignHorizontal = 0;
    s.alignVertical = 1;
    // Also recomputes the integer, LCD and rasterizer clips from this full-buffer box.
    clipBox(0, 0, usable ? width : 0, usable ? height : 0);
    s.stroke.line_cap(agg::round_cap);
    s.stroke.line_join(agg::round_join);
    s.fontEngine.flipY(true);
    imageFilter(1);
    s.imageResample = 0;
    s.masterAlpha = 1.0;
    s.gamma = 1.0;
    s.rasterizer.gamma(agg::gamma_none());
    s.blendMode = kBlendAlpha;
    // attached keeps what the caller passed, even when unusable, and getBuffer hands exactly that
    // back.
    s.attached.pixels = pixels;
    s.attached.width = width;
    s.attached.height = height;
    s.attached.stride = stride;
}

void AggCanvas::getBuffer(PixelBufferDesc* out) const
{
    *out = impl_->attached;
    // firstRow is not stored; it is worked out again from the stored pixels, height and stride.
    out->firstRow = PixelBufferDesc::firstRowOf(out->pixels, out->height, out->stride);
}

void AggCanvas::clipBox(double x1, double y1, double x2, double y2)
{
    impl_->setClipBox(x1, y1, x2, y2);
}

namespace
{
// Bounds are inclusive and four bytes per pixel. The caller has to keep them inside the buffer,
// since nothing is clipped here.
void fillRows(agg::rendering_buffer& buffer, int x1, int y1, int x2, int y2, const uint8_t pixel[4])
{
    for (int y = y1; y <= y2; ++y)
    {
        uint8_t* p = buffer.row_ptr(y) + 4 * x1;
        for (int x = x1; x <= x2; ++x, p += 4)
            std::copy(pixel, pixel + 4, p);
    }
}
} // namespace

void AggCanvas::clearAll(int r, int g, int b, int a)
{
    Impl& s = *impl_;
    // With nothing attached there are no rows to fill.
    if (s.buffer.width() == 0)
        return;
    // Bytes are written in b, g, r, a order and replace the pixels without blending. Only alpha is
    // scaled by the master alpha.
    const uint8_t pixel[4] = {toByte(b), toByte(g), toByte(r), scaleAlpha(a, s.masterAlpha)};
    fillRows(s.buffer, 0, 0, int(s.buffer.width()) - 1, int(s.buffer.height()) - 1, pixel);
}

void AggCanvas::clearAll(CColorRGBA c)
{
    clearAll(c.red, c.green, c.blue, c.alpha);
}

void AggCanvas::clearClipBox(int r, int g, int b, int a)
{
    Impl& s = *impl_;
    // An empty clip box, such as one that missed the buffer, clears nothing.
    if (s.plainBase.xmin() > s.plainBase.xmax() || s.plainBase.ymin() > s.plainBase.ymax())
        return;
    const uint8_t pixel[4] = {toByte(b), toByte(g), toByte(r), scaleAlpha(a, s.masterAlpha)};
    fillRows(s.buffer, s.plainBase.xmin(), s.plainBase.ymin(), s.plainBase.xmax(), s.plainBase.ymax(), pixel);
}

void AggCanvas::clearClipBox(CColorRGBA c)
{
    clearClipBox(c.red, c.green, c.blue, c.alpha);
}

void AggCanvas::masterAlpha(double alpha)
{
    // Colours already set keep the alpha they were scaled with; only later colour calls, clears
    // and blendPixel use the new factor.
    impl_->masterAlpha = alpha;
}

double AggCanvas::masterAlpha() const
{
    return impl_->masterAlpha;
}

void AggCanvas::antiAliasGamma(double gamma)
{
    Impl& s = *impl_;
    s.gamma = gamma;
    // NaN switches coverage gamma off. Any other value becomes the exponent, so gamma 2 turns
    // coverage 0.5 into 0.25.
    if (std::isnan(gamma))
        s.rasterizer.gamma(agg::gamma_none());
    else
        s.rasterizer.gamma(PowerGamma{gamma});
}

void AggCanvas::fillColor(CColorRGBA c)
{
    fillColor(c.red, c.green, c.blue, c.alpha);
}

void AggCanvas::fillColor(int r, int g, int b, int a)
{
    Impl& s = *impl_;
    s.fill = {toByte(r), toByte(g), toByte(b), scaleAlpha(a, s.masterAlpha)};
    // Setting a solid colour drops any fill gradient.
    s.fillGradient.kind = kSolid;
}

CColorRGBA AggCanvas::fillColor() const
{
    return impl_->fill;
}

void AggCanvas::lineColor(CColorRGBA c)
{
    lineColor(c.red, c.green, c.blue, c.alpha);
}

void AggCanvas::lineColor(int r, int g, int b, int a)
{
    Impl& s = *impl_;
    s.line = {toByte(r), toByte(g), toByte(b), scaleAlpha(a, s.masterAlpha)};
    s.lineGradient.kind = kSolid;
}

CColorRGBA AggCanvas::lineColor() const
{
    return impl_->line;
}

void AggCanvas::noFill()
{
    impl_->fill = {0, 0, 0, 0};
    impl_->fillGradient.kind = kSolid;
}

void AggCanvas::noLine()
{
    impl_->line = {0, 0, 0, 0};
    impl_->lineGradient.kind = kSolid;
}

void AggCanvas::lineWidth(double width)
{
    impl_->lineWidth = width;
    impl_->stroke.width(width);
}

double AggCanvas::lineWidth() const
{
    return impl_->lineWidth;
}

void AggCanvas::blendMode(int mode)
{
    Impl& s = *impl_;
    // An out-of-range mode falls back to kBlendAlpha and leaves the composite blenders' operation
    // untouched.
    if (mode < 0 || mode >= CanvasCompositing::kOperationCount)
    {
        s.blendMode = kBlendAlpha;
        return;
    }
    s.blendMode = mode;
    // Both composite paths are given the same operation, so straight and premultiplied sources
    // blend alike.
    s.compositePixels.blender().op = CanvasCompositing::operation(mode);
    s.premultipliedCompositePixels.blender().op = CanvasCompositing::operation(mode);
}

void AggCanvas::alignPoint(double* x, double* y) const
{
    const Impl& s = *impl_;
    // Snaps to a pixel centre in device space, so device x 10.2 becomes 10.5 and −0.3 becomes
    // −0.5, then maps back to world coordinates.
    s.transform.transform(x, y);
    *x = std::floor(*x) + 0.5;
    *y = std::floor(*y) + 0.5;
    s.transform.inverse_transform(x, y);
}

void AggCanvas::blendPixel(int x, int y, const CColorRGBA* colour)
{
    Impl& s = *impl_;
    // A null colour, or a point outside the plain base's clip box, is ignored.
    if (!colour || !s.plainBase.inbox(x, y))
        return;
    const uint8_t cover = scaleAlpha(colour->alpha, s.masterAlpha);
    // Blends straight onto the plain pixels with the colour's scaled alpha as cover, whatever the
    // blend mode.
    CanvasPixels::StraightBlender().blend(s.plainPixels.pix_ptr(x, y), toAgg(*colour), cover);
}

bool AggCanvas::drawsPlainly() const
{
    const Impl& s = *impl_;
    // True only with plain blending, a master alpha of exactly 1.0 and an identity transform.
    return s.plainBlending() && s.masterAlpha == 1.0 && s.transform.is_identity();
}
