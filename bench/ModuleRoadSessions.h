#pragma once
// What the benchmarks that drive the built module share: the module opened once per road as hosts
// load it, and the ducking effect's settings as each road takes them.
//
// YUF_BENCH_MODULE and YUF_BENCH_VST3_BUNDLE point them at another build, to compare two builds.

#include "HostedPlugin.h"
#include "PluginModule.h"
#include "tests/common/DuckbandSettings.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace benchroads
{

using duckband::kAudioTriggers;
using duckband::kHostSyncTriggers;
using duckband::kMidiTriggers;
using duckband::Setting;

struct Split
{
    const char* name;
    Setting setting;
};

inline const Split kSplits[] = {
    {"Digital", duckband::kDigitalSplit}, {"Notch", duckband::kNotchSplit}, {"Steep", duckband::kSteepSplit}};

// The CPU time of the calling thread: other processes on a busy machine do not count.
inline double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// The road of that name ("inhouse", "vst2", "vst3", "aax") over the module, opened on first use
// and kept for the whole run; the VST 3 road from the bundle's binary. Null with a message.
inline host::IPluginRoad* openModuleRoad(const std::string& name, std::string* error)
{
    static std::map<std::string, std::pair<std::unique_ptr<host::PluginModule>, std::unique_ptr<host::IPluginRoad>>>
        opened;
    auto found = opened.find(name);
    if (found != opened.end())
        return found->second.second.get();
    auto module = std::make_unique<host::PluginModule>();
    const char* moduleOverride = std::getenv("YUF_BENCH_MODULE");
    const char* bundleOverride = std::getenv("YUF_BENCH_VST3_BUNDLE");
    const std::string bundle = bundleOverride ? bundleOverride : YUF_VST3_BUNDLE;
    const std::string path = name == "vst3" ? bundle + "/Contents/x86_64-linux/YUF_Duckband.so"
                                            : std::string(moduleOverride ? moduleOverride : YUF_MODULE_PATH);
    if (!module->open(path, error))
        return nullptr;
    std::unique_ptr<host::IPluginRoad> road = host::openRoad(name, *module, error);
    if (!road)
        return nullptr;
    host::IPluginRoad* result = road.get();
    opened[name] = {std::move(module), std::move(road)};
    return result;
}

inline bool applySetting(host::IHostedPlugin& plugin, const std::string& road, const Setting& setting,
                         std::string* error)
{
    return plugin.setParameter(duckband::settingId(road, setting), duckband::settingValue(road, setting), error);
}

} // namespace benchroads
