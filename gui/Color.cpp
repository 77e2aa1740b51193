/*
 * Small helpers on the GUI colour struct: a byte copy, a flattening of a colour over black, and a
 * conversion from hue, saturation and value to red, green and blue bytes. The HSV conversion
 * clamps its inputs and writes only the three colour channels.
 */
#include "gui/Color.h"

#include <algorithm>
#include <cmath>

CColorRGBA* copyColor(CColorRGBA* dest, const CColorRGBA* src)
{
    *dest = *src;
    return dest;
}

CColorRGBA* premultiplyColor(CColorRGBA* out, const CColorRGBA* in)
{
    const float f = in->alpha / 255.0f;
    const CColorRGBA source = *in; // out may be in
    out->red = uint8_t(int(source.red * f));
    out->green = uint8_t(int(source.green * f));
    out->blue = uint8_t(int(source.blue * f));
    out->alpha = 255;
    return out;
}

namespace
{
uint8_t channelByte(double channel)
{
    // Rounds to the nearest byte: 0.5 gives 127.5 + 0.5, floored to 128.
    return uint8_t(std::floor(channel * 255 + 0.5));
}
} // namespace

void colorFromHSV(CColorRGBA* out, double hue, double saturation, double value)
{
    if (!(value > 0)) // also a NaN
    {
        out->red = out->green = out->blue = 0;
        return;
    }
    const double v = std::min(value, 1.0);
    if (!(saturation > 0))
    {
        out->red = out->green = out->blue = uint8_t(int(255 * v));
        return;
    }
    const double s = std::min(saturation, 1.0);
    if (!std::isfinite(hue))
        hue = 0;
    // 360 itself stays, and is the same sector as 0.
    hue = std::fmod(hue, 360.0);
    // fmod keeps the sign of its first argument, so -30 comes out as -30 and becomes 330 here.
    if (hue < 0)
        hue += 360;
    const double h = hue / 60;
    // h lies in the six sectors of the hue circle; i picks the sector and f the position inside
    // it. Hue 90 gives h 1.5, i 1 and f 0.5, so green is v and red falls to q.
    const int i = int(std::floor(h));
    const double f = h - i;
    const double p = (1 - s) * v;
    const double q = (1 - s * f) * v;
    const double t = (1 - s * (1 - f)) * v;
    double r = v, g = t, b = p;
    switch (i)
    {
    case 1:
        r = q, g = v, b = p;
        break;
    case 2:
        r = p, g = v, b = t;
        break;
    case 3:
        r = p, g = q, b = v;
        break;
    case 4:
        r = t, g = p, b = v;
        break;
    case 5:
        r = v, g = p, b = q;
        break;
    default: // 0 and 6
        break;
    }
    out->red = channelByte(r);
    out->green = channelByte(g);
    out->blue = channelByte(b);
}
