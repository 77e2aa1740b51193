#pragma once
// How the effect editor's envelope displays draw their three scope layers: a faint band of the
// input without outline, the ducked band with a thin outline, and the gain as a 2-pixel line.

#include "gui/controls/DisplayColors.h"
#include "gui/controls/ScopeRenderer.h"

#include <array>

inline std::array<ScopeLayerStyle, 3> effectScopeStyles()
{
    auto layer = [](CColorRGBA line, CColorRGBA top, CColorRGBA middle, CColorRGBA bottom, float width,
                    int32_t reserved)
    {
        ScopeLayerStyle style = kDefaultScopeLayerStyle;
        style.lineColor = line;
        style.gradientTop = top;
        style.gradientMiddle = middle;
        style.gradientBottom = bottom;
        style.lineWidth = width;
        style.drawMode = kScopeGradientAndOutline;
        style.reserved = reserved;
        return style;
    };
    const CColorRGBA faint{161, 163, 193, 40};
    return {
        layer(faint, faint, faint, faint, 0.0f, 1),
        layer(kColorLine120, kColorLine120, CColorRGBA{161, 163, 193, 30}, kColorLine120, 0.4f, 1),
        layer(kColorCurveFill, kDefaultScopeLayerStyle.gradientTop, kDefaultScopeLayerStyle.gradientMiddle,
              kDefaultScopeLayerStyle.gradientBottom, 2.0f, 0),
    };
}
