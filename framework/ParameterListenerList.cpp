#include "framework/ParameterListenerList.h"

#include "framework/PassWait.h"

namespace Tarsel
{

namespace
{
// The walks running on this thread, innermost first; they live on its stack.
thread_local void* tInnermostWalk = nullptr;
} // namespace

ParameterListenerList::Walk::Walk(ParameterListenerList& owner) : list(owner), outer(static_cast<Walk*>(tInnermostWalk))
{
    list.walksRunning.fetch_add(1);
    tInnermostWalk = this;
}

ParameterListenerList::Walk::~Walk()
{
    tInnermostWalk = outer;
    list.walksRunning.fetch_sub(1);
}

ParameterListenerList::~ParameterListenerList()
{
    Segment* segment = first.next.load();
    while (segment != nullptr)
    {
        Segment* next = segment->next.load();
        delete segment;
        segment = next;
    }
}

std::atomic<ParameterChangeListener*>* ParameterListenerList::slotAt(int32_t position) const
{
    Segment* segment = &first;
    for (int32_t skip = position / kSlotsPerSegment; skip > 0; --skip)
        segment = segment->next.load();
    return &segment->slots[position % kSlotsPerSegment];
}

std::atomic<ParameterChangeListener*>* ParameterListenerList::slotGrowingTo(int32_t position)
{
    Segment* segment = &first;
    for (int32_t skip = position / kSlotsPerSegment; skip > 0; --skip)
    {
        Segment* next = segment->next.load();
        if (next == nullptr)
        {
            next = new Segment;
            segment->next.store(next);
        }
        segment = next;
    }
    return &segment->slots[position % kSlotsPerSegment];
}

bool ParameterListenerList::add(ParameterChangeListener* listener)
{
    std::lock_guard<std::mutex> hold(editLock);
    int32_t end = used.load();
    for (int32_t position = 0; position < end; ++position)
    {
        if (slotAt(position)->load() == listener)
            return false;
    }
    // Emptied slots at the end are taken again; the order stays that of adding.
    while (end > 0 && slotAt(end - 1)->load() == nullptr)
        --end;
    slotGrowingTo(end)->store(listener);
    if (end + 1 > used.load())
        used.store(end + 1);
    return true;
}

void ParameterListenerList::remove(ParameterChangeListener* listener)
{
    {
        std::lock_guard<std::mutex> hold(editLock);
        int32_t end = used.load();
        for (int32_t position = 0; position < end; ++position)
        {
            std::atomic<ParameterChangeListener*>* slot = slotAt(position);
            if (slot->load() == listener)
                slot->store(nullptr);
        }
        while (end > 0 && slotAt(end - 1)->load() == nullptr)
            --end;
        used.store(end);
    }
    waitForOtherPasses(walksRunning, walksOfThisThread());
}

bool ParameterListenerList::contains(ParameterChangeListener* listener) const
{
    const int32_t end = used.load();
    for (int32_t position = 0; position < end; ++position)
    {
        if (slotAt(position)->load() == listener)
            return true;
    }
    return false;
}

int32_t ParameterListenerList::size() const
{
    int32_t count = 0;
    const int32_t end = used.load();
    for (int32_t position = 0; position < end; ++position)
        count += slotAt(position)->load() != nullptr ? 1 : 0;
    return count;
}

int32_t ParameterListenerList::walksOfThisThread() const
{
    int32_t own = 0;
    for (auto* walk = static_cast<const Walk*>(tInnermostWalk); walk != nullptr; walk = walk->outer)
        own += &walk->list == this ? 1 : 0;
    return own;
}

} // namespace Tarsel
