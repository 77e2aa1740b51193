#pragma once
// The state of an AggCanvas and the rendering helpers its operations share. Internal to the
// canvas's sources.

#include "gui/AggCanvas.h"
#include "gui/CanvasPixelFormat.h"
#include "gui/FontEngine.h"
#include "gui/KeptText.h"

#include <agg_conv_curve.h>
#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>
#include <agg_font_cache_manager.h>
#include <agg_image_filters.h>
#include <agg_path_storage.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_p.h>
#include <agg_scanline_u.h>
#include <agg_span_allocator.h>
#include <agg_span_gradient.h>
#include <agg_span_interpolator_linear.h>
#include <agg_trans_affine.h>

#include <array>
#include <cmath>

namespace CanvasDetail
{

// An inclusive pixel (or sub-pixel column) box; x1 > x2 admits nothing.
struct ClipBoxI
{
    int x1 = 1, y1 = 1, x2 = 0, y2 = 0;
    bool contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

enum GradientKind
{
    kSolid = 0,
    kLinear = 1,
    kRadial = 2,
};

// The 256 colours a gradient span indexes, in the shape AGG's gradient span expects.
struct ColorTable
{
    std::array<agg::rgba8, 256> colours{};
    static unsigned size() { return 256; }
    const agg::rgba8& operator[](unsigned i) const { return colours[i]; }
};

// What a gradient's colour table was filled from: the colours (two or three), the profile and
// rule of a two-colour one, and the master alpha.
struct ColorTableSource
{
    int colours = 0; // 0: never filled
    CColorRGBA c1, c2, c3;
    double profile = 0.0;
    int rule = 0;
    double masterAlpha = 0.0;
    bool operator==(const ColorTableSource&) const = default;
};

// The tables filled last, so that drawings that take turns with a few gradients (the layers of
// a scope) find theirs again.
struct ColorTableCache
{
    static constexpr size_t kTables = 8;
    std::array<ColorTableSource, kTables> sources{};
    std::array<ColorTable, kTables> tables{};
    size_t next = 0;
};

struct GradientPart
{
    ColorTable table;
    ColorTableSource tableSource; // what the table was filled from
    int kind = kSolid;
    agg::trans_affine matrix; // device point -> gradient space
    double d1 = 0.0;
    double d2 = 100.0;
};

inline agg::rgba8 toAgg(const CColorRGBA& c)
{
    return agg::rgba8(c.red, c.green, c.blue, c.alpha);
}

// A byte from an int, clamped.
inline uint8_t toByte(int v)
{
    return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// trunc(alpha x factor) as a byte.
uint8_t scaleAlpha(int alpha, double factor);

// A double coordinate as an int, truncated toward zero, without overflow.
int truncateCoordinate(double v);

} // namespace CanvasDetail

struct AggCanvas::Impl
{
    using StraightBase = agg::renderer_base<CanvasPixels::StraightPixels>;
    using CompositeBase = agg::renderer_base<CanvasPixels::CompositePixels>;
    using PremultipliedBase = agg::renderer_base<CanvasPixels::PremultipliedPixels>;
    using CurveChain = agg::conv_curve<agg::path_storage>;
    using StrokeChain = agg::conv_stroke<CurveChain>;

    Impl();

    // The plain (blend mode 28) or compositing renderer of straight colours.
    bool plainBlending() const { return blendMode == kBlendAlpha; }
    // Renders what the rasterizer holds with a part's gradient or solid colour.
    void renderPart(CanvasDetail::GradientPart& gradient, const CColorRGBA& colour);
    template <class Base, class SpanGenerator> void renderSpans(Base& base, SpanGenerator& generator)
    {
        agg::render_scanlines_aa(rasterizer, scanline, base, spans, generator);
    }
    void setClipBox(double x1, double y1, double x2, double y2);
    // What the plane covers inside the pixel box (inclusive) blended with a part's gradient or
    // solid colour, as the renderers blend that coverage.
    void paintPlane(const AggCanvas::CoveragePlane& plane, CanvasDetail::GradientPart& gradient,
                    const CColorRGBA& colour, int x1, int y1, int x2, int y2,
                    const AggCanvas::CoverageStretches* stretches);
    // The planes kept since beginPlaneBatch, painted row by row.
    void paintPlaneBatch();
    // The world-to-device factor of a length (exactly the length with the identity transform).
    double worldToDevice(double length) const;

    agg::rendering_buffer buffer;
    CanvasPixels::StraightPixels plainPixels{buffer};
    CanvasPixels::CompositePixels compositePixels{buffer};
    CanvasPixels::PremultipliedPixels premultipliedPixels{buffer};
    CanvasPixels::CompositePixels premultipliedCompositePixels{buffer};
    StraightBase plainBase{plainPixels};
    CompositeBase compositeBase{compositePixels};
    PremultipliedBase premultipliedBase{premultipliedPixels};
    CompositeBase premultipliedCompositeBase{premultipliedCompositePixels};
    CanvasDetail::ClipBoxI lcdClip;
    agg::renderer_scanline_aa_solid<StraightBase> plainSolid{plainBase};
    agg::renderer_scanline_aa_solid<CompositeBase> compositeSolid{compositeBase};
    agg::span_allocator<agg::rgba8> spans;

    double clip[4] = {0, 0, 0, 0};
    int blendMode = kBlendAlpha;
    int imageBlendMode = CanvasCompositing::kDestination;
    CColorRGBA imageBlendColour{0, 0, 0, 0};
    // Packed: runs of one coverage come as runs, which the renderers blend as lines.
    agg::scanline_p8 scanline;
    agg::rasterizer_scanline_aa<> rasterizer;
    double masterAlpha = 1.0;
    double gamma = 1.0;
    CColorRGBA fill{255, 255, 255, 255};
    CColorRGBA line{0, 0, 0, 255};
    CanvasDetail::GradientPart fillGradient;
    CanvasDetail::GradientPart lineGradient;
    CanvasDetail::ColorTableCache gradientTables;
    double textAngle = 0.0;
    int alignHorizontal = 0;
    int alignVertical = 1;
    int textHints = 1;
    double fontHeight = 0.0;
    int renderType = 2;
    int imageFilter = 0;
    int imageResample = 0;
    agg::image_filter_lut filterTable;
    double lineWidth = 1.0;
    agg::path_storage path;
    agg::trans_affine transform;
    CurveChain curves{path};
    StrokeChain stroke{curves};
    agg::conv_transform<CurveChain> fillChain{curves, transform};
    agg::conv_transform<StrokeChain> strokeChain{stroke, transform};
    FontEngine fontEngine{32};
    agg::font_cache_manager<FontEngine> glyphs{fontEngine, 32};
    PixelBufferDesc attached;
    double fontWeight = 0.0;
    double fontWidthScale = 1.0;
    KeptTextCache keptTexts;
    KeptTextKey textKey; // reused for lookups

    // A plane kept for painting with others: the part of it inside the clip, its colour or
    // vertical gradient.
    struct BatchedPlane
    {
        AggCanvas::CoveragePlane plane;
        int from = 0, to = 0, firstRow = 0, endRow = 0;
        bool solid = true;
        agg::rgba8 colour;
        const AggCanvas::CoverageStretches* stretches = nullptr;
        CanvasDetail::GradientPart gradient;
    };
    bool batchingPlanes = false;
    std::vector<BatchedPlane> batchedPlanes; // reused; the first batchedCount are in use
    size_t batchedCount = 0;
};

namespace CanvasDetail
{

// True when a linear gradient's colour does not change along a pixel row (a vertical one):
// its position along the gradient does not move with x.
inline bool constantAlongRows(const GradientPart& gradient)
{
    return gradient.kind == kLinear && std::fabs(gradient.matrix.sx) < 1e-12;
}

// A linear gradient's colour at pixel (x, y), as its span generator gives it.
inline agg::rgba8 linearGradientColour(GradientPart& gradient, int x, int y)
{
    using Interpolator = agg::span_interpolator_linear<>;
    Interpolator interpolator(gradient.matrix);
    agg::gradient_x shape;
    agg::span_gradient<agg::rgba8, Interpolator, agg::gradient_x, ColorTable> generator(
        interpolator, shape, gradient.table, gradient.d1, gradient.d2);
    agg::rgba8 colour;
    generator.generate(&colour, x, y, 1);
    return colour;
}

// Renders the scanlines row by row with one solid colour per row, taken from the generator at
// the row's first pixel: what the generator would give every pixel of a row-constant gradient,
// without computing it per pixel.
template <class Source, class Scanline, class Solid, class Generator>
void renderRowColours(Source& source, Scanline& line, Solid& solid, Generator& generator)
{
    if (!source.rewind_scanlines())
        return;
    line.reset(source.min_x(), source.max_x());
    generator.prepare();
    while (source.sweep_scanline(line))
    {
        agg::rgba8 colour;
        generator.generate(&colour, line.begin()->x, line.y(), 1);
        solid.color(colour);
        solid.render(line);
    }
}

// Paints the coverage a scanline source (the rasterizer, or a cached glyph) delivers with a
// gradient of kind linear or radial, or else with the solid colour, through the plain
// renderer (blend mode 28) or the compositing one.
template <class Source, class Scanline, class Base, class Solid>
void renderCoverage(AggCanvas::Impl& s, Source& source, Scanline& line, Base& base, Solid& solid,
                    GradientPart& gradient, const CColorRGBA& colour)
{
    using Interpolator = agg::span_interpolator_linear<>;
    if (gradient.kind == kLinear || gradient.kind == kRadial)
    {
        Interpolator interpolator(gradient.matrix);
        if (gradient.kind == kLinear)
        {
            agg::gradient_x shape;
            agg::span_gradient<agg::rgba8, Interpolator, agg::gradient_x, ColorTable> generator(
                interpolator, shape, gradient.table, gradient.d1, gradient.d2);
            if (constantAlongRows(gradient))
                renderRowColours(source, line, solid, generator);
            else
                agg::render_scanlines_aa(source, line, base, s.spans, generator);
        }
        else
        {
            agg::gradient_radial shape;
            agg::span_gradient<agg::rgba8, Interpolator, agg::gradient_radial, ColorTable> generator(
                interpolator, shape, gradient.table, gradient.d1, gradient.d2);
            agg::render_scanlines_aa(source, line, base, s.spans, generator);
        }
        return;
    }
    solid.color(toAgg(colour));
    agg::render_scanlines(source, line, solid);
}

template <class Source, class Scanline>
void renderCoverage(AggCanvas::Impl& s, Source& source, Scanline& line, GradientPart& gradient,
                    const CColorRGBA& colour)
{
    if (s.plainBlending())
        renderCoverage(s, source, line, s.plainBase, s.plainSolid, gradient, colour);
    else
        renderCoverage(s, source, line, s.compositeBase, s.compositeSolid, gradient, colour);
}

} // namespace CanvasDetail
