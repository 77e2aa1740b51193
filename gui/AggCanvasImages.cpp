// Canvas images: resampled and unscaled drawing of premultiplied buffers, copies and blur.

#include "gui/AggCanvasImpl.h"

// g++ 12 takes the buffer regrowth in AGG's pod_vector for a use after free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
#include <agg_blur.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#include <agg_image_accessors.h>
#include <agg_pixfmt_rgba.h>
#include <agg_span_converter.h>
#include <agg_span_image_filter_rgba.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

using namespace CanvasDetail;

namespace
{
using SourcePixels = agg::pixfmt_bgra32_pre;
using SourceAccessor = agg::image_accessor_clip<SourcePixels>;
using Interpolator = agg::span_interpolator_linear<>;

bool usableImage(const PixelBufferDesc* img)
{
    return img && img->pixels && img->width > 0 && img->height > 0 && img->width < (1u << 24) &&
           img->height < (1u << 24);
}

uint8_t* imageRow(const PixelBufferDesc& img, int y)
{
    return PixelBufferDesc::firstRowOf(img.pixels, img.height, img.stride) + std::ptrdiff_t(y) * img.stride;
}

// Combines each span pixel with the image blend colour and scales it by that colour's alpha.
class ImageSpanTint
{
public:
    ImageSpanTint(int mode, CColorRGBA colour) : mode_(mode), colour_(colour) {}

    void prepare() {}
    void generate(agg::rgba8* span, int, int, unsigned len) const
    {
        if (mode_ != CanvasCompositing::kDestination)
        {
            const CanvasCompositing::Operation op = CanvasCompositing::operation(mode_);
            for (unsigned i = 0; i < len; ++i)
            {
                agg::rgba8& c = span[i];
                // The colour is limited to the span pixel's own alpha.
                const unsigned da = c.a;
                auto limited = [da](unsigned v) { return (v * da + 255) >> 8; };
                uint8_t p[4] = {c.b, c.g, c.r, c.a};
                op(p, limited(colour_.red), limited(colour_.green), limited(colour_.blue), limited(255), 255);
                c = agg::rgba8(p[2], p[1], p[0], p[3]);
            }
        }
        if (colour_.alpha < 255)
        {
            const unsigned a = colour_.alpha;
            for (unsigned i = 0; i < len; ++i)
            {
                agg::rgba8& c = span[i];
                c = agg::rgba8((c.r * a) >> 8, (c.g * a) >> 8, (c.b * a) >> 8, (c.a * a) >> 8);
            }
        }
    }

private:
    int mode_;
    CColorRGBA colour_;
};

template <class SpanGenerator> void renderImageSpans(AggCanvas::Impl& s, SpanGenerator& generator)
{
    ImageSpanTint tint(s.imageBlendMode, s.imageBlendColour);
    agg::span_converter<SpanGenerator, ImageSpanTint> converted(generator, tint);
    if (s.plainBlending())
        s.renderSpans(s.premultipliedBase, converted);
    else
        s.renderSpans(s.premultipliedCompositeBase, converted);
}
} // namespace

void AggCanvas::imageFilter(int filter)
{
    Impl& s = *impl_;
    s.imageFilter = filter;
    agg::image_filter_lut& table = s.filterTable;
    switch (filter)
    {
    case 1:
        table.calculate(agg::image_filter_bilinear(), true);
        break;
    case 2:
        table.calculate(agg::image_filter_hanning(), true);
        break;
    case 3:
        table.calculate(agg::image_filter_hermite(), true);
        break;
    case 4:
        table.calculate(agg::image_filter_quadric(), true);
        break;
    case 5:
        table.calculate(agg::image_filter_bicubic(), true);
        break;
    case 6:
        table.calculate(agg::image_filter_catrom(), true);
        break;
    case 7:
        table.calculate(agg::image_filter_spline16(), true);
        break;
    case 8:
        table.calculate(agg::image_filter_spline36(), true);
        break;
    case 9:
        table.calculate(agg::image_filter_blackman(6.0), true);
        break;
    default: // nearest pixel needs no table
        break;
    }
}

int AggCanvas::imageResample() const
{
    return impl_->imageResample;
}

void AggCanvas::imageBlendMode(int mode)
{
    impl_->imageBlendMode =
        (mode >= 0 && mode < CanvasCompositing::kOperationCount) ? mode : CanvasCompositing::kDestination;
}

void AggCanvas::imageBlendColor(CColorRGBA c)
{
    impl_->imageBlendColour = c;
}

void AggCanvas::transformImage(const PixelBufferDesc* img, int srcX1, int srcY1, int srcX2, int srcY2,
                               double dstX1, double dstY1, double dstX2, double dstY2)
{
    Impl& s = *impl_;
    resetPath();
    moveTo(dstX1, dstY1);
    lineTo(dstX2, dstY1);
    lineTo(dstX2, dstY2);
    lineTo(dstX1, dstY2);
    closePolygon();
    if (!usableImage(img) || srcX1 == srcX2 || srcY1 == srcY2)
        return;

    const double parallelogram[6] = {dstX1, dstY1, dstX2, dstY1, dstX2, dstY2};
    agg::trans_affine matrix(srcX1, srcY1, srcX2, srcY2, parallelogram);
    matrix *= s.transform;
    if (!(std::fabs(matrix.determinant()) > 1e-12))
        return; // a destination without area
    matrix.invert();

    agg::rendering_buffer sourceRows(img->pixels, img->width, img->height, img->stride);
    SourcePixels sourcePixels(sourceRows);
    SourceAccessor source(sourcePixels, agg::rgba8(0, 0, 0, 255));
    Interpolator interpolator(matrix);

    s.rasterizer.reset();
    s.rasterizer.add_path(s.fillChain);
    if (s.imageFilter == 0)
    {
        agg::span_image_filter_rgba_nn<SourceAccessor, Interpolator> generator(source, interpolator);
        renderImageSpans(s, generator);
    }
    else if (s.imageFilter == 1)
    {
        agg::span_image_filter_rgba_bilinear<SourceAccessor, Interpolator> generator(source, interpolator);
        renderImageSpans(s, generator);
    }
    else if (s.filterTable.diameter() == 2)
    {
        agg::span_image_filter_rgba_2x2<SourceAccessor, Interpolator> generator(source, interpolator,
                                                                                s.filterTable);
        renderImageSpans(s, generator);
    }
    else
    {
        agg::span_image_filter_rgba<SourceAccessor, Interpolator> generator(source, interpolator,
                                                                            s.filterTable);
        renderImageSpans(s, generator);
    }
}

namespace
{
// Where an unscaled source rectangle lands: source rows and columns and the destination of
// the first, after clipping to the image and to the destination box. Empty when rows or
// columns is 0.
struct Placement
{
    int srcX = 0, srcY = 0, dstX = 0, dstY = 0, columns = 0, rows = 0;
};

Placement place(const PixelBufferDesc& img, int srcX1, int srcY1, int srcX2, int srcY2, int tx, int ty,
                int clipX1, int clipY1, int clipX2, int clipY2)
{
    Placement p;
    // Source corners inclusive, clipped to the image.
    long long sx1 = std::max(srcX1, 0), sy1 = std::max(srcY1, 0);
    long long sx2 = std::min<long long>(srcX2, img.width - 1LL),
              sy2 = std::min<long long>(srcY2, img.height - 1LL);
    // Destination of the clipped corners, then clipped to the box.
    long long dx1 = tx + sx1 - srcX1, dy1 = ty + sy1 - srcY1;
    long long dx2 = tx + sx2 - srcX1, dy2 = ty + sy2 - srcY1;
    if (dx1 < clipX1)
    {
        sx1 += clipX1 - dx1;
        dx1 = clipX1;
    }
    if (dy1 < clipY1)
    {
        sy1 += clipY1 - dy1;
        dy1 = clipY1;
    }
    dx2 = std::min<long long>(dx2, clipX2);
    dy2 = std::min<long long>(dy2, clipY2);
    if (dx2 < dx1 || dy2 < dy1 || sx2 < sx1 || sy2 < sy1)
        return p;
    p.srcX = int(sx1);
    p.srcY = int(sy1);
    p.dstX = int(dx1);
    p.dstY = int(dy1);
    p.columns = int(std::min(dx2 - dx1, sx2 - sx1) + 1);
    p.rows = int(std::min(dy2 - dy1, sy2 - sy1) + 1);
    return p;
}

// Visits the placed pixels so that, where source and destination share memory, every source
// pixel is read before it is overwritten (backwards when the destination lies further on).
template <class Visit>
void forEachRow(const Placement& p, const PixelBufferDesc& img, agg::rendering_buffer& target, Visit visit)
{
    const uint8_t* firstSource = imageRow(img, p.srcY) + 4 * p.srcX;
    const uint8_t* firstTarget = target.row_ptr(p.dstY) + 4 * p.dstX;
    const bool backwards = firstTarget > firstSource;
    for (int i = 0; i < p.rows; ++i)
    {
        const int row = backwards ? p.rows - 1 - i : i;
        visit(imageRow(img, p.srcY + row) + 4 * p.srcX, target.row_ptr(p.dstY + row) + 4 * p.dstX, backwards);
    }
}

// Where the run of pixels from `from` whose bits under `mask` are `wanted` ends, eight or four
// pixels at a time.
int runEnd(const uint8_t* source, int from, int columns, uint32_t mask, uint32_t wanted)
{
    int end = from;
#if defined(__SSE2__)
    const __m128i masks = _mm_set1_epi32(int(mask));
    const __m128i wanteds = _mm_set1_epi32(int(wanted));
    for (; end + 8 <= columns; end += 8)
    {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4 * end));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4 * end + 16));
        const __m128i same = _mm_and_si128(_mm_cmpeq_epi32(_mm_and_si128(first, masks), wanteds),
                                           _mm_cmpeq_epi32(_mm_and_si128(second, masks), wanteds));
        if (_mm_movemask_epi8(same) != 0xFFFF)
            break;
    }
#endif
    for (; end + 4 <= columns; end += 4)
    {
        uint32_t pixels[4];
        std::memcpy(pixels, source + 4 * end, 16);
        if (((pixels[0] & mask) ^ wanted) | ((pixels[1] & mask) ^ wanted) | ((pixels[2] & mask) ^ wanted) |
            ((pixels[3] & mask) ^ wanted))
            break;
    }
    for (; end < columns; ++end)
    {
        uint32_t pixel;
        std::memcpy(&pixel, source + 4 * end, 4);
        if ((pixel & mask) != wanted)
            break;
    }
    return end;
}

constexpr uint32_t kAlphaBits = 0xFF000000u;

#if defined(__SSE2__)
// Four premultiplied pixels blended at full coverage, what the blender does to each: colours
// ((d x (255 - a)) >> 8) + s (kept to a byte), alpha 255 - (((255 - d) x (255 - a)) >> 8),
// and the pixel left as it is under a source of no alpha.
void blendFourOver(const uint8_t* source, uint8_t* target)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target));
    const __m128i alphaBits = _mm_set1_epi32(int(kAlphaBits));
    const __m128i full = _mm_set1_epi16(255);
    const __m128i alphaLanes = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    // 255 - alpha, spread over each pixel's lanes.
    const __m128i keep = _mm_sub_epi32(_mm_set1_epi32(255), _mm_srli_epi32(s, 24));
    const __m128i keepLanes = _mm_or_si128(keep, _mm_slli_epi32(keep, 16));
    auto lanes = [&](__m128i dl, __m128i sl, __m128i k)
    {
        const __m128i colour = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(dl, k), 8), sl);
        const __m128i alpha = _mm_sub_epi16(full, _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(full, dl), k), 8));
        const __m128i both = _mm_or_si128(_mm_and_si128(alphaLanes, alpha), _mm_andnot_si128(alphaLanes, colour));
        return _mm_and_si128(both, full); // a byte, as the blender's stores keep it
    };
    const __m128i blended =
        _mm_packus_epi16(lanes(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi32(keepLanes, keepLanes)),
                         lanes(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi32(keepLanes, keepLanes)));
    const __m128i none = _mm_cmpeq_epi32(_mm_and_si128(s, alphaBits), zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target),
                     _mm_or_si128(_mm_and_si128(none, d), _mm_andnot_si128(none, blended)));
}
#endif

// One row of premultiplied pixels blended with plain blending at the coverage: transparent runs
// are skipped and opaque ones at full coverage copied, which is what the blender does to each
// of their pixels.
void blendRowOver(const uint8_t* source, uint8_t* target, int columns, uint8_t cover)
{
    const CanvasPixels::PremultipliedBlender blender;
    int i = 0;
    while (i < columns)
    {
        const uint8_t alpha = source[4 * i + CanvasPixels::kAlpha];
        if (alpha == 0)
        {
            i = runEnd(source, i + 1, columns, kAlphaBits, 0);
            continue;
        }
        if (alpha == 255 && cover == 255)
        {
            const int end = runEnd(source, i + 1, columns, kAlphaBits, kAlphaBits);
            std::memcpy(target + 4 * i, source + 4 * i, size_t(end - i) * 4);
            i = end;
            continue;
        }
#if defined(__SSE2__)
        // Pixels of part alpha (edges, glows) four at a time.
        if (cover == 255 && i + 4 <= columns)
        {
            blendFourOver(source + 4 * i, target + 4 * i);
            i += 4;
            continue;
        }
#endif
        const uint8_t* sp = source + 4 * i;
        blender.blend(target + 4 * i,
                      agg::rgba8(sp[CanvasPixels::kRed], sp[CanvasPixels::kGreen], sp[CanvasPixels::kBlue], alpha),
                      cover);
        ++i;
    }
}

// count pixels of one value. Often the first write to the target's memory in a frame, long after
// the last: the processor's string store writes whole lines without reading them first, which
// ordinary stores do.
void fillPixels(uint8_t* target, uint32_t pixel, size_t count)
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    asm volatile("rep stosl" : "+D"(target), "+c"(count) : "a"(pixel) : "memory");
#else
    for (size_t i = 0; i < count; ++i)
        std::memcpy(target + 4 * i, &pixel, 4);
#endif
}

// A row at full alpha (the source from image column srcX on) whose runs of one opaque pixel,
// [first, last), are filled with it: what blendRowOver writes there, without reading them.
void blendRowOverRuns(const uint8_t* source, uint8_t* target, int srcX, int columns,
                      const AggCanvas::OpaqueRuns::Run* first, const AggCanvas::OpaqueRuns::Run* last)
{
    int done = 0;
    for (const AggCanvas::OpaqueRuns::Run* run = first; run != last && done < columns; ++run)
    {
        const int from = std::max(int(run->first) - srcX, done), to = std::min(int(run->end) - srcX, columns);
        if (from >= to)
            continue;
        if (from > done)
            blendRowOver(source + 4 * done, target + 4 * done, from - done, 255);
        fillPixels(target + 4 * from, run->pixel, size_t(to - from));
        done = to;
    }
    if (done < columns)
        blendRowOver(source + 4 * done, target + 4 * done, columns - done, 255);
}

// One row through a compositing operation that leaves a pixel under nothing: runs of empty
// source pixels are skipped.
void compositeRow(const uint8_t* source, uint8_t* target, int columns, CanvasCompositing::Operation op,
                  uint8_t cover)
{
    int i = 0;
    while (i < columns)
    {
        const uint8_t* sp = source + 4 * i;
        uint32_t pixel;
        std::memcpy(&pixel, sp, 4);
        if (pixel == 0)
        {
            i = runEnd(source, i + 1, columns, 0xFFFFFFFFu, 0);
            continue;
        }
        op(target + 4 * i, sp[CanvasPixels::kRed], sp[CanvasPixels::kGreen], sp[CanvasPixels::kBlue],
           sp[CanvasPixels::kAlpha], cover);
        ++i;
    }
}

// True when the placed source rows and the target rows share no byte.
bool apart(const Placement& p, const PixelBufferDesc& img, agg::rendering_buffer& target)
{
    const uint8_t* sourceFirst = imageRow(img, p.srcY);
    const uint8_t* sourceLast = imageRow(img, p.srcY + p.rows - 1);
    const uint8_t* targetFirst = target.row_ptr(p.dstY);
    const uint8_t* targetLast = target.row_ptr(p.dstY + p.rows - 1);
    const uint8_t* sourceLow = std::min(sourceFirst, sourceLast);
    const uint8_t* sourceHigh = std::max(sourceFirst, sourceLast) + std::abs(img.stride);
    const uint8_t* targetLow = std::min(targetFirst, targetLast);
    const uint8_t* targetHigh = std::max(targetFirst, targetLast) + std::abs(target.stride());
    return sourceHigh <= targetLow || targetHigh <= sourceLow;
}

template <class Base> bool boxOf(const Base& base, int* x1, int* y1, int* x2, int* y2)
{
    *x1 = base.xmin();
    *y1 = base.ymin();
    *x2 = base.xmax();
    *y2 = base.ymax();
    return *x1 <= *x2 && *y1 <= *y2;
}
} // namespace

void AggCanvas::OpaqueRuns::find(const PixelBufferDesc& img, uint32_t minimumLength)
{
    rowStarts.clear();
    runs.clear();
    if (!usableImage(&img))
        return;
    minimumLength = std::max(minimumLength, 1u);
    rowStarts.reserve(size_t(img.height) + 1);
    for (uint32_t row = 0; row < img.height; ++row)
    {
        rowStarts.push_back(uint32_t(runs.size()));
        const uint8_t* pixels = imageRow(img, int(row));
        uint32_t x = 0;
        while (x < img.width)
        {
            uint32_t pixel;
            std::memcpy(&pixel, pixels + 4 * size_t(x), 4);
            uint32_t end = x + 1;
            if ((pixel & kAlphaBits) == kAlphaBits)
                end = uint32_t(runEnd(pixels, int(x) + 1, int(img.width), 0xFFFFFFFFu, pixel));
            if (end - x >= minimumLength)
                runs.push_back(Run{x, end, pixel});
            x = end;
        }
    }
    rowStarts.push_back(uint32_t(runs.size()));
}

void AggCanvas::blendImage(const PixelBufferDesc* img, int srcX1, int srcY1, int srcX2, int srcY2,
                           double dstX, double dstY, unsigned alpha, const OpaqueRuns* runs)
{
    Impl& s = *impl_;
    if (!usableImage(img))
        return;
    s.transform.transform(&dstX, &dstY);
    int x1, y1, x2, y2;
    if (!boxOf(s.premultipliedBase, &x1, &y1, &x2, &y2))
        return;
    const uint8_t cover = scaleAlpha(int(std::min(alpha, 255u)), s.masterAlpha);
    if (cover == 0)
        return; // nothing shows; the blend formulas would still nudge the pixels
    const Placement p = place(*img, srcX1, srcY1, srcX2, srcY2, truncateCoordinate(dstX),
                              truncateCoordinate(dstY), x1, y1, x2, y2);
    if (p.rows == 0 || p.columns == 0)
        return;
    const bool plain = s.plainBlending();
    const CanvasCompositing::Operation op = s.premultipliedCompositePixels.blender().op;
    if ((plain || CanvasCompositing::leavesPixelUnderNothing(s.blendMode)) && apart(p, *img, s.buffer))
    {
        // Art is mostly runs of opaque or transparent pixels: copied or skipped, and the runs of
        // one colour known beforehand filled without reading them.
        const bool filled = plain && cover == 255 && runs && runs->covers(*img);
        for (int row = 0; row < p.rows; ++row)
        {
            const uint8_t* source = imageRow(*img, p.srcY + row) + 4 * p.srcX;
            uint8_t* target = s.buffer.row_ptr(p.dstY + row) + 4 * p.dstX;
            if (filled)
                blendRowOverRuns(source, target, p.srcX, p.columns,
                                 runs->runs.data() + runs->rowStarts[size_t(p.srcY + row)],
                                 runs->runs.data() + runs->rowStarts[size_t(p.srcY + row) + 1]);
            else if (plain)
                blendRowOver(source, target, p.columns, cover);
            else
                compositeRow(source, target, p.columns, op, cover);
        }
        return;
    }
    forEachRow(p, *img, s.buffer,
               [&](const uint8_t* source, uint8_t* target, bool backwards)
               {
                   const CanvasPixels::PremultipliedBlender blender;
                   for (int i = 0; i < p.columns; ++i)
                   {
                       const int column = backwards ? p.columns - 1 - i : i;
                       const uint8_t* sp = source + 4 * column;
                       uint8_t* tp = target + 4 * column;
                       const agg::rgba8 c(sp[CanvasPixels::kRed], sp[CanvasPixels::kGreen],
                                          sp[CanvasPixels::kBlue], sp[CanvasPixels::kAlpha]);
                       if (plain)
                           blender.blend(tp, c, cover);
                       else
                           op(tp, c.r, c.g, c.b, c.a, cover);
                   }
               });
}

void AggCanvas::blendImageAt(const PixelBufferDesc* img, double dstX, double dstY, unsigned alpha)
{
    if (!usableImage(img))
        return;
    blendImage(img, 0, 0, int(img->width) - 1, int(img->height) - 1, dstX, dstY, alpha);
}

void AggCanvas::copyImage(const PixelBufferDesc* img, int srcX1, int srcY1, int srcX2, int srcY2, double dstX,
                          double dstY)
{
    Impl& s = *impl_;
    if (!usableImage(img))
        return;
    s.transform.transform(&dstX, &dstY);
    int x1, y1, x2, y2;
    if (!boxOf(s.plainBase, &x1, &y1, &x2, &y2))
        return;
    const Placement p = place(*img, srcX1, srcY1, srcX2, srcY2, truncateCoordinate(dstX),
                              truncateCoordinate(dstY), x1, y1, x2, y2);
    if (p.rows == 0 || p.columns == 0)
        return;
    forEachRow(p, *img, s.buffer,
               [&](const uint8_t* source, uint8_t* target, bool)
               { std::memmove(target, source, size_t(p.columns) * 4); });
}

void AggCanvas::copyImageAt(const PixelBufferDesc* img, double dstX, double dstY)
{
    if (!usableImage(img))
        return;
    copyImage(img, 0, 0, int(img->width) - 1, int(img->height) - 1, dstX, dstY);
}

namespace
{
unsigned blurRadius(double r)
{
    const double rounded = r + 0.5;
    if (!(rounded >= 1)) // also a NaN
        return 0;
    return rounded >= 254 ? 254u : unsigned(rounded);
}
} // namespace

void AggCanvas::blurRect(int x1, int y1, int x2, int y2, double radiusX, double radiusY)
{
    Impl& s = *impl_;
    const int width = int(s.buffer.width());
    const int height = int(s.buffer.height());
    const int left = std::max(x1, 0);
    const int top = std::max(y1, 0);
    const int right = x2 >= width ? width - 1 : x2;
    const int bottom = y2 >= height ? height - 1 : y2;
    if (!(left < right && top < bottom))
        return;
    const unsigned rx = blurRadius(radiusX);
    const unsigned ry = blurRadius(radiusY);
    if (rx == 0 && ry == 0)
        return;
    // A view of the rectangle alone, so that the blur neither reads nor writes around it.
    const unsigned columns = unsigned(right - left + 1);
    const unsigned rows = unsigned(bottom - top + 1);
    const int stride = s.buffer.stride();
    uint8_t* topLeft = s.buffer.row_ptr(top) + 4 * left;
    agg::rendering_buffer area(stride < 0 ? topLeft + std::ptrdiff_t(rows - 1) * stride : topLeft, columns,
                               rows, stride);
    agg::pixfmt_bgra32 pixels(area);
    agg::stack_blur_rgba32(pixels, rx, ry);
}
