#pragma once
// Marks the calling thread, for one scope, as applying a host's own change of one parameter for
// one adapter. Only that parameter's change is the host's doing: what else the plug-in changes
// meanwhile (the partners a link moves, whatever a listener sets) is the plug-in's own, and the
// host must hear of it. Another thread's changes are never the host's doing through this mark.
// A nested scope puts back the mark it found.

namespace Tarsel
{

class ParameterProperty;

template <class Owner> class HostChangeScope
{
public:
    HostChangeScope(const Owner* owner, const ParameterProperty* parameter) : previous_(current())
    {
        current() = {owner, parameter};
    }
    ~HostChangeScope() { current() = previous_; }
    HostChangeScope(const HostChangeScope&) = delete;
    HostChangeScope& operator=(const HostChangeScope&) = delete;

    // Whether the calling thread is applying the host's change of exactly this parameter for
    // this owner. Any thread; no allocation
    static bool isHostsOwn(const Owner* owner, const ParameterProperty* parameter)
    {
        const Mark& mark = current();
        return mark.owner == owner && mark.parameter == parameter && parameter != nullptr;
    }

private:
    struct Mark
    {
        const Owner* owner = nullptr;
        const ParameterProperty* parameter = nullptr;
    };

    static Mark& current()
    {
        thread_local Mark mark;
        return mark;
    }

    const Mark previous_;
};

} // namespace Tarsel
