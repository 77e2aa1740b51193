/*
 * Records lines in canvas coordinates between begin and draw. On draw, each line's coverage is
 * rasterized once into a shared box; CoverageLayering puts lines whose coverage overlaps into
 * separate layers, and the layers are reused on later draws while the lines and the width stay the
 * same. When the box cannot be made, the lines are drawn one by one.
 */
#include "gui/KeptLines.h"

#include "gui/CoverageLayering.h"
#include "gui/DrawContext.h"

#include <algorithm>
#include <cmath>

namespace Vesk
{
// Only the lines are cleared. The kept coverage stays, so the same lines added again compare equal
// in keep.
void CKeptLines::begin(CDrawContext* context)
{
    canvas_ = context ? context->getCanvas() : nullptr;
    originX_ = context ? context->getOffset().x : 0.0;
    originY_ = context ? context->getOffset().y : 0.0;
    lines_.clear();
}

void CKeptLines::add(double x1, double y1, double x2, double y2)
{
    // As CDrawContext::drawLine places them.
    lines_.push_back(Line{x1 + originX_, y1 + originY_, x2 + originX_, y2 + originY_});
}

// The origin is already folded into each line, so a moved origin makes the lines differ. kept_ is
// cleared before rebuilding, so a failure midway leaves nothing kept and the next call rebuilds.
bool CKeptLines::keep(double lineWidth)
{
    if (kept_ && keptWidth_ == lineWidth && keptLines_ == lines_)
        return true;
    kept_ = false;
    keptLines_ = lines_;
    keptWidth_ = lineWidth;
    layers_.clear();
    const double reach = AggCanvas::CoveragePlane::reach(lineWidth);
    double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
    for (const Line& line : lines_)
    {
        left = std::min({left, line.x1, line.x2});
        right = std::max({right, line.x1, line.x2});
        top = std::min({top, line.y1, line.y2});
        bottom = std::max({bottom, line.y1, line.y2});
    }
    // Fails when the lines' box cannot be placed; draw then strokes line by line.
    if (!AggCanvas::CoveragePlane::around(left, top, right, bottom, reach, &box_))
        return false;
    const size_t size = size_t(box_.width) * size_t(box_.height);
    CoverageLayering layering(box_.width, box_.height);
    std::vector<uint8_t> own;
    for (const Line& line : lines_)
    {
        // The line's coverage alone, over its own box inside the plane.
        AggCanvas::CoveragePlane lineBox;
        AggCanvas::CoveragePlane::around(std::min(line.x1, line.x2), std::min(line.y1, line.y2),
                                         std::max(line.x1, line.x2), std::max(line.y1, line.y2), reach, &lineBox);
        const int x = lineBox.x - box_.x, y = lineBox.y - box_.y, w = lineBox.width, h = lineBox.height;
        own.assign(size_t(w) * size_t(h), 0);
        lineBox.bytes = own.data();
        canvas_->resetPath();
        canvas_->moveTo(line.x1, line.y1);
        canvas_->lineTo(line.x2, line.y2);
        canvas_->pathCoverage(lineBox, 1, 0, w);
        auto at = [&](int row, int column) { return size_t(y + row) * size_t(box_.width) + size_t(x + column); };
        // The layer index is at most the current count, and a new layer is appended when it equals
        // it. A negative index gives up on keeping.
        const int layer = layering.place(
            [&](const auto& visit)
            {
                for (int row = 0; row < h; ++row)
                    for (int column = 0; column < w; ++column)
                        if (own[size_t(row * w + column)] != 0)
                            visit(x + column, y + row);
            });
        if (layer < 0)
        {
            canvas_->resetPath();
            return false;
        }
        if (size_t(layer) >= layers_.size())
            layers_.push_back(Layer{std::vector<uint8_t>(size, 0), {}});
        // Only nonzero coverage is written, so the layer keeps what earlier lines there left.
        for (int row = 0; row < h; ++row)
            for (int column = 0; column < w; ++column)
                if (const uint8_t cover = own[size_t(row * w + column)])
                    layers_[size_t(layer)].bytes[at(row, column)] = cover;
    }
    canvas_->resetPath();
    for (Layer& layer : layers_)
    {
        AggCanvas::CoveragePlane plane = box_;
        plane.bytes = layer.bytes.data();
        layer.stretches.find(plane);
    }
    kept_ = true;
    return true;
}

// Layers are painted in order, so overlapping lines blend as successive strokes would.
void CKeptLines::draw()
{
    if (!canvas_ || lines_.empty())
        return;
    if (keep(canvas_->lineWidth()))
    {
        for (Layer& layer : layers_)
        {
            AggCanvas::CoveragePlane plane = box_;
            plane.bytes = layer.bytes.data();
            canvas_->paintCoverage(plane, 1, &layer.stretches);
        }
        return;
    }
    // Nothing kept: drawn line by line.
    for (const Line& line : lines_)
        canvas_->line(line.x1, line.y1, line.x2, line.y2);
}

} // namespace Vesk
