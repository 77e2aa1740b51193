#pragma once
// Draws the layers of one scope data provider into a rectangle: each layer as a band between its
// minima and maxima, one point per pixel column, with its own colours, outline width, gradient
// and draw mode. Not a view: displays own or borrow a renderer and call draw from their own
// drawing. The renderer keeps a copy of the provider's points, so painting never holds the
// provider's lock, and a busy lock repeats the previous picture. User-interface thread only.

#include "gui/Color.h"
#include "gui/controls/ScopeComposite.h"
#include "gui/controls/ScopeLayerCoverage.h"
#include "gui/controls/scope/ScopeDataProvider.h"

#include "framework/EditorRecords.h"

#include <cstdint>
#include <vector>

enum ScopeDrawMode : int32_t
{
    kScopeOutline = 0,
    kScopeGradient = 1,
    kScopeGradientAndOutline = 2,
    kScopeSolidAndOutline = 3, // any other value too
};

struct ScopeLayerStyle
{
    CColorRGBA lineColor;
    CColorRGBA fillColor; // the solid fill of modes other than 0, 1 and 2
    CColorRGBA gradientTop;
    CColorRGBA gradientMiddle;
    CColorRGBA gradientBottom;
    float lineWidth = 1.0f; // 0 draws no outline
    int32_t drawMode = kScopeGradientAndOutline;
    int32_t reserved = 0; // kept with the style, never read
};

inline constexpr ScopeLayerStyle kDefaultScopeLayerStyle{
    {255, 255, 255, 255}, {40, 40, 40, 255}, {40, 40, 40, 255}, {40, 40, 40, 255}, {40, 40, 40, 255},
    1.0f, kScopeGradientAndOutline, 0};

namespace Vesk
{

class CDrawContext;
class CView;

// What lies under a scope, for a renderer that keeps its layers as one picture over it.
class IScopeBackdrop
{
public:
    virtual ~IScopeBackdrop() = default;
    // Each row's colour over the area (canvas pixels), top first, when all that is drawn under
    // it before the scope is one opaque colour a row; false otherwise.
    virtual bool rowColours(const AggCanvas::CoveragePlane& area, std::vector<uint32_t>* rows) const = 0;
    // The area (canvas pixels) in which the view draws nothing before the scope, which the
    // picture may take in; false when there is none to tell.
    virtual bool extent(AggCanvas::CoveragePlane* /*area*/) const { return false; }
    // The drawing is about to copy its opaque picture over box (canvas pixels) inside the clip,
    // before anything else.
    virtual void beforePicture(AggCanvas& /*canvas*/, const AggCanvas::CoveragePlane& /*box*/) const {}
    // The drawing paints its layers' planes instead, or nothing, before anything else; canvas
    // is null when there is none.
    virtual void beforePlanes(AggCanvas* /*canvas*/) const {}
};

// What a view whose drawing starts with a scope keeps for its parent between drawings: the area
// (the parent's coordinates, whole pixels) its last drawing covered with the scope's opaque
// picture, and whether the parent left it the backdrop there for the next drawing.
struct ScopeBackdropArea
{
    CRectangle area;
    bool offered = false;
    bool left = false;
};

// What a view's parent container draws under the view, for a scope the view draws first (the
// drawing offset the view is drawn with). With kept, the backdrop the parent left to this
// drawing is painted whatever the scope does, and kept learns what the drawing covers.
class CParentBackdrop : public IScopeBackdrop
{
public:
    CParentBackdrop(const CView* view, const CPoint2D& offset, ScopeBackdropArea* kept = nullptr);
    bool rowColours(const AggCanvas::CoveragePlane& area, std::vector<uint32_t>* rows) const override;
    // The view's own area: it draws the scope first.
    bool extent(AggCanvas::CoveragePlane* area) const override;
    // An area left that the picture does not hold is painted first.
    void beforePicture(AggCanvas& canvas, const AggCanvas::CoveragePlane& box) const override;
    void beforePlanes(AggCanvas* canvas) const override;

private:
    // The area left, each row in its backdrop colour, inside the canvas's clip.
    void paintLeftArea(AggCanvas& canvas) const;

    const CView* view_;
    CPoint2D offset_;
    ScopeBackdropArea* kept_;
    bool left_ = false;
    CRectangle leftArea_;
};

class CNewScopeRenderer
{
public:
    CNewScopeRenderer() = default;
    CNewScopeRenderer(const CNewScopeRenderer&) = delete;
    CNewScopeRenderer& operator=(const CNewScopeRenderer&) = delete;
    virtual ~CNewScopeRenderer() = default;

    // Takes the provider's layer count and gives it the point count; styles holds one style per
    // layer (null: the default style). Call before the provider is fed: it does not lock.
    void setProvider(IScopeDataProvider* provider, int32_t points, const ScopeLayerStyle* styles);
    // Resizes the provider and the copies under the provider's lock; every layer reads empty
    // until new points arrive.
    void setWidth(int32_t points);
    void setLayerVisible(int32_t layer, bool visible);
    void setLayerStyle(int32_t layer, const ScopeLayerStyle& style);
    // Copies the points when the provider's lock is free at once, then paints every visible
    // layer in order. Over a plain backdrop the layers are kept as one picture over it, blended
    // again only where points changed, and copied (the same pixels); a renderer that draws its
    // layers otherwise (its own drawLayer) is given none. The backdrop hears which of the two
    // the drawing does before it paints anything.
    void draw(CDrawContext* context, const CRectangle& rect, const IScopeBackdrop* backdrop = nullptr);
    // One layer from its copy: +1 at the top of rect, -1 at the bottom, values beyond held there.
    // What the band covers is kept between draws, and only the columns whose points changed are
    // rasterized again.
    virtual void drawLayer(CDrawContext* context, const CRectangle& rect, int32_t layer);

    IScopeDataProvider* getProvider() const { return provider_; }
    int32_t getLayerCount() const { return layerCount_; }
    int32_t getPointCount() const { return pointCount_; }
    bool isLayerVisible(int32_t layer) const;
    const ScopeLayerStyle* getLayerStyle(int32_t layer) const;
    // The layer's copy of the points, oldest first; null outside the layers.
    const ScopePoint* getLayerPoints(int32_t layer) const;

protected:
    // The layer's colours and outline width on the context and its canvas, and where its band lies.
    ScopeLayerCoverage::Placement applyStyle(CDrawContext* context, const CRectangle& rect, int32_t layer);
    // Where the layer's band lies on the canvas, drawn with the context's offset.
    ScopeLayerCoverage::Placement placement(const CRectangle& rect, const CPoint2D& offset,
                                            int32_t layer) const;
    // The visible layers as one kept picture over the backdrop; false where that cannot be.
    bool drawOverBackdrop(CDrawContext* context, const CRectangle& rect, const IScopeBackdrop& backdrop);

    struct LayerRecord
    {
        std::vector<ScopePoint> points;
        ScopeLayerStyle style = kDefaultScopeLayerStyle;
        bool visible = true;
        ScopeLayerCoverage coverage;
    };

    int32_t layerCount_ = 0;
    int32_t pointCount_ = 0;
    IScopeDataProvider* provider_ = nullptr; // not owned
    std::vector<LayerRecord> layers_;
    ScopeComposite composite_;
    std::vector<uint32_t> backdropRows_; // reused from frame to frame
    std::vector<uint8_t> coloursKey_;    // the visible layers, their colours and places
};

} // namespace Vesk
