#pragma once
// The display of the Keyrelay's editor: the recent note activity as a strip of vertical lines,
// one per scope point from the left edge, whose opacity follows the point's maximum (0 clear,
// 1 opaque). The view draws through a renderer it does not own and takes no input.

#include "gui/View.h"
#include "gui/controls/ScopeRenderer.h"

// Draws a layer as activity lines; the layer style it is given is kept but not used.
class CKeyrelayScopeRenderer : public Vesk::CNewScopeRenderer
{
public:
    void drawLayer(Vesk::CDrawContext* context, const CRectangle& rect, int32_t layer) override;
};

class CKeyrelayDisplay : public Vesk::CView
{
public:
    CKeyrelayDisplay(const CRectangle& size, Vesk::CNewScopeRenderer* renderer);

    // Nothing without a renderer.
    void draw(Vesk::CDrawContext* context) override;

    Vesk::CNewScopeRenderer* getRenderer() const { return renderer_; }

private:
    Vesk::CNewScopeRenderer* renderer_;
};
