// The roads the host knows, by name.

#include "HostedPlugin.h"
#include "Vst2Road.h"

#include "framework/ByteOrder.h"
#include "platform/aax/AAXTypes.h"

#include <algorithm>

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

namespace
{

constexpr size_t kStreamHeader = 8;
// What follows the chunk of a plug-in whose bypass is the VST 3 adapter's own: "MByp", int32.
constexpr size_t kBypassTail = 8;

} // namespace

bool isVst3StateStream(const std::vector<uint8_t>& state)
{
    // A chunk of the plug-ins starts with its tag text, which never reads as its own length.
    if (state.size() < kStreamHeader)
        return false;
    const uint64_t end = uint64_t(Tarsel::readLE32(state.data())) + kStreamHeader;
    if (end == state.size())
        return true;
    return end + kBypassTail == state.size() && std::equal(state.begin() + std::ptrdiff_t(end),
                                                         state.begin() + std::ptrdiff_t(end) + 4, "MByp");
}

std::vector<uint8_t> bareChunkOf(const std::vector<uint8_t>& state)
{
    if (!isVst3StateStream(state))
        return state;
    const size_t end = size_t(Tarsel::readLE32(state.data())) + kStreamHeader;
    return std::vector<uint8_t>(state.begin() + std::ptrdiff_t(kStreamHeader), state.begin() + std::ptrdiff_t(end));
}

std::vector<uint8_t> vst3StreamOf(const std::vector<uint8_t>& state)
{
    if (isVst3StateStream(state))
        return state;
    std::vector<uint8_t> stream(8 + state.size());
    Tarsel::writeLE32(stream.data(), uint32_t(state.size()));
    Tarsel::writeLE32(stream.data() + 4, 0);
    std::copy(state.begin(), state.end(), stream.begin() + 8);
    return stream;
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
