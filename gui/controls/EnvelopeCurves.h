#pragma once
// The three curve shapes of envelope segments: scalar curves of t in 0..1 bent by a curve value
// k (k = 0 is the straight line), and point interpolators that move x linearly and y along the
// curve between two points.

#include "framework/EditorRecords.h"

enum CurveShapeType : int
{
    kCurveShapeRational = 0,
    kCurveShapePower = 1,
    kCurveShapeCubicBlend = 2,
};

using EnvelopeCurveFunction = float (*)(float t, float k);
using EnvelopePointInterpolator = CPoint2D (*)(const CPoint2D& p0, const CPoint2D& p1, float k, double t);

// k < 0: (1 - k) t / (1 - k t); otherwise 1 - (1 + k)(1 - t) / (k (1 - t) + 1).
float curveRational(float t, float k);
// k > 0: t^(k + 1); k < 0: 1 - (1 - t)^(1 - k); zero and denormal results read 0.
float curvePower(float t, float k);
// t blended by |k| towards t^3 (k >= 0) or 1 - (1 - t)^3 (k < 0).
float curveCubicBlend(float t, float k);

CPoint2D interpolateRational(const CPoint2D& p0, const CPoint2D& p1, float k, double t);
CPoint2D interpolatePower(const CPoint2D& p0, const CPoint2D& p1, float k, double t);
CPoint2D interpolateCubicBlend(const CPoint2D& p0, const CPoint2D& p1, float k, double t);
