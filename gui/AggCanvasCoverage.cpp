// Canvas coverage planes: a path's coverage swept from the rasterizer into bytes, and bytes fed
// back to the renderers as scanlines, so that a picture built from paths can be painted again,
// or in part rebuilt, without rasterizing every path each time.

#include "gui/AggCanvasImpl.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>

using namespace CanvasDetail;

namespace
{
// The next run of one nonzero coverage in covers[column .. to): its first byte and the one
// after it; false when there is none. Empty and uniform stretches go eight bytes at a time.
inline bool nextRun(const uint8_t* covers, int column, int to, int* first, int* end)
{
    column += AggCanvas::CoveragePlane::firstCovered(covers + column, to - column);
    if (column >= to)
        return false;
    const uint8_t cover = covers[column];
    const uint64_t repeated = uint64_t(cover) * 0x0101010101010101u;
    int stop = column + 1;
    while (stop + 8 <= to)
    {
        uint64_t eight;
        std::memcpy(&eight, covers + stop, 8);
        if (eight != repeated)
            break;
        stop += 8;
    }
    while (stop < to && covers[stop] == cover)
        ++stop;
    *first = column;
    *end = stop;
    return true;
}

// The part of a plane inside the pixel box [x1, x2] x [y1, y2] (inclusive): its columns from .. to - 1
// and rows firstRow .. endRow - 1.
struct PlaneCut
{
    int from, to, firstRow, endRow;
};

PlaneCut cutPlane(const AggCanvas::CoveragePlane& plane, int x1, int y1, int x2, int y2)
{
    return PlaneCut{std::max(0, x1 - plane.x), std::min(plane.width, x2 - plane.x + 1), std::max(0, y1 - plane.y),
                    std::min(plane.height, y2 - plane.y + 1)};
}

// The plane's rows as the scanlines of a rasterizer: runs of one coverage as runs, others as
// cells, rows and columns outside [x1, x2] x [y1, y2] (canvas pixels, inclusive) left out.
class PlaneScanlines
{
public:
    PlaneScanlines(const AggCanvas::CoveragePlane& plane, int x1, int y1, int x2, int y2)
        : plane_(plane)
    {
        const PlaneCut cut = cutPlane(plane, x1, y1, x2, y2);
        from_ = cut.from;
        to_ = cut.to;
        firstRow_ = cut.firstRow;
        endRow_ = cut.endRow;
    }

    bool rewind_scanlines()
    {
        row_ = firstRow_;
        return from_ < to_ && row_ < endRow_;
    }
    int min_x() const { return plane_.x + from_; }
    int max_x() const { return plane_.x + to_ - 1; }

    template <class Scanline> bool sweep_scanline(Scanline& line)
    {
        for (; row_ < endRow_; ++row_)
        {
            line.reset_spans();
            const uint8_t* bytes = plane_.bytes + std::ptrdiff_t(row_) * plane_.stride;
            int first = 0, end = 0;
            for (int column = from_; nextRun(bytes, column, to_, &first, &end); column = end)
            {
                if (end - first > 1)
                    line.add_span(plane_.x + first, unsigned(end - first), bytes[first]);
                else
                    line.add_cell(plane_.x + first, bytes[first]);
            }
            if (line.num_spans())
            {
                line.finalize(plane_.y + row_);
                ++row_;
                return true;
            }
        }
        return false;
    }

private:
    const AggCanvas::CoveragePlane& plane_;
    int from_, to_, firstRow_, endRow_;
    int row_ = 0;
};


// Blends one row of the plane straight onto the plain renderer's pixels through the given
// stretches of its columns (cut to from .. to - 1), in the colour colourOf(x, y) gives for the
// row's first covered pixel: the blends the scanline renderers make, without building scanlines.
template <class RowColour>
inline void paintPlaneRow(CanvasPixels::StraightPixels& pixels, const AggCanvas::CoveragePlane& plane,
                          const AggCanvas::CoverageStretches::Stretch* stretches, size_t count, int from,
                          int to, int row, const uint8_t* packed, const RowColour& colourOf)
{
    const uint8_t* bytes = plane.bytes + std::ptrdiff_t(row) * plane.stride;
    const int y = plane.y + row;
    uint8_t* target = pixels.row_ptr(y);
    bool coloured = false;
    agg::rgba8 colour;
    // Fully covered stretches are blended through these rather than through their own bytes,
    // which are then never read.
    static constexpr auto kFull = []
    {
        std::array<uint8_t, 256> full{};
        full.fill(255);
        return full;
    }();
    for (size_t i = 0; i < count; ++i)
    {
        int first = std::max(stretches[i].first, from);
        const int end = std::min(stretches[i].end, to);
        if (first >= end)
            continue;
        // The coverage from the stretch's first column on.
        const int start = stretches[i].first;
        const uint8_t* covers = packed ? packed + stretches[i].packedAt : bytes + start;
        if (!stretches[i].full)
            first += AggCanvas::CoveragePlane::firstCovered(covers + (first - start), end - first);
        if (first >= end)
            continue;
        const int x = plane.x + first;
        if (!coloured)
        {
            colour = colourOf(x, y);
            coloured = true;
        }
        if (!stretches[i].full)
        {
            pixels.blender().blendCovers(target + 4 * std::ptrdiff_t(x), covers + (first - start),
                                         unsigned(end - first), colour);
            continue;
        }
        for (int at = first; at < end; at += int(kFull.size()))
        {
            const unsigned length = unsigned(std::min(end - at, int(kFull.size())));
            pixels.blender().blendCovers(target + 4 * std::ptrdiff_t(plane.x + at), kFull.data(), length,
                                         colour);
        }
    }
}

bool usablePlane(const AggCanvas::CoveragePlane& plane)
{
    return plane.bytes && plane.width > 0 && plane.height > 0 && plane.stride >= plane.width;
}
} // namespace

AggCanvas::CoverageRows AggCanvas::CoverageRows::joined(const CoverageRows& other) const
{
    if (first >= end)
        return other;
    if (other.first >= other.end)
        return *this;
    return CoverageRows{std::min(first, other.first), std::max(end, other.end)};
}

void AggCanvas::pathCoverage(const CoveragePlane& plane, int part, int from, int to, CoverageRows* rows,
                             const CoveragePlane* clip)
{
    Impl& s = *impl_;
    from = std::max(from, 0);
    to = std::min(to, plane.width);
    if (!usablePlane(plane) || from >= to || (part != 0 && part != 1))
        return;
    const CoverageRows before = rows ? *rows : CoverageRows{0, plane.height};
    CoverageRows covered;
    // Clipped to the plane alone: a clip through the path would move the rasterizer's rounding
    // along the edges it cuts, so the columns kept would no longer match a path drawn whole.
    s.rasterizer.reset();
    bool any = false;
    if (part == 0 || s.lineWidth > 0)
    {
        const CoveragePlane& box = clip ? *clip : plane;
        s.rasterizer.clip_box(double(box.x), double(box.y), double(box.x + box.width),
                              double(box.y + box.height));
        if (part == 0)
            s.rasterizer.add_path(s.fillChain);
        else
            s.rasterizer.add_path(s.strokeChain);
        any = s.rasterizer.rewind_scanlines();
        if (any)
            covered = CoverageRows{std::max(s.rasterizer.min_y() - plane.y, 0),
                                   std::min(s.rasterizer.max_y() + 1 - plane.y, plane.height)};
    }
    const CoverageRows cleared = before.joined(covered);
    for (int row = std::max(cleared.first, 0); row < std::min(cleared.end, plane.height); ++row)
        std::memset(plane.bytes + std::ptrdiff_t(row) * plane.stride + from, 0, size_t(to - from));
    if (rows)
        *rows = covered;
    if (any)
    {
        s.scanline.reset(s.rasterizer.min_x(), s.rasterizer.max_x());
        while (s.rasterizer.sweep_scanline(s.scanline))
        {
            const int row = s.scanline.y() - plane.y;
            if (row < 0 || row >= plane.height)
                continue;
            uint8_t* bytes = plane.bytes + std::ptrdiff_t(row) * plane.stride;
            auto span = s.scanline.begin();
            for (unsigned n = s.scanline.num_spans(); n > 0; --n, ++span)
            {
                // The span cut to the chosen columns: a run of one coverage, or a coverage a pixel.
                const int length = span->len < 0 ? -span->len : span->len;
                const int start = span->x - plane.x;
                const int first = std::max(start, from), end = std::min(start + length, to);
                if (first >= end)
                    continue;
                if (span->len < 0)
                    std::memset(bytes + first, *span->covers, size_t(end - first));
                else
                    std::memcpy(bytes + first, span->covers + (first - start), size_t(end - first));
            }
        }
    }
    s.rasterizer.reset();
    s.setClipBox(s.clip[0], s.clip[1], s.clip[2], s.clip[3]);
}

void AggCanvas::paintCoverage(const CoveragePlane& plane, int part, const CoverageStretches* stretches)
{
    Impl& s = *impl_;
    if (!usablePlane(plane) || (part != 0 && part != 1))
        return;
    const CColorRGBA& colour = part == 0 ? s.fill : s.line;
    if (colour.alpha == 0 || (part == 1 && !(s.lineWidth > 0)))
        return;
    int x1, y1, x2, y2;
    if (!coverageBox(&x1, &y1, &x2, &y2))
        return;
    if (stretches && stretches->rowStarts.size() != size_t(plane.height) + 1)
        stretches = nullptr; // not this plane's
    s.paintPlane(plane, part == 0 ? s.fillGradient : s.lineGradient, colour, x1, y1, x2, y2, stretches);
}

bool AggCanvas::coverageBox(int* x1, int* y1, int* x2, int* y2) const
{
    const Impl& s = *impl_;
    // The pixels the clip box reaches into: where drawPath's clipped geometry could land.
    auto within = [](double v) { return std::clamp(v, -1e9, 1e9); };
    *x1 = std::max(s.plainBase.xmin(), int(std::floor(within(s.clip[0]))));
    *y1 = std::max(s.plainBase.ymin(), int(std::floor(within(s.clip[1]))));
    *x2 = std::min(s.plainBase.xmax(), int(std::ceil(within(s.clip[2]))) - 1);
    *y2 = std::min(s.plainBase.ymax(), int(std::ceil(within(s.clip[3]))) - 1);
    return *x1 <= *x2 && *y1 <= *y2;
}

int AggCanvas::CoveragePlane::firstCovered(const uint8_t* covers, int count)
{
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        uint64_t eight;
        std::memcpy(&eight, covers + i, 8);
        if (eight != 0)
            break;
    }
    while (i < count && covers[i] == 0)
        ++i;
    return i;
}

void AggCanvas::CoverageStretches::find(const CoveragePlane& plane)
{
    rowStarts.clear();
    stretches.clear();
    packed.clear();
    if (!usablePlane(plane))
        return;
    // Gaps shorter than this stay inside a stretch: passing over them costs less than a new one.
    constexpr int kGap = 16;
    rowStarts.reserve(size_t(plane.height) + 1);
    for (int row = 0; row < plane.height; ++row)
    {
        rowStarts.push_back(uint32_t(stretches.size()));
        const uint8_t* bytes = plane.bytes + std::ptrdiff_t(row) * plane.stride;
        int column = AggCanvas::CoveragePlane::firstCovered(bytes, plane.width);
        while (column < plane.width)
        {
            Stretch stretch{column, column + 1};
            for (;;)
            {
                int next = stretch.end;
                while (next < plane.width && bytes[next] != 0)
                    ++next;
                stretch.end = next;
                const int after = next + AggCanvas::CoveragePlane::firstCovered(bytes + next, plane.width - next);
                if (after >= plane.width || after - next >= kGap)
                {
                    column = after;
                    break;
                }
                stretch.end = after + 1;
            }
            addParted(bytes, stretch);
        }
        const uint32_t start = rowStarts.back();
        const bool alike = row > 0 && likeRowBefore(plane, row);
        for (uint32_t i = start; i < stretches.size(); ++i)
        {
            Stretch& stretch = stretches[i];
            if (alike)
                stretch.packedAt = stretches[i - (start - rowStarts[size_t(row) - 1])].packedAt;
            else if (!stretch.full)
            {
                stretch.packedAt = uint32_t(packed.size());
                packed.insert(packed.end(), bytes + stretch.first, bytes + stretch.end);
            }
        }
    }
    rowStarts.push_back(uint32_t(stretches.size()));
}

bool AggCanvas::CoverageStretches::likeRowBefore(const CoveragePlane& plane, int row) const
{
    const uint32_t before = rowStarts[size_t(row) - 1], start = rowStarts[size_t(row)];
    const size_t count = stretches.size() - start;
    if (count == 0 || start - before != count)
        return false;
    const uint8_t* bytes = plane.bytes + std::ptrdiff_t(row) * plane.stride;
    const uint8_t* above = plane.bytes + std::ptrdiff_t(row - 1) * plane.stride;
    for (size_t i = 0; i < count; ++i)
    {
        const Stretch& mine = stretches[start + i];
        const Stretch& theirs = stretches[before + i];
        if (mine.first != theirs.first || mine.end != theirs.end || mine.full != theirs.full)
            return false;
        if (!mine.full &&
            std::memcmp(bytes + mine.first, above + mine.first, size_t(mine.end - mine.first)) != 0)
            return false;
    }
    return true;
}

void AggCanvas::CoverageStretches::addParted(const uint8_t* bytes, const Stretch& stretch)
{
    // Runs of full coverage this long become stretches of their own, painted without reading them.
    constexpr int kFullRun = 32;
    int from = stretch.first;
    for (int column = stretch.first; column < stretch.end;)
    {
        if (bytes[column] != 255)
        {
            ++column;
            continue;
        }
        int end = column + 1;
        while (end < stretch.end && bytes[end] == 255)
            ++end;
        if (end - column >= kFullRun)
        {
            if (from < column)
                stretches.push_back(Stretch{from, column});
            stretches.push_back(Stretch{column, end, true});
            from = end;
        }
        column = end;
    }
    if (from < stretch.end)
        stretches.push_back(Stretch{from, stretch.end});
}

void AggCanvas::Impl::paintPlane(const CoveragePlane& plane, GradientPart& gradient, const CColorRGBA& colour,
                                 int x1, int y1, int x2, int y2, const CoverageStretches* stretches)
{
    // The kept coverage has the gamma in it already.
    const bool rowColours = plainBlending() && (gradient.kind == kSolid || constantAlongRows(gradient));
    if (rowColours)
    {
        // Kept for the batch, or painted at once through it when none is open.
        if (batchedCount == batchedPlanes.size())
            batchedPlanes.emplace_back();
        BatchedPlane& kept = batchedPlanes[batchedCount++];
        kept.plane = plane;
        const PlaneCut cut = cutPlane(plane, x1, y1, x2, y2);
        kept.from = cut.from;
        kept.to = cut.to;
        kept.firstRow = cut.firstRow;
        kept.endRow = cut.endRow;
        kept.solid = gradient.kind == kSolid;
        kept.colour = toAgg(colour);
        kept.stretches = stretches;
        if (!kept.solid)
            kept.gradient = gradient;
        if (!batchingPlanes)
            paintPlaneBatch();
        return;
    }
    // Anything else keeps its place after what the batch holds.
    paintPlaneBatch();
    PlaneScanlines source(plane, x1, y1, x2, y2);
    renderCoverage(*this, source, scanline, gradient, colour);
}

void AggCanvas::Impl::paintPlaneBatch()
{
    if (batchedCount == 0)
        return;
    int top = INT_MAX, bottom = INT_MIN;
    for (size_t i = 0; i < batchedCount; ++i)
    {
        const BatchedPlane& kept = batchedPlanes[i];
        if (kept.from < kept.to && kept.firstRow < kept.endRow)
        {
            top = std::min(top, kept.plane.y + kept.firstRow);
            bottom = std::max(bottom, kept.plane.y + kept.endRow);
        }
    }
    for (int y = top; y < bottom; ++y)
    {
        for (size_t i = 0; i < batchedCount; ++i)
        {
            BatchedPlane& kept = batchedPlanes[i];
            const int row = y - kept.plane.y;
            if (row < kept.firstRow || row >= kept.endRow || kept.from >= kept.to)
                continue;
            // Without stretches the row's columns are one stretch.
            const AggCanvas::CoverageStretches::Stretch whole{kept.from, kept.to};
            const AggCanvas::CoverageStretches::Stretch* stretches = &whole;
            size_t count = 1;
            const uint8_t* packed = nullptr;
            if (kept.stretches)
            {
                packed = kept.stretches->packed.empty() ? nullptr : kept.stretches->packed.data();
                stretches = kept.stretches->stretches.data() + kept.stretches->rowStarts[size_t(row)];
                count = kept.stretches->rowStarts[size_t(row) + 1] - kept.stretches->rowStarts[size_t(row)];
            }
            if (kept.solid)
                paintPlaneRow(plainPixels, kept.plane, stretches, count, kept.from, kept.to, row, packed,
                              [&kept](int, int) { return kept.colour; });
            else
                paintPlaneRow(plainPixels, kept.plane, stretches, count, kept.from, kept.to, row, packed,
                              [&kept](int x, int y) { return linearGradientColour(kept.gradient, x, y); });
        }
    }
    batchedCount = 0;
}

void AggCanvas::beginPlaneBatch()
{
    impl_->paintPlaneBatch();
    impl_->batchingPlanes = true;
}

void AggCanvas::endPlaneBatch()
{
    impl_->paintPlaneBatch();
    impl_->batchingPlanes = false;
}

bool AggCanvas::CoveragePlane::around(double left, double top, double right, double bottom, double reach,
                                      CoveragePlane* plane)
{
    constexpr double kLargestCoordinate = 1e7;
    constexpr size_t kLargestPlane = size_t(1) << 24;
    left -= reach;
    top -= reach;
    right += reach;
    bottom += reach;
    if (!(std::fabs(left) < kLargestCoordinate && std::fabs(right) < kLargestCoordinate &&
          std::fabs(top) < kLargestCoordinate && std::fabs(bottom) < kLargestCoordinate))
        return false;
    plane->x = int(std::floor(left));
    plane->y = int(std::floor(top));
    plane->width = int(std::ceil(right)) - plane->x + 1;
    plane->height = int(std::ceil(bottom)) - plane->y + 1;
    plane->stride = plane->width;
    return size_t(plane->width) * size_t(plane->height) <= kLargestPlane;
}
