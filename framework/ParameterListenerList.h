#pragma once
// The listeners a parameter tells at once, on the thread that changed it: the plug-in and the
// host adapters. The audio thread walks the list without a lock while other threads add and
// remove; a removal returns only once no walk on another thread can still call the removed
// listener, so its owner may be deleted right after.

#include <atomic>
#include <cstdint>
#include <mutex>

namespace Tarsel
{

class ParameterChangeListener;

class ParameterListenerList
{
public:
    ParameterListenerList() = default;
    ~ParameterListenerList();
    ParameterListenerList(const ParameterListenerList&) = delete;
    ParameterListenerList& operator=(const ParameterListenerList&) = delete;

    // Appends the listener unless present; false when it was. Not on the audio thread: it may
    // allocate.
    bool add(ParameterChangeListener* listener);
    // Empties every slot holding the listener, then waits for walks running on other threads
    // (a walk of this thread's own, from inside a notification, is not waited for). Never call it
    // while holding a lock that a listener takes.
    void remove(ParameterChangeListener* listener);
    bool contains(ParameterChangeListener* listener) const;
    int32_t size() const;

    // Calls call(listener) for every listener but except, the last added first.
    // called on the audio thread; no allocation
    template <class Call> void forEachLastFirst(ParameterChangeListener* except, Call call)
    {
        Walk walk(*this);
        for (int32_t position = used.load(); position-- > 0;)
        {
            ParameterChangeListener* listener = slotAt(position)->load();
            if (listener != nullptr && listener != except)
                call(listener);
        }
    }

private:
    static constexpr int32_t kSlotsPerSegment = 8;
    struct Segment
    {
        std::atomic<ParameterChangeListener*> slots[kSlotsPerSegment] = {};
        std::atomic<Segment*> next{nullptr};
    };

    // Marks a walk for remove: counted, and remembered on its thread.
    class Walk
    {
    public:
        explicit Walk(ParameterListenerList& list);
        ~Walk();
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;

    private:
        friend class ParameterListenerList;
        ParameterListenerList& list;
        Walk* outer;
    };

    // The slot at a position below used; segments are only ever appended.
    std::atomic<ParameterChangeListener*>* slotAt(int32_t position) const;
    // Like slotAt, appending segments up to the position. Under the edit lock.
    std::atomic<ParameterChangeListener*>* slotGrowingTo(int32_t position);
    int32_t walksOfThisThread() const;

    mutable Segment first;
    std::atomic<int32_t> used{0};
    std::atomic<int32_t> walksRunning{0};
    std::mutex editLock; // adds and removes only; walks never take it
};

} // namespace Tarsel
