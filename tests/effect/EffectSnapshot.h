/*
 * Takes from one effect every parameter value for ids below kParamCount, the program name, both
 * channel names, the aux input, the audio trigger mode, the time multiplier and the two connected
 * channel pointers, all in the constructor. Tests compare two snapshots with == to see what a
 * chunk changed, and operator<< prints one when such a comparison fails.
 */
#pragma once
// Everything a chunk can change in an effect, taken at once, for tests that check what a chunk
// changed and what it left alone.

#include "effect/YUF_GQO.h"

#include <array>
#include <ostream>
#include <string>

struct EffectSnapshot
{
    std::array<float, kParamCount> values{};
    std::string programName;
    std::string transmitter;
    std::string keyrelay;
    bool auxInput = false;
    int32_t audioTriggerMode = 0;
    float timeMultiplier = 0.0f;
    // The connected channels are compared by address, so two snapshots match only when the very
    // same channel objects are connected.
    const CSharedChannel* audioChannel = nullptr;
    const CSharedChannel* midiChannel = nullptr;

    explicit EffectSnapshot(CYUF_GQO& effect)
    {
        for (int32_t id = 0; id < kParamCount; ++id)
            values[size_t(id)] = effect.getPropertyById(id)->getValue();
        programName = effect.getCurrentProgramName();
        // One buffer of kChannelNameSize serves both names; each is copied into its string before
        // the next call writes over the buffer.
        char name[CYUF_GQO::kChannelNameSize];
        effect.getTransmitterName(name);
        transmitter = name;
        effect.getKeyrelayName(name);
        keyrelay = name;
        auxInput = effect.getAuxInput();
        audioTriggerMode = effect.getAudioTriggerMode();
        timeMultiplier = effect.getTimeMultiplier();
        audioChannel = effect.getConnectedTransmitter();
        midiChannel = effect.getConnectedKeyrelay();
    }

    // The defaulted == compares members in declaration order with plain ==, so every float must
    // match exactly, and a NaN value never compares equal.
    bool operator==(const EffectSnapshot&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const EffectSnapshot& s)
{
    out << "program '" << s.programName << "', channels '" << s.transmitter << "' '" << s.keyrelay << "', aux "
        << s.auxInput << ", mode " << s.audioTriggerMode << ", multiplier " << s.timeMultiplier << ", values";
    for (float v : s.values)
        out << ' ' << v;
    return out;
}
