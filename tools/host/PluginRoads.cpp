// The roads the host knows, by name.

#include "HostedPlugin.h"

namespace host
{

std::unique_ptr<IPluginRoad> openInHouseRoad(const PluginModule& module, std::string* error);
std::unique_ptr<IPluginRoad> openVst3Road(const PluginModule& module, std::string* error);

std::unique_ptr<IPluginRoad> openRoad(const std::string& road, const PluginModule& module, std::string* error)
{
    if (road == "inhouse")
        return openInHouseRoad(module, error);
    if (road == "vst3")
        return openVst3Road(module, error);
    *error = "unknown road \"" + road + "\" (known: inhouse, vst3)";
    return nullptr;
}

} // namespace host
