// The roads the host knows, by name.

#include "HostedPlugin.h"
#include "Vst2Road.h"

#include "platform/aax/AAXTypes.h"

namespace host
{

std::unique_ptr<IPluginRoad> openInHouseRoad(const PluginModule& module, std::string* error);
std::unique_ptr<IPluginRoad> openVst3Road(const PluginModule& module, std::string* error);
std::unique_ptr<IPluginRoad> openAaxRoad(const PluginModule& module, int32_t inputStem, int32_t outputStem,
                                         std::string* error);

std::string codeText(int32_t code)
{
    const char text[] = {char(uint32_t(code) >> 24), char(uint32_t(code) >> 16), char(uint32_t(code) >> 8),
                         char(code), 0};
    return text;
}

std::unique_ptr<IPluginRoad> openRoad(const std::string& road, const PluginModule& module, std::string* error)
{
    if (road == "inhouse")
        return openInHouseRoad(module, error);
    if (road == "vst2")
        return openVst2Road(module, error);
    if (road == "vst3")
        return openVst3Road(module, error);
    // AAX in each of its processing configurations: stereo to stereo, mono to stereo, mono to mono.
    if (road == "aax")
        return openAaxRoad(module, AAX_eStemFormat_Stereo, AAX_eStemFormat_Stereo, error);
    if (road == "aax-mono-stereo")
        return openAaxRoad(module, AAX_eStemFormat_Mono, AAX_eStemFormat_Stereo, error);
    if (road == "aax-mono")
        return openAaxRoad(module, AAX_eStemFormat_Mono, AAX_eStemFormat_Mono, error);
    *error = "unknown road \"" + road + "\" (known: inhouse, vst2, vst3, aax, aax-mono-stereo, aax-mono)";
    return nullptr;
}

} // namespace host
