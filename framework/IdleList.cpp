#include "framework/IdleList.h"

#include "framework/PluginEditor.h"

namespace Tarsel
{
namespace
{
// Holds the list's lock for one scope.
class ListLock
{
public:
    explicit ListLock(CoreMutex* lock) : lock_(lock) { CoreMutexLock(lock_); }
    ~ListLock() { CoreMutexUnlock(lock_); }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

private:
    CoreMutex* lock_;
};
} // namespace

IdleList::IdleList()
{
    CoreMutexCreate(&lock_);
}

IdleList::~IdleList()
{
    stop();
    CoreMutexDestroy(&lock_);
}

IdleList& IdleList::instance()
{
    static IdleList list;
    return list;
}

void IdleList::add(IPluginEditor* editor)
{
    ListLock hold(&lock_);
    nodes_.push_back({editor, false});
    if (timerId_ == 0)
        timerId_ = Os::startUiTimer(kPeriodMs, &IdleList::timerProc, this);
}

void IdleList::remove(IPluginEditor* editor)
{
    ListLock hold(&lock_);
    for (Node& node : nodes_)
    {
        if (node.editor == editor)
            node.removed = true;
    }
}

void IdleList::stop()
{
    ListLock hold(&lock_);
    if (timerId_ != 0)
        Os::killUiTimer(timerId_);
    timerId_ = 0;
    nodes_.clear();
}

bool IdleList::isTimerRunning()
{
    ListLock hold(&lock_);
    return timerId_ != 0;
}

std::size_t IdleList::nodeCount()
{
    ListLock hold(&lock_);
    return nodes_.size();
}

void IdleList::timerProc(void* context, Os::UiTimerId)
{
    static_cast<IdleList*>(context)->tick();
}

void IdleList::tick()
{
    // Never wait on the user-interface thread: a busy list skips this tick.
    if (!CoreMutexTryLock(&lock_))
        return;
    if (nodes_.empty())
    {
        if (timerId_ != 0)
            Os::killUiTimer(timerId_);
        timerId_ = 0;
    }
    else
    {
        nodes_.remove_if([](const Node& node) { return node.removed; });
        // An idle call may add or remove editors: adding appends (list iterators stay valid),
        // removing only marks.
        for (Node& node : nodes_)
        {
            if (!node.removed && node.editor && node.editor->isOpen())
                node.editor->idle();
        }
    }
    CoreMutexUnlock(&lock_);
}

} // namespace Tarsel
