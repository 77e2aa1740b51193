// Preparing one glyph of the current face in the engine's rendering mode.

#include "gui/FontEngine.h"

#include <agg_conv_contour.h>
#include <agg_conv_curve.h>
#include <agg_conv_transform.h>
#include <agg_renderer_scanline.h>

#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace
{
// Walks a FreeType outline into a path, flipping y when asked and applying the transform.
// Curves stay curve commands; every contour is closed.
template <class Path> class OutlineWalker
{
public:
    // The walker keeps references to the path and the transform, so both must outlive it; it lives
    // for one walk only.
    OutlineWalker(Path& path, bool flipY, const agg::trans_affine& transform)
        : path_(path), flipY_(flipY), transform_(transform)
    {
    }

    bool walk(FT_Outline& outline)
    {
        // The zero shift and delta of the value-initialised struct make FreeType pass points
        // unchanged, in 26.6 fixed point.
        FT_Outline_Funcs funcs{};
        // FreeType takes plain function pointers: the captureless lambdas convert with unary plus
        // and find the walker again through the user pointer, which is this.
        funcs.move_to = +[](const FT_Vector* to, void* user) { return self(user).moveTo(*to); };
        funcs.line_to = +[](const FT_Vector* to, void* user) { return self(user).lineTo(*to); };
        funcs.conic_to = +[](const FT_Vector* control, const FT_Vector* to, void* user)
        { return self(user).conicTo(*control, *to); };
        funcs.cubic_to = +[](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
        { return self(user).cubicTo(*c1, *c2, *to); };
        // Every callback returns 0, so a nonzero result comes from FreeType itself. The last
        // contour is closed here because moveTo only closes the one before it.
        const bool ok = FT_Outline_Decompose(&outline, &funcs, this) == 0;
        if (started_)
            path_.close_polygon();
        return ok;
    }

private:
    using Value = typename Path::value_type;

    static OutlineWalker& self(void* user) { return *static_cast<OutlineWalker*>(user); }

    // Converts 26.6 units to pixels, flips, then transforms. An integer path gets the result
    // scaled back by 64 and rounded: a transformed x of 3.51 pixels is stored as 225.
    void point(const FT_Vector& v, Value* x, Value* y) const
    {
        double px = v.x / 64.0;
        double py = v.y / 64.0;
        if (flipY_)
            py = -py;
        transform_.transform(&px, &py);
        if constexpr (std::is_floating_point_v<Value>)
        {
            *x = px;
            *y = py;
        }
        else
        {
            *x = Value(std::lround(px * 64.0));
            *y = Value(std::lround(py * 64.0));
        }
    }

    // Each new contour first closes the one still open; started_ records that one exists.
    int moveTo(const FT_Vector& to)
    {
        if (started_)
            path_.close_polygon();
        started_ = true;
        Value x, y;
        point(to, &x, &y);
        path_.move_to(x, y);
        return 0;
    }
    int lineTo(const FT_Vector& to)
    {
        Value x, y;
        point(to, &x, &y);
        path_.line_to(x, y);
        return 0;
    }
    // A FreeType conic is a quadratic Bézier with one control point, stored as curve3.
    int conicTo(const FT_Vector& control, const FT_Vector& to)
    {
        Value cx, cy, x, y;
        point(control, &cx, &cy);
        point(to, &x, &y);
        path_.curve3(cx, cy, x, y);
        return 0;
    }
    // A cubic keeps both control points, as curve4.
    int cubicTo(const FT_Vector& c1, const FT_Vector& c2, const FT_Vector& to)
    {
        Value x1, y1, x2, y2, x, y;
        point(c1, &x1, &y1);
        point(c2, &x2, &y2);
        point(to, &x, &y);
        path_.curve4(x1, y1, x2, y2, x, y);
        return 0;
    }

    Path& path_;
    bool flipY_;
    const agg::trans_affine& transform_;
    bool started_ = false;
};

// agg::path_storage names its coordinate type differently; this gives it the walker's name.
struct DoublePath
{
    using value_type = double;
    // Refers to the engine's outline storage without owning it.
    agg::path_storage& path;
    void move_to(double x, double y) { path.move_to(x, y); }
    void line_to(double x, double y) { path.line_to(x, y); }
    void curve3(double cx, double cy, double x, double y) { path.curve3(cx, cy, x, y); }
    void curve4(double x1, double y1, double x2, double y2, double x, double y)
    {
        path.curve4(x1, y1, x2, y2, x, y);
    }
    void close_polygon() { path.close_polygon(); }
};

// An empty storage keeps its minimum above its maximum.
template <class Storage> bool isEmpty(const Storage& storage)
{
    return storage.min_x() > storage.max_x();
}

// Unlike the storage's own inverted extents, an empty storage gives all-zero bounds.
template <class Storage> agg::rect_i storageBounds(const Storage& storage)
{
    if (isEmpty(storage))
        return agg::rect_i(0, 0, 0, 0);
    return agg::rect_i(storage.min_x(), storage.min_y(), storage.max_x(), storage.max_y());
}

// Only kNoHinting and kAutoHinting change the flags; kDefaultHinting and any unknown value load
// with FT_LOAD_DEFAULT.
FT_Int32 loadFlags(int hinting)
{
    switch (hinting)
    {
    case FontEngine::kNoHinting:
        return FT_LOAD_NO_HINTING;
    case FontEngine::kAutoHinting:
        return FT_LOAD_FORCE_AUTOHINT;
    default:
        return FT_LOAD_DEFAULT;
    }
}
} // namespace

// Results for the cache manager when no glyph is ready: no data, invalid type and the inverted
// empty box (1,1,0,0).
void FontEngine::clearGlyph()
{
    glyphIndex_ = 0;
    dataSize_ = 0;
    dataType_ = agg::glyph_data_invalid;
    bounds_ = agg::rect_i(1, 1, 0, 0);
    advanceX_ = advanceY_ = 0.0;
}

// A character the face lacks maps to glyph index 0, which is loaded and prepared like any other.
// On a load error the code is kept in lastError_ and the cleared fields stay, except glyphIndex_,
// which keeps the looked-up index.
bool FontEngine::prepareGlyph(unsigned code)
{
    clearGlyph();
    if (!currentFace_)
        return false;
    glyphIndex_ = FT_Get_Char_Index(currentFace_, code);
    lastError_ = FT_Load_Glyph(currentFace_, glyphIndex_, loadFlags(hinting_));
    if (lastError_ != 0)
        return false;
    switch (renderingMode_)
    {
    case kMono:
        return prepareMono();
    case kOutline:
        prepareOutline();
        return true;
    case kGray:
    case kLcd:
        prepareCoverage();
        return true;
    // An unknown rendering mode loads the glyph but prepares nothing.
    default:
        return false;
    }
}

bool FontEngine::prepareMono()
{
    FT_GlyphSlot slot = currentFace_->glyph;
    lastError_ = FT_Render_Glyph(slot, FT_RENDER_MODE_MONO);
    if (lastError_ != 0)
        return false;
    const FT_Bitmap& bitmap = slot->bitmap;
    const int left = slot->bitmap_left;
    const int top = slot->bitmap_top;
    const int rows = int(bitmap.rows);
    const int width = int(bitmap.width);
    monoScanlines_.prepare();
    // The line spans the bitmap's columns, which start at bitmap_left in glyph coordinates.
    monoLine_.reset(left, left + width);
    for (int row = 0; row < rows; ++row)
    {
        const unsigned char* bits = bitmap.buffer + row * bitmap.pitch;
        monoLine_.reset_spans();
        for (int column = 0; column < width; ++column)
        {
            // A one-bit bitmap packs eight pixels per byte, high bit first: column 10 reads bit
            // 0x20 of byte 1. Any other pixel mode is read one byte per pixel, set at 128 or more.
            const bool set = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                 ? (bits[column >> 3] & (0x80 >> (column & 7))) != 0
                                 : bits[column] >= 128;
            if (set)
                monoLine_.add_cell(left + column, agg::cover_full);
        }
        // Rows without a set pixel are not stored, so the storage's y range covers only inked
        // rows.
        if (monoLine_.num_spans())
        {
            // Row 0 is the glyph's top: y up puts it just below the top, y down at -top.
            monoLine_.finalize(flipY_ ? row - top : top - 1 - row);
            // With top 10, row 0 lands at y 9 unflipped and at -10 flipped; row 3 at 6 and -7.
            monoScanlines_.render(monoLine_);
        }
    }
    bounds_ = storageBounds(monoScanlines_);
    // A blank glyph such as a space reports no data, so nothing is written for it.
    dataSize_ = isEmpty(monoScanlines_) ? 0 : monoScanlines_.byte_size();
    dataType_ = agg::glyph_data_mono;
    // The mono advance is the hinted one in pixels, without the transform or the extra advance.
    advanceX_ = slot->advance.x / 64.0;
    advanceY_ = slot->advance.y / 64.0;
    return true;
}

void FontEngine::prepareOutline()
{
    FT_GlyphSlot slot = currentFace_->glyph;
    integerOutline_.remove_all();
    OutlineWalker<agg::path_storage_integer<agg::int32, 6>> walker(integerOutline_, flipY_, transform_);
    walker.walk(slot->outline);
    if (integerOutline_.size() == 0)
        bounds_ = agg::rect_i(0, 0, 0, 0);
    else
    {
        const agg::rect_d box = integerOutline_.bounding_rect();
        // The box is rounded outward so that it covers every point of the outline.
        bounds_ = agg::rect_i(int(std::floor(box.x1)), int(std::floor(box.y1)), int(std::ceil(box.x2)),
                              int(std::ceil(box.y2)));
    }
    dataSize_ = integerOutline_.byte_size();
    dataType_ = agg::glyph_data_outline;
    advanceX_ = slot->advance.x / 64.0;
    advanceY_ = slot->advance.y / 64.0;
    // Only the linear part of the transform applies: an advance is a distance, not a point.
    transform_.transform_2x2(&advanceX_, &advanceY_);
}

void FontEngine::prepareCoverage()
{
    FT_GlyphSlot slot = currentFace_->glyph;
    const bool lcd = renderingMode_ == kLcd;
    outline_.remove_all();
    DoublePath sink{outline_};
    OutlineWalker<DoublePath> walker(sink, flipY_, transform_);
    walker.walk(slot->outline);

    // The contour's sign follows the outline's orientation after the flip, so that a positive
    // weight always thickens.
    double contourWidth = weight_ * (lcd ? 3.0 : 1.0);
    // When the reverse-fill flag equals flipY_ the width is negated: with neither set, a weight of
    // 0.5 in LCD mode becomes -1.5.
    const bool reverseFill = (slot->outline.flags & FT_OUTLINE_REVERSE_FILL) != 0;
    if (reverseFill == flipY_)
        contourWidth = -contourWidth;
    // A width scale that is zero, negative, infinite or NaN counts as 1, so the division below
    // never divides by zero.
    const double scale = (widthScale_ > 0 && std::isfinite(widthScale_)) ? widthScale_ : 1.0;
    // Only x is scaled: in LCD mode by 1 / (5 × scale), so scale 1.25 gives 0.16.
    agg::trans_affine narrow = agg::trans_affine_scaling(1.0 / ((lcd ? kLcdFactor : 1.0) * scale), 1.0);

    rasterizer_.reset();
    // Non-zero filling keeps overlapping contours solid; gamma_none stores coverage unchanged.
    rasterizer_.filling_rule(agg::fill_non_zero);
    rasterizer_.gamma(agg::gamma_none());
    agg::conv_curve<agg::path_storage> curves(outline_);
    // The tripled LCD width is what gets compared, so a weight of 0.03 is skipped in gray mode but
    // applied in LCD mode as 0.09.
    if (std::fabs(contourWidth) > 0.0625)
    {
        agg::conv_contour<agg::conv_curve<agg::path_storage>> contour(curves);
        contour.width(contourWidth);
        // The contour is added before narrowing, so the added stroke is narrowed along with the
        // glyph.
        agg::conv_transform<decltype(contour)> narrowed(contour, narrow);
        rasterizer_.add_path(narrowed);
    }
    else
    {
        agg::conv_transform<decltype(curves)> narrowed(curves, narrow);
        rasterizer_.add_path(narrowed);
    }

    coverageScanlines_.prepare();
    // Nothing was rasterised when this fails, and the storage stays empty.
    if (rasterizer_.rewind_scanlines())
    {
        coverageLine_.reset(rasterizer_.min_x(), rasterizer_.max_x());
        while (rasterizer_.sweep_scanline(coverageLine_))
        {
            // LCD rows are spread over their neighbours before being stored; gray rows go in as
            // swept.
            if (lcd)
                storeLcdScanline(coverageLine_);
            else
                coverageScanlines_.render(coverageLine_);
        }
    }
    bounds_ = storageBounds(coverageScanlines_);
    dataSize_ = isEmpty(coverageScanlines_) ? 0 : coverageScanlines_.byte_size();
    dataType_ = agg::glyph_data_gray8;
    if (lcd)
        advanceX_ = extraAdvance_ * 3.0 * kLcdFactor + slot->linearHoriAdvance / 65536.0;
    else
        advanceX_ = extraAdvance_ + slot->advance.x / 64.0;
    advanceY_ = slot->advance.y / 64.0;
    // Both advances go through the linear part of the transform only.
    transform_.transform_2x2(&advanceX_, &advanceY_);
}

// Each nonzero coverage adds five table values centred on spread[i + 2]; three input columns give
// seven output columns.
void FontEngine::spreadLcdRow(const unsigned char* coverage, size_t count, unsigned char* spread) const
{
    // Every output column, the four border ones included, starts at zero because add accumulates.
    std::fill(spread, spread + count + 4, 0);
    // With the default tables the shares of a column add up to 251 at most; other tables
    // saturate.
    auto add = [spread](size_t column, unsigned amount)
    { spread[column] = (unsigned char)std::min(255u, spread[column] + amount); };
    for (size_t i = 0; i < count; ++i)
    {
        const unsigned c = coverage[i];
        if (c == 0)
            continue;
        add(i, lcdTertiary_[c]);
        add(i + 1, lcdSecondary_[c]);
        add(i + 2, lcdPrimary_[c]);
        add(i + 3, lcdSecondary_[c]);
        add(i + 4, lcdTertiary_[c]);
    }
}

// Stores one row of an LCD glyph after spreading its coverage, as runs of non-zero columns.
void FontEngine::storeLcdScanline(const agg::scanline_u8& line)
{
    const unsigned spanCount = line.num_spans();
    if (spanCount == 0)
        return;
    auto span = line.begin();
    // Spans come in x order, but the last column is the largest end of any span, and gaps between
    // spans become zero coverage.
    const int first = span->x;
    int last = first;
    for (unsigned i = 0; i < spanCount; ++i, ++span)
        last = std::max(last, span->x + span->len - 1);
    const size_t count = size_t(last - first + 1);
    // Assigning zeros first leaves the columns between spans uncovered.
    lcdCoverage_.assign(count, 0);
    span = line.begin();
    for (unsigned i = 0; i < spanCount; ++i, ++span)
        std::copy(span->covers, span->covers + span->len, lcdCoverage_.begin() + (span->x - first));
    lcdSpread_.resize(count + 4);
    spreadLcdRow(lcdCoverage_.data(), count, lcdSpread_.data());

    // Output column j sits at x first - 2 + j, since input column i lands at spread[i + 2]: with
    // first 10, the row starts at x 8.
    const int origin = first - 2;
    const size_t width = count + 4;
    lcdLine_.reset(origin, origin + int(width) - 1);
    size_t column = 0;
    // Only runs of nonzero columns are stored; zero columns split the row into cells.
    while (column < width)
    {
        if (lcdSpread_[column] == 0)
        {
            ++column;
            continue;
        }
        size_t end = column;
        while (end < width && lcdSpread_[end] != 0)
            ++end;
        lcdLine_.add_cells(origin + int(column), unsigned(end - column), &lcdSpread_[column]);
        column = end;
    }
    if (lcdLine_.num_spans())
    {
        // The spread row keeps the y of the row it came from.
        lcdLine_.finalize(line.y());
        coverageScanlines_.render(lcdLine_);
    }
}
