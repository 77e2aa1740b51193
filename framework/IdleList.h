#pragma once
// The list of open editors that one 25 ms user-interface timer idles. The timer exists only
// while the list holds nodes: the first add starts it, and the tick that finds the list empty
// stops it.
//
// A tick stops idling once it has taken half a period, or before an editor whose last idle would
// take it past that, and editors are left: those go first, in ticks a short pause apart, and the
// period starts again once every editor had its turn. With many editors open no single call of
// the host's user-interface thread draws them all, nor much longer than half a period.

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
    static constexpr std::uint32_t kTickBudgetMs = kPeriodMs / 2;
    // Between the ticks of one turn: long enough for a host to finish its round of idle calls.
    static constexpr std::uint32_t kResumePauseMs = 5;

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
        std::uint32_t turn; // the last turn that reached it; 0 for none
        std::uint32_t lastIdleMs; // how long its last idle took
    };

    static void timerProc(void* context, Os::UiTimerId id);
    void tick();
    void restartTimer(std::uint32_t periodMs);

    std::list<Node> nodes_;
    CoreMutex lock_ = nullptr;
    Os::UiTimerId timerId_ = 0;
    std::uint32_t timerPeriod_ = 0;
    // The turn over every editor under way; a new one starts when no node is left waiting.
    std::uint32_t turn_ = 0;
    bool turnOpen_ = false;
};

} // namespace Tarsel
