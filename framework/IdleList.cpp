#include "framework/IdleList.h"

#include "framework/PluginEditor.h"

namespace Tarsel
{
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
    CoreMutexHold hold(&lock_);
    nodes_.push_back({editor, false});
    if (timerId_ == 0)
        timerId_ = Os::startUiTimer(kPeriodMs, &IdleList::timerProc, this);
}

void IdleList::remove(IPluginEditor* editor)
{
    CoreMutexHold hold(&lock_);
    for (Node& node : nodes_)
    {
        if (node.editor == editor)
            node.removed = true;
    }
}

void IdleList::stop()
{
    CoreMutexHold hold(&lock_);
    if (timerId_ != 0)
        Os::killUiTimer(timerId_);
    timerId_ = 0;
    nodes_.clear();
}

bool IdleList::isTimerRunning()
{
    CoreMutexHold hold(&lock_);
    return timerId_ != 0;
}

std::size_t IdleList::nodeCount()
{
    CoreMutexHold hold(&lock_);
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
