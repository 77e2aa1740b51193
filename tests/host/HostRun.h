#pragma once
// Runs the test host's session in-process over the built module, as from its command line.

#include "HostArguments.h"
#include "HostSession.h"
#include "PluginModule.h"
#include "Vst2Instance.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

struct HostRun
{
    int code = -1;
    std::string report;
    std::string errors;
};

inline std::string modulePath()
{
    return YUF_MODULE_PATH;
}

// The arguments after "--module PATH" (the built module unless module names another).
inline HostRun runHost(std::vector<std::string> arguments, const std::string& module = modulePath())
{
    arguments.insert(arguments.begin(), {"--module", module});
    const host::ParsedArguments parsed = host::parseArguments(arguments);
    HostRun run;
    if (!parsed.error.empty())
    {
        run.code = 2;
        run.errors = parsed.error;
        return run;
    }
    std::ostringstream report, errors;
    run.code = host::runSession(parsed.session, report, errors);
    run.report = report.str();
    run.errors = errors.str();
    return run;
}

// The VST 2 plug-in `code` ("OKDL", ...) made as a VST 2 host makes it, through VSTPluginMain of the
// built module, opened into `module` first unless it already is; null with the reason in error.
inline std::unique_ptr<host::Vst2Instance> openVst2Effect(host::PluginModule& module, const std::string& code,
                                                          std::string* error)
{
    if (module.getHandle() == nullptr && !module.open(modulePath(), error))
        return nullptr;
    auto entry = reinterpret_cast<Vst2::EntryPoint>(module.symbol("VSTPluginMain"));
    if (entry == nullptr)
    {
        *error = "the module exports no VSTPluginMain";
        return nullptr;
    }
    return host::Vst2Instance::open(entry, Vst2::fourCharCode(code[0], code[1], code[2], code[3]), {}, error);
}
