#pragma once
// The ducking effect's parameters as each road ("inhouse", "vst2", "vst3", "aax") takes them, for
// the tests and benchmarks that drive the built module.

#include <cstdint>
#include <string>

namespace duckband
{

// A parameter as each road takes it: the VST 2 road by number, the others by identifier; the
// in-house and VST 3 roads a plain value, the VST 2 and AAX roads a normalised one. Number -1
// marks a parameter hidden from hosts, which only the in-house road sets.
struct Setting
{
    const char* identifier;
    int32_t number;
    double plain;
    double normalised;
};

// What the road sets the parameter by: its number on the VST 2 road, else its identifier.
inline std::string settingId(const std::string& road, const Setting& setting)
{
    return road == "vst2" ? std::to_string(setting.number) : setting.identifier;
}

// The value the road takes: plain on the in-house and VST 3 roads, else normalised.
inline double settingValue(const std::string& road, const Setting& setting)
{
    return road == "inhouse" || road == "vst3" ? setting.plain : setting.normalised;
}

// FILTERTYPE: the one-pole split, the notch pair and the steep crossover.
inline const Setting kDigitalSplit = {"FILTERTYPE", 9, 0.0, 0.0};
inline const Setting kNotchSplit = {"FILTERTYPE", 9, 1.0, 0.5};
inline const Setting kSteepSplit = {"FILTERTYPE", 9, 2.0, 1.0};

// TRIGGERMODE: audio (side chain or a Transmitter), MIDI notes, the host's beat.
inline const Setting kAudioTriggers = {"TRIGGERMODE", 25, 0.0, 0.0};
inline const Setting kMidiTriggers = {"TRIGGERMODE", 25, 1.0, 0.5};
inline const Setting kHostSyncTriggers = {"TRIGGERMODE", 25, 2.0, 1.0};

// CLICKFILTER, whose range is 0 to 1, at a value.
inline Setting clickFilter(double value)
{
    return {"CLICKFILTER", 30, value, value};
}

} // namespace duckband
