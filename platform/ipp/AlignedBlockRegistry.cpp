/*
 * Tracks every block it hands out in a vector of records, so a block can be found by the address
 * given to the caller or by the raw address behind it. allocate gets an aligned block 64 bytes
 * larger than asked, hands out the address 32 bytes in and records both. release frees a block at
 * once, or marks it pending while it is retained; unretain does the deferred free once the count
 * drops below 1. Freed records are zeroed and stay in the vector, and lookups never match them
 * because a null address is never searched for.
 */
#include "platform/ipp/AlignedBlockRegistry.h"

#include "platform/ipp/AlignedMemory.h"

#include <climits>
#include <new>

namespace
{
constexpr int kPadding = 64;
constexpr int kUserOffset = 32;
constexpr int kRawAlignment = 16;
} // namespace

AlignedBlockRegistry::~AlignedBlockRegistry()
{
    for (Record& record : m_records)
        freeRecord(record);
}

void* AlignedBlockRegistry::allocate(int size)
{
    // The counter moves even when the request is refused or fails, so ids can skip numbers.
    ++m_counter;
    // Keeps size + kPadding within int, since allocatedSize is an int: INT_MAX - 64 passes,
    // INT_MAX - 63 is refused.
    if (size < 0 || size > INT_MAX - kPadding)
        return nullptr;
    void* raw = alignedMalloc(static_cast<std::size_t>(size) + kPadding, kRawAlignment);
    if (raw == nullptr)
        return nullptr;
    void* user = static_cast<unsigned char*>(raw) + kUserOffset;
    try
    {
        // If growing the vector throws, the raw block is freed below, so nothing leaks and nothing
        // is registered.
        m_records.push_back(Record{m_counter, 0, user, size, raw, size + kPadding, false});
    }
    catch (const std::bad_alloc&)
    {
        alignedFree(raw);
        return nullptr;
    }
    return user;
}

void AlignedBlockRegistry::release(void* user)
{
    Record* record = find(user);
    if (record == nullptr)
        return;
    // A count of 0, or below it after extra unretains, frees now; otherwise the last unretain does
    // it.
    if (record->referenceCount < 1)
        freeRecord(*record);
    else
        record->releasePending = true;
}

void AlignedBlockRegistry::retain(void* user)
{
    if (Record* record = find(user))
        ++record->referenceCount;
}

void AlignedBlockRegistry::unretain(void* user)
{
    Record* record = find(user);
    if (record == nullptr)
        return;
    --record->referenceCount;
    // Without releasePending set, dropping to zero leaves the block allocated; only a block
    // already released is freed here.
    if (record->referenceCount < 1 && record->releasePending)
        freeRecord(*record);
}

bool AlignedBlockRegistry::isRetained(void* user) const
{
    const int index = indexOf(user);
    return index >= 0 && m_records[static_cast<std::size_t>(index)].referenceCount > 0;
}

AlignedBlockRegistry::Record* AlignedBlockRegistry::find(void* user)
{
    const int index = indexOf(user);
    return index < 0 ? nullptr : &m_records[static_cast<std::size_t>(index)];
}

int AlignedBlockRegistry::indexOf(void* user) const
{
    return indexOfField(&Record::user, user);
}

int AlignedBlockRegistry::indexOfRaw(void* raw) const
{
    return indexOfField(&Record::raw, raw);
}

int AlignedBlockRegistry::indexOfField(void* Record::*field, void* address) const
{
    if (address == nullptr)
        return -1;
    for (std::size_t i = 0; i < m_records.size(); ++i)
        if (m_records[i].*field == address)
            return static_cast<int>(i);
    return -1;
}

void AlignedBlockRegistry::freeRecord(Record& record)
{
    alignedFree(record.raw);
    // Zeroing in place, not erasing, keeps every other record at the index it had.
    record = Record{};
}
