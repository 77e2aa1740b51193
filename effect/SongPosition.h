#pragma once
// Song positions travel between plug-ins as absolute positions in samples; every plug-in of the
// module derives them the same way so that they match across instances.

#include "framework/ProcessBlock.h"

#include <cstdint>

// int(60 / tempo x quarter-note position x sample rate), truncated toward zero, in 64 bits (32
// bits overflow after about 13 hours at 44.1 kHz). Without a usable tempo (0, negative or not a
// number) the host's own sample position serves. Clamped into what 64 bits hold.
// called on the audio thread; no allocation
int64_t songPositionInSamples(const Tarsel::TransportState& transport, float sampleRate);

// A position in samples as an integer, truncated toward zero and clamped into what 64 bits hold;
// 0 for a non-number. Time stamps travel as doubles through the shared channels.
// called on the audio thread; no allocation
int64_t toSamplePosition(double samples);

// A MIDI event's 32-bit sample offset moved by a song position; wraps modulo 2^32, so that the
// receiver's difference of two such values stays right after very long sessions.
// called on the audio thread; no allocation
int32_t offsetBySongPosition(int32_t offset, int64_t songPosition);
