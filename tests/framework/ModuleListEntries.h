#pragma once
// List entries shaped like the module's three plug-ins, for adapter tests that run fake plug-ins
// behind them.

#include "framework/PluginList.h"

#include <cstdint>

namespace moduleentries
{

constexpr int32_t kEffectCode = 0x4F4B444C;      // 'OKDL'
constexpr int32_t kTransmitterCode = 0x4F487077; // 'OHpw'
constexpr int32_t kKeyrelayCode = 0x4F676E71;    // 'Ognq'

// A side-chain effect with MIDI input.
inline PluginListEntry effectEntry()
{
    return {kEffectCode,
            "YUF Duckband",
            "Orlesta YUF",
            "Orlesta",
            1,
            1,
            32,
            "3.0.5",
            kPluginKindMidiAudioEffect,
            1,
            0x30005,
            1};
}
// An audio effect without MIDI input.
inline PluginListEntry transmitterEntry()
{
    return {kTransmitterCode,
            "YUF Transmitter",
            "Orlesta YUF",
            "Orlesta",
            1,
            1,
            1,
            "3.0.5",
            kPluginKindAudioEffect,
            0,
            0x30005,
            1};
}
// An instrument with MIDI input.
inline PluginListEntry keyrelayEntry()
{
    return {kKeyrelayCode,
            "YUF Keyrelay",
            "Orlesta YUF",
            "Orlesta",
            1,
            1,
            1,
            "3.0.5",
            kPluginKindInstrument,
            0,
            0x30005,
            1};
}

} // namespace moduleentries
