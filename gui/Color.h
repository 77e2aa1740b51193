#pragma once
// Colours of the GUI library: red, green, blue and alpha bytes, not premultiplied (alpha 255 is
// opaque). The canvas writes them into its pixels as blue, green, red, alpha.

#include <cstdint>

struct CColorRGBA
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 0;

    friend bool operator==(const CColorRGBA&, const CColorRGBA&) = default;
};

// The library's colour table; plain constants, usable from any static initialiser.
inline constexpr CColorRGBA gColorPaleCyan{200, 250, 240, 15};
inline constexpr CColorRGBA gColorTransparentWhite{255, 255, 255, 0};
inline constexpr CColorRGBA gColorBlack{0, 0, 0, 255};
inline constexpr CColorRGBA gColorWhite{255, 255, 255, 255};
inline constexpr CColorRGBA gColorGrey{127, 127, 127, 255};
inline constexpr CColorRGBA gColorRed{255, 0, 0, 255};
inline constexpr CColorRGBA gColorGreen{0, 255, 0, 255};
inline constexpr CColorRGBA gColorBlue{0, 0, 255, 255};
inline constexpr CColorRGBA gColorYellow{255, 255, 0, 255};
inline constexpr CColorRGBA gColorMagenta{255, 0, 255, 255};
inline constexpr CColorRGBA gColorCyan{0, 255, 255, 255};

// Copies the four bytes; returns dest.
CColorRGBA* copyColor(CColorRGBA* dest, const CColorRGBA* src);

// The colour as it looks over black: each of red, green and blue times alpha / 255 (truncated),
// alpha 255. Returns out.
CColorRGBA* premultiplyColor(CColorRGBA* out, const CColorRGBA* in);

// Red, green and blue from hue (degrees, any range), saturation and value (0..1, clamped); the
// alpha is left as it is.
void colorFromHSV(CColorRGBA* out, double hue, double saturation, double value);
