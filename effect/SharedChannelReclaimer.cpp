#include "effect/SharedChannelReclaimer.h"

// Epochs: a reader counts itself under the parity of the epoch it saw. The epoch moves from k to
// k + 1 only while no reader counts under the parity of k + 1 (which is that of k - 1). An object
// retired in epoch j can no longer be seen once the epoch has moved on three times: by then both
// parities have been seen empty after its removal, so every reader that might hold it has left.

CSharedChannelReclaimer::~CSharedChannelReclaimer()
{
    takeIncoming();
    while (waiting)
    {
        CSharedChannelRetirable* next = waiting->nextRetired;
        delete waiting;
        waiting = next;
    }
    waitingCount = 0;
}

int CSharedChannelReclaimer::enterRead() noexcept
{
    const int parity = int(epoch.load() & 1);
    (parity ? readersOdd : readersEven).fetch_add(1);
    return parity;
}

void CSharedChannelReclaimer::leaveRead(int token) noexcept
{
    (token ? readersOdd : readersEven).fetch_sub(1);
}

void CSharedChannelReclaimer::retire(CSharedChannelRetirable* object) noexcept
{
    if (!object)
        return;
    object->retiredInEpoch = epoch.load();
    CSharedChannelRetirable* head = incoming.load();
    do
        object->nextRetired = head;
    while (!incoming.compare_exchange_weak(head, object));
}

void CSharedChannelReclaimer::takeIncoming()
{
    CSharedChannelRetirable* taken = incoming.exchange(nullptr);
    while (taken)
    {
        CSharedChannelRetirable* next = taken->nextRetired;
        taken->nextRetired = waiting;
        waiting = taken;
        ++waitingCount;
        taken = next;
    }
}

int CSharedChannelReclaimer::collect()
{
    std::lock_guard<std::mutex> hold(collectMutex);
    takeIncoming();
    if (!waiting)
        return 0;
    for (uint64_t step = 0; step < kGraceEpochs; ++step)
    {
        const uint64_t current = epoch.load();
        if (((current + 1) & 1 ? readersOdd : readersEven).load() != 0)
            break;
        epoch.store(current + 1);
    }
    const uint64_t now = epoch.load();
    int deleted = 0;
    CSharedChannelRetirable** link = &waiting;
    while (*link)
    {
        CSharedChannelRetirable* object = *link;
        if (object->retiredInEpoch + kGraceEpochs <= now)
        {
            *link = object->nextRetired;
            delete object;
            ++deleted;
            --waitingCount;
        }
        else
        {
            link = &object->nextRetired;
        }
    }
    return deleted;
}

int CSharedChannelReclaimer::getPendingCount()
{
    std::lock_guard<std::mutex> hold(collectMutex);
    takeIncoming();
    return waitingCount;
}
