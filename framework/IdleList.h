#pragma once
// The list of open editors that one 25 ms user-interface timer idles. The timer exists only
// while the list holds nodes: the first add starts it, and the tick that finds the list empty
// stops it.

#include "CORE/CoreMutex.h"
#include "platform/os/UiTimers.h"

#include <cstddef>
#include <cstdint>
#include <list>

namespace Tarsel
{

class IPluginEditor;

class IdleList
{
public:
    static constexpr std::uint32_t kPeriodMs = 25;

    IdleList();
    virtual ~IdleList();
    IdleList(const IdleList&) = delete;
    IdleList& operator=(const IdleList&) = delete;

    // The process-wide list that editors join, built on first use.
    static IdleList& instance();

    // Appends a node (an editor added twice is idled twice) and starts the timer if none runs.
    void add(IPluginEditor* editor);
    // Marks every node of the editor removed; the next tick deletes them. Safe from inside idle.
    void remove(IPluginEditor* editor);
    // Stops the timer and frees every node.
    void stop();

    bool isTimerRunning();
    std::size_t nodeCount();

private:
    struct Node
    {
        IPluginEditor* editor;
        bool removed;
    };

    static void timerProc(void* context, Os::UiTimerId id);
    void tick();

    std::list<Node> nodes_;
    CoreMutex lock_ = nullptr;
    Os::UiTimerId timerId_ = 0;
};

} // namespace Tarsel
