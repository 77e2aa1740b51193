// Canvas text: selecting a face, measuring and drawing UTF-8 text glyph by glyph from the glyph
// cache, with LCD sub-pixel blending for render type 2.

#include "gui/AggCanvasImpl.h"

#include <agg_conv_transform.h>
#include <agg_renderer_scanline.h>

#include <cmath>
#include <cstdlib>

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
        s.fontEngine.height(height);
        s.fontEngine.width(0.0);
        return;
    }
    const double h = s.worldToDevice(height);
    s.fontEngine.height(h);
    s.fontEngine.width(renderType == kLcdText ? h * 3.0 * FontEngine::kLcdFactor : 0.0);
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

void AggCanvas::text(double x, double y, const char* utf8, bool roundOff, double ddx, double ddy)
{
    Impl& s = *impl_;
    if (!utf8 || !s.fontEngine.hasFace())
        return;
    const int type = s.renderType;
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

    agg::renderer_scanline_bin_solid<Impl::StraightBase> monoRenderer(s.plainBase);
    monoRenderer.color(toAgg(s.fill));
    LcdRenderer lcdRenderer(s.buffer, s.lcdClip, s.fill);

    const double penScale = type == kLcdText ? 1.0 / FontEngine::kLcdFactor : 1.0;
    forEachGlyph(
        s, utf8,
        [&](const agg::glyph_cache& glyphRecord, double kernX, double kernY)
        {
            const agg::glyph_cache* glyph = &glyphRecord;
            penX += kernX * penScale;
            penY += kernY;
            s.glyphs.init_embedded_adaptors(glyph, penX, penY);
            switch (glyph->data_type)
            {
            case agg::glyph_data_mono:
                agg::render_scanlines(s.glyphs.mono_adaptor(), s.glyphs.mono_scanline(), monoRenderer);
                break;
            case agg::glyph_data_gray8:
                if (type == kLcdText)
                    agg::render_scanlines(s.glyphs.gray8_adaptor(), s.glyphs.gray8_scanline(), lcdRenderer);
                else
                    renderCoverage(s, s.glyphs.gray8_adaptor(), s.glyphs.gray8_scanline(), s.fillGradient,
                                   s.fill);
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
            penX += glyph->advance_x * penScale;
            penY += glyph->advance_y;
        });
}
