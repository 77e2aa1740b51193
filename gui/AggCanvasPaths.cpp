// Canvas paths and shapes: building the current path and rasterising its fill and outline.

#include "gui/AggCanvasImpl.h"

#include <agg_bezier_arc.h>
#include <agg_rounded_rect.h>

#include <cmath>

using namespace CanvasDetail;

namespace
{
constexpr double kPi = 3.14159265358979323846;
} // namespace

// Uses the plain renderer when the blend mode is the plain one and the compositing renderer
// otherwise, and paints with the part's linear or radial gradient, or else with the solid colour.
void AggCanvas::Impl::renderPart(GradientPart& gradient, const CColorRGBA& colour)
{
    renderCoverage(*this, rasterizer, scanline, gradient, colour);
}

void AggCanvas::resetPath()
{
    impl_->path.remove_all();
}

void AggCanvas::moveTo(double x, double y)
{
    impl_->path.move_to(x, y);
}

void AggCanvas::lineTo(double x, double y)
{
    impl_->path.line_to(x, y);
}

void AggCanvas::closePolygon()
{
    impl_->path.close_polygon();
}

void AggCanvas::arcTo(double rx, double ry, double angle, int largeArc, int sweep, double x, double y)
{
    impl_->path.arc_to(rx, ry, angle, largeArc != 0, sweep != 0, x, y);
}

void AggCanvas::arcRel(double rx, double ry, double angle, int largeArc, int sweep, double dx, double dy)
{
    impl_->path.arc_rel(rx, ry, angle, largeArc != 0, sweep != 0, dx, dy);
}

void AggCanvas::addEllipse(double cx, double cy, double rx, double ry, int direction)
{
    // Direction 1 sweeps a full turn forward; any other value sweeps backward, which reverses the
    // winding of the added ellipse.
    agg::bezier_arc arc(cx, cy, rx, ry, 0.0, direction == 1 ? 2.0 * kPi : -2.0 * kPi);
    impl_->path.concat_path(arc);
    impl_->path.close_polygon();
}

// Flag 0 fills, 1 strokes, 2 does both, and 3 fills the path's area with the line colour or
// gradient; any other flag draws nothing. Both chains read the same path through the curve
// converter and the current transform.
void AggCanvas::drawPath(int flag)
{
    Impl& s = *impl_;
    if (flag < 0 || flag > 3)
        return;
    s.rasterizer.reset();
    if ((flag == 0 || flag == 2) && s.fill.alpha != 0)
    {
        // The fill is skipped when the fill colour is fully transparent.
        s.rasterizer.add_path(s.fillChain);
        s.renderPart(s.fillGradient, s.fill);
    }
    if ((flag == 1 || flag == 2) && s.line.alpha != 0 && s.lineWidth > 0)
    {
        // The fill's coverage is cleared first, or it would be painted a second time in the line
        // colour.
        s.rasterizer.reset();
        s.rasterizer.add_path(s.strokeChain);
        s.renderPart(s.lineGradient, s.line);
    }
    if (flag == 3 && s.line.alpha != 0)
    {
        s.rasterizer.add_path(s.fillChain);
        s.renderPart(s.lineGradient, s.line);
    }
}

void AggCanvas::line(double x1, double y1, double x2, double y2)
{
    // A line has no area, so it is only stroked.
    resetPath();
    moveTo(x1, y1);
    lineTo(x2, y2);
    drawPath(1);
}

void AggCanvas::triangle(double x1, double y1, double x2, double y2, double x3, double y3)
{
    resetPath();
    moveTo(x1, y1);
    lineTo(x2, y2);
    lineTo(x3, y3);
    closePolygon();
    drawPath(2);
}

void AggCanvas::rectangle(double x1, double y1, double x2, double y2)
{
    resetPath();
    moveTo(x1, y1);
    lineTo(x2, y1);
    lineTo(x2, y2);
    lineTo(x1, y2);
    closePolygon();
    drawPath(2);
}

namespace
{
// Replaces the current path with the shape; normalize_radius shrinks radii that would not fit the
// box before the shape is flattened.
void addRoundedRect(agg::path_storage& path, agg::rounded_rect& shape, double approximationScale)
{
    shape.normalize_radius();
    shape.approximation_scale(approximationScale);
    path.remove_all();
    path.concat_path(shape);
}
} // namespace

void AggCanvas::roundedRect(double x1, double y1, double x2, double y2, double r)
{
    agg::rounded_rect shape(x1, y1, x2, y2, r);
    // The approximation scale follows the device scale: with the identity transform it is 2.0,
    // which gives finer corners when zoomed in. The two-radius overload uses a fixed 1.0.
    addRoundedRect(impl_->path, shape, 2.0 * impl_->worldToDevice(1.0));
    drawPath(2);
}

void AggCanvas::roundedRect(double x1, double y1, double x2, double y2, double rx, double ry)
{
    agg::rounded_rect shape;
    shape.rect(x1, y1, x2, y2);
    shape.radius(rx, ry);
    addRoundedRect(impl_->path, shape, 1.0);
    drawPath(2);
}

void AggCanvas::roundedRect(double x1, double y1, double x2, double y2, double r1, double r2, double r3,
                            double r4)
{
    agg::rounded_rect shape;
    shape.rect(x1, y1, x2, y2);
    shape.radius(r1, r1, r2, r2, r3, r3, r4, r4);
    addRoundedRect(impl_->path, shape, 2.0 * impl_->worldToDevice(1.0));
    drawPath(2);
}

void AggCanvas::ellipse(double cx, double cy, double rx, double ry)
{
    agg::bezier_arc arc(cx, cy, rx, ry, 0.0, 2.0 * kPi);
    resetPath();
    impl_->path.concat_path(arc);
    closePolygon();
    drawPath(2);
}

void AggCanvas::arc(double cx, double cy, double rx, double ry, double start, double sweep)
{
    agg::bezier_arc shape(cx, cy, rx, ry, start, sweep);
    resetPath();
    impl_->path.concat_path(shape);
    drawPath(2);
}

void AggCanvas::ringSector(double cx, double cy, double rx1, double ry1, double rx2, double ry2, double start,
                           double sweep)
{
    agg::bezier_arc outer(cx, cy, rx1, ry1, start, sweep);
    // The inner arc runs backward from the end angle, so join_path links the outer arc's end to it
    // and the outline returns along the inner edge. For example, with start 0 and sweep π/2 the
    // inner arc runs from π/2 back to 0.
    agg::bezier_arc inner(cx, cy, rx2, ry2, start + sweep, -sweep);
    resetPath();
    impl_->path.concat_path(outer);
    impl_->path.join_path(inner);
    closePolygon();
    drawPath(2);
}

void AggCanvas::star(double cx, double cy, double r1, double r2, double startAngle, int rays)
{
    resetPath();
    if (rays > 0)
    {
        // Outer points at radius r2 and inner points at r1 alternate, each half a ray apart. For 5
        // rays the step is 36°, which gives 10 vertices. When rays is zero or less the path stays
        // empty.
        const double step = kPi / rays;
        double angle = startAngle;
        for (int i = 0; i < rays; ++i)
        {
            const double x = cx + std::cos(angle) * r2;
            const double y = cy + std::sin(angle) * r2;
            if (i == 0)
                moveTo(x, y);
            else
                lineTo(x, y);
            angle += step;
            lineTo(cx + std::cos(angle) * r1, cy + std::sin(angle) * r1);
            angle += step;
        }
        closePolygon();
    }
    drawPath(2);
}

void AggCanvas::curve(double x1, double y1, double cx, double cy, double x2, double y2)
{
    resetPath();
    moveTo(x1, y1);
    // The quadratic curve, and the cubic one below, are flattened by the curve chain and only
    // stroked.
    impl_->path.curve3(cx, cy, x2, y2);
    drawPath(1);
}

void AggCanvas::curve(double x1, double y1, double c1x, double c1y, double c2x, double c2y, double x2,
                      double y2)
{
    resetPath();
    moveTo(x1, y1);
    impl_->path.curve4(c1x, c1y, c2x, c2y, x2, y2);
    drawPath(1);
}

namespace
{
// xy holds count x,y pairs, so 2 × count doubles are read. A null array or a count of zero or less
// leaves the path empty.
void addPoints(agg::path_storage& path, const double* xy, int count)
{
    path.remove_all();
    if (!xy || count <= 0)
        return;
    path.move_to(xy[0], xy[1]);
    for (int i = 1; i < count; ++i)
        path.line_to(xy[2 * i], xy[2 * i + 1]);
}
} // namespace

void AggCanvas::polygon(const double* xy, int count)
{
    addPoints(impl_->path, xy, count);
    // A polygon is closed, then filled and outlined; a polyline is left open and only stroked.
    closePolygon();
    drawPath(2);
}

void AggCanvas::polyline(const double* xy, int count)
{
    addPoints(impl_->path, xy, count);
    drawPath(1);
}
