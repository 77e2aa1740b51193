/*
 * Evaluates the three envelope curve shapes on t in 0..1 and wraps each in a point interpolator
 * that moves x linearly and y by the curve's value.
 */
#include "gui/controls/EnvelopeCurves.h"

#include <cmath>

float curveRational(float t, float k)
{
    // Both branches keep 0 and 1 fixed; at t = 0.5, k = -1 gives 0.67 and k = 1 gives 0.33.
    if (k < 0.0f)
        return (1.0f - k) * t / (1.0f - k * t);
    return 1.0f - (1.0f + k) * (1.0f - t) / (k * (1.0f - t) + 1.0f);
}

float curvePower(float t, float k)
{
    if (k == 0.0f)
        return t;
    // At t = 0.5, k = 1 gives 0.25 and k = -1 gives 0.75.
    const float result = k > 0.0f ? std::pow(t, k + 1.0f) : 1.0f - std::pow(1.0f - t, 1.0f - k);
    // Denormals would slow every later step of the drawing.
    const int kind = std::fpclassify(result);
    return kind == FP_ZERO || kind == FP_SUBNORMAL ? 0.0f : result;
}

float curveCubicBlend(float t, float k)
{
    const float s = k < 0.0f ? 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t) : t * t * t;
    // At t = 0.5, k = 0.5 gives 0.5 + (0.125 - 0.5) x 0.5 = 0.3125.
    return t + (s - t) * std::fabs(k);
}

namespace
{
template <EnvelopeCurveFunction curve>
CPoint2D interpolate(const CPoint2D& p0, const CPoint2D& p1, float k, double t)
{
    const float f = curve(float(t), k);
    const float y = float(p0.y) + float(p1.y - p0.y) * f;
    return CPoint2D{p0.x + (p1.x - p0.x) * t, double(y)};
}
} // namespace

CPoint2D interpolateRational(const CPoint2D& p0, const CPoint2D& p1, float k, double t)
{
    return interpolate<curveRational>(p0, p1, k, t);
}

CPoint2D interpolatePower(const CPoint2D& p0, const CPoint2D& p1, float k, double t)
{
    return interpolate<curvePower>(p0, p1, k, t);
}

CPoint2D interpolateCubicBlend(const CPoint2D& p0, const CPoint2D& p1, float k, double t)
{
    return interpolate<curveCubicBlend>(p0, p1, k, t);
}
