#pragma once
// The tags of the effect's state containers and the names of their records.

namespace YUF_GQO_Chunk
{

// A program: the host's state and the content of a preset file.
inline constexpr const char* kProgramTag = "YUF_GQO_PRESET";
// A bank of programs (read, never written).
inline constexpr const char* kBankTag = "YUF_GQO_BANK";

inline constexpr const char* kSinglePreset = "SINGLEPRESET";
inline constexpr const char* kParameters = "PPDATA";
inline constexpr const char* kSystemData = "SystemData";
inline constexpr const char* kTransmitter = "Transmitter";
inline constexpr const char* kKeyrelay = "Keyrelay";
inline constexpr const char* kAuxInput = "AUXInput";
inline constexpr const char* kAudioTriggerMode = "AudioTriggerMode";
inline constexpr const char* kTimeAdjust = "ENV_TIME_ADJUST";
inline constexpr const char* kTempo = "TEMPO";
inline constexpr const char* kCurrentPreset = "CurrentPreset";
inline constexpr const char* kNumPresets = "NumPresets";
// Program n of a bank: "PRESET%i".
inline constexpr const char* kProgramRecordFormat = "PRESET%i";

} // namespace YUF_GQO_Chunk
