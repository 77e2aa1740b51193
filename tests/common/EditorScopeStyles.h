#pragma once
// The effect editor's three scope layers as its envelope displays style them: a faint band of the
// input without outline, the ducked band with a thin outline, and the gain as a 2-pixel line.

#include "gui/controls/ScopeRenderer.h"

#include <array>

inline std::array<ScopeLayerStyle, 3> editorScopeStyles()
{
    const CColorRGBA faint{161, 163, 193, 40};
    const CColorRGBA line{161, 163, 193, 120};
    std::array<ScopeLayerStyle, 3> styles{kDefaultScopeLayerStyle, kDefaultScopeLayerStyle, kDefaultScopeLayerStyle};
    styles[0].lineColor = styles[0].gradientTop = styles[0].gradientMiddle = styles[0].gradientBottom = faint;
    styles[0].lineWidth = 0.0f;
    styles[1].lineColor = styles[1].gradientTop = styles[1].gradientBottom = line;
    styles[1].gradientMiddle = CColorRGBA{161, 163, 193, 30};
    styles[1].lineWidth = 0.4f;
    styles[2].lineColor = CColorRGBA{162, 152, 43, 90};
    styles[2].lineWidth = 2.0f;
    return styles;
}
