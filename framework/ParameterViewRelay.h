#pragma once
// Views and editors hear of parameter changes on the host's user-interface thread only. A change
// made there reaches them at once; one made on any other thread, the audio thread included, marks
// its parameter without waiting, and the next editor idle tells the views of every marked
// parameter once, however often it changed meanwhile. The views read the value as it stands.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace Tarsel
{

class ParameterProperty;

class ParameterViewRelay
{
public:
    // Tells the views of every parameter changed since the last call. User-interface thread.
    static void tellViews();
    // Whether a change waits for tellViews. Any thread.
    static bool hasChanges();

private:
    friend class ParameterProperty;

    // A marked parameter waits. called on the audio thread; no allocation
    static void noteChange();
    // The parameter has views to tell (its first view came) or no longer has (its last went, or
    // it goes itself). Under viewLock.
    static void watch(ParameterProperty* property);
    static void unwatch(ParameterProperty* property);
    // Guards every parameter's view list and the watched list; the audio thread never takes it.
    static std::recursive_mutex& viewLock();
};

} // namespace Tarsel
