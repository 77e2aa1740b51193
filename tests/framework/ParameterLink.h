#pragma once
// A plug-in's listener that moves one parameter with another: while it lives, the follower takes
// the leader's normalised value whenever the leader changes, whoever changed it (the effect's
// envelope links, unlike it, act on its editor's edits alone). And an editor's drag, for the
// gestures that move a linked parameter.

#include "framework/ParameterProperty.h"
#include "framework/TarselOS.h"

#include <initializer_list>

struct ParameterLink : Tarsel::ParameterChangeListener
{
    ParameterLink(Tarsel::ParameterProperty& leader, Tarsel::ParameterProperty& follower)
        : leader(leader), follower(follower)
    {
        leader.addListener(this, false);
    }
    ~ParameterLink() override { leader.removeListener(this); }
    ParameterLink(const ParameterLink&) = delete;
    ParameterLink& operator=(const ParameterLink&) = delete;

    void parameterChanged(Tarsel::ParameterProperty* changed) override
    {
        if (changed == &leader)
            follower.setNormalizedValue(leader.getNormalizedValue());
    }

    Tarsel::ParameterProperty& leader;
    Tarsel::ParameterProperty& follower;
};

// One gesture of the plug-in's editor on the parameter: each step writes the normalised value,
// then reports it, as a knob does.
inline void dragInSteps(Tarsel::TarselOS& plugin, Tarsel::ParameterProperty& parameter,
                        std::initializer_list<float> normalizedSteps)
{
    plugin.beginEdit(&parameter);
    for (float value : normalizedSteps)
    {
        parameter.setNormalizedValue(value);
        plugin.automate(&parameter);
    }
    plugin.endEdit(&parameter);
}
