// Canvas text: selecting a face, measuring and drawing UTF-8 text glyph by glyph from the glyph
// cache, with LCD sub-pixel blending for render type 2.

#include "gui/AggCanvasImpl.h"
#include "gui/CoverageLayering.h"

#include <agg_conv_transform.h>
#include <agg_renderer_scanline.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace CanvasDetail;

namespace
{
enum RenderType
{
    kMonoText = 0,
    kGrayText = 1,
    kLcdText = 2,
    kOutlineText = 3,
};

// The glyph cache keys glyphs by code point in 256 pages of 256, so code points above the
// basic plane would alias ones below it; they are drawn as absent.
constexpr unsigned kLastCachedCode = 0xFFFF;

// Decodes UTF-8 up to the terminating zero byte, never past it. Malformed sequences (stray
// continuation bytes, bad lead bytes, sequences cut short) yield nothing and decoding goes on
// at the next byte that can start a character.
class Utf8Reader
{
public:
    explicit Utf8Reader(const char* text) : p_(reinterpret_cast<const unsigned char*>(text)) {}

    // False at the end of the text.
    bool next(unsigned* code)
    {
        while (*p_)
        {
            const unsigned lead = *p_++;
            if (lead < 0x80)
            {
                *code = lead;
                return true;
            }
            int length = 0;
            if ((lead & 0xE0) == 0xC0)
                length = 2;
            else if ((lead & 0xF0) == 0xE0)
                length = 3;
            else if ((lead & 0xF8) == 0xF0)
                length = 4;
            else
                continue; // a continuation byte or a lead byte longer than four
            unsigned value = lead & (0x7Fu >> length);
            int read = 1;
            while (read < length && (*p_ & 0xC0) == 0x80)
            {
                value = (value << 6) | (*p_++ & 0x3F);
                ++read;
            }
            if (read == length)
            {
                *code = value;
                return true;
            }
        }
        return false;
    }

private:
    const unsigned char* p_;
};

// Blends 8-bit sub-pixel coverage into the buffer: column X is the red (X mod 3 = 0), green or
// blue byte of pixel X / 3. The alpha byte stays.
class LcdRenderer
{
public:
    LcdRenderer(agg::rendering_buffer& buffer, const ClipBoxI& clip, CColorRGBA colour)
        : buffer_(buffer), clip_(clip), colour_(colour)
    {
    }

    void prepare() {}

    template <class Scanline> void render(const Scanline& line)
    {
        const int y = line.y();
        if (colour_.alpha == 0 || y < clip_.y1 || y > clip_.y2 || line.num_spans() == 0)
            return;
        uint8_t* row = buffer_.row_ptr(y);
        auto span = line.begin();
        // A serialised scanline's iterator reads the next span's header when it advances, so it
        // must not advance past the last span.
        for (unsigned left = line.num_spans();;)
        {
            blendSpan(row, span->x, span->len, span->covers);
            if (--left == 0)
                break;
            ++span;
        }
    }

private:
    // A negative length is a run of one coverage.
    void blendSpan(uint8_t* row, int x, int length, const agg::int8u* covers) const
    {
        const bool solid = length < 0;
        // Shapes reach the clip box's right column; LCD text stops one short of it.
        const int first = std::max(x, clip_.x1);
        const int end = std::min(x + std::abs(length), clip_.x2);
        const uint8_t value[3] = {colour_.red, colour_.green, colour_.blue};
        const unsigned a = colour_.alpha;
        for (int column = first; column < end; ++column)
        {
            const unsigned c = solid ? covers[0] : covers[column - x];
            const unsigned k = (a * (c + 1)) >> 8;
            const int component = column % 3;
            uint8_t& byte = row[4 * (column / 3) + 2 - component];
            byte = uint8_t((byte * (256 - k) + value[component] * k) >> 8);
        }
    }

    agg::rendering_buffer& buffer_;
    const ClipBoxI& clip_;
    CColorRGBA colour_;
};

// The glyph of a code point, or null when the face lacks it.
const agg::glyph_cache* findGlyph(AggCanvas::Impl& s, unsigned code)
{
    if (code > kLastCachedCode)
        return nullptr;
    const agg::glyph_cache* glyph = s.glyphs.glyph(code);
    if (!glyph || glyph->glyph_index == 0)
        return nullptr;
    return glyph;
}

// Calls visit(glyph, kernX, kernY) for each glyph of the text that the face has, with its
// kerning against the glyph before it, in the engine's units.
template <class Visit> void forEachGlyph(AggCanvas::Impl& s, const char* utf8, Visit visit)
{
    unsigned previous = 0;
    unsigned code = 0;
    Utf8Reader reader(utf8);
    while (reader.next(&code))
    {
        const agg::glyph_cache* glyph = findGlyph(s, code);
        if (!glyph)
            continue;
        double kernX = 0.0, kernY = 0.0;
        if (previous)
            s.fontEngine.addKerning(previous, glyph->glyph_index, &kernX, &kernY);
        previous = glyph->glyph_index;
        visit(*glyph, kernX, kernY);
    }
}

// The kerned advance sum of the text in the engine's units.
double advanceSum(AggCanvas::Impl& s, const char* utf8)
{
    if (!utf8 || !s.fontEngine.hasFace())
        return 0.0;
    double width = 0.0;
    forEachGlyph(s, utf8,
                 [&width](const agg::glyph_cache& glyph, double kernX, double)
                 { width += kernX + glyph.advance_x; });
    return width;
}
} // namespace

void AggCanvas::font(const char* name, const char* data, long size, double height, int renderType,
                     double angle)
{
    Impl& s = *impl_;
    s.textAngle = angle;
    s.fontHeight = height;
    s.renderType = renderType;
    const int engineMode = (renderType >= kGrayText && renderType <= kOutlineText) ? renderType : kMonoText;
    s.fontEngine.loadFont(name, 0, engineMode, data, size);
    s.fontEngine.hinting(s.textHints == 1 || s.textHints == 2 ? s.textHints : 0);
    if (renderType == kOutlineText)
    {
        s.fontEngine.size(height, 0.0);
        return;
    }
    const double h = s.worldToDevice(height);
    s.fontEngine.size(h, renderType == kLcdText ? h * 3.0 * FontEngine::kLcdFactor : 0.0);
}

double AggCanvas::fontHeight() const
{
    return impl_->fontHeight;
}

void AggCanvas::textAlignment(int horizontal, int vertical)
{
    impl_->alignHorizontal = horizontal;
    impl_->alignVertical = vertical;
}

void AggCanvas::textHints(int mode)
{
    impl_->textHints = mode;
}

void AggCanvas::fontWeight(double weight)
{
    impl_->fontWeight = weight;
    impl_->fontEngine.weight(impl_->worldToDevice(weight));
}

void AggCanvas::fontWidthScale(double scale)
{
    impl_->fontWidthScale = scale;
    impl_->fontEngine.widthScale(scale);
}

const char* AggCanvas::fontSignature() const
{
    return impl_->fontEngine.signature();
}

double AggCanvas::textWidth(const char* utf8)
{
    Impl& s = *impl_;
    const double sum = advanceSum(s, utf8);
    if (s.renderType == kLcdText)
        return sum / (3.0 * FontEngine::kLcdFactor);
    if (s.renderType == kOutlineText)
        return sum;
    return sum / s.worldToDevice(1.0);
}

namespace
{
// Collects the spans of glyph scanlines: each span's first column (a sub-pixel column for LCD
// text), row, length and coverages, with the glyph it belongs to.
class SpanCollector
{
public:
    struct Span
    {
        int glyph, x, y, length;
        size_t covers; // into coverBytes
    };

    void prepare() {}
    template <class Scanline> void render(const Scanline& line)
    {
        if (line.num_spans() == 0)
            return;
        auto span = line.begin();
        // A serialised scanline's iterator reads the next span's header when it advances.
        for (unsigned left = line.num_spans();;)
        {
            const int length = std::abs(int(span->len));
            spans.push_back({glyph, span->x, line.y(), length, coverBytes.size()});
            if (span->len < 0)
                coverBytes.insert(coverBytes.end(), size_t(length), span->covers[0]);
            else
                coverBytes.insert(coverBytes.end(), span->covers, span->covers + length);
            if (--left == 0)
                break;
            ++span;
        }
    }

    int glyph = 0;
    std::vector<Span> spans;
    std::vector<uint8_t> coverBytes;
};

int floorDivide(int a, int b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The collected glyphs as layers: each glyph goes to the first layer after every layer holding
// a glyph it shares a sub-pixel with, so painting the layers in order blends each pixel as
// drawing the glyphs one after the other does. False when there would be too many layers.
bool layOut(const SpanCollector& collected, bool lcd, KeptText* kept)
{
    int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
    for (const SpanCollector::Span& span : collected.spans)
    {
        minX = std::min(minX, span.x);
        maxX = std::max(maxX, span.x + span.length - 1);
        minY = std::min(minY, span.y);
        maxY = std::max(maxY, span.y);
    }
    if (collected.spans.empty())
        return true;
    const int columns = maxX - minX + 1, rows = maxY - minY + 1;
    CoverageLayering layering(columns, rows);
    std::vector<int> layerOf;
    for (size_t first = 0; first < collected.spans.size();)
    {
        size_t end = first;
        while (end < collected.spans.size() && collected.spans[end].glyph == collected.spans[first].glyph)
            ++end;
        const int layer = layering.place(
            [&](const auto& visit)
            {
                for (size_t k = first; k < end; ++k)
                {
                    const SpanCollector::Span& span = collected.spans[k];
                    for (int i = 0; i < span.length; ++i)
                        if (collected.coverBytes[span.covers + size_t(i)] != 0)
                            visit(span.x + i - minX, span.y - minY);
                }
            });
        if (layer < 0)
            return false;
        layerOf.insert(layerOf.end(), end - first, layer);
        first = end;
    }
    const int layers = 1 + *std::max_element(layerOf.begin(), layerOf.end());
    const int pixelX = lcd ? floorDivide(minX, 3) : minX;
    const int width = (lcd ? floorDivide(maxX, 3) : maxX) - pixelX + 1;
    const size_t pixelBytes = lcd ? 4 : 1;
    kept->lcd = lcd;
    kept->layers.assign(size_t(layers), KeptTextLayer{pixelX, minY, width, rows, {}});
    for (KeptTextLayer& layer : kept->layers)
        layer.bytes.assign(size_t(width) * size_t(rows) * pixelBytes, 0);
    for (size_t k = 0; k < collected.spans.size(); ++k)
    {
        const SpanCollector::Span& span = collected.spans[k];
        KeptTextLayer& layer = kept->layers[size_t(layerOf[k])];
        uint8_t* row = layer.bytes.data() + size_t(span.y - minY) * size_t(width) * pixelBytes;
        for (int i = 0; i < span.length; ++i)
        {
            const uint8_t cover = collected.coverBytes[span.covers + size_t(i)];
            if (cover == 0)
                continue;
            const int column = span.x + i;
            if (!lcd)
            {
                row[column - pixelX] = cover;
                continue;
            }
            // Sub-pixel columns run red, green, blue; the pixel's bytes blue, green, red.
            const int pixel = floorDivide(column, 3);
            row[size_t(pixel - pixelX) * 4 + size_t(2 - (column - 3 * pixel))] = cover;
        }
    }
    return true;
}

// LCD coverage (blue, green, red, unused a pixel) blended into count pixels: each colour byte
// by its own coverage with k = alpha x (coverage + 1) >> 8 as (byte x (256 - k) + value x k) >> 8,
// which is (256 x byte + (value - byte) x k) >> 8; the unused coverage is 0 and leaves alpha.
void blendLcdRow(uint8_t* pixels, const uint8_t* covers, int count, const CColorRGBA& colour)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(1);
    const __m128i alpha = _mm_set1_epi16(short(colour.alpha));
    const __m128i value =
        _mm_setr_epi16(colour.blue, colour.green, colour.red, 0, colour.blue, colour.green, colour.red, 0);
    auto lanes = [&](__m128i d, __m128i c)
    {
        const __m128i k = _mm_srli_epi16(_mm_mullo_epi16(_mm_add_epi16(c, one), alpha), 8);
        return _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(d, 8), _mm_mullo_epi16(_mm_sub_epi16(value, d), k)), 8);
    };
    for (; i + 4 <= count; i += 4)
    {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(covers + 4 * i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(c, zero)) == 0xFFFF)
            continue;
        __m128i* p = reinterpret_cast<__m128i*>(pixels + 4 * i);
        const __m128i d = _mm_loadu_si128(p);
        _mm_storeu_si128(p, _mm_packus_epi16(lanes(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(c, zero)),
                                             lanes(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(c, zero))));
    }
#endif
    const unsigned values[3] = {colour.blue, colour.green, colour.red};
    for (; i < count; ++i)
        for (int byte = 0; byte < 3; ++byte)
        {
            const unsigned k = (colour.alpha * (covers[4 * i + byte] + 1u)) >> 8;
            uint8_t& target = pixels[4 * i + byte];
            target = uint8_t((target * (256 - k) + values[byte] * k) >> 8);
        }
}

// Paints kept text as drawing its glyphs would: LCD text inside the LCD clip box (whole pixels
// up to the box's last column, which LCD text leaves), grey text through the renderers.
void paintKept(AggCanvas::Impl& s, const KeptText& kept)
{
    for (const KeptTextLayer& layer : kept.layers)
    {
        if (!kept.lcd)
        {
            const AggCanvas::CoveragePlane plane{const_cast<uint8_t*>(layer.bytes.data()), layer.width, layer.height,
                                                 layer.width, layer.x, layer.y};
            s.paintPlane(plane, s.fillGradient, s.fill, s.plainBase.xmin(), s.plainBase.ymin(), s.plainBase.xmax(),
                         s.plainBase.ymax(), nullptr);
            continue;
        }
        const ClipBoxI& clip = s.lcdClip;
        if (s.fill.alpha == 0 || clip.x1 > clip.x2)
            continue;
        const int from = std::max(layer.x, clip.x1 / 3), to = std::min(layer.x + layer.width, clip.x2 / 3);
        const int top = std::max(layer.y, clip.y1), bottom = std::min(layer.y + layer.height - 1, clip.y2);
        for (int y = top; y <= bottom && from < to; ++y)
            blendLcdRow(s.buffer.row_ptr(y) + 4 * std::ptrdiff_t(from),
                        layer.bytes.data() + (size_t(y - layer.y) * size_t(layer.width) + size_t(from - layer.x)) * 4,
                        to - from, s.fill);
    }
}

// Calls visit(glyph) for each glyph of the text with the cache's adaptors placed at its pen
// position, pens advancing as the engine's advances and kerning say.
template <class Visit>
void forEachPlacedGlyph(AggCanvas::Impl& s, const char* utf8, double penX, double penY, double penScale,
                        Visit visit)
{
    forEachGlyph(s, utf8,
                 [&](const agg::glyph_cache& glyph, double kernX, double kernY)
                 {
                     penX += kernX * penScale;
                     penY += kernY;
                     s.glyphs.init_embedded_adaptors(&glyph, penX, penY);
                     visit(glyph);
                     penX += glyph.advance_x * penScale;
                     penY += glyph.advance_y;
                 });
}
} // namespace

void AggCanvas::text(double x, double y, const char* utf8, bool roundOff, double ddx, double ddy)
{
    Impl& s = *impl_;
    if (!utf8 || !s.fontEngine.hasFace())
        return;
    const int type = s.renderType;
    // Coverage text that does not turn is kept: the same text drawn at the same place again
    // is painted from it.
    const bool keep = (type == kGrayText || type == kLcdText) && !(s.textAngle > 0.01) && s.transform.is_identity();
    if (keep)
    {
        KeptTextKey& key = s.textKey;
        key.signature.assign(s.fontEngine.signature());
        key.text.assign(utf8);
        key.renderType = type;
        key.alignHorizontal = s.alignHorizontal;
        key.alignVertical = s.alignVertical;
        key.roundOff = roundOff;
        key.x = x;
        key.y = y;
        key.ddx = ddx;
        key.ddy = ddy;
        if (const KeptText* kept = s.keptTexts.find(key))
        {
            paintKept(s, *kept);
            return;
        }
    }
    double dx = 0.0;
    if (s.alignHorizontal == 2)
        dx = -textWidth(utf8) / 2;
    else if (s.alignHorizontal == 1)
        dx = -textWidth(utf8);

    double ascent = 0.0;
    if (const agg::glyph_cache* capital = findGlyph(s, 'H'))
        ascent = capital->bounds.y2 - capital->bounds.y1;
    else
        ascent = s.fontEngine.ascender();
    if (type != kOutlineText)
        ascent /= s.worldToDevice(1.0);
    double dy = 0.0;
    if (s.alignVertical == 2)
        dy = -ascent / 2;
    else if (s.alignVertical == 1)
        dy = -ascent;
    if (s.fontEngine.flipY())
        dy = -dy;

    double startX = x + dx;
    double startY = y + dy;
    if (roundOff)
    {
        startX = std::trunc(startX);
        startY = std::trunc(startY);
    }
    startX += ddx;
    startY += ddy;

    const bool rotate = s.textAngle > 0.01;
    agg::trans_affine rotation;
    if (rotate)
    {
        rotation *= agg::trans_affine_translation(-x, -y);
        rotation *= agg::trans_affine_rotation(s.textAngle);
        rotation *= agg::trans_affine_translation(x, y);
    }

    double penX = startX;
    double penY = startY;
    if (type != kOutlineText)
        s.transform.transform(&penX, &penY);
    if (type == kLcdText)
        penX *= 3.0;

    const double penScale = type == kLcdText ? 1.0 / FontEngine::kLcdFactor : 1.0;
    if (keep)
    {
        SpanCollector collector;
        bool coverage = true;
        forEachPlacedGlyph(s, utf8, penX, penY, penScale,
                           [&](const agg::glyph_cache& glyph)
                           {
                               coverage = coverage && glyph.data_type == agg::glyph_data_gray8;
                               if (glyph.data_type == agg::glyph_data_gray8)
                                   agg::render_scanlines(s.glyphs.gray8_adaptor(), s.glyphs.gray8_scanline(), collector);
                               ++collector.glyph;
                           });
        if (coverage)
        {
            KeptText kept;
            kept.key = s.textKey;
            // Glyphs stacked too deep to keep are drawn one by one.
            if (layOut(collector, type == kLcdText, &kept))
            {
                paintKept(s, kept);
                s.keptTexts.keep(std::move(kept));
                return;
            }
        }
    }

    agg::renderer_scanline_bin_solid<Impl::StraightBase> monoRenderer(s.plainBase);
    monoRenderer.color(toAgg(s.fill));
    LcdRenderer lcdRenderer(s.buffer, s.lcdClip, s.fill);
    forEachPlacedGlyph(s, utf8, penX, penY, penScale,
                       [&](const agg::glyph_cache& glyph)
                       {
                           switch (glyph.data_type)
                           {
                           case agg::glyph_data_mono:
                               agg::render_scanlines(s.glyphs.mono_adaptor(), s.glyphs.mono_scanline(), monoRenderer);
                               break;
                           case agg::glyph_data_gray8:
                               if (type == kLcdText)
                                   agg::render_scanlines(s.glyphs.gray8_adaptor(), s.glyphs.gray8_scanline(),
                                                         lcdRenderer);
                               else
                                   renderCoverage(s, s.glyphs.gray8_adaptor(), s.glyphs.gray8_scanline(),
                                                  s.fillGradient, s.fill);
                               break;
                           case agg::glyph_data_outline:
                               s.path.remove_all();
                               if (rotate)
                               {
                                   agg::conv_transform<FontEngine::path_adaptor_type> rotated(s.glyphs.path_adaptor(),
                                                                                              rotation);
                                   s.path.concat_path(rotated);
                               }
                               else
                                   s.path.concat_path(s.glyphs.path_adaptor());
                               drawPath(2);
                               break;
                           default:
                               break;
                           }
                       });
}
