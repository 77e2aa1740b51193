/*
 * Blends two RGBA colours channel by channel, returning either input unchanged at the clamped
 * ends.
 */
#include "gui/controls/DisplayColors.h"

#include <algorithm>
#include <cstdint>

void blendColors(CColorRGBA* out, const CColorRGBA& a, const CColorRGBA& b, float x)
{
    x = std::clamp(x, 0.0f, 1.0f);
    if (x == 0.0f)
    {
        *out = a;
        return;
    }
    if (x == 1.0f)
    {
        *out = b;
        return;
    }
    // Truncates: blending 100 towards 201 at x = 0.5 gives 150.
    auto mix = [x](uint8_t from, uint8_t to) { return uint8_t(int(float(from) + float(int(to) - int(from)) * x)); };
    *out = CColorRGBA{mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue), mix(a.alpha, b.alpha)};
}
