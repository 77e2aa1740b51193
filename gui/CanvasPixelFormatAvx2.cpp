// The straight blender's AVX2 kernels: the SSE2 ones' arithmetic on eight pixels at a time,
// compiled for AVX2 alone and run only where the processor has it.

#include "gui/CanvasPixelFormat.h"

#if defined(CANVAS_AVX2_KERNELS)

#include <immintrin.h>

#include <cstring>

// Every function below is compiled for AVX2 (GCC and clang alike); the headers above are not.
#define AVX2_KERNEL __attribute__((target("avx2")))

namespace CanvasPixels
{
namespace
{

// Eight pixels in one colour, each with its own coverage, in 16-bit lanes: blend's arithmetic as
// FourCovers does it. A 256-bit register holds four pixels: the in-lane unpacks put pixels 0, 1,
// 4 and 5 in the low half-words' register and 2, 3, 6 and 7 in the high one.
class EightCovers
{
public:
    AVX2_KERNEL explicit EightCovers(const agg::rgba8& c)
        : sourceAlpha_(_mm_set1_epi16(short(c.a))),
          source_(_mm256_setr_epi16(c.b, c.g, c.r, 256, c.b, c.g, c.r, 256, c.b, c.g, c.r, 256, c.b, c.g, c.r, 256)),
          fullKeep_(_mm256_set1_epi16(short(256 - c.a))),
          fullSource_(_mm256_setr_epi16(short(c.b * c.a), short(c.g * c.a), short(c.r * c.a), short(256 * c.a),
                                        short(c.b * c.a), short(c.g * c.a), short(c.r * c.a), short(256 * c.a),
                                        short(c.b * c.a), short(c.g * c.a), short(c.r * c.a), short(256 * c.a),
                                        short(c.b * c.a), short(c.g * c.a), short(c.r * c.a), short(256 * c.a))),
          opaquePixels_(_mm256_set1_epi32(int(uint32_t(c.b) | uint32_t(c.g) << 8 | uint32_t(c.r) << 16 | 0xFF000000u))),
          opaque_(c.a == 255)
    {
    }

    // covers: the eight pixels' coverage bytes, the first in the lowest; not all zero.
    AVX2_KERNEL void blend(uint8_t* p, uint64_t covers) const
    {
        __m256i* pixels = reinterpret_cast<__m256i*>(p);
        const __m256i zero = _mm256_setzero_si256();
        if (covers == ~uint64_t(0))
        {
            if (opaque_)
            {
                _mm256_storeu_si256(pixels, opaquePixels_);
                return;
            }
            const __m256i d = _mm256_loadu_si256(pixels);
            _mm256_storeu_si256(pixels, _mm256_packus_epi16(full(_mm256_unpacklo_epi8(d, zero)),
                                                            full(_mm256_unpackhi_epi8(d, zero))));
            return;
        }
        // Per pixel alpha = c.a x (cover + 1) >> 8, then spread over each pixel's four lanes in
        // the order the in-lane unpacks leave the pixels.
        const __m128i coverBytes = _mm_cvtsi64_si128(static_cast<long long>(covers));
        const __m128i alpha = _mm_srli_epi16(
            _mm_mullo_epi16(_mm_add_epi16(_mm_unpacklo_epi8(coverBytes, _mm_setzero_si128()), _mm_set1_epi16(1)),
                            sourceAlpha_),
            8);
        const __m128i firstPairs = _mm_unpacklo_epi16(alpha, alpha);  // pixels 0 .. 3
        const __m128i secondPairs = _mm_unpackhi_epi16(alpha, alpha); // pixels 4 .. 7
        const __m256i lowAlpha =
            _mm256_set_m128i(_mm_unpacklo_epi32(secondPairs, secondPairs), _mm_unpacklo_epi32(firstPairs, firstPairs));
        const __m256i highAlpha =
            _mm256_set_m128i(_mm_unpackhi_epi32(secondPairs, secondPairs), _mm_unpackhi_epi32(firstPairs, firstPairs));
        const __m256i d = _mm256_loadu_si256(pixels);
        __m256i result = _mm256_packus_epi16(mix(_mm256_unpacklo_epi8(d, zero), lowAlpha),
                                             mix(_mm256_unpackhi_epi8(d, zero), highAlpha));
        if (opaque_)
        {
            // Full coverage of an opaque colour copies it.
            const __m128i full = _mm_cmpeq_epi8(coverBytes, _mm_set1_epi8(-1));
            const __m128i wide = _mm_unpacklo_epi8(full, full);
            const __m256i mask = _mm256_set_m128i(_mm_unpackhi_epi16(wide, wide), _mm_unpacklo_epi16(wide, wide));
            result = _mm256_blendv_epi8(result, opaquePixels_, mask);
        }
        _mm256_storeu_si256(pixels, result);
    }

private:
    // Full coverage of a translucent colour: d x (256 - a) + c x a, in 16-bit lanes.
    AVX2_KERNEL __m256i full(__m256i lanes) const
    {
        return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(lanes, fullKeep_), fullSource_), 8);
    }

    // Part coverage: d + (c - d) x a, with a per pixel.
    AVX2_KERNEL __m256i mix(__m256i d, __m256i a) const
    {
        return _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_slli_epi16(d, 8), _mm256_mullo_epi16(_mm256_sub_epi16(source_, d), a)), 8);
    }

    __m128i sourceAlpha_;
    __m256i source_, fullKeep_, fullSource_, opaquePixels_;
    bool opaque_;
};

} // namespace

AVX2_KERNEL unsigned StraightBlender::blendCoversEightAtATime(uint8_t* p, const uint8_t* covers, unsigned len,
                                                 const agg::rgba8& c)
{
    const EightCovers eight(c);
    unsigned i = 0;
    for (; i + 32 <= len; i += 32)
    {
        // Thirty-two pixels of no coverage are passed over at once.
        const __m256i stretch = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(covers + i));
        if (_mm256_testz_si256(stretch, stretch))
            continue;
        for (unsigned part = 0; part < 32; part += 8)
        {
            uint64_t some;
            std::memcpy(&some, covers + i + part, 8);
            if (some != 0)
                eight.blend(p + 4 * (i + part), some);
        }
    }
    for (; i + 8 <= len; i += 8)
    {
        uint64_t some;
        std::memcpy(&some, covers + i, 8);
        if (some != 0)
            eight.blend(p + 4 * i, some);
    }
    return i;
}

} // namespace CanvasPixels

#undef AVX2_KERNEL

#endif
