/*
 * Draws a scope's layers from the points copied out of a data provider, by one of three routes.
 * Over a backdrop that is one plain colour a row, the layers' changes are noted and ScopeComposite
 * blends and copies one picture. Otherwise each visible layer paints its kept coverage planes in a
 * batch. A layer with nothing kept is drawn as a path. CParentBackdrop supplies the parent's row
 * colours and tracks an area of the parent left unpainted: it is painted here when the picture
 * does not cover it.
 */
#include "gui/controls/ScopeRenderer.h"

#include "gui/AggCanvas.h"
#include "gui/DrawContext.h"
#include "gui/PathBuilder.h"
#include "gui/PixelBufferDesc.h"
#include "gui/ViewContainer.h"

#include <algorithm>
#include <cmath>

namespace Vesk
{

// Takes the kept area's flags for this drawing only: left_ holds only when the area was both left
// and offered. Both flags are cleared at once, so an area is acted on by one drawing, and
// beforePicture offers it again for the next.
CParentBackdrop::CParentBackdrop(const CView* view, const CPoint2D& offset, ScopeBackdropArea* kept)
    : view_(view), offset_(offset), kept_(kept)
{
    if (!kept)
        return;
    // The word is this drawing's; what it covers is known once it is done.
    left_ = kept->left && kept->offered;
    leftArea_ = kept->area;
    kept->left = false;
    kept->offered = false;
}

// The parent's colours, one a row, for an area in canvas pixels. The area is moved into the
// parent's coordinates by taking away the offset.
bool CParentBackdrop::rowColours(const AggCanvas::CoveragePlane& area, std::vector<uint32_t>* rows) const
{
    const auto* parent = dynamic_cast<const CViewContainer*>(view_ ? view_->getParentView() : nullptr);
    const double x = double(area.x) - offset_.x, y = double(area.y) - offset_.y;
    // A fractional position would fall between the parent's pixels, so no single colour a row can
    // be given.
    if (!parent || x != std::floor(x) || y != std::floor(y))
        return false;
    return parent->plainBackdrop(view_, int(x), int(y), area.width, area.height, rows);
}

bool CParentBackdrop::extent(AggCanvas::CoveragePlane* area) const
{
    if (!view_)
        return false;
    CRectangle size;
    view_->getViewSize(&size);
    // The whole pixels inside the view.
    const int left = int(std::ceil(size.left + offset_.x)), top = int(std::ceil(size.top + offset_.y));
    const int right = int(std::floor(size.right + offset_.x)),
              bottom = int(std::floor(size.bottom + offset_.y));
    // Rounding inwards can leave nothing: a view from 10.3 to 10.9 gives left 11 and right 10, so
    // there is no extent.
    if (!(left < right && top < bottom))
        return false;
    *area = AggCanvas::CoveragePlane{nullptr, right - left, bottom - top, right - left, left, top};
    return true;
}

// Called just before the picture is copied. A left area the box fully contains is overwritten by
// the picture, so only one reaching outside it is painted first.
void CParentBackdrop::beforePicture(AggCanvas& canvas, const AggCanvas::CoveragePlane& box) const
{
    // The box in the parent's coordinates, as the area left is.
    CRectangle held{double(box.x), double(box.y), double(box.x + box.width), double(box.y + box.height)};
    const CPoint2D back{-offset_.x, -offset_.y};
    held.offset(&back);
    if (left_ && !held.contains(&leftArea_))
        paintLeftArea(canvas);
    if (!kept_)
        return;
    kept_->area = held;
    // Offered only at whole-pixel offsets, the same condition rowColours needs to give the
    // parent's colours later.
    kept_->offered = offset_.x == std::floor(offset_.x) && offset_.y == std::floor(offset_.y);
}

// The route without a picture: an area left is always painted, and nothing is offered for the next
// drawing.
void CParentBackdrop::beforePlanes(AggCanvas* canvas) const
{
    if (left_ && canvas)
        paintLeftArea(*canvas);
    if (kept_)
        kept_->offered = false;
}

// Fills the left area with the parent's row colours, straight into the canvas buffer.
void CParentBackdrop::paintLeftArea(AggCanvas& canvas) const
{
    // The area in canvas pixels, with the offset that drew it.
    const int originX = int(offset_.x), originY = int(offset_.y);
    const int left = int(leftArea_.left) + originX, top = int(leftArea_.top) + originY;
    const int width = int(leftArea_.right) - int(leftArea_.left),
              height = int(leftArea_.bottom) - int(leftArea_.top);
    const AggCanvas::CoveragePlane area{nullptr, width, height, width, left, top};
    std::vector<uint32_t> rows;
    int x1, y1, x2, y2;
    // The parent found the area plain when it left it, this drawing.
    if (!rowColours(area, &rows) || !canvas.coverageBox(&x1, &y1, &x2, &y2))
        return;
    // The coverage box's right and bottom are inclusive, so the area's last column is left + width
    // - 1.
    x1 = std::max(x1, left);
    y1 = std::max(y1, top);
    x2 = std::min(x2, left + width - 1);
    y2 = std::min(y2, top + height - 1);
    PixelBufferDesc buffer;
    canvas.getBuffer(&buffer);
    for (int y = y1; y <= y2; ++y)
    {
        auto* row = reinterpret_cast<uint32_t*>(buffer.firstRow + ptrdiff_t(y) * buffer.stride) + x1;
        // rows holds one colour for each row of the area, counted from its top.
        std::fill(row, row + std::max(0, x2 - x1 + 1), rows[size_t(y - top)]);
    }
}

// The styles array, when given, must hold a style for each of the provider's layers.
void CNewScopeRenderer::setProvider(IScopeDataProvider* provider, int32_t points, const ScopeLayerStyle* styles)
{
    layers_.clear();
    provider_ = provider;
    pointCount_ = std::max(0, points);
    layerCount_ = 0;
    if (!provider)
        return;
    layerCount_ = provider->getNumLayers();
    provider->setNumPoints(pointCount_);
    layers_.resize(size_t(std::max(0, layerCount_)));
    for (int32_t i = 0; i < layerCount_; ++i)
    {
        LayerRecord& record = layers_[size_t(i)];
        record.points.assign(size_t(pointCount_), ScopePoint{});
        record.style = styles ? styles[i] : kDefaultScopeLayerStyle;
    }
}

// Replaces every layer's points with zeroed ones of the new count, under the provider's lock.
void CNewScopeRenderer::setWidth(int32_t points)
{
    if (!provider_)
        return;
    points = std::max(0, points);
    // The audio thread writes the rings being replaced: wait for it.
    provider_->lock();
    provider_->setNumPoints(points);
    for (LayerRecord& record : layers_)
        record.points.assign(size_t(points), ScopePoint{});
    pointCount_ = points;
    provider_->unlock();
}

void CNewScopeRenderer::setLayerVisible(int32_t layer, bool visible)
{
    if (layer >= 0 && layer < layerCount_)
        layers_[size_t(layer)].visible = visible;
}

void CNewScopeRenderer::setLayerStyle(int32_t layer, const ScopeLayerStyle& style)
{
    if (layer >= 0 && layer < int32_t(layers_.size()))
        layers_[size_t(layer)].style = style;
}

bool CNewScopeRenderer::isLayerVisible(int32_t layer) const
{
    return layer >= 0 && layer < int32_t(layers_.size()) && layers_[size_t(layer)].visible;
}

const ScopeLayerStyle* CNewScopeRenderer::getLayerStyle(int32_t layer) const
{
    return layer >= 0 && layer < int32_t(layers_.size()) ? &layers_[size_t(layer)].style : nullptr;
}

const ScopePoint* CNewScopeRenderer::getLayerPoints(int32_t layer) const
{
    return layer >= 0 && layer < int32_t(layers_.size()) ? layers_[size_t(layer)].points.data() : nullptr;
}

// Takes the picture route when a backdrop allows it. Otherwise it paints each visible layer's
// planes inside one plane batch.
void CNewScopeRenderer::draw(CDrawContext* context, const CRectangle& rect, const IScopeBackdrop* backdrop)
{
    if (!provider_)
    {
        if (backdrop)
            backdrop->beforePlanes(context->getCanvas());
        return;
    }
    // Never wait for the audio thread: a busy lock repeats the last copy.
    if (provider_->tryLock())
    {
        for (int32_t i = 0; i < int32_t(layers_.size()); ++i)
        {
            LayerRecord& record = layers_[size_t(i)];
            if (!record.points.empty())
                provider_->copyLayer(i, record.points.data(), pointCount_);
        }
        provider_->unlock();
    }
    // Nothing else is painted when the picture was drawn, since beforePicture has already handled
    // the left area.
    if (backdrop && drawOverBackdrop(context, rect, *backdrop))
        return;
    // The canvas is painted without the picture this time, so the next picture cannot reuse what
    // it kept and must blend every column.
    composite_.forget();
    AggCanvas* canvas = context->getCanvas();
    if (backdrop)
        backdrop->beforePlanes(canvas);
    // The layers' kept planes are painted together, a row at a time.
    if (canvas)
        canvas->beginPlaneBatch();
    for (int32_t i = 0; i < int32_t(layers_.size()); ++i)
        if (layers_[size_t(i)].visible)
            drawLayer(context, rect, i);
    if (canvas)
        canvas->endPlaneBatch();
}

namespace
{
// The layer's vertical fill gradient, in the modes that have one, from top to bottom at x.
void fillGradient(AggCanvas& canvas, const ScopeLayerStyle& style, double x, double top, double bottom)
{
    if (style.drawMode == kScopeGradient || style.drawMode == kScopeGradientAndOutline)
        canvas.fillLinearGradient3(x, top, x, bottom, style.gradientTop, style.gradientMiddle,
                                   style.gradientBottom);
}

// A layer's colours as drawLayer sets them, on the kept picture's canvas.
struct LayerColours
{
    const ScopeLayerStyle* style;
    double x, top, bottom; // the gradient's line, in canvas pixels
};

void setLayerColours(AggCanvas& canvas, const void* context)
{
    const LayerColours& colours = *static_cast<const LayerColours*>(context);
    const ScopeLayerStyle& style = *colours.style;
    canvas.lineWidth(double(style.lineWidth));
    canvas.lineColor(style.lineColor);
    canvas.fillColor(style.fillColor);
    fillGradient(canvas, style, colours.x, colours.top, colours.bottom);
}

// The value's raw bytes appended to the key, so a change in any layer's style or gradient line
// changes the key.
template <class T> void appendBytes(std::vector<uint8_t>* key, const T& value)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    key->insert(key->end(), bytes, bytes + sizeof(T));
}
} // namespace

// Sets the context's line and fill colours, and the canvas gradient at the view's left edge, in
// canvas pixels.
ScopeLayerCoverage::Placement CNewScopeRenderer::applyStyle(CDrawContext* context, const CRectangle& rect,
                                                            int32_t layer)
{
    const ScopeLayerStyle& style = layers_[size_t(layer)].style;
    context->setLineWidth(double(style.lineWidth));
    context->setFrameColor(&style.lineColor);
    context->setFillColor(&style.fillColor);
    const CPoint2D& offset = context->getOffset();
    if (AggCanvas* canvas = context->getCanvas())
        fillGradient(*canvas, style, rect.left + offset.x, rect.top + offset.y, rect.bottom + offset.y);
    return placement(rect, offset, layer);
}

// For a rect from top 10 to bottom 110, centre is 60 and half 50. A value of +1 lands on row
// int(60 - 50) + 0.5 = 10.5.
ScopeLayerCoverage::Placement CNewScopeRenderer::placement(const CRectangle& rect, const CPoint2D& offset,
                                                           int32_t layer) const
{
    const LayerRecord& record = layers_[size_t(layer)];
    const ScopeLayerStyle& style = record.style;
    ScopeLayerCoverage::Placement placement;
    placement.left = float(rect.left);
    placement.centre = float((rect.top + rect.bottom) / 2.0);
    placement.half = float((rect.bottom - rect.top) * 0.5);
    placement.originX = offset.x;
    placement.originY = offset.y;
    placement.points = std::min(pointCount_, int32_t(record.points.size()));
    placement.lineWidth = style.lineWidth;
    // A gradient-only mode has no outline, and an outline-only mode has no fill. A zero line width
    // drops the outline too.
    placement.fill = style.drawMode != kScopeOutline;
    placement.outline = style.drawMode != kScopeGradient && style.lineWidth > 0.0f;
    return placement;
}

// False whenever any step cannot be done, and draw then falls back to the layers' planes. Layers
// already updated without planes rebuild them there, because update with keepPlanes set sees that
// the planes are no longer valid.
bool CNewScopeRenderer::drawOverBackdrop(CDrawContext* context, const CRectangle& rect,
                                         const IScopeBackdrop& backdrop)
{
    AggCanvas* canvas = context->getCanvas();
    if (!canvas || !canvas->drawsPlainly())
        return false;
    ScopeComposite::Layer layers[ScopeComposite::kMostLayers];
    LayerColours colours[ScopeComposite::kMostLayers];
    int32_t indices[ScopeComposite::kMostLayers];
    size_t count = 0;
    coloursKey_.clear();
    const CPoint2D& offset = context->getOffset();
    for (int32_t i = 0; i < int32_t(layers_.size()); ++i)
    {
        LayerRecord& record = layers_[size_t(i)];
        if (!record.visible)
            continue;
        // More than kMostLayers visible layers cannot be composited.
        if (count == ScopeComposite::kMostLayers)
            return false;
        // Only what changed is noted: the picture rasterizes the columns it blends again.
        if (!record.coverage.update(*canvas, placement(rect, offset, i), record.points.data(), false))
            return false;
        // The layers point into colours, which lives only as long as this call, so the plan and
        // draw below must run before it returns.
        colours[count] =
            LayerColours{&record.style, rect.left + offset.x, rect.top + offset.y, rect.bottom + offset.y};
        layers[count] = ScopeComposite::Layer{&record.coverage, &setLayerColours, &colours[count]};
        indices[count] = i;
        appendBytes(&coloursKey_, i);
        appendBytes(&coloursKey_, record.style);
        appendBytes(&coloursKey_, colours[count].x);
        appendBytes(&coloursKey_, colours[count].top);
        appendBytes(&coloursKey_, colours[count].bottom);
        ++count;
    }
    AggCanvas::CoveragePlane box;
    ScopeComposite::Plan plan;
    if (count == 0 || !ScopeComposite::unionBox(layers, count, &box))
        return false;
    // The picture takes in the rest of the view's area too where that is as plain: the
    // backdrop around the scope is then not drawn apart.
    AggCanvas::CoveragePlane wider;
    // Only used when the joined box stays off the canvas's first row and column and the parent
    // gives its colours. Otherwise the layers' own box must still have plain colours.
    if (backdrop.extent(&wider) && ScopeComposite::joinBoxes(box, wider, &wider) &&
        backdrop.rowColours(wider, &backdropRows_))
        box = wider;
    else if (!backdrop.rowColours(box, &backdropRows_))
        return false;
    if (!composite_.plan(layers, count, box, backdropRows_, coloursKey_, &plan))
        return false;
    // Each layer's columns rasterized with its outline width, as painting its planes would.
    for (size_t i = 0; i < count; ++i)
    {
        // cover rasterizes with the canvas's line width, so each layer's style is set on the
        // canvas first.
        applyStyle(context, rect, indices[i]);
        layers[i].coverage->cover(*canvas, plan.ranges, plan.count);
    }
    // Must come before the picture is copied, so that a left area outside the box is painted
    // first.
    backdrop.beforePicture(*canvas, box);
    composite_.draw(*canvas, layers, count, box, backdropRows_, coloursKey_, plan);
    return true;
}

// Paints the layer's kept planes. When update keeps nothing, it builds the band as a path instead.
void CNewScopeRenderer::drawLayer(CDrawContext* context, const CRectangle& rect, int32_t layer)
{
    LayerRecord& record = layers_[size_t(layer)];
    const ScopeLayerStyle& style = record.style;
    const int32_t n = std::min(pointCount_, int32_t(record.points.size()));
    const ScopePoint* p = record.points.data();
    const ScopeLayerCoverage::Placement placement = applyStyle(context, rect, layer);
    AggCanvas* canvas = context->getCanvas();
    if (!canvas)
        return;
    if (record.coverage.update(*canvas, placement, p))
    {
        record.coverage.paint(*canvas);
        return;
    }

    // Nothing kept: the band's path, drawn at once, after what the layers before it painted.
    canvas->endPlaneBatch();
    CPathBuilder path;
    path.init(context);
    const float centre = placement.centre;
    const float half = placement.half;
    const float left = placement.left;
    // The same truncation to a row centre as ScopeLayerCoverage::row, without the origin, so the
    // band lands on the rows kept planes would use.
    auto rowOf = [&](float v) { return float(int(centre - std::clamp(v, -1.0f, 1.0f) * half)) + 0.5f; };
    for (int32_t i = 0; i < n; ++i)
    {
        const float y = rowOf(p[i].maximum);
        if (i == 0)
            path.moveTo(left, y);
        path.lineTo(left + float(i), y);
    }
    for (int32_t i = n - 1; i >= 0; --i)
        path.lineTo(left + float(i), rowOf(p[i].minimum));
    path.closePath();
    // Outline-only modes stroke, gradient-only modes fill, and the remaining modes do both.
    path.draw(style.drawMode == kScopeOutline ? kDrawStroked
              : style.drawMode == kScopeGradient ? kDrawFilled
                                                 : kDrawFilledAndStroked);
    canvas->resetPath();
    // The batch is resumed for the layers after this one.
    canvas->beginPlaneBatch();
}

} // namespace Vesk
