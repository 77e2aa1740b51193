#include "framework/ParameterViewRelay.h"

#include "framework/ParameterProperty.h"

#include <algorithm>

namespace Tarsel
{

namespace
{
struct Relay
{
    std::recursive_mutex lock;
    // Parameters with at least one view, in the order their first view came.
    std::vector<ParameterProperty*> watched;
    // The parameters of the drain under way; one that goes meanwhile is emptied here.
    std::vector<ParameterProperty*> draining;
    bool drainRunning = false;
};

// Constant-initialised, so that the audio thread's first mark makes nothing.
std::atomic<bool> gChanges{false};

Relay& relay()
{
    // Goes with the module; parameters that ever had views are gone by then.
    static Relay instance;
    return instance;
}
} // namespace

std::recursive_mutex& ParameterViewRelay::viewLock()
{
    return relay().lock;
}

void ParameterViewRelay::noteChange()
{
    gChanges.store(true);
}

bool ParameterViewRelay::hasChanges()
{
    return gChanges.load();
}

void ParameterViewRelay::watch(ParameterProperty* property)
{
    Relay& r = relay();
    r.watched.push_back(property);
    // Marked before its first view came, it would never be marked again while it stays marked.
    if (property->viewsDue.load())
        noteChange();
}

void ParameterViewRelay::unwatch(ParameterProperty* property)
{
    Relay& r = relay();
    r.watched.erase(std::remove(r.watched.begin(), r.watched.end(), property), r.watched.end());
    if (r.drainRunning)
        std::replace(r.draining.begin(), r.draining.end(), property, static_cast<ParameterProperty*>(nullptr));
}

void ParameterViewRelay::tellViews()
{
    if (!gChanges.exchange(false))
        return;
    Relay& r = relay();
    std::lock_guard<std::recursive_mutex> hold(r.lock);
    if (r.drainRunning)
    {
        // A view idled an editor while being told: the drain under way goes on, this one later.
        gChanges.store(true);
        return;
    }
    r.drainRunning = true;
    r.draining = r.watched;
    for (ParameterProperty* property : r.draining)
    {
        if (property != nullptr && property->viewsDue.exchange(false))
            property->tellViews(nullptr);
    }
    r.draining.clear();
    r.drainRunning = false;
}

} // namespace Tarsel
