#pragma once
// Marks the calling thread, for one scope, as applying a host's value of one parameter: its
// automation, its undo, its own controls, or a queued change reaching its place in a block. The
// host holds that value already, and its change moves that parameter alone: what else changes
// meanwhile (whatever a listener sets) is the plug-in's own. Where the host hands back a value
// the plug-in's editor is editing (an AAX host's update of a parameter the editor touches), the
// change is that edit's. Another thread's changes are never the host's doing through this mark.
// A nested scope puts back the mark it found.

namespace Tarsel
{

class ParameterProperty;

class HostChangeScope
{
public:
    enum class Origin
    {
        Host,   // the host's own change
        Editor, // the host handing back the plug-in's editor's edit
    };

    explicit HostChangeScope(const ParameterProperty* parameter, Origin origin = Origin::Host)
        : previous_(current())
    {
        current() = {parameter, origin};
    }
    ~HostChangeScope() { current() = previous_; }
    HostChangeScope(const HostChangeScope&) = delete;
    HostChangeScope& operator=(const HostChangeScope&) = delete;

    // Whether the calling thread is applying the host's value of exactly this parameter.
    // Any thread; no allocation
    static bool isHostsValue(const ParameterProperty* parameter)
    {
        return parameter != nullptr && current().parameter == parameter;
    }
    // Whether the calling thread is applying a host's value of any parameter.
    // Any thread; no allocation
    static bool isApplying() { return current().parameter != nullptr; }
    // Whether the calling thread is applying the host's hand-back of an edit of the plug-in's
    // editor to this parameter. Any thread; no allocation
    static bool isEditorsEdit(const ParameterProperty* parameter)
    {
        return isHostsValue(parameter) && current().origin == Origin::Editor;
    }

private:
    struct Mark
    {
        const ParameterProperty* parameter = nullptr;
        Origin origin = Origin::Host;
    };

    static Mark& current()
    {
        thread_local Mark mark;
        return mark;
    }

    const Mark previous_;
};

} // namespace Tarsel
