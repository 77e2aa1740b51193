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

// x86 processors may run AVX2 kernels beside the SSE2 ones, chosen when the program runs.
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define CANVAS_AVX2_KERNELS 1
#endif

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
        const agg::rgba8 full(c.r, c.g, c.b, uint8_t(alpha));
        unsigned i = 0;
#if defined(__SSE2__)
        const FourCovers four(full);
        for (; i + 4 <= len; i += 4)
            four.blend(p + 4 * i, 0xFFFFFFFFu);
#endif
        for (; i < len; ++i)
            blend(p + 4 * i, full, agg::cover_full);
    }

    // len pixels from p with one colour, each with its own coverage: the same arithmetic as
    // blend for each; stretches of no coverage skipped and full ones blended with the colour's
    // own alpha, eight pixels at a time where AVX2 is there, else four where SSE2 is.
    void blendCovers(uint8_t* p, const uint8_t* covers, unsigned len, const agg::rgba8& c) const
    {
        unsigned done = 0;
#if defined(CANVAS_AVX2_KERNELS)
        if (hasAvx2())
            done = blendCoversEightAtATime(p, covers, len, c);
#endif
        blendCoversFourAtATime(p + 4 * done, covers + done, len - done, c);
    }

    // The same, four pixels at a time where SSE2 is there, whatever the processor offers more.
    void blendCoversFourAtATime(uint8_t* p, const uint8_t* covers, unsigned len, const agg::rgba8& c) const
    {
        unsigned i = 0;
#if defined(__SSE2__)
        const FourCovers four(c);
        for (; i + 8 <= len; i += 8)
        {
            uint64_t eight;
            std::memcpy(&eight, covers + i, 8);
            if (eight == 0)
                continue;
            four.blend(p + 4 * i, uint32_t(eight));
            four.blend(p + 4 * i + 16, uint32_t(eight >> 32));
        }
        if (i + 4 <= len)
        {
            uint32_t last;
            std::memcpy(&last, covers + i, 4);
            four.blend(p + 4 * i, last);
            i += 4;
        }
#endif
        for (; i < len; ++i)
            if (covers[i] != 0)
                blend(p + 4 * i, c, covers[i]);
    }

#if defined(CANVAS_AVX2_KERNELS)
    // Whether the processor runs AVX2, asked once.
    static bool hasAvx2()
    {
        static const bool avx2 = __builtin_cpu_supports("avx2");
        return avx2;
    }
    // blendCovers on AVX2 processors, eight pixels at a time: how many pixels from the first it
    // blended (a multiple of eight; the rest is the caller's).
    static unsigned blendCoversEightAtATime(uint8_t* p, const uint8_t* covers, unsigned len, const agg::rgba8& c);
#endif

private:
#if defined(__SSE2__)
    // Four pixels in one colour, each with its own coverage, in 16-bit lanes. With the pixel's
    // alpha a = c.a x (cover + 1) >> 8, blend's colour channel (s x a + d x (256 - a)) >> 8 and
    // its alpha a + d - ((d x a + 255) >> 8) are both (256 x d + (s - d) x a) >> 8, taking s = 256
    // for the alpha lane; every sum fits sixteen bits. An opaque result is the colour itself.
    class FourCovers
    {
    public:
        explicit FourCovers(const agg::rgba8& c)
            : sourceAlpha_(_mm_set1_epi16(short(c.a))),
              source_(_mm_setr_epi16(c.b, c.g, c.r, 256, c.b, c.g, c.r, 256)),
              fullKeep_(_mm_set1_epi16(short(256 - c.a))),
              fullSource_(_mm_setr_epi16(short(c.b * c.a), short(c.g * c.a), short(c.r * c.a), short(256 * c.a),
                                         short(c.b * c.a), short(c.g * c.a), short(c.r * c.a), short(256 * c.a))),
              opaquePixels_(_mm_set1_epi32(int(uint32_t(c.b) | uint32_t(c.g) << 8 | uint32_t(c.r) << 16 | 0xFF000000u))),
              opaque_(c.a == 255)
        {
        }

        // covers: the four pixels' coverage bytes, the first in the lowest.
        void blend(uint8_t* p, uint32_t covers) const
        {
            if (covers == 0)
                return;
            __m128i* pixels = reinterpret_cast<__m128i*>(p);
            if (covers == 0xFFFFFFFFu)
            {
                if (opaque_)
                {
                    _mm_storeu_si128(pixels, opaquePixels_);
                    return;
                }
                // The alpha is the colour's own: (d x (256 - a) + s x a) >> 8 with constants.
                const __m128i d = _mm_loadu_si128(pixels);
                const __m128i zero = _mm_setzero_si128();
                auto full = [this](__m128i lanes)
                { return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(lanes, fullKeep_), fullSource_), 8); };
                _mm_storeu_si128(pixels, _mm_packus_epi16(full(_mm_unpacklo_epi8(d, zero)), full(_mm_unpackhi_epi8(d, zero))));
                return;
            }
            const __m128i zero = _mm_setzero_si128();
            const __m128i coverBytes = _mm_cvtsi32_si128(int(covers));
            const __m128i alpha = _mm_srli_epi16(
                _mm_mullo_epi16(_mm_add_epi16(_mm_unpacklo_epi8(coverBytes, zero), _mm_set1_epi16(1)), sourceAlpha_), 8);
            const __m128i pairs = _mm_unpacklo_epi16(alpha, alpha);
            auto mix = [this](__m128i d, __m128i a)
            {
                return _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(d, 8), _mm_mullo_epi16(_mm_sub_epi16(source_, d), a)), 8);
            };
            const __m128i d = _mm_loadu_si128(pixels);
            __m128i result = _mm_packus_epi16(mix(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(pairs, pairs)),
                                              mix(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(pairs, pairs)));
            if (opaque_)
            {
                // Full coverage of an opaque colour copies it.
                const __m128i full = _mm_cmpeq_epi8(coverBytes, _mm_set1_epi8(-1));
                const __m128i wide = _mm_unpacklo_epi8(full, full);
                const __m128i mask = _mm_unpacklo_epi16(wide, wide);
                result = _mm_or_si128(_mm_and_si128(mask, opaquePixels_), _mm_andnot_si128(mask, result));
            }
            _mm_storeu_si128(pixels, result);
        }

    private:
        __m128i sourceAlpha_, source_, fullKeep_, fullSource_, opaquePixels_;
        bool opaque_;
    };
#endif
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
