#pragma once
// The built module's plug-ins made on one road (in-house, VST 2, VST 3, AAX) as the test host
// makes them, parameters set in each road's own terms, and signals played through them block by
// block with a running transport.

#include "HostRun.h"
#include "HostedPlugin.h"
#include "PluginModule.h"
#include "common/DuckbandSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace roadplayer
{

inline const char* const kRoads[] = {"inhouse", "vst2", "vst3", "aax"};

using duckband::clickFilter;
using duckband::Setting;

struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo(size_t frames = 0) : left(frames), right(frames) {}
    size_t size() const { return left.size(); }
};

class Road
{
public:
    explicit Road(const std::string& name) : name(name)
    {
        std::string error;
        EXPECT_TRUE(module.open(modulePath(), &error)) << error;
        road = host::openRoad(name, module, &error);
        EXPECT_NE(road, nullptr) << error;
    }

    // The plug-in ("OKDL", "OHpw", ...) with the settings made, prepared for the rate and block.
    std::unique_ptr<host::IHostedPlugin> start(const std::string& code, const std::vector<Setting>& settings,
                                               double rate, int32_t block)
    {
        std::string error;
        std::unique_ptr<host::IHostedPlugin> plugin = road ? road->create(code, &error) : nullptr;
        EXPECT_NE(plugin, nullptr) << error;
        if (plugin == nullptr)
            return nullptr;
        for (const Setting& s : settings)
            EXPECT_TRUE(plugin->setParameter(duckband::settingId(name, s), duckband::settingValue(name, s), &error))
                << error;
        plugin->prepare(rate, block);
        return plugin;
    }

private:
    std::string name;
    host::PluginModule module;
    std::unique_ptr<host::IPluginRoad> road;
};

// One block of a track: `block` frames (fewer at the input's end) of its input from position on, on
// input pair 0, and of its side chain, when given, on pair 1, with the transport playing at 120 BPM
// from position 0; its output appended to output.
inline void playBlock(host::IHostedPlugin& plugin, const Stereo& input, size_t position, double rate,
                      int32_t block, Stereo& output, const Stereo* sideChain = nullptr)
{
    const int32_t n = int32_t(std::min(size_t(block), input.size() - position));
    auto from = [position, n](const std::vector<float>& channel)
    { return std::vector<float>(channel.begin() + long(position), channel.begin() + long(position) + n); };
    std::vector<float> in[4] = {from(input.left), from(input.right)};
    if (sideChain != nullptr)
    {
        in[2] = from(sideChain->left);
        in[3] = from(sideChain->right);
    }
    std::vector<float> out[2] = {std::vector<float>(size_t(n)), std::vector<float>(size_t(n))};
    float* inputs[] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
    float* outputs[] = {out[0].data(), out[1].data()};
    host::Transport transport;
    transport.samplePosition = double(position);
    transport.ppqPosition = double(position) / (rate * 60.0 / transport.tempo);
    transport.sampleRate = rate;
    plugin.process(inputs, sideChain != nullptr ? 2 : 1, outputs, n, transport, {});
    output.left.insert(output.left.end(), out[0].begin(), out[0].end());
    output.right.insert(output.right.end(), out[1].begin(), out[1].end());
}

// The input through the plug-in in blocks of `block` (the last one shorter), as playBlock plays
// them; afterBlock, when given, runs after each.
inline Stereo play(host::IHostedPlugin& plugin, const Stereo& input, double rate, int32_t block,
                   const std::function<void()>& afterBlock = nullptr)
{
    Stereo output;
    for (size_t position = 0; position < input.size(); position += size_t(block))
    {
        playBlock(plugin, input, position, rate, block, output);
        if (afterBlock)
            afterBlock();
    }
    return output;
}

} // namespace roadplayer
