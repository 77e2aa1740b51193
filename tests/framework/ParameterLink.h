#pragma once
// A link as the effect's two bands have one: while it lives, the follower takes the leader's
// normalised value whenever the leader changes.

#include "framework/ParameterProperty.h"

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
