#pragma once
// Runs the test host's session in-process over the built module, as from its command line.

#include "HostArguments.h"
#include "HostSession.h"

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
