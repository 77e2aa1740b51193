/*
 * Keeps dirty rectangles in one array whose first count_ entries are live. addRect appends,
 * reserve and copyFrom replace or fill the array, and coalesce clips, drops and merges the live
 * entries in place, choosing which to merge by joinCost.
 */
#include "gui/DirtyRectHelper.h"

#include <algorithm>
#include <limits>

namespace Vesk
{
namespace
{
double areaOf(const CRectangle& r)
{
    return std::max(0.0, r.right - r.left) * std::max(0.0, r.bottom - r.top);
}

// What the bounding box of both covers beyond the two.
double joinCost(const CRectangle& a, const CRectangle& b)
{
    CRectangle box = a;
    box.unite(&b);
    CRectangle overlap = a;
    overlap.intersect(&b);
    // The box minus the union, as area(a) + area(b) - area(overlap) is the union's area: a
    // {0,0,10,10} and b {5,0,15,10} give 150 - 100 - 100 + 50 = 0.
    return areaOf(box) - areaOf(a) - areaOf(b) + areaOf(overlap);
}
} // namespace

CDirtyRectHelper::CDirtyRectHelper() : rects_(new CRectangle[kDefaultCapacity]()), capacity_(kDefaultCapacity)
{
}

void CDirtyRectHelper::addRect(const CRectangle* rect)
{
    // When the list is full, count_ stays at capacity_.
    if (count_ < capacity_)
        rects_[size_t(count_++)] = *rect;
}

void CDirtyRectHelper::copyFrom(const CDirtyRectHelper& other)
{
    if (&other == this)
        return;
    if (other.capacity_ > capacity_)
        reserve(other.capacity_);
    for (int32_t i = 0; i < other.count_; ++i)
        rects_[size_t(i)] = other.rects_[size_t(i)];
    count_ = other.count_;
}

void CDirtyRectHelper::reserve(int32_t n)
{
    if (capacity_ >= n)
        return;
    rects_.reset(new CRectangle[size_t(n)]());
    capacity_ = n;
    count_ = 0;
}

void CDirtyRectHelper::grow(double right, double bottom)
{
    for (int32_t i = 0; i < count_; ++i)
    {
        rects_[size_t(i)].right += right;
        rects_[size_t(i)].bottom += bottom;
    }
}

void CDirtyRectHelper::coalesce(const CRectangle& bounds, int32_t maxCount, double slack)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < count_; ++i)
    {
        CRectangle r = rects_[size_t(i)];
        r.intersect(&bounds);
        if (areaOf(r) > 0)
            rects_[size_t(kept++)] = r;
    }
    count_ = kept;
    const auto join = [this](int32_t into, int32_t from)
    {
        rects_[size_t(into)].unite(&rects_[size_t(from)]);
        rects_[size_t(from)] = rects_[size_t(--count_)];
    };
    // A joined box may now meet others cheaply: it is compared with the rest again.
    for (bool joined = true; joined;)
    {
        joined = false;
        for (int32_t i = 0; i < count_; ++i)
            for (int32_t j = i + 1; j < count_;)
            {
                if (joinCost(rects_[size_t(i)], rects_[size_t(j)]) <= slack)
                {
                    join(i, j);
                    joined = true;
                    // Box i has grown and j's slot now holds the moved last entry, so the scan for
                    // i starts over.
                    j = i + 1;
                }
                else
                    ++j;
            }
    }
    // A maxCount below 1 still leaves one rectangle. Each pass joins the cheapest pair, and a tie
    // goes to the first pair found, so bestI 0 and bestJ 1 are only starting picks.
    while (count_ > std::max(maxCount, 1))
    {
        int32_t bestI = 0;
        int32_t bestJ = 1;
        double best = std::numeric_limits<double>::max();
        for (int32_t i = 0; i < count_; ++i)
            for (int32_t j = i + 1; j < count_; ++j)
            {
                const double cost = joinCost(rects_[size_t(i)], rects_[size_t(j)]);
                if (cost < best)
                {
                    best = cost;
                    bestI = i;
                    bestJ = j;
                }
            }
        join(bestI, bestJ);
    }
}

} // namespace Vesk
