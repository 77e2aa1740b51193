#pragma once
// What a host shows of one parameter through its road.

#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <string>

// The host's text of the parameter with that display name, its unit label included; a failure
// when the plug-in has none.
inline std::string hostParameterText(host::IHostedPlugin& plugin, const std::string& name)
{
    for (const host::PluginParameterInfo& parameter : plugin.getParameters())
        if (parameter.name == name)
            return parameter.valueText;
    ADD_FAILURE() << "no parameter " << name;
    return {};
}
