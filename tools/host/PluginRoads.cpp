// The roads the host knows, by name.

#include "HostedPlugin.h"

namespace host
{

std::unique_ptr<IPluginRoad> openInHouseRoad(const PluginModule& module, std::string* error);

std::unique_ptr<IPluginRoad> openRoad(const std::string& road, const PluginModule& module, std::string* error)
{
    if (road == "inhouse")
        return openInHouseRoad(module, error);
    *error = "unknown road \"" + road + "\" (known: inhouse)";
    return nullptr;
}

} // namespace host
