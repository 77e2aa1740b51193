#pragma once
// A fixed list of dirty rectangles. Recording never allocates: a full list drops the rectangle,
// and its owner falls back to redrawing everything.

#include "framework/EditorRecords.h"

#include <cstdint>
#include <memory>

namespace Vesk
{

class CDirtyRectHelper
{
public:
    static constexpr int32_t kDefaultCapacity = 64;

    CDirtyRectHelper();
    virtual ~CDirtyRectHelper() = default;
    CDirtyRectHelper(const CDirtyRectHelper&) = delete;
    CDirtyRectHelper& operator=(const CDirtyRectHelper&) = delete;

    // Dropped silently when the list is full.
    void addRect(const CRectangle* rect);
    void clear() { count_ = 0; }
    int32_t getCount() const { return count_; }
    int32_t getCapacity() const { return capacity_; }
    const CRectangle& getRect(int32_t index) const { return rects_[size_t(index)]; }
    // Takes the other's rectangles, growing to its capacity when that is larger.
    void copyFrom(const CDirtyRectHelper& other);
    // Grows to n places (emptying the list); a list that holds n already stays as it is.
    void reserve(int32_t n);
    // Moves every rectangle's right and bottom edges out by the amounts.
    void grow(double right, double bottom);
    // Clips every rectangle to the bounds, drops the empty ones and joins the rest into their
    // bounding boxes until at most maxCount remain: first every two whose box covers at most
    // slack (square units) beyond the area the two cover, such as overlapping or neighbouring
    // views, then, while too many are left, the two whose box adds the least. The order is not
    // kept. Never allocates.
    void coalesce(const CRectangle& bounds, int32_t maxCount, double slack);

private:
    std::unique_ptr<CRectangle[]> rects_;
    int32_t capacity_ = 0;
    int32_t count_ = 0;
};

} // namespace Vesk
