#pragma once
// A ring of one-pixel-wide column bitmaps of one height, for displays that scroll a picture by
// one column at a time (spectrograms): advancing the head makes the oldest column the newest.
// The ring's lock guards rebuilding; readers and writers of the columns hold it while they work.

#include "CORE/CoreMutex.h"

#include <cstdint>
#include <vector>

namespace Vesk
{

class CBitmap;

class ColumnBitmapRing
{
public:
    ColumnBitmapRing();
    ~ColumnBitmapRing();
    ColumnBitmapRing(const ColumnBitmapRing&) = delete;
    ColumnBitmapRing& operator=(const ColumnBitmapRing&) = delete;

    void lock() { CoreMutexLock(&mutex_); }
    void unlock() { CoreMutexUnlock(&mutex_); }

    // Under the lock: every column released, then count blank columns of 1 x height made.
    void rebuild(int32_t count, int32_t height);
    // Under the lock: every column released; the ring is empty and not ready.
    void clear();
    bool isReady() const { return ready_; }
    int32_t getCount() const { return int32_t(columns_.size()); }
    // The newest column, or null when the ring is empty.
    CBitmap* getHead() const;
    // Column i counted from the oldest (0) to the newest (count - 1); null outside.
    CBitmap* getFromOldest(int32_t i) const;
    // The oldest column becomes the newest and is returned.
    CBitmap* advance();

private:
    void releaseColumns();

    CoreMutex mutex_ = nullptr;
    std::vector<CBitmap*> columns_;
    int32_t head_ = 0;
    bool ready_ = false;
};

// The ring's lock held for a scope.
class ColumnBitmapRingHold
{
public:
    explicit ColumnBitmapRingHold(ColumnBitmapRing& ring) : ring_(ring) { ring_.lock(); }
    ~ColumnBitmapRingHold() { ring_.unlock(); }
    ColumnBitmapRingHold(const ColumnBitmapRingHold&) = delete;
    ColumnBitmapRingHold& operator=(const ColumnBitmapRingHold&) = delete;

private:
    ColumnBitmapRing& ring_;
};

} // namespace Vesk
