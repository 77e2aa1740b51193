#include "gui/controls/ScopeRenderer.h"

#include "gui/AggCanvas.h"
#include "gui/DrawContext.h"
#include "gui/PathBuilder.h"

#include <algorithm>

namespace Vesk
{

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

void CNewScopeRenderer::draw(CDrawContext* context, const CRectangle& rect)
{
    if (!provider_)
        return;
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
    // The layers' kept planes are painted together, a row at a time.
    AggCanvas* canvas = context->getCanvas();
    if (canvas)
        canvas->beginPlaneBatch();
    for (int32_t i = 0; i < int32_t(layers_.size()); ++i)
        if (layers_[size_t(i)].visible)
            drawLayer(context, rect, i);
    if (canvas)
        canvas->endPlaneBatch();
}

void CNewScopeRenderer::drawLayer(CDrawContext* context, const CRectangle& rect, int32_t layer)
{
    LayerRecord& record = layers_[size_t(layer)];
    const ScopeLayerStyle& style = record.style;
    const int32_t n = std::min(pointCount_, int32_t(record.points.size()));
    const ScopePoint* p = record.points.data();
    context->setLineWidth(double(style.lineWidth));
    context->setFrameColor(&style.lineColor);
    context->setFillColor(&style.fillColor);
    AggCanvas* canvas = context->getCanvas();
    if (!canvas)
        return;
    const CPoint2D& offset = context->getOffset();
    if (style.drawMode == kScopeGradient || style.drawMode == kScopeGradientAndOutline)
        canvas->fillLinearGradient3(rect.left + offset.x, rect.top + offset.y, rect.left + offset.x,
                                    rect.bottom + offset.y, style.gradientTop, style.gradientMiddle,
                                    style.gradientBottom);

    ScopeLayerCoverage::Placement placement;
    placement.left = float(rect.left);
    placement.centre = float((rect.top + rect.bottom) / 2.0);
    placement.half = float((rect.bottom - rect.top) * 0.5);
    placement.originX = offset.x;
    placement.originY = offset.y;
    placement.points = n;
    placement.lineWidth = style.lineWidth;
    placement.fill = style.drawMode != kScopeOutline;
    placement.outline = style.drawMode != kScopeGradient && style.lineWidth > 0.0f;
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
    path.draw(style.drawMode == kScopeOutline ? kDrawStroked
              : style.drawMode == kScopeGradient ? kDrawFilled
                                                 : kDrawFilledAndStroked);
    canvas->resetPath();
    canvas->beginPlaneBatch();
}

} // namespace Vesk
