#include "effect/SharedChannel.h"

#include "effect/SharedChannelRegistry.h"
#include "framework/PassWait.h"

#include <cstring>

namespace
{

constexpr uint32_t kRetainCountMask = 0x3FFFFFFFu;
constexpr uint32_t kDeleteRequested = 0x40000000u;
constexpr uint32_t kRetired = 0x80000000u;

// The passes this thread is running, innermost last, so that a listener that removes itself (or
// another) from inside a notification does not wait for its own pass.
constexpr int kTrackedPasses = 16;
thread_local CSharedChannel* tPasses[kTrackedPasses];
thread_local int tPassDepth = 0;

// Marks a notification pass: counted for removeListener, inside a read section.
class NotifyPass
{
public:
    NotifyPass(CSharedChannel* channel, std::atomic<int32_t>& running) : running(running)
    {
        running.fetch_add(1);
        if (tPassDepth < kTrackedPasses)
            tPasses[tPassDepth] = channel;
        ++tPassDepth;
    }
    ~NotifyPass()
    {
        --tPassDepth;
        running.fetch_sub(1);
    }
    NotifyPass(const NotifyPass&) = delete;
    NotifyPass& operator=(const NotifyPass&) = delete;

private:
    CSharedChannelReadGuard guard;
    std::atomic<int32_t>& running;
};

} // namespace

CSharedChannel::CSharedChannel() = default;

CSharedChannel::~CSharedChannel()
{
    ListenerSegment* segment = firstSegment.next.load();
    while (segment)
    {
        ListenerSegment* next = segment->next.load();
        delete segment;
        segment = next;
    }
}

void CSharedChannel::setName(const char* newName)
{
    if (!newName)
        return;
    {
        const size_t length = std::strlen(newName);
        auto copy = std::make_unique<char[]>(length + 1);
        std::memcpy(copy.get(), newName, length + 1);
        std::lock_guard<std::mutex> hold(renameMutex);
        name.store(copy.get());
        names.push_back(std::move(copy));
    }
    // Effects that look channels up by name look again.
    CSharedChannelRegistry::instance().noteChange();
    notify(kSharedChannelNameChanged);
}

void CSharedChannel::addListener(CSharedChannelEventListener* listener)
{
    if (!listener)
        return;
    ListenerSegment* segment = &firstSegment;
    for (;;)
    {
        for (auto& slot : segment->slots)
        {
            CSharedChannelEventListener* expected = nullptr;
            if (slot.load() == nullptr && slot.compare_exchange_strong(expected, listener))
                return;
        }
        ListenerSegment* next = segment->next.load();
        if (!next)
        {
            auto* grown = new ListenerSegment;
            if (segment->next.compare_exchange_strong(next, grown))
                next = grown;
            else
                delete grown; // another thread appended first; go on in its segment
        }
        segment = next;
    }
}

void CSharedChannel::removeListener(CSharedChannelEventListener* listener)
{
    if (!listener)
        return;
    for (ListenerSegment* segment = &firstSegment; segment; segment = segment->next.load())
    {
        for (auto& slot : segment->slots)
        {
            CSharedChannelEventListener* expected = listener;
            slot.compare_exchange_strong(expected, nullptr);
        }
    }
    Tarsel::waitForOtherPasses(passesRunning, ownPassesOnThisThread());
}

CSharedChannel* CSharedChannel::notifyingChannel()
{
    // Deeper than the tracked passes nobody nests; answer none rather than a wrong channel.
    return tPassDepth > 0 && tPassDepth <= kTrackedPasses ? tPasses[tPassDepth - 1] : nullptr;
}

int CSharedChannel::ownPassesOnThisThread() const
{
    int own = 0;
    const int tracked = tPassDepth < kTrackedPasses ? tPassDepth : kTrackedPasses;
    for (int i = 0; i < tracked; ++i)
        own += tPasses[i] == this ? 1 : 0;
    return own;
}

template <class Call> void CSharedChannel::forEachListener(Call call)
{
    NotifyPass pass(this, passesRunning);
    for (ListenerSegment* segment = &firstSegment; segment; segment = segment->next.load())
    {
        for (auto& slot : segment->slots)
        {
            if (CSharedChannelEventListener* listener = slot.load())
                call(listener);
        }
    }
}

void CSharedChannel::notify(int32_t code)
{
    forEachListener([code](CSharedChannelEventListener* listener) { listener->channelEvent(code); });
}

void CSharedChannel::setFlag(int32_t value)
{
    flag.store(value, std::memory_order_relaxed);
    notify(kSharedChannelFlagChanged);
}

void CSharedChannel::retain()
{
    retainState.fetch_add(1);
}

void CSharedChannel::release()
{
    uint32_t state = retainState.load();
    uint32_t next;
    do
    {
        if ((state & kRetainCountMask) == 0)
            return; // unbalanced release: ignore rather than wrap the count
        next = state - 1;
    } while (!retainState.compare_exchange_weak(state, next));
    retireWhenUnused(next);
}

int32_t CSharedChannel::getRetainCount() const
{
    return int32_t(retainState.load() & kRetainCountMask);
}

bool CSharedChannel::isDeleteRequested() const
{
    return (retainState.load() & kDeleteRequested) != 0;
}

void CSharedChannel::tellRemoved()
{
    // Marked before the pass reads any slot: a listener added too late for the pass sees it.
    removed.store(true);
    forEachListener([this](CSharedChannelEventListener* listener) { listener->channelRemoved(this); });
}

void CSharedChannel::requestDeletion()
{
    retireWhenUnused(retainState.fetch_or(kDeleteRequested) | kDeleteRequested);
}

void CSharedChannel::retireWhenUnused(uint32_t state)
{
    // Exactly one caller moves an unused, removed channel to the reclaimer.
    while ((state & kRetainCountMask) == 0 && (state & kDeleteRequested) && !(state & kRetired))
    {
        if (retainState.compare_exchange_weak(state, state | kRetired))
        {
            CSharedChannelReclaimer::instance().retire(this);
            return;
        }
    }
}
