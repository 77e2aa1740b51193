#pragma once
// How the companions' editors draw their one scope layer: the scope colour the effect's editor
// uses too, over a dark fill.

#include "gui/controls/ScopeRenderer.h"

inline constexpr ScopeLayerStyle kCompanionScopeStyle{{161, 163, 193, 120}, {40, 40, 40, 255},
                                                     {161, 163, 193, 120}, {161, 163, 193, 30},
                                                     {161, 163, 193, 120}, 0.4f,
                                                     kScopeGradientAndOutline, 1};
