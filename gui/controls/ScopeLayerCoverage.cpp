#include "gui/controls/ScopeLayerCoverage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace Vesk
{
namespace
{
bool samePoints(const ScopePoint* a, const ScopePoint* b, int32_t count)
{
    return count <= 0 || std::memcmp(a, b, size_t(count) * sizeof(ScopePoint)) == 0;
}
} // namespace

double ScopeLayerCoverage::x(int32_t i) const
{
    return double(placement_.left + float(i)) + placement_.originX;
}

double ScopeLayerCoverage::row(float value) const
{
    // Truncated to a row and placed on its centre, in single precision as always.
    const float y = float(int(placement_.centre - std::clamp(value, -1.0f, 1.0f) * placement_.half)) + 0.5f;
    return double(y) + placement_.originY;
}

AggCanvas::CoveragePlane ScopeLayerCoverage::plane(Part& part)
{
    return AggCanvas::CoveragePlane{part.bytes.data() + window_, width_, height_, 2 * width_, planeX_, planeY_};
}

bool ScopeLayerCoverage::update(AggCanvas& canvas, const Placement& placement, const ScopePoint* points,
                                bool keepPlanes)
{
    const int32_t n = placement.points;
    change_ = Change{};
    if (n <= 0 || !points)
    {
        valid_ = false;
        planesValid_ = false;
        change_.all = true;
        return false;
    }
    if (!valid_ || !(placement == placement_) || (keepPlanes && !planesValid_))
    {
        placement_ = placement;
        drawn_.assign(points, points + n);
        change_.all = true;
        return rebuild(canvas, keepPlanes);
    }
    if (samePoints(points, drawn_.data(), n))
        return true;
    planesValid_ = keepPlanes;
    // The points differ somewhere: first and last are where.
    int32_t first = 0;
    while (samePoints(points + first, drawn_.data() + first, 1))
        ++first;
    int32_t last = n - 1;
    while (samePoints(points + last, drawn_.data() + last, 1))
        --last;
    // Points that scrolled: the kept columns move along and only the new points are drawn.
    const int32_t changed = last - first + 1;
    for (int32_t places = 1; places < changed && 2 * places < n; ++places)
    {
        if (samePoints(points, drawn_.data() + places, n - places))
        {
            if (keepPlanes)
                scroll(places);
            change_.scrolled = places;
            drawn_.assign(points, points + n);
            // The band now begins where it went on before: its left end is drawn anew too.
            drawAgain(canvas, 0, 0, keepPlanes);
            drawAgain(canvas, n - places, n - 1, keepPlanes);
            return true;
        }
    }
    drawn_.assign(points, points + n);
    drawAgain(canvas, first, last, keepPlanes);
    return true;
}

bool ScopeLayerCoverage::rebuild(AggCanvas& canvas, bool keepPlanes)
{
    const Placement& p = placement_;
    valid_ = false;
    planesValid_ = false;
    const double reach = AggCanvas::CoveragePlane::reach(double(p.lineWidth));
    AggCanvas::CoveragePlane box;
    if (!AggCanvas::CoveragePlane::around(x(0), row(1.0f), x(p.points - 1), row(-1.0f), reach, &box))
        return false;
    planeX_ = box.x;
    planeY_ = box.y;
    width_ = box.width;
    height_ = box.height;
    valid_ = true;
    if (!keepPlanes)
        return true;
    // Rows twice the plane wide: the plane is a window into them that scrolls along.
    const size_t size = 2 * size_t(width_) * size_t(height_);
    for (int index : {0, 1})
    {
        Part& part = parts_[index];
        part.bytes.assign(uses(index) ? size : 0, 0);
        part.columnRows.assign(uses(index) ? 2 * size_t(width_) : 0, AggCanvas::CoverageRows{});
        part.blocks.reset(height_, 2 * width_);
    }
    window_ = 0;
    planesValid_ = true;
    redraw(canvas, 0, p.points - 1);
    return true;
}

void ScopeLayerCoverage::Change::add(int from, int to, int planeX, int width)
{
    if (ranges == 2)
    {
        all = true;
        return;
    }
    first[ranges] = planeX + std::max(from, 0);
    end[ranges] = planeX + std::min(to, width);
    ++ranges;
}

void ScopeLayerCoverage::columnsOf(int32_t first, int32_t last, int* from, int* to) const
{
    const int32_t n = placement_.points;
    const double reach = AggCanvas::CoveragePlane::reach(double(placement_.lineWidth));
    *from = int(std::floor(x(std::max(first - 1, 0)) - reach)) - planeX_;
    *to = int(std::ceil(x(std::min(last + 1, n - 1)) + reach)) - planeX_ + 1;
}

bool ScopeLayerCoverage::scrollsUnchanged(int places, Change* change) const
{
    const int32_t n = placement_.points;
    if (!valid_ || change_.all || change_.ranges != 0 || places <= 0 || 2 * places >= n ||
        !samePoints(drawn_.data(), drawn_.data() + places, n - places))
        return false;
    *change = Change{};
    change->scrolled = places;
    for (const auto& [first, last] : {std::pair<int32_t, int32_t>{0, 0}, {n - places, n - 1}})
    {
        int from, to;
        columnsOf(first, last, &from, &to);
        change->add(from, to, planeX_, width_);
    }
    return true;
}

void ScopeLayerCoverage::drawAgain(AggCanvas& canvas, int32_t first, int32_t last, bool keepPlanes)
{
    if (keepPlanes)
    {
        redraw(canvas, first, last);
        return;
    }
    int from, to;
    columnsOf(first, last, &from, &to);
    change_.add(from, to, planeX_, width_);
}

void ScopeLayerCoverage::bandPath(AggCanvas& canvas, int32_t first, int32_t last) const
{
    // Drawn from a band whose own ends, and their outline, lie beyond the columns the points
    // reach.
    const int32_t n = placement_.points;
    const int32_t margin = int32_t(std::ceil(placement_.lineWidth)) + 6;
    const int32_t a = std::max(0, first - margin), b = std::min(n - 1, last + margin);
    const ScopePoint* p = drawn_.data();
    canvas.resetPath();
    canvas.moveTo(x(a), row(p[a].maximum));
    for (int32_t i = a + 1; i <= b; ++i)
        canvas.lineTo(x(i), row(p[i].maximum));
    for (int32_t i = b; i >= a; --i)
        canvas.lineTo(x(i), row(p[i].minimum));
    canvas.closePolygon();
}

void ScopeLayerCoverage::redraw(AggCanvas& canvas, int32_t first, int32_t last)
{
    // The columns the points' edges reach.
    int from, to;
    columnsOf(first, last, &from, &to);
    bandPath(canvas, first, last);
    for (int index : {0, 1})
    {
        Part& part = parts_[index];
        if (!uses(index))
            continue;
        // The rows the columns' old coverage lay in are cleared, and only those and the new
        // ones looked at again.
        const int first = window_ + std::max(from, 0), end = window_ + std::min(to, width_);
        AggCanvas::CoverageRows rows;
        for (int column = first; column < end; ++column)
            rows = rows.joined(part.columnRows[size_t(column)]);
        const AggCanvas::CoverageRows before = rows;
        canvas.pathCoverage(plane(part), index, from, to, &rows);
        const AggCanvas::CoverageRows touched = before.joined(rows);
        std::fill(part.columnRows.begin() + first, part.columnRows.begin() + std::max(first, end), rows);
        part.blocks.look(part.bytes.data(), 2 * width_, first, end, touched.first, touched.end);
    }
    canvas.resetPath();
    stretchesDue_ = true;
    change_.add(from, to, planeX_, width_);
}

void ScopeLayerCoverage::scroll(int32_t places)
{
    // The kept columns stay where they are and the window moves on; only when it reaches the
    // rows' ends is it moved back, every row at once. The columns that come in at the right hold
    // whatever lay there, which the new points are drawn over (their columns reach the plane's
    // right edge).
    window_ += places;
    stretchesDue_ = true;
    if (window_ + width_ <= 2 * width_)
        return;
    for (int index : {0, 1})
    {
        if (!uses(index))
            continue;
        Part& part = parts_[index];
        std::memmove(part.bytes.data(), part.bytes.data() + window_, part.bytes.size() - size_t(window_));
        // The rows' ends now hold what lay at the next row's start: any row may hold coverage.
        std::copy(part.columnRows.begin() + window_, part.columnRows.end(), part.columnRows.begin());
        std::fill(part.columnRows.end() - window_, part.columnRows.end(),
                  AggCanvas::CoverageRows{0, height_});
        part.blocks.moveLeft(window_);
    }
    window_ = 0;
}

void ScopeLayerCoverage::paint(AggCanvas& canvas)
{
    if (!valid_ || !planesValid_)
        return;
    // Only the blocks that hold coverage are read.
    for (int index : {0, 1})
    {
        Part& part = parts_[index];
        if (!uses(index))
            continue;
        if (stretchesDue_)
            part.blocks.stretches(window_, width_, &part.stretches);
        canvas.paintCoverage(plane(part), index, &part.stretches);
    }
    stretchesDue_ = false;
}

void ScopeLayerCoverage::cover(AggCanvas& canvas, const std::pair<int, int>* ranges, size_t count)
{
    columns_.clear();
    if (!valid_)
        return;
    size_t bytes = 0;
    for (size_t r = 0; r < count; ++r)
    {
        Columns columns;
        columns.from = std::max(ranges[r].first - planeX_, 0);
        columns.to = std::max(columns.from, std::min(ranges[r].second - planeX_, width_));
        columns.offset = bytes;
        bytes += size_t(columns.to - columns.from) * size_t(height_);
        columns_.push_back(columns);
    }
    for (int index : {0, 1})
        if (uses(index) && columnBytes_[index].size() < bytes)
            columnBytes_[index].resize(bytes);
    // Clipped as the planes are, so that the columns take the coverage the planes take there.
    const AggCanvas::CoveragePlane clip = box();
    const double reach = AggCanvas::CoveragePlane::reach(double(placement_.lineWidth));
    for (Columns& columns : columns_)
    {
        const int width = columns.to - columns.from;
        if (width <= 0)
            continue;
        // The points whose edges can reach the columns.
        const double left = double(planeX_ + columns.from) - x(0),
                     right = double(planeX_ + columns.to) - x(0);
        bandPath(canvas, int32_t(std::floor(left - reach)) - 1, int32_t(std::ceil(right + reach)) + 1);
        for (int index : {0, 1})
        {
            if (!uses(index))
                continue;
            const AggCanvas::CoveragePlane plane{columnBytes_[index].data() + columns.offset,
                                                 width,
                                                 height_,
                                                 width,
                                                 planeX_ + columns.from,
                                                 planeY_};
            columns.rows[index] = AggCanvas::CoverageRows{};
            canvas.pathCoverage(plane, index, 0, width, &columns.rows[index], &clip);
        }
        canvas.resetPath();
    }
}

void ScopeLayerCoverage::paintColumns(AggCanvas& canvas, size_t index)
{
    if (!valid_ || index >= columns_.size())
        return;
    const Columns& columns = columns_[index];
    const int width = columns.to - columns.from;
    for (int part : {0, 1})
    {
        const AggCanvas::CoverageRows& rows = columns.rows[part];
        if (!uses(part) || width <= 0 || rows.first >= rows.end)
            continue;
        const AggCanvas::CoveragePlane plane{columnBytes_[part].data() + columns.offset +
                                                 size_t(rows.first) * size_t(width),
                                             width,
                                             rows.end - rows.first,
                                             width,
                                             planeX_ + columns.from,
                                             planeY_ + rows.first};
        canvas.paintCoverage(plane, part);
    }
}

} // namespace Vesk
