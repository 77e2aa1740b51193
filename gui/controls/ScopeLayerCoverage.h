#pragma once
// One scope layer's picture kept as coverage: what the band between its minima and maxima
// covers with its fill and with its outline, a byte a pixel. A new copy of the points rebuilds
// only the columns whose points changed; points that scrolled by a few places move the kept
// columns along and add the new ones. Painting blends the layer's colours through the kept
// coverage, as drawing the band's path would, without rasterizing it again. For a picture kept
// elsewhere it keeps only the points and what changed, and rasterizes the few columns asked for
// into bytes of their own. User-interface thread only.

#include "gui/AggCanvas.h"
#include "gui/controls/CoverageBlocks.h"
#include "gui/controls/scope/ScopeDataProvider.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Vesk
{

class ScopeLayerCoverage
{
public:
    // Where and how the band lies on the canvas: point i at x = left + i, values +1 .. -1 on
    // the rows of centre - half .. centre + half, each on a pixel centre.
    struct Placement
    {
        float left = 0;
        float centre = 0;
        float half = 0;
        double originX = 0;
        double originY = 0;
        int32_t points = 0;
        float lineWidth = 0;
        bool fill = false;
        bool outline = false;
        bool operator==(const Placement&) const = default;
    };

    // Brings the kept coverage up to the points (placement.points of them), rebuilding what
    // changed; false when there is nothing it can keep (no points, a band too large), and the
    // band is then to be drawn directly. Uses the canvas's path and line width.
    // keepPlanes false: only the points and what changed are kept (see lastChange), for a caller
    // that rasterizes the columns it needs with cover; the next update that keeps the planes
    // draws them all again.
    bool update(AggCanvas& canvas, const Placement& placement, const ScopePoint* points,
                bool keepPlanes = true);
    // Blends the canvas's fill colour or gradient through the fill's coverage, then its line
    // colour through the outline's.
    void paint(AggCanvas& canvas);
    // The canvas columns [first, end) of each range, rasterized from the points into bytes of
    // their own, a few columns wide, for paintColumns; the planes are left as they are.
    void cover(AggCanvas& canvas, const std::pair<int, int>* ranges, size_t count);
    // As paint, through the coverage of the last cover's range `index`.
    void paintColumns(AggCanvas& canvas, size_t index);

    // What the last update changed, in canvas columns: everything, or the columns drawn again
    // after the kept ones moved `scrolled` places to the left (none when nothing changed).
    struct Change
    {
        bool all = false;
        int scrolled = 0;
        int ranges = 0;
        int first[2] = {};
        int end[2] = {};
        // Plane columns [from, to) of coverage at planeX, as canvas columns; past two, all.
        void add(int from, int to, int planeX, int width);
    };
    const Change& lastChange() const { return change_; }
    // For coverage the last update left as it was while other layers scrolled `places`: true
    // when its points repeat every `places` points, so that its picture moved along shows it
    // as it is except at its ends, whose columns are then in `change` as a scroll would have
    // drawn them again.
    bool scrollsUnchanged(int places, Change* change) const;
    // The canvas pixels the kept coverage lies over: x, y, width, height.
    AggCanvas::CoveragePlane box() const
    {
        return AggCanvas::CoveragePlane{nullptr, width_, height_, width_, planeX_, planeY_};
    }

private:
    bool rebuild(AggCanvas& canvas, bool keepPlanes);
    // Points first .. last (inclusive) drawn again: the columns they reach, in the planes when
    // they are kept.
    void drawAgain(AggCanvas& canvas, int32_t first, int32_t last, bool keepPlanes);
    void redraw(AggCanvas& canvas, int32_t first, int32_t last);
    // The band's path over points first .. last and the margin its cut ends need.
    void bandPath(AggCanvas& canvas, int32_t first, int32_t last) const;
    // The plane columns [*from, *to) that drawing points first .. last again reaches.
    void columnsOf(int32_t first, int32_t last, int* from, int* to) const;
    // The kept columns moved left by `places` points.
    void scroll(int32_t places);
    double x(int32_t i) const;
    double row(float value) const;

    // The fill's (0) or the outline's (1) coverage, with where in its rows it lies.
    struct Part
    {
        std::vector<uint8_t> bytes;
        // Each column's rows that may hold coverage, as wide as the rows kept: clearing and
        // looking again at a column passes over the rows it cannot have.
        std::vector<AggCanvas::CoverageRows> columnRows;
        CoverageBlocks blocks;
        AggCanvas::CoverageStretches stretches; // the window's, remade when coverage or window moved
    };
    AggCanvas::CoveragePlane plane(Part& part);
    // Whether the band has the fill (0) or the outline (1).
    bool uses(int index) const { return index == 0 ? placement_.fill : placement_.outline; }

    Placement placement_;
    bool valid_ = false;            // the placement, box and points are kept
    bool planesValid_ = false;      // and the planes show the points
    std::vector<ScopePoint> drawn_; // what the coverage shows
    int planeX_ = 0;
    int planeY_ = 0;
    int width_ = 0;
    int height_ = 0;
    int window_ = 0; // the first column of the plane in the rows kept
    Part parts_[2];
    bool stretchesDue_ = true; // coverage was drawn or the window moved since they were found
    Change change_;
    // The last cover: each range's plane columns, where its bytes begin and the rows covered.
    struct Columns
    {
        int from = 0;
        int to = 0;
        size_t offset = 0;
        AggCanvas::CoverageRows rows[2];
    };
    std::vector<Columns> columns_;
    std::vector<uint8_t> columnBytes_[2];
};

} // namespace Vesk
