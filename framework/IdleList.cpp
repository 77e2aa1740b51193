#include "framework/IdleList.h"

#include "framework/PluginEditor.h"
#include "platform/os/TickClock.h"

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
    nodes_.push_back({editor, false, 0, 0});
    if (timerId_ == 0)
        restartTimer(kPeriodMs);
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
    turnOpen_ = false;
    nodes_.clear();
}

void IdleList::restartTimer(std::uint32_t periodMs)
{
    if (timerId_ != 0)
        Os::killUiTimer(timerId_);
    timerId_ = Os::startUiTimer(periodMs, &IdleList::timerProc, this);
    timerPeriod_ = periodMs;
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
        turnOpen_ = false;
    }
    else
    {
        nodes_.remove_if([](const Node& node) { return node.removed; });
        if (!turnOpen_ && ++turn_ == 0)
            ++turn_;
        const std::uint32_t start = Os::tickCount();
        bool left = false;
        bool idled = false;
        // An idle call may add or remove editors: adding appends (list iterators stay valid),
        // removing only marks.
        for (Node& node : nodes_)
        {
            if (node.removed || node.turn == turn_)
                continue;
            const std::uint32_t spent = Os::tickCount() - start;
            if (idled && (spent >= kTickBudgetMs || spent + node.lastIdleMs > kTickBudgetMs))
            {
                left = true;
                break;
            }
            node.turn = turn_;
            if (node.editor && node.editor->isOpen())
            {
                const std::uint32_t before = Os::tickCount();
                node.editor->idle();
                node.lastIdleMs = Os::tickCount() - before;
                idled = true;
            }
        }
        turnOpen_ = left;
        const std::uint32_t period = left ? kResumePauseMs : kPeriodMs;
        if (timerId_ != 0 && period != timerPeriod_)
            restartTimer(period);
    }
    CoreMutexUnlock(&lock_);
}

} // namespace Tarsel
