/*
 * Keeps the columns in ring order around head_, which marks the newest column. rebuild and clear
 * take the lock themselves and mark the ring as not ready while they work. getHead, getFromOldest
 * and advance leave the lock to their callers.
 */
#include "gui/controls/ColumnBitmapRing.h"

#include "gui/Bitmap.h"

namespace Vesk
{

ColumnBitmapRing::ColumnBitmapRing()
{
    CoreMutexCreate(&mutex_);
}

ColumnBitmapRing::~ColumnBitmapRing()
{
    releaseColumns();
    CoreMutexDestroy(&mutex_);
}

void ColumnBitmapRing::releaseColumns()
{
    for (CBitmap* column : columns_)
        column->forget();
    columns_.clear();
    head_ = 0;
}

void ColumnBitmapRing::rebuild(int32_t count, int32_t height)
{
    ColumnBitmapRingHold hold(*this);
    ready_ = false;
    releaseColumns();
    if (count < 1 || height < 1)
        return;
    columns_.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        auto* column = new CBitmap();
        column->create(1, uint32_t(height));
        columns_.push_back(column);
    }
    // With the head on the last column, the oldest column is column 0.
    head_ = count - 1;
    ready_ = true;
}

void ColumnBitmapRing::clear()
{
    ColumnBitmapRingHold hold(*this);
    ready_ = false;
    releaseColumns();
}

CBitmap* ColumnBitmapRing::getHead() const
{
    return columns_.empty() ? nullptr : columns_[size_t(head_)];
}

CBitmap* ColumnBitmapRing::getFromOldest(int32_t i) const
{
    const int32_t count = getCount();
    if (i < 0 || i >= count)
        return nullptr;
    // Example: with 4 columns and the head at 1, i = 0 is column 2, and i = 3 is column 1, the
    // head.
    return columns_[size_t((head_ + 1 + i) % count)];
}

CBitmap* ColumnBitmapRing::advance()
{
    if (columns_.empty())
        return nullptr;
    head_ = (head_ + 1) % getCount();
    return columns_[size_t(head_)];
}

} // namespace Vesk
