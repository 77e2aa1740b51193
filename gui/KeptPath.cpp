/*
 * Records a path's vertices in single precision between begin and draw. Draw keeps fill coverage
 * in part 0 and outline coverage in part 1; each is rebuilt only when the vertices, line width or
 * origin differ from what it shows. Parts are painted fill first, then outline. A part whose box
 * cannot be made is replayed and drawn directly.
 */
#include "gui/KeptPath.h"

#include "gui/DrawContext.h"

#include <algorithm>
#include <cmath>

namespace Vesk
{

// Clears only the vertices; the parts keep their coverage for comparison on the next draw.
void CKeptPath::begin(CDrawContext* context)
{
    canvas_ = context ? context->getCanvas() : nullptr;
    originX_ = context ? context->getOffset().x : 0.0;
    originY_ = context ? context->getOffset().y : 0.0;
    vertices_.clear();
}

void CKeptPath::moveTo(float x, float y)
{
    vertices_.push_back(Vertex{x, y, kMove});
}

void CKeptPath::lineTo(float x, float y)
{
    vertices_.push_back(Vertex{x, y, kLine});
}

void CKeptPath::moveTo(const CPoint2D& p)
{
    moveTo(float(p.x), float(p.y));
}

void CKeptPath::lineTo(const CPoint2D& p)
{
    lineTo(float(p.x), float(p.y));
}

void CKeptPath::closePath()
{
    vertices_.push_back(Vertex{0.0f, 0.0f, kClose});
}

// The origin is added in double precision. A close carries no coordinates.
void CKeptPath::replay()
{
    canvas_->resetPath();
    for (const Vertex& v : vertices_)
    {
        if (v.command == kMove)
            canvas_->moveTo(double(v.x) + originX_, double(v.y) + originY_);
        else if (v.command == kLine)
            canvas_->lineTo(double(v.x) + originX_, double(v.y) + originY_);
        else
            canvas_->closePolygon();
    }
}

// The fill is passed width 0, so a line-width change never rebuilds it.
void CKeptPath::keep(Part& part, int index, double lineWidth)
{
    if (part.kept && part.vertices == vertices_ && part.lineWidth == lineWidth && part.originX == originX_ &&
        part.originY == originY_)
        return;
    part.kept = false;
    part.vertices = vertices_;
    part.lineWidth = lineWidth;
    part.originX = originX_;
    part.originY = originY_;
    // The path's box, widened by the outline's half width and a pixel of anti-aliasing more.
    double left = HUGE_VAL, right = -HUGE_VAL, top = HUGE_VAL, bottom = -HUGE_VAL;
    // Closes are skipped because their zero coordinates are not points of the path.
    for (const Vertex& v : vertices_)
        if (v.command != kClose)
        {
            left = std::min(left, double(v.x) + originX_);
            right = std::max(right, double(v.x) + originX_);
            top = std::min(top, double(v.y) + originY_);
            bottom = std::max(bottom, double(v.y) + originY_);
        }
    const double reach = AggCanvas::CoveragePlane::reach(index == 1 ? lineWidth : 0.0);
    AggCanvas::CoveragePlane& plane = part.plane;
    // On failure part.kept stays false, so draw falls back and the next call rebuilds.
    if (!AggCanvas::CoveragePlane::around(left, top, right, bottom, reach, &plane))
        return;
    const size_t size = size_t(plane.width) * size_t(plane.height);
    part.bytes.assign(size, 0);
    plane.bytes = part.bytes.data();
    replay();
    canvas_->pathCoverage(plane, index, 0, plane.width);
    canvas_->resetPath();
    part.stretches.find(plane);
    part.kept = true;
}

// kDrawStroked draws only the outline, kDrawFilled only the fill, and any other style both.
void CKeptPath::draw(int style)
{
    if (!canvas_)
        return;
    const bool fill = style != kDrawStroked;
    const bool outline = style != kDrawFilled;
    const double lineWidth = canvas_->lineWidth();
    // Filled first, outlined over it, as drawPath does.
    for (int index : {0, 1})
    {
        if ((index == 0 && !fill) || (index == 1 && !outline))
            continue;
        Part& part = parts_[index];
        keep(part, index, index == 1 ? lineWidth : 0.0);
        if (part.kept)
        {
            canvas_->paintCoverage(part.plane, index, &part.stretches);
            continue;
        }
        // Nothing kept (the path is out of reach or too large): drawn at once.
        replay();
        canvas_->drawPath(index);
        canvas_->resetPath();
    }
}

} // namespace Vesk
