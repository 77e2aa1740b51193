/*
 * Counts references atomically, starting from one; the last forget deletes the object.
 */
#include "gui/BaseObject.h"

namespace Vesk
{

int CBaseObject::notify(CBaseObject*, const char*)
{
    return 0;
}

int32_t CBaseObject::forget()
{
    // fetch_sub answers the old count, so a count of 1 leaves 0.
    const int32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left <= 0)
        delete this;
    return left;
}

int32_t CBaseObject::remember()
{
    return references_.fetch_add(1, std::memory_order_relaxed);
}

} // namespace Vesk
