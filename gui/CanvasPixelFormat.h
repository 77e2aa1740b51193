#pragma once
// The canvas's views of a 32-bit blue, green, red, alpha buffer, in the shape AGG's renderers
// expect of a pixel format. The blending arithmetic is ours, so that the canvas's integer
// formulas hold whatever AGG version is installed.

#include "gui/CompositeOps.h"

#include <agg_basics.h>
#include <agg_color_rgba.h>
#include <agg_rendering_buffer.h>

#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstdint>
#include <cstring>

namespace CanvasPixels
{

// The straight blender reads a pixel's four bytes as one little-endian word.
static_assert(std::endian::native == std::endian::little);

enum Byte
{
    kBlue = 0,
    kGreen = 1,
    kRed = 2,
    kAlpha = 3
};

// Straight (not premultiplied) colours blended with their alpha and the coverage.
struct StraightBlender
{
    void blend(uint8_t* p, const agg::rgba8& c, unsigned cover) const
    {
        const unsigned alpha = cover == agg::cover_full ? c.a : (c.a * (cover + 1)) >> 8;
        if (alpha == 0)
            return;
        if (alpha == 255)
        {
            p[kBlue] = c.b;
            p[kGreen] = c.g;
            p[kRed] = c.r;
            p[kAlpha] = 255;
            return;
        }
        // Each colour channel (s x alpha + d x (256 - alpha)) >> 8, which equals
        // d + floor((s - d) x alpha / 256); red with blue and green alone share a multiply, as no
        // lane exceeds 16 bits.
        uint32_t d;
        std::memcpy(&d, p, 4);
        const uint32_t keep = 256u - alpha;
        const uint32_t redBlue = ((uint32_t(c.r) << 16 | c.b) * alpha + (d & 0x00FF00FFu) * keep) >> 8;
        const uint32_t green = (uint32_t(c.g) * alpha + ((d >> 8) & 0xFFu) * keep) >> 8;
        const uint32_t da = d >> 24;
        const uint32_t a = (alpha + da - ((alpha * da + 255u) >> 8)) & 0xFFu;
        d = (redBlue & 0x00FF00FFu) | green << 8 | a << 24;
        std::memcpy(p, &d, 4);
    }

    // len pixels from p with one colour and coverage: the same arithmetic as blend, four
    // pixels at a time where SSE2 is there.
    void blendLine(uint8_t* p, unsigned len, const agg::rgba8& c, unsigned cover) const
    {
        const unsigned alpha = cover == agg::cover_full ? c.a : (c.a * (cover + 1)) >> 8;
        if (alpha == 0)
            return;
        if (alpha == 255)
        {
            const uint32_t pixel = uint32_t(c.b) | uint32_t(c.g) << 8 | uint32_t(c.r) << 16 | 0xFF000000u;
            for (unsigned i = 0; i < len; ++i, p += 4)
                std::memcpy(p, &pixel, 4);
            return;
        }
        unsigned i = 0;
#if defined(__SSE2__)
        // Per 16-bit lane: colour (d x (256 - alpha) + s x alpha) >> 8; alpha lanes take
        // (d x alpha + 255) >> 8 =: q and become alpha + d - q.
        const short keep = short(256 - alpha);
        const short a = short(alpha);
        const __m128i multiplier = _mm_setr_epi16(keep, keep, keep, a, keep, keep, keep, a);
        const __m128i offset = _mm_setr_epi16(short(c.b * alpha), short(c.g * alpha), short(c.r * alpha), 255,
                                              short(c.b * alpha), short(c.g * alpha), short(c.r * alpha), 255);
        const __m128i alphaLanes = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
        const __m128i alphaAdded = _mm_setr_epi16(0, 0, 0, a, 0, 0, 0, a);
        const __m128i zero = _mm_setzero_si128();
        auto lanes = [&](__m128i d)
        {
            const __m128i t = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(d, multiplier), offset), 8);
            const __m128i alphaResult = _mm_sub_epi16(_mm_add_epi16(d, alphaAdded), t);
            return _mm_or_si128(_mm_and_si128(alphaLanes, alphaResult), _mm_andnot_si128(alphaLanes, t));
        };
        for (; i + 4 <= len; i += 4, p += 16)
        {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i low = lanes(_mm_unpacklo_epi8(d, zero));
            const __m128i high = lanes(_mm_unpackhi_epi8(d, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(low, high));
        }
#endif
        const agg::rgba8 full(c.r, c.g, c.b, uint8_t(alpha));
        for (; i < len; ++i, p += 4)
            blend(p, full, agg::cover_full);
    }

    // len pixels from p with one colour, each with its own coverage: the same arithmetic as
    // blend for each, four pixels at a time where SSE2 is there; pixels of no coverage stay.
    void blendCovers(uint8_t* p, const uint8_t* covers, unsigned len, const agg::rgba8& c) const
    {
        unsigned i = 0;
#if defined(__SSE2__)
        // Per pixel alpha = c.a x (cover + 1) >> 8 (c.a itself at full coverage, 0 at none),
        // spread over the pixel's four 16-bit lanes; then blend's formulas lane by lane, and
        // an opaque result a plain copy.
        const __m128i zero = _mm_setzero_si128();
        const __m128i one = _mm_set1_epi16(1);
        const __m128i sourceAlpha = _mm_set1_epi16(short(c.a));
        const __m128i colour = _mm_setr_epi16(c.b, c.g, c.r, 0, c.b, c.g, c.r, 0);
        const __m128i opaqueColour = _mm_setr_epi16(c.b, c.g, c.r, 255, c.b, c.g, c.r, 255);
        const __m128i alphaLanes = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
        const __m128i full = _mm_set1_epi16(256);
        const __m128i rounding = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
        const __m128i opaque = _mm_set1_epi16(255);
        auto lanes = [&](__m128i d, __m128i alpha)
        {
            const __m128i keep = _mm_sub_epi16(full, alpha);
            // Colour lanes: (s x alpha + d x keep) >> 8; alpha lanes: (d x alpha + 255) >> 8.
            const __m128i multiplier = _mm_or_si128(_mm_and_si128(alphaLanes, alpha), _mm_andnot_si128(alphaLanes, keep));
            const __m128i t = _mm_srli_epi16(
                _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(d, multiplier), _mm_mullo_epi16(colour, alpha)), rounding),
                8);
            const __m128i alphaResult = _mm_sub_epi16(_mm_add_epi16(d, alpha), t);
            const __m128i blended = _mm_or_si128(_mm_and_si128(alphaLanes, alphaResult), _mm_andnot_si128(alphaLanes, t));
            const __m128i copy = _mm_cmpeq_epi16(alpha, opaque);
            return _mm_or_si128(_mm_and_si128(copy, opaqueColour), _mm_andnot_si128(copy, blended));
        };
        for (; i + 4 <= len; i += 4, p += 16)
        {
            uint32_t four;
            std::memcpy(&four, covers + i, 4);
            if (four == 0)
                continue;
            const __m128i cover = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(four)), zero);
            const __m128i alpha = _mm_srli_epi16(_mm_mullo_epi16(_mm_add_epi16(cover, one), sourceAlpha), 8);
            const __m128i pairs = _mm_unpacklo_epi16(alpha, alpha);
            const __m128i low = _mm_unpacklo_epi32(pairs, pairs);
            const __m128i high = _mm_unpackhi_epi32(pairs, pairs);
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                             _mm_packus_epi16(lanes(_mm_unpacklo_epi8(d, zero), low), lanes(_mm_unpackhi_epi8(d, zero), high)));
        }
#endif
        for (; i < len; ++i, p += 4)
            if (covers[i] != 0)
                blend(p, c, covers[i]);
    }
};

// Premultiplied pixels (images) blended with the coverage as their extra alpha.
struct PremultipliedBlender
{
    void blend(uint8_t* p, const agg::rgba8& c, unsigned cover) const
    {
        if (c.a == 0)
            return;
        if (cover == agg::cover_full)
        {
            if (c.a == 255)
            {
                copy(p, c);
                return;
            }
            const unsigned s1a = 255u - c.a;
            p[kBlue] = uint8_t(((p[kBlue] * s1a) >> 8) + c.b);
            p[kGreen] = uint8_t(((p[kGreen] * s1a) >> 8) + c.g);
            p[kRed] = uint8_t(((p[kRed] * s1a) >> 8) + c.r);
            p[kAlpha] = uint8_t(255 - (((255 - p[kAlpha]) * s1a) >> 8));
            return;
        }
        const unsigned k = cover + 1;
        const unsigned sa = (k * c.a) >> 8;
        if (sa == 255)
        {
            copy(p, c);
            return;
        }
        const unsigned s1a = 255 - sa;
        p[kBlue] = uint8_t((k * c.b + p[kBlue] * s1a) >> 8);
        p[kGreen] = uint8_t((k * c.g + p[kGreen] * s1a) >> 8);
        p[kRed] = uint8_t((k * c.r + p[kRed] * s1a) >> 8);
        p[kAlpha] = uint8_t(255 - (((255 - p[kAlpha]) * s1a) >> 8));
    }

    static void copy(uint8_t* p, const agg::rgba8& c)
    {
        p[kBlue] = c.b;
        p[kGreen] = c.g;
        p[kRed] = c.r;
        p[kAlpha] = c.a;
    }
};

// One of the compositing operations; straight sources are premultiplied by their alpha first.
struct CompositeBlender
{
    CanvasCompositing::Operation op = CanvasCompositing::operation(3);
    bool premultipliedSource = false;

    void blend(uint8_t* p, const agg::rgba8& c, unsigned cover) const
    {
        if (premultipliedSource)
        {
            op(p, c.r, c.g, c.b, c.a, cover);
            return;
        }
        auto pre = [&c](unsigned v) { return (v * c.a + 255) >> 8; };
        op(p, pre(c.r), pre(c.g), pre(c.b), c.a, cover);
    }
};

template <class Blender> class PixelFormat
{
public:
    using color_type = agg::rgba8;
    using order_type = agg::order_bgra;
    using value_type = agg::int8u;
    using row_data = agg::rendering_buffer::row_data;
    enum
    {
        pix_width = 4,
        pix_step = 4
    };

    explicit PixelFormat(agg::rendering_buffer& buffer) : buffer_(&buffer) {}

    Blender& blender() { return blender_; }
    const Blender& blender() const { return blender_; }

    unsigned width() const { return buffer_->width(); }
    unsigned height() const { return buffer_->height(); }
    int stride() const { return buffer_->stride(); }
    agg::int8u* row_ptr(int y) { return buffer_->row_ptr(y); }
    const agg::int8u* row_ptr(int y) const { return buffer_->row_ptr(y); }
    row_data row(int y) const { return buffer_->row(y); }
    agg::int8u* pix_ptr(int x, int y) { return buffer_->row_ptr(y) + x * pix_width; }
    const agg::int8u* pix_ptr(int x, int y) const { return buffer_->row_ptr(y) + x * pix_width; }

    color_type pixel(int x, int y) const
    {
        const agg::int8u* p = pix_ptr(x, y);
        return color_type(p[kRed], p[kGreen], p[kBlue], p[kAlpha]);
    }

    void copy_pixel(int x, int y, const color_type& c) { put(pix_ptr(x, y), c); }
    void blend_pixel(int x, int y, const color_type& c, agg::cover_type cover)
    {
        blender_.blend(pix_ptr(x, y), c, cover);
    }

    void copy_hline(int x, int y, unsigned len, const color_type& c)
    {
        agg::int8u* p = pix_ptr(x, y);
        for (unsigned i = 0; i < len; ++i, p += pix_width)
            put(p, c);
    }
    void copy_vline(int x, int y, unsigned len, const color_type& c)
    {
        for (unsigned i = 0; i < len; ++i)
            put(pix_ptr(x, y + int(i)), c);
    }
    void blend_hline(int x, int y, unsigned len, const color_type& c, agg::cover_type cover)
    {
        agg::int8u* p = pix_ptr(x, y);
        if constexpr (requires { blender_.blendLine(p, len, c, cover); })
            blender_.blendLine(p, len, c, cover);
        else
            for (unsigned i = 0; i < len; ++i, p += pix_width)
                blender_.blend(p, c, cover);
    }
    void blend_vline(int x, int y, unsigned len, const color_type& c, agg::cover_type cover)
    {
        for (unsigned i = 0; i < len; ++i)
            blender_.blend(pix_ptr(x, y + int(i)), c, cover);
    }
    void blend_solid_hspan(int x, int y, unsigned len, const color_type& c, const agg::cover_type* covers)
    {
        agg::int8u* p = pix_ptr(x, y);
        for (unsigned i = 0; i < len; ++i, p += pix_width)
            blender_.blend(p, c, covers[i]);
    }
    void blend_solid_vspan(int x, int y, unsigned len, const color_type& c, const agg::cover_type* covers)
    {
        for (unsigned i = 0; i < len; ++i)
            blender_.blend(pix_ptr(x, y + int(i)), c, covers[i]);
    }
    void copy_color_hspan(int x, int y, unsigned len, const color_type* colors)
    {
        agg::int8u* p = pix_ptr(x, y);
        for (unsigned i = 0; i < len; ++i, p += pix_width)
            put(p, colors[i]);
    }
    void copy_color_vspan(int x, int y, unsigned len, const color_type* colors)
    {
        for (unsigned i = 0; i < len; ++i)
            put(pix_ptr(x, y + int(i)), colors[i]);
    }
    void blend_color_hspan(int x, int y, unsigned len, const color_type* colors,
                           const agg::cover_type* covers, agg::cover_type cover)
    {
        agg::int8u* p = pix_ptr(x, y);
        for (unsigned i = 0; i < len; ++i, p += pix_width)
            blender_.blend(p, colors[i], covers ? covers[i] : cover);
    }
    void blend_color_vspan(int x, int y, unsigned len, const color_type* colors,
                           const agg::cover_type* covers, agg::cover_type cover)
    {
        for (unsigned i = 0; i < len; ++i)
            blender_.blend(pix_ptr(x, y + int(i)), colors[i], covers ? covers[i] : cover);
    }

private:
    static void put(agg::int8u* p, const color_type& c)
    {
        p[kBlue] = c.b;
        p[kGreen] = c.g;
        p[kRed] = c.r;
        p[kAlpha] = c.a;
    }

    agg::rendering_buffer* buffer_;
    Blender blender_{};
};

using StraightPixels = PixelFormat<StraightBlender>;
using PremultipliedPixels = PixelFormat<PremultipliedBlender>;
using CompositePixels = PixelFormat<CompositeBlender>;

} // namespace CanvasPixels
