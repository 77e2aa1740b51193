#pragma once
// The VST 2 road of the test host (see Vst2Road.cpp).

#include "HostedPlugin.h"
#include "Vst2Instance.h"

#include <memory>
#include <string>
#include <vector>

namespace host
{

struct Vst2ShellMember
{
    int32_t uniqueId;
    std::string name;
};

// The members a scanning host finds: a shell's list through effShellGetNextPlugin, or the one
// effect of a module that is no shell.
std::vector<Vst2ShellMember> scanVst2Shell(Vst2::EntryPoint entry, const Vst2HostIdentity& identity,
                                           std::string* error);

// Null with a message when the module does not export VSTPluginMain.
std::unique_ptr<IPluginRoad> openVst2Road(const PluginModule& module, std::string* error,
                                          const Vst2HostIdentity& identity = {});

} // namespace host
