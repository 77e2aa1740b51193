#pragma once
// The product's display colours, shared by the library's envelope, scope and spectrum displays and
// by the product widgets built on them: one line colour at five opacities, the text colours, the
// curve and its fill, and the highlight. Plain constants, usable from any static initialiser.

#include "gui/Color.h"

inline constexpr CColorRGBA kColorText{250, 200, 60, 225};
inline constexpr CColorRGBA kColorTextDim{125, 100, 30, 225};
inline constexpr CColorRGBA kColorLine20{161, 163, 193, 20};
inline constexpr CColorRGBA kColorLine60{161, 163, 193, 60};
inline constexpr CColorRGBA kColorLine120{161, 163, 193, 120};
inline constexpr CColorRGBA kColorLine130{161, 163, 193, 130};
inline constexpr CColorRGBA kColorLine200{161, 163, 193, 200};
inline constexpr CColorRGBA kColorCurve{162, 152, 43, 225};
inline constexpr CColorRGBA kColorCurveFill{162, 152, 43, 90};
inline constexpr CColorRGBA kColorHighlight{243, 228, 64, 225};

// a at x = 0, b at x = 1 (x clamped), each byte int(a + (b - a) x) in between.
void blendColors(CColorRGBA* out, const CColorRGBA& a, const CColorRGBA& b, float x);
