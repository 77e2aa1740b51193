#include "gui/DirtyRectHelper.h"

namespace Vesk
{

CDirtyRectHelper::CDirtyRectHelper() : rects_(new CRectangle[kDefaultCapacity]()), capacity_(kDefaultCapacity)
{
}

void CDirtyRectHelper::addRect(const CRectangle* rect)
{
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

} // namespace Vesk
