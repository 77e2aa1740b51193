#pragma once
// What a host hears of the parameter changes an edit gesture of the plug-in's editor makes,
// shared by the VST 2, VST 3 and AAX adapters, each of which tells its host in its own terms.
//
// Every change reaches the host once. A parameter with a gesture of its own is reported when its
// value changes, whether the adapter hears of it as a listener or from the editor's own report of
// the same value. A parameter that the gesture changes through a link (one parameter following
// another) gets an edit of its own: begun at its first change, ended when the last gesture ends.
// A value the host already knows (the one it had when the gesture began, or the last one it was
// told, within its rounding) is not sent again.
//
// Threads: gestures begin and end on the host's user-interface thread; that thread's changes
// while a gesture is open belong to the gesture. Changes on any other thread (the audio thread)
// are left to the adapter.

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace Tarsel
{

class ParameterProperty;
class TarselOS;

// The host calls of an adapter for one parameter, by its public index.
class HostEditRoad
{
public:
    virtual ~HostEditRoad() = default;
    // Answers whether the host took the gesture.
    virtual bool hostBeginEdit(int32_t index) = 0;
    virtual void hostPerformEdit(int32_t index, float normalized) = 0;
    virtual bool hostEndEdit(int32_t index) = 0;
};

class HostEditReporter
{
public:
    explicit HostEditReporter(HostEditRoad& road) : road(road) {}
    HostEditReporter(const HostEditReporter&) = delete;
    HostEditReporter& operator=(const HostEditReporter&) = delete;

    // The plug-in whose public parameters hold the values the host knows when a gesture begins;
    // null before it exists.
    void setPlugin(TarselOS* plugin) { this->plugin = plugin; }

    // The plug-in's gesture on a parameter begins: the host's edit begins unless the parameter's
    // edit is open already. Answers whether the host took it (true for an open edit).
    bool beginEdit(int32_t index);
    // The gesture ends: the host's edit of the parameter ends, and with the last gesture every
    // edit that a link began. An end without a begin goes to the host as it is.
    bool endEdit(int32_t index);
    // The editor's own report of a value: within the parameter's open edit only a value the host
    // does not know yet goes on; outside one it goes to the host as it is.
    void automate(int32_t index, float normalized);

    // A parameter changed, not by the host. True when the change belongs to a gesture open on
    // this thread (the host has then been told whatever it did not know); false leaves it to
    // the adapter.
    // called on the audio thread too; no allocation there
    bool parameterChanged(ParameterProperty* parameter);
    // The host itself changed the parameter: within a gesture its new value is one it knows.
    // called on the audio thread too; no allocation there
    void hostChanged(ParameterProperty* parameter);

private:
    struct Edit
    {
        int32_t gestures = 0; // the plug-in's open gestures on the parameter
        bool open = false;    // the host's edit is open
        float known = 0.0f;   // the value the host knows
        bool knownSet = false;
    };

    bool onGestureThread() const;
    // The parameter's record, made on first use (user-interface thread).
    Edit& editAt(int32_t index);
    // The values the host knows as the first gesture begins.
    void takeKnownValues();
    void endLinkedEdits();

    HostEditRoad& road;
    TarselOS* plugin = nullptr;
    std::vector<Edit> edits;
    std::atomic<int32_t> openGestures{0};
    std::atomic<std::thread::id> gestureThread{};
};

} // namespace Tarsel
