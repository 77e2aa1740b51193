// yuf_host: the offline test host (see --help).

#include "HostArguments.h"
#include "HostSession.h"

#include <iostream>

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const host::ParsedArguments parsed = host::parseArguments(arguments);
    // No arguments at all prints the usage and exits with 2, while an explicit help request exits
    // with 0. A parse error also exits with 2.
    if (parsed.showHelp || arguments.empty())
    {
        std::cout << host::usageText();
        return arguments.empty() ? 2 : 0;
    }
    if (!parsed.error.empty())
    {
        std::cerr << "yuf_host: " << parsed.error << "\n";
        return 2;
    }
    return host::runSession(parsed.session, std::cout, std::cerr);
}
