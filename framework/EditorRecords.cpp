#include "framework/EditorRecords.h"

#include <algorithm>

CRectangle& CRectangle::offset(const CPoint2D* d)
{
    left += d->x;
    right += d->x;
    top += d->y;
    bottom += d->y;
    return *this;
}

void CRectangle::setTopLeft(const CPoint2D* p)
{
    left = p->x;
    top = p->y;
}

void CRectangle::setSize(const CPoint2D* size)
{
    right = left + size->x;
    bottom = top + size->y;
}

CPoint2D* CRectangle::getTopLeft(CPoint2D* out) const
{
    *out = {left, top};
    return out;
}

CPoint2D* CRectangle::getTopRight(CPoint2D* out) const
{
    *out = {right, top};
    return out;
}

CPoint2D* CRectangle::getBottomLeft(CPoint2D* out) const
{
    *out = {left, bottom};
    return out;
}

CPoint2D* CRectangle::getCenter(CPoint2D* out) const
{
    *out = {left + (right - left) * 0.5, top + (bottom - top) * 0.5};
    return out;
}

bool CRectangle::pointInside(const CPoint2D* p) const
{
    return left <= p->x && p->x < right && top <= p->y && p->y < bottom;
}

bool CRectangle::isEmpty() const
{
    return left >= right || bottom <= top;
}

bool CRectangle::contains(const CRectangle* inner) const
{
    return left <= inner->left && top <= inner->top && inner->right <= right && inner->bottom <= bottom;
}

bool CRectangle::overlaps(const CRectangle* other) const
{
    return left < other->right && other->left < right && top < other->bottom && other->top < bottom;
}

void CRectangle::intersect(const CRectangle* other)
{
    left = std::max(left, other->left);
    top = std::max(top, other->top);
    right = std::min(right, other->right);
    bottom = std::min(bottom, other->bottom);
    right = std::max(left, right);
    bottom = std::max(top, bottom);
}

void CRectangle::unite(const CRectangle* other)
{
    left = std::min(left, other->left);
    top = std::min(top, other->top);
    right = std::max(right, other->right);
    bottom = std::max(bottom, other->bottom);
}

namespace
{
// The shift that brings [low, high] inside [boundLow, boundHigh]; the low edge wins.
double shiftInside(double low, double high, double boundLow, double boundHigh)
{
    if (boundLow > low)
        return boundLow - low;
    if (high > boundHigh)
        return boundHigh - high;
    return 0;
}

void approachEdge(double& edge, double target, float factor)
{
    const double d = target - edge;
    if (d * d > 0.5)
        edge += d * factor;
    else
        edge = target;
}
} // namespace

CPoint2D* CRectangle::keepInside(CPoint2D* shift, const CRectangle* bounds)
{
    shift->x = shiftInside(left, right, bounds->left, bounds->right);
    shift->y = shiftInside(top, bottom, bounds->top, bounds->bottom);
    offset(shift);
    return shift;
}

void CRectangle::approach(const CRectangle* target, float factor)
{
    approachEdge(left, target->left, factor);
    approachEdge(right, target->right, factor);
    approachEdge(top, target->top, factor);
    approachEdge(bottom, target->bottom, factor);
}
